#pragma once
// The script language bound to the host's scene: the object model that gives scripts the nodes,
// classes and interfaces of the scene, their properties and calls, the system variables, the
// listener as output and the scene's time; and the scene and file functions. Main thread only.
#include "host/script/Interpreter.h"

class INode;
class Mesh;

namespace mxs {

// Installs the scene as the language's object model and adds the scene and file functions.
// Once is enough; later calls do nothing.
void InstallSceneBinding();

// The node $ names: the last created or selected one, by any interpreter of the program.
void SetCurrentNode(INode* node);
INode* CurrentNode();

Value NodeValue(INode* node);
// The node of a node value, or none when it was deleted.
INode* NodeOf(const Value& v);
// A node argument; fails the script for other values and deleted nodes.
INode* NodeArg(const Value& v);
// The nodes of a node or an array of nodes argument, each checked as NodeArg checks one.
std::vector<INode*> NodeArgs(const Value& v);
// The mesh of a mesh snapshot (node.mesh, snapshotAsMesh); fails the script for other values.
const Mesh& MeshOf(const Value& v);
// The mesh a node's object shows at t, as a value of its own (a copy).
Value SnapshotAsMesh(INode* node, Ticks t);

}  // namespace mxs

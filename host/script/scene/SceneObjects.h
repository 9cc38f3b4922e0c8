#pragma once
// What scripts reach through a scene node: a new object of a class, the parameters of the
// object's blocks as properties (by internal name, with the blocks' types and ranges), the
// object's mixin interfaces, and values handed to and returned by published functions.
#include <optional>
#include <string>
#include <vector>

#include "host/FPInterface.h"
#include "host/script/Value.h"

class ClassDesc;
class INode;
class Object;

namespace mxs {

// The script name of a class: its internal name, else its class name.
std::wstring ClassScriptName(ClassDesc* cd);
// The class of the object a node holds, or none.
ClassDesc* ClassOfNode(INode* node);

// A new instance of a geometry class, or none for a class that is no scene object.
Object* CreateSceneObject(ClassDesc* cd);

// The parameter called name of the node's object at t, or none when there is no such parameter.
std::optional<Value> GetNodeProperty(INode* node, const std::wstring& name, TimeValue t);
// Sets it; false when there is no such parameter. A value of the wrong type or outside the
// parameter's range fails the script.
bool SetNodeProperty(INode* node, const std::wstring& name, const Value& value, TimeValue t);

// The parameter names of the node's object, block by block.
std::vector<std::wstring> NodePropertyNames(INode* node);

// The descriptors of the mixin interfaces of the node's object class.
std::vector<FPInterfaceDesc*> MixinInterfaces(INode* node);
// The interface that the node's object hands out for desc, or none.
FPInterface* FindMixinInterface(INode* node, FPInterfaceDesc* desc);

// A file name a script gives a function: a relative one is taken from the working folder, as the
// host's file functions take it, before the function sees it.
std::wstring AgainstWorkingFolder(const std::wstring& path);
// An argument for a parameter of type; fails the script for a value of another type (a file
// name is taken against the working folder).
FPValue ToFPValue(const Value& v, int type);
Value FromFPValue(const FPValue& v, int type);

}  // namespace mxs

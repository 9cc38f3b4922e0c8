#pragma once
// The scene: the root node, the nodes by handle, and their creation with unique names.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/INode.h"

class Scene {
public:
    Scene();
    ~Scene();

    INode* GetRootNode() { return root.get(); }
    // A new node holding obj under the root; named after baseName with a three-digit counter
    // ("Korvane001") unless the name is given whole.
    INode* CreateObjectNode(Object* obj, const std::wstring& baseName);
    // A node as a scene file has it: its handle (a new one when 0 or taken) and its name as given,
    // under parent (the root when none).
    INode* AddNode(INode* parent, ULONG handle, const std::wstring& name);
    INode* GetINodeByHandle(ULONG handle) const;
    INode* GetINodeByName(const std::wstring& name) const;  // ignoring case
    // Every node below the root, depth first.
    std::vector<INode*> AllNodes() const;
    // Deletes a node and its children; an object nobody else holds goes with it.
    void DeleteNode(INode* node);
    // Deletes everything but the root.
    void Reset();
    // Makes a name unique: base + the next free three-digit number.
    std::wstring MakeNameUnique(const std::wstring& base) const;

private:
    std::unique_ptr<INode> root;
    ULONG nextHandle = 1;
};

#pragma once
// The scene: the root node, the nodes by handle, and their creation with unique names.
// Nodes are found by handle and by name through indices, so building a scene of n nodes costs
// about n log n, not n squared.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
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
    // Nodes below the root only.
    INode* GetINodeByHandle(ULONG handle) const;
    INode* GetINodeByName(const std::wstring& name) const;  // ignoring case; the first depth first
    // Every node below the root, depth first.
    std::vector<INode*> AllNodes() const;
    // Deletes a node and its children; an object nobody else holds goes with it.
    void DeleteNode(INode* node);
    // Deletes everything but the root.
    void Reset();
    // The layers by name in the order they were made, the default layer "0" first.
    const std::vector<std::wstring>& Layers() const { return layers; }
    // The layer's name as the scene spells it, or none; names ignore case.
    const std::wstring* FindLayer(const std::wstring& name) const;
    // Makes a layer; false when there is one of that name.
    bool AddLayer(const std::wstring& name);

    // Makes a name unique: base + the lowest free three-digit number.
    std::wstring MakeNameUnique(const std::wstring& base) const;

    // The nodes created, changed (their object or material said so) or given another object or
    // material since the last call, each once, in the order they first changed. A drawing host
    // redraws these when the time has not moved.
    std::vector<INode*> TakeChangedNodes();

private:
    friend class INode;
    bool IsInScene(const INode* node) const;
    void Add(INode* node);
    void Remove(INode* node);
    void Rename(INode* node, std::wstring name);
    void NoteChanged(INode* node);
    void IndexName(INode* node);
    void UnindexName(INode* node);

    std::unique_ptr<INode> root;
    ULONG nextHandle = 1;
    std::unordered_map<ULONG, INode*> byHandle;
    std::unordered_map<std::wstring, std::vector<INode*>> byName;  // lower-case names
    // Per lower-case base name: no lower number is free.
    mutable std::unordered_map<std::wstring, int> lowestFreeNumber;
    std::vector<ULONG> changed;
    std::vector<std::wstring> layers{L"0"};
};

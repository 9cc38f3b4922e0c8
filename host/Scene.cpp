/*
 * Keeps the nodes of a scene as a tree below one root, with side indices by handle and by
 * lower-case name so that lookups need not search the tree. A node enters through Add and leaves
 * through Remove, which keep both indices and the node's scene pointer in step; Rename must take
 * the old name out before the new one goes in. The indices may hold nodes detached from the tree,
 * so lookups also check IsInScene. Changes gather as handles until TakeChangedNodes drains them.
 */
#include "host/Scene.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>

#include "platform/Text.h"

namespace {

// Pads to three digits but does not cut: 7 gives "007" and 1000 gives "1000".
std::wstring Numbered(const std::wstring& base, int n) {
    wchar_t digits[16];
    std::swprintf(digits, 16, L"%03d", n);
    return base + digits;
}

// The first node below n, depth first, for which accepts is true.
template <class Accepts>
INode* FindBelow(INode* n, const Accepts& accepts) {
    for (int i = 0; i < n->NumberOfChildren(); ++i) {
        INode* child = n->GetChildNode(i);
        if (accepts(child)) return child;
        if (INode* found = FindBelow(child, accepts)) return found;
    }
    return nullptr;
}

}  // namespace

Scene::Scene() : root(std::make_unique<INode>()) { root->handle = 0; }

Scene::~Scene() { Reset(); }

INode* Scene::CreateObjectNode(Object* obj, const std::wstring& baseName) {
    auto* node = new INode();
    node->handle = nextHandle++;
    node->name = MakeNameUnique(baseName);
    Add(node);
    node->SetObjectRef(obj);
    root->AttachChild(node);
    return node;
}

INode* Scene::AddNode(INode* parent, ULONG handle, const std::wstring& name) {
    auto* node = new INode();
    // With nextHandle at 5, a file handle of 9 is kept and nextHandle becomes 10; a second 9 is
    // then taken and gets 10.
    if (handle == 0 || byHandle.contains(handle)) handle = nextHandle;
    node->handle = handle;
    nextHandle = std::max(nextHandle, handle + 1);
    node->name = name;
    Add(node);
    (parent ? parent : root.get())->AttachChild(node);
    return node;
}

void Scene::Add(INode* node) {
    node->scene = this;
    byHandle[node->handle] = node;
    IndexName(node);
    NoteChanged(node);
}

void Scene::Remove(INode* node) {
    byHandle.erase(node->handle);
    UnindexName(node);
    node->scene = nullptr;
}

void Scene::Rename(INode* node, std::wstring name) {
    UnindexName(node);
    node->name = std::move(name);
    IndexName(node);
}

void Scene::IndexName(INode* node) { byName[platform::ToLowerAscii(node->name)].push_back(node); }

void Scene::UnindexName(INode* node) {
    const std::wstring key = platform::ToLowerAscii(node->name);
    auto it = byName.find(key);
    if (it == byName.end()) return;
    std::erase(it->second, node);
    if (it->second.empty()) byName.erase(it);
    // The name's number is free again for every base it was made from.
    for (auto& [base, lowest] : lowestFreeNumber) {
        if (key.size() <= base.size() || key.compare(0, base.size(), base) != 0) continue;
        const std::wstring digits = key.substr(base.size());
        // At most nine digits, so that stoi cannot overflow an int.
        if (!std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return std::iswdigit(c); }) ||
            digits.size() > 9)
            continue;
        const int n = std::stoi(digits);
        // For base "korvane", removing "korvane007" leaves the digits "007" and may lower the
        // count to 7; "korvane7" is passed over, since Numbered would write that number as "007".
        if (n > 0 && Numbered(L"", n) == digits) lowest = std::min(lowest, n);
    }
}

bool Scene::IsInScene(const INode* node) const {
    while (node->GetParentNode()) node = node->GetParentNode();
    return node == root.get();
}

// Handles rather than pointers are stored, so a node deleted before the next TakeChangedNodes is
// simply not found there.
void Scene::NoteChanged(INode* node) {
    if (node->changePending) return;
    node->changePending = true;
    changed.push_back(node->handle);
}

std::vector<INode*> Scene::TakeChangedNodes() {
    std::vector<INode*> nodes;
    for (ULONG handle : changed) {
        auto it = byHandle.find(handle);
        if (it == byHandle.end() || !it->second->changePending) continue;
        // Cleared even for a node outside the tree, so that a later change can list it again.
        it->second->changePending = false;
        if (IsInScene(it->second)) nodes.push_back(it->second);
    }
    changed.clear();
    return nodes;
}

std::vector<INode*> Scene::AllNodes() const {
    std::vector<INode*> nodes;
    FindBelow(root.get(), [&](INode* n) {
        nodes.push_back(n);
        return false;
    });
    return nodes;
}

INode* Scene::GetINodeByHandle(ULONG handle) const {
    auto it = byHandle.find(handle);
    return it != byHandle.end() && IsInScene(it->second) ? it->second : nullptr;
}

INode* Scene::GetINodeByName(const std::wstring& name) const {
    auto it = byName.find(platform::ToLowerAscii(name));
    if (it == byName.end()) return nullptr;
    std::vector<INode*> found;
    for (INode* node : it->second)
        if (IsInScene(node)) found.push_back(node);
    if (found.size() <= 1) return found.empty() ? nullptr : found.front();
    // Several nodes of one name (a scene file may hold them): the first depth first.
    return FindBelow(root.get(), [&](INode* n) { return std::find(found.begin(), found.end(), n) != found.end(); });
}

std::wstring Scene::MakeNameUnique(const std::wstring& base) const {
    // Names compare ignoring ASCII case, as GetINodeByName does.
    const std::wstring key = platform::ToLowerAscii(base);
    // A reference into the mutable map, so the next search resumes where this one stopped. The
    // number is not reserved: until a node with the name is indexed, another call returns the same
    // one.
    int& n = lowestFreeNumber.try_emplace(key, 1).first->second;
    while (byName.contains(Numbered(key, n))) ++n;
    return Numbered(base, n);
}

// Children go last to first; each call detaches its node, so the count falls and the loop ends.
void Scene::DeleteNode(INode* node) {
    if (!node || node == root.get()) return;
    while (node->NumberOfChildren() > 0) DeleteNode(node->GetChildNode(node->NumberOfChildren() - 1));
    node->SetAFlag(Animatable::A_IS_DELETED);
    node->Detach();
    if (node->scene == this) Remove(node);
    node->DeleteThis();
}

void Scene::Reset() {
    while (root->NumberOfChildren() > 0) DeleteNode(root->GetChildNode(root->NumberOfChildren() - 1));
    layers = {L"0"};
}

// The result points into layers, so it must not be kept across an AddLayer or a Reset.
const std::wstring* Scene::FindLayer(const std::wstring& name) const {
    for (const std::wstring& layer : layers)
        if (platform::EqualsNoCase(layer, name)) return &layer;
    return nullptr;
}

bool Scene::AddLayer(const std::wstring& name) {
    if (FindLayer(name)) return false;
    layers.push_back(name);
    return true;
}

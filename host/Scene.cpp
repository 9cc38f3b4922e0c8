#include "host/Scene.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "platform/Text.h"

Scene::Scene() : root(std::make_unique<INode>()) { root->handle = 0; }

Scene::~Scene() { Reset(); }

INode* Scene::CreateObjectNode(Object* obj, const std::wstring& baseName) {
    auto* node = new INode();
    node->handle = nextHandle++;
    node->SetName(MakeNameUnique(baseName));
    node->SetObjectRef(obj);
    root->AttachChild(node);
    return node;
}

INode* Scene::AddNode(INode* parent, ULONG handle, const std::wstring& name) {
    auto* node = new INode();
    if (handle == 0 || GetINodeByHandle(handle)) handle = nextHandle;
    node->handle = handle;
    nextHandle = std::max(nextHandle, handle + 1);
    node->SetName(name);
    (parent ? parent : root.get())->AttachChild(node);
    return node;
}

namespace {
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

std::vector<INode*> Scene::AllNodes() const {
    std::vector<INode*> nodes;
    FindBelow(root.get(), [&](INode* n) {
        nodes.push_back(n);
        return false;
    });
    return nodes;
}

INode* Scene::GetINodeByHandle(ULONG handle) const {
    if (handle == 0) return nullptr;
    return FindBelow(root.get(), [&](INode* n) { return n->GetHandle() == handle; });
}

INode* Scene::GetINodeByName(const std::wstring& name) const {
    return FindBelow(root.get(), [&](INode* n) { return platform::EqualsNoCase(n->GetName(), name); });
}

std::wstring Scene::MakeNameUnique(const std::wstring& base) const {
    // Names compare ignoring ASCII case, as GetINodeByName does.
    std::unordered_set<std::wstring> taken;
    FindBelow(root.get(), [&](INode* n) {
        taken.insert(platform::ToLowerAscii(n->GetName()));
        return false;
    });
    for (int n = 1;; ++n) {
        wchar_t digits[16];
        std::swprintf(digits, 16, L"%03d", n);
        std::wstring candidate = base + digits;
        if (!taken.contains(platform::ToLowerAscii(candidate))) return candidate;
    }
}

void Scene::DeleteNode(INode* node) {
    if (!node || node == root.get()) return;
    while (node->NumberOfChildren() > 0) DeleteNode(node->GetChildNode(0));
    node->SetAFlag(Animatable::A_IS_DELETED);
    node->Detach();
    node->DeleteThis();
}

void Scene::Reset() {
    while (root->NumberOfChildren() > 0) DeleteNode(root->GetChildNode(0));
}

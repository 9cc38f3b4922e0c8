#include "host/Scene.h"

#include <algorithm>
#include <cstdio>
#include <functional>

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

std::vector<INode*> Scene::AllNodes() const {
    std::vector<INode*> nodes;
    std::function<void(INode*)> walk = [&](INode* n) {
        for (int i = 0; i < n->NumberOfChildren(); ++i) {
            nodes.push_back(n->GetChildNode(i));
            walk(n->GetChildNode(i));
        }
    };
    walk(root.get());
    return nodes;
}

INode* Scene::GetINodeByHandle(ULONG handle) const {
    if (handle == 0) return nullptr;
    for (INode* node : AllNodes())
        if (node->GetHandle() == handle) return node;
    return nullptr;
}

INode* Scene::GetINodeByName(const std::wstring& name) const {
    for (INode* node : AllNodes())
        if (platform::EqualsNoCase(node->GetName(), name)) return node;
    return nullptr;
}

std::wstring Scene::MakeNameUnique(const std::wstring& base) const {
    for (int n = 1;; ++n) {
        wchar_t digits[16];
        std::swprintf(digits, 16, L"%03d", n);
        std::wstring candidate = base + digits;
        if (!GetINodeByName(candidate)) return candidate;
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

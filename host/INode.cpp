#include "host/INode.h"

#include <algorithm>

INode::INode() = default;

INode::~INode() {
    Detach();
    for (INode* child : std::vector<INode*>(children)) child->Detach();
    DeleteAllRefs();
}

void INode::AttachChild(INode* child) {
    if (!child || child == this) return;
    child->Detach();
    child->parent = this;
    children.push_back(child);
}

void INode::Detach() {
    if (parent) std::erase(parent->children, this);
    parent = nullptr;
}

RefTargetHandle INode::GetReference(int i) {
    if (i == 0) return object;
    if (i == 1) return material;
    return nullptr;
}

void INode::SetReference(int i, RefTargetHandle target) {
    if (i == 0) object = dynamic_cast<Object*>(target);
    if (i == 1) material = dynamic_cast<Mtl*>(target);
}

RefResult INode::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, bool) {
    return REF_SUCCEED;
}

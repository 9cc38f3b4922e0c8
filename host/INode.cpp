/*
 * Keeps a node's links to its parent, children, references and scene in step. Name changes go
 * through the scene when there is one, and reference changes are reported to it.
 */
#include "host/INode.h"

#include <algorithm>
#include <iterator>

#include "host/Scene.h"

INode::INode() = default;

INode::~INode() {
    if (scene) scene->Remove(this);
    Detach();
    // Walks a copy, because each Detach erases the child from children. The children are left
    // without a parent, not deleted.
    for (INode* child : std::vector<INode*>(children)) child->Detach();
    DeleteAllRefs();
}

void INode::SetName(std::wstring n) {
    if (scene)
        scene->Rename(this, std::move(n));
    else
        name = std::move(n);
}

void INode::AttachChild(INode* child) {
    if (!child || child == this) return;
    child->Detach();
    child->parent = this;
    children.push_back(child);
}

void INode::Detach() {
    // From the back: a scene is emptied last child first, so that costs nothing per child.
    if (parent) {
        auto& siblings = parent->children;
        // A reverse iterator's base lies one past its element, so the next one's base is the
        // element to erase.
        if (auto it = std::find(siblings.rbegin(), siblings.rend(), this); it != siblings.rend())
            siblings.erase(std::next(it).base());
    }
    parent = nullptr;
}

RefTargetHandle INode::GetReference(int i) {
    if (i == 0) return object;
    if (i == 1) return material;
    return nullptr;
}

void INode::SetReference(int i, RefTargetHandle target) {
    // A target of another type is stored as null.
    if (i == 0) object = dynamic_cast<Object*>(target);
    if (i == 1) material = dynamic_cast<Mtl*>(target);
    if (scene) scene->NoteChanged(this);
}

RefResult INode::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, bool) {
    if (message == REFMSG_CHANGE && scene) scene->NoteChanged(this);
    return REF_SUCCEED;
}

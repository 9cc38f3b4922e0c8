#include "apps/studio/UndoStack.h"

#include "host/INode.h"
#include "host/Interface.h"
#include "host/Object.h"
#include "host/qt/ParamEdits.h"

namespace {

Scene& TheScene() {
    return GetCOREInterface()->GetScene();
}

// Nodes that a step detaches from the scene and attaches again; while detached when the step
// goes, they are deleted. Attached, a node is found by its handle (a script may have deleted
// it); detached, no one else can reach it, and the step holds it.
class NodesStep : public UndoStack::Step {
public:
    NodesStep(const std::vector<INode*>& of, bool created) : created(created) {
        for (INode* node : of) nodes.push_back({node->GetHandle(), node});
    }
    ~NodesStep() override {
        if (!detached) return;
        for (const Held& held : nodes) TheScene().DeleteNode(held.node);
    }
    void Undo() override { created ? Detach() : Attach(); }
    void Redo() override { created ? Attach() : Detach(); }
    void Detach() {
        if (detached) return;
        std::vector<Held> still;
        for (const Held& held : nodes)
            if (INode* node = TheScene().GetINodeByHandle(held.handle); node == held.node) {
                node->SetSelected(false);
                node->Detach();
                still.push_back(held);
            }
        nodes = std::move(still);
        detached = true;
    }

private:
    struct Held {
        ULONG handle;
        INode* node;
    };
    void Attach() {
        if (!detached) return;
        for (const Held& held : nodes) TheScene().GetRootNode()->AttachChild(held.node);
        detached = false;
    }

    std::vector<Held> nodes;
    bool created;
    bool detached = false;
};

// One parameter of a node's object, from its value before to its value after.
class ParamStep : public UndoStack::Step {
public:
    ParamStep(ULONG handle, const MaxSDK::ParamEdit& edit)
        : handle(handle), edit(edit), blockId(edit.block->ID()) {}
    void Undo() override { Set(true); }
    void Redo() override { Set(false); }
    // The next edit of a drag: the step ends where that one does.
    bool Absorb(ULONG node, const MaxSDK::ParamEdit& next) {
        if (!next.continuing || !edit.continuing || node != handle || next.block != edit.block ||
            next.id != edit.id)
            return false;
        edit.floatAfter = next.floatAfter;
        edit.intAfter = next.intAfter;
        return true;
    }

private:
    void Set(bool before) {
        INode* node = TheScene().GetINodeByHandle(handle);
        Object* obj = node ? node->GetObjectRef() : nullptr;
        IParamBlock2* block = obj ? obj->GetParamBlockByID(blockId) : nullptr;
        if (!block) return;  // a script deleted the object
        if (edit.isFloat)
            block->SetValue(edit.id, edit.t, before ? edit.floatBefore : edit.floatAfter);
        else
            block->SetValue(edit.id, edit.t, before ? edit.intBefore : edit.intAfter);
    }

    ULONG handle;
    MaxSDK::ParamEdit edit;  // its block is only compared, never used: blockId finds it
    BlockID blockId;
};

}  // namespace

UndoStack::~UndoStack() {
    Clear();
}

void UndoStack::Push(std::unique_ptr<Step> step) {
    // What was undone cannot be redone after a new step; the newest steps go first.
    while (steps.size() > done) steps.pop_back();
    versions.resize(done);
    steps.push_back(std::move(step));
    versions.push_back(version = nextVersion++);
    ++done;
}

void UndoStack::RecordParamEdit(INode* node, const MaxSDK::ParamEdit& edit) {
    if (!node) return;
    if (done == steps.size() && done > 0)
        if (auto* last = dynamic_cast<ParamStep*>(steps.back().get());
            last && last->Absorb(node->GetHandle(), edit)) {
            versions.back() = version = nextVersion++;
            return;
        }
    Push(std::make_unique<ParamStep>(node->GetHandle(), edit));
}

void UndoStack::RecordCreation(INode* node) {
    if (node) Push(std::make_unique<NodesStep>(std::vector<INode*>{node}, true));
}

void UndoStack::Delete(const std::vector<INode*>& nodes) {
    if (nodes.empty()) return;
    auto step = std::make_unique<NodesStep>(nodes, false);
    step->Detach();
    Push(std::move(step));
}

void UndoStack::Undo() {
    if (!CanUndo()) return;
    steps[--done]->Undo();
    version = done > 0 ? versions[done - 1] : 0;
}

void UndoStack::Redo() {
    if (!CanRedo()) return;
    steps[done++]->Redo();
    version = versions[done - 1];
}

void UndoStack::Clear() {
    while (!steps.empty())
        steps.pop_back();  // newest first: a later step may hold an earlier's node
    versions.clear();
    done = 0;
    version = 0;
}

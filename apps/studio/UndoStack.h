#pragma once
// The studio's undo and redo: steps of the scene as the user changed it (a parameter through
// the rollups, an object created, objects deleted), each undone and redone as a whole. A deleted
// object is kept, detached from the scene, while a step can bring it back, and deleted for good
// when that step is dropped. Scripts' changes are not recorded. Main thread only.
#include <memory>
#include <vector>

#include "host/ParamBlock2.h"

class INode;

namespace MaxSDK {
struct ParamEdit;
}

class UndoStack {
public:
    class Step {
    public:
        virtual ~Step() = default;
        virtual void Undo() = 0;
        virtual void Redo() = 0;
    };

    UndoStack() = default;
    ~UndoStack();
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;

    // A parameter edit of node's object; the edits of one drag make one step.
    void RecordParamEdit(INode* node, const MaxSDK::ParamEdit& edit);
    // node was just created in the scene / nodes are to be deleted: Delete detaches them now.
    void RecordCreation(INode* node);
    void Delete(const std::vector<INode*>& nodes);

    bool CanUndo() const { return done > 0; }
    bool CanRedo() const { return done < steps.size(); }
    void Undo();
    void Redo();
    // Drops every step (before the scene is replaced), deleting the objects they kept.
    void Clear();
    // A count that changes with every step done, undone or redone: the scene is as saved while
    // it equals the count at the save.
    unsigned long long Version() const { return version; }

private:
    void Push(std::unique_ptr<Step> step);

    std::vector<std::unique_ptr<Step>> steps;
    size_t done = 0;  // steps[0, done) are done, the rest undone
    unsigned long long version = 0, nextVersion = 1;
    std::vector<unsigned long long> versions;  // the version after each step
};

#pragma once
// Binds every name of a top-level expression to where it is kept, before it runs: a slot of a
// frame (the locals of blocks, loops and functions, parameters) or a global. The rules are the
// language's: top-level names are global; a name first set inside a block, loop or function
// is local to it, unless a global of that name is set already or the host takes it; local
// and global declare; a function sees the locals around its definition.
#include "host/script/Globals.h"
#include "host/script/Syntax.h"

namespace mxs {

class ObjectModel;

class Resolver {
public:
    Resolver(GlobalTable& globals, ObjectModel& model) : globals(globals), model(model) {}

    void Resolve(Program& program);

private:
    struct Scope {
        std::vector<std::pair<std::wstring, int>> names;  // slot -1: declared global here
        std::vector<int>* owned;                          // where the scope's new slots are noted, or none
        size_t function;                                  // the frame its slots belong to
        bool members = false;                             // a struct's: names are its members' indices
    };
    struct Frame {
        int slots = 0;
        bool definesFunctions = false;
        bool reachesOut = false;  // a binding inside goes out of this frame
        bool hasSelf = false;     // a method's or a construction's: it has an instance
    };

    void Visit(ExprPtr& e);
    void Visit(Expr& e);
    void VisitFunction(Function& f);
    // A function's parameters and body in a frame of its own (the definition's binding aside).
    void VisitFunctionBody(Function& f, bool method);
    void VisitStruct(Struct& s);
    void VisitLoop(LoopBody& loop);
    void FindAppends(Assign& a);
    // The binding of key as a read sees it; declared: whether a scope declares it.
    Binding Lookup(const std::wstring& key, bool* declared = nullptr);
    // The binding of key as the target of a plain assignment: a new local when it is no known name.
    Binding AssignmentTarget(const std::wstring& key);
    // A slot for key in the innermost scope (the one it has there already), or a global at top level.
    Binding DeclareLocal(const std::wstring& key);
    Binding DeclareParameter(const std::wstring& key);
    void PushScope(std::vector<int>* owned) { scopes.push_back({{}, owned, frames.size() - 1}); }

    GlobalTable& globals;
    ObjectModel& model;
    std::vector<Scope> scopes;
    std::vector<Frame> frames;
};

}  // namespace mxs

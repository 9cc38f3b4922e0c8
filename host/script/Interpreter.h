#pragma once
// Evaluates scripts: each top-level expression is parsed and run in turn, and a script stops at
// its first error, which is written to the listener as "-- Syntax error: ..." or
// "-- Runtime error: ..." with the line it happened in. Output goes to the host's listener
// stream. Global variables live as long as the interpreter; blocks, loops and functions have
// their own locals. When the interpreter ends, the arrays its scripts made that hold arrays are
// emptied, also those a caller still holds, so that arrays holding each other are freed. Main
// thread only, except RequestStop; re-entrant (a script may run an action or execute text that
// runs a script).
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/script/Ast.h"
#include "host/script/Value.h"

class INode;

namespace mxs {

// A failure while evaluating: written as "-- <kind>: <message>". try ... catch handles it unless
// it is not catchable (a stop request, the instruction budget).
struct RuntimeError {
    std::wstring message;
    std::wstring kind = L"Runtime error";
    bool catchable = true;
};

struct CallArguments {
    ValueList positional;
    std::vector<std::pair<std::wstring, Value>> keywords;
    // The keyword argument called name (ignoring case), or none.
    const Value* Keyword(const wchar_t* name) const;
};

struct Scope;

class Interpreter {
public:
    struct Options {
        bool echo = false;         // write each top-level result, as the listener does
        bool quietErrors = false;  // keep errors out of the listener
    };
    struct Outcome {
        bool ok = true;
        Value last;          // the value of the last expression run
        std::wstring error;  // the error as written ("-- ...\n--  In line ...\n"), when not ok
    };

    Interpreter();
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    Outcome Run(const std::wstring& text, const Options& options);
    Outcome Run(const std::wstring& text) { return Run(text, Options()); }
    // False while text ends inside a block, an array or a string: the listener waits for more.
    static bool IsComplete(const std::wstring& text);

    // Asks the running script to stop at its next step, with "-- Runtime error: ** interrupted **".
    // Safe from any thread and from a signal handler. The request stays until ClearStop.
    void RequestStop() { stopRequested.store(true, std::memory_order_relaxed); }
    void ClearStop() { stopRequested.store(false, std::memory_order_relaxed); }
    // Limits the steps of each Run (0: no limit); a script that takes more stops with an error.
    void SetInstructionBudget(uint64_t steps) { budget = steps; }
    // Off: functions that write or delete files or scene files fail instead (for untrusted text).
    void SetFileWriting(bool allowed) { fileWriting = allowed; }
    bool FileWriting() const { return fileWriting; }

    // ---- for the built-in functions
    [[noreturn]] static void Fail(const std::wstring& message);
    void Write(const std::wstring& text);
    // The time properties and functions are read and set at: the current "at time", else the slider.
    TimeValue Time() const;
    // The node $ names: the last created or selected one, by any interpreter of the program.
    static void SetCurrentNode(INode* node);
    static INode* CurrentNode();
    // A new node holding a new instance of cd, with the keyword arguments set as its properties.
    Value Construct(ClassDesc* cd, const CallArguments& args);
    Value Call(const Value& callee, const CallArguments& args);
    // Runs text as part of the running script; its error fails the caller.
    Value Execute(const std::wstring& text);
    // The message of the error the innermost catch handles, as the listener would write it.
    const std::wstring& CurrentException() const { return currentException; }
    Value GetProperty(const Value& target, const std::wstring& name);
    void SetProperty(const Value& target, const std::wstring& name, const Value& value);
    // The property names of a value (the parameters of a node's object).
    std::vector<std::wstring> PropertyNames(const Value& target);

private:
    Value Evaluate(const Expr& e);
    // Evaluates e for its effect only: a value nobody reads is not copied (s += "x" in a loop
    // stays linear however long s grows).
    void Perform(const Expr& e);
    Value EvaluateVariable(const Expr& e);
    Value EvaluatePath(const Expr& e);
    Value EvaluateCall(const Expr& e);
    Value EvaluateBinary(const Expr& e);
    Value EvaluateIndex(const Expr& e);
    Value EvaluateFor(const Expr& e);
    void EvaluateLoopBody(const Expr& e, ValueList* collected, bool* exited, Value* exitValue);
    Value* CompoundAssignVariable(const Expr& e);
    Value EvaluateWhile(const Expr& e);
    Value EvaluateCase(const Expr& e);
    Value EvaluateTry(const Expr& e);
    Value EvaluateAtTime(const Expr& e);
    Value EvaluateContext(const Expr& e);
    Value EvaluateAssign(const Expr& e);
    Value DefineFunction(const Expr& e);
    Value Declare(const Expr& e);
    Value Assign(const Expr& target, Value value);
    void AssignVariable(const Expr& target, Value value);
    // The value of a literal or variable where it is kept, else e's value in held.
    const Value& Read(const Expr& e, Value& held);
    Value CallScriptFunction(const Value& function, const CallArguments& args);
    Value CallInterfaceFunction(const Value& function, const CallArguments& args);
    bool Truth(const Value& v) const;
    void Step();
    // Stops the script with an error no catch handles.
    [[noreturn]] static void Stop(const std::wstring& message);

    class ScopeGuard;
    class BlockGuard;
    // The scope of the innermost block, loop or call, made now when the block has none yet.
    Scope& InnermostScope();
    // The variable called key in the scopes in effect, else the global, or none.
    Value* FindVariable(const std::wstring& key);
    Value* FindVariable(const Expr& variable);
    // Binds key in the innermost scope, or as a global outside every block.
    void SetVariable(const std::wstring& key, Value value);
    void DeclareLocal(const std::wstring& key, Value value);
    void Bind(Scope& s, const std::wstring& key, Value value);
    // A name was bound in a scope or as a global, or a scope began or ended: variables are
    // looked up again.
    void BindingsChanged() { ++bindings; }
    // The global called key, made (undefined) when there is none.
    Value& MakeGlobal(const std::wstring& key);

    ArrayRegistry arrays;                              // the arrays the scripts made; outlives every value here
    std::unordered_map<std::wstring, Value> globals;  // by lower-case name; never removed
    uint64_t bindings;                                 // counts BindingsChanged, from a start of its own
    std::shared_ptr<Scope> scope;                      // the innermost scope; none at top level
    bool blockPending = false;                         // the innermost block has no scope of its own yet
    std::shared_ptr<const Expr> root;                  // the top-level expression running
    std::vector<ValueList> spareArguments;             // emptied argument lists, for the next calls
    std::optional<TimeValue> atTime;
    std::wstring currentException;
    int line = 0;
    int callDepth = 0;
    uint64_t budget = 0;
    bool fileWriting = true;
    uint64_t steps = 0;
    std::atomic<bool> stopRequested{false};
};

}  // namespace mxs

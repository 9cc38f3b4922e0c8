#pragma once
// Evaluates scripts: each top-level expression is parsed and run in turn, and a script stops at
// its first error, which is written to the listener as "-- Syntax error: ..." or
// "-- Runtime error: ..." with the line it happened in. Output goes to the host's listener
// stream. Variables live as long as the interpreter. Main thread only; re-entrant (a script may
// run an action that runs a script).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/script/Ast.h"
#include "host/script/Value.h"

class INode;

namespace mxs {

// A failure while evaluating: the message after "-- Runtime error: ".
struct RuntimeError {
    std::wstring message;
};

struct CallArguments {
    ValueList positional;
    std::vector<std::pair<std::wstring, Value>> keywords;
};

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

    Outcome Run(const std::wstring& text, const Options& options);
    Outcome Run(const std::wstring& text) { return Run(text, Options()); }
    // False while text ends inside a block, an array or a string: the listener waits for more.
    static bool IsComplete(const std::wstring& text);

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

private:
    Value Evaluate(const Expr& e);
    Value EvaluateVariable(const Expr& e);
    Value EvaluatePath(const Expr& e);
    Value EvaluateCall(const Expr& e);
    Value EvaluateBinary(const Expr& e);
    Value EvaluateIndex(const Expr& e);
    Value EvaluateFor(const Expr& e);
    Value Assign(const Expr& target, Value value);
    Value Call(const Value& callee, const CallArguments& args);
    Value CallInterfaceFunction(const Value& function, const CallArguments& args);
    bool Truth(const Value& v) const;

    Value GetProperty(const Value& target, const std::wstring& name);
    void SetProperty(const Value& target, const std::wstring& name, const Value& value);

    std::map<std::wstring, Value> globals;  // by lower-case name
    std::optional<TimeValue> atTime;
    int line = 0;
};

}  // namespace mxs

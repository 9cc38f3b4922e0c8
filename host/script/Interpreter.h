#pragma once
// Runs scripts: each top-level expression is parsed, its names bound by the resolver, and run in
// turn; a script stops at its first error, which is written as "-- Syntax error: ..." or
// "-- Runtime error: ..." with the line it happened in. The scene, the output and the names the
// host gives are the installed object model's (ObjectModel.h). Global variables live as long as
// the interpreter; blocks, loops and function calls keep their locals in frames. exit, continue
// and return end what they leave as the completion of the expressions they are in, not as C++
// exceptions; only errors unwind. When the interpreter ends, the arrays its scripts made that
// hold arrays are emptied, also those a caller still holds, so that arrays holding each other
// are freed. Main thread only; re-entrant (a script may run an action or execute text that runs a
// script).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/script/Globals.h"
#include "host/script/Syntax.h"
#include "host/script/Value.h"
#include "platform/Interrupter.h"

namespace mxs {

struct ScriptFunction;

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

// The slots of one run of a top-level expression or of a function call.
struct Frame {
    std::vector<Value> slots;
    std::shared_ptr<Frame> parent;  // the frame the running function was defined in; none when it ended
    SharedRef self;                 // the struct instance of a method or of a construction
};

class Interpreter {
public:
    struct Options {
        bool echo = false;         // write each top-level result, as the listener does
        bool quietErrors = false;  // keep errors out of the output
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
    // Runs the text of a script file; getThisScriptFilename answers file while it runs.
    Outcome RunFile(const std::wstring& text, const std::wstring& file);
    // False while text ends inside a block, an array or a string: the listener waits for more.
    static bool IsComplete(const std::wstring& text);

    // Asked every few thousand steps; once it was interrupted, the running script stops with
    // "-- Runtime error: ** interrupted **". None: scripts run to their end. Not owned.
    void SetInterrupter(platform::Interrupter* stop) { interrupter = stop; }
    // Limits the steps of each Run (0: no limit); a script that takes more stops with an error. A
    // step is a top-level expression, a function's run or a pass of a loop.
    void SetInstructionBudget(uint64_t steps) {
        budget = steps;
        ScheduleStepCheck();
    }
    // Off: functions that write or delete files or scene files fail instead (for untrusted text).
    void SetFileWriting(bool allowed) { fileWriting = allowed; }
    bool FileWriting() const { return fileWriting; }

    // ---- for the built-in functions and the object model
    [[noreturn]] static void Fail(const std::wstring& message);
    void Write(const std::wstring& text);
    // The time properties and functions are read and set at: the innermost "at time", else the
    // object model's current time.
    Ticks Time() const;
    const std::optional<Ticks>& AtTime() const { return atTime; }
    Value Call(const Value& callee, const CallArguments& args);
    // Runs text as part of the running script; its error fails the caller.
    Value Execute(const std::wstring& text);
    // The message of the error the innermost catch handles, as the listener would write it.
    const std::wstring& CurrentException() const { return currentException; }
    // The file of the script running (its Run's file, else the one around it), or empty.
    const std::wstring& ScriptFile() const { return scriptFile; }
    Value GetProperty(const Value& target, const std::wstring& name);
    void SetProperty(const Value& target, const std::wstring& name, const Value& value);
    std::vector<std::wstring> PropertyNames(const Value& target);

private:
    // How the expression that ran last ended: normally, or leaving what exit, continue or
    // return leave, with flowValue as the value they carry.
    enum class Flow : uint8_t { Normal, Exit, Continue, Return };
    bool Abrupt() const { return flow != Flow::Normal; }

    class ArgumentsLease;
    class FrameLease;
    class FrameSwitch;
    class LocalsGuard;

    // Parses nothing: resolves expr as a top-level expression and runs it in a frame of its own.
    Value RunTopLevel(ExprPtr expr);
    Value Evaluate(const Expr& e);
    Value Dispatch(const Expr& e);  // Evaluate, inlined where the common forms evaluate their parts
    // Evaluates e for its effect only: a value nobody reads is not copied (s += "x" in a loop
    // stays linear however long s grows).
    void Perform(const Expr& e);
    Value EvaluateLiteral(const Literal& l);
    Value EvaluateVariable(const Variable& v);
    Value EvaluatePath(const Path& p);
    Value EvaluateProperty(const Property& p);
    Value EvaluateAs(const AsType& a);
    Value EvaluateNot(const Not& n);
    Value EvaluateIf(const If& i);
    // exit and return: the flow they leave with their value.
    Value EvaluateLeave(const Expr& e);
    Value EvaluateBlock(const Block& b);
    Value EvaluateCall(const mxs::Call& c);
    Value EvaluateBinary(const Binary& b);
    Value EvaluateChain(const Binary& top);
    Value EvaluateLogic(const Binary& b);  // and, or
    // Evaluates a condition: true or false, else it fails (false when it left early).
    bool Test(const Expr& e);
    Value EvaluateIndex(const Index& x);
    Value EvaluateAssign(const Assign& a);
    Value EvaluateForRange(const ForRange& f);
    Value EvaluateForIn(const ForIn& f);
    Value EvaluateWhile(const Expr& e, const Expr& condition, const Expr& body, bool testFirst);
    Value EvaluateCase(const Case& c);
    Value EvaluateTry(const Try& t);
    Value EvaluateAtTime(const mxs::AtTime& a);
    Value EvaluateContext(const Context& c);
    Value EvaluateNegate(const Negate& n);
    Value EvaluateArray(const ArrayLiteral& a);
    Value EvaluateBits(const BitArrayLiteral& b);
    Value EvaluatePoint(const PointLiteral& p);
    Value DefineFunction(const Function& f);
    Value Declare(const Declare& d);
    // One pass of a for loop's where, body and collect; true when the loop ends (exit sets exited
    // and exitValue; a return leaves the flow as it is).
    bool LoopStep(const LoopBody& loop, ValueList* collected, bool* exited, Value* exitValue);
    Value LoopResult(const LoopBody& loop, ValueList& collected, bool exited, Value& exitValue);
    Value AssignTo(const Expr& target, Value value);
    void AssignVariable(const Variable& v, Value&& value);
    // The variable after op= (none when the value's expression left early).
    Value* CompoundAssignVariable(const Assign& a);
    // v = v + a + ... on a string variable, appended in place; none when v holds no string.
    const Value* AppendInPlace(const Assign& a);
    // Replaces part of the value target names (a point's x, a string's character) by
    // assigning the changed value to target.
    Value AssignPart(const Expr& target, const Value& whole, Value changed, Value part);
    // Where a local or member is kept, or none when the frame it was in has ended.
    Value* LocalSlot(const Binding& b) const;
    // The instance a member binding reaches, or none.
    const SharedRef* SelfOf(const Binding& b) const;
    // The global a variable names: its own, or the global of its name when its frame has ended.
    Global& GlobalOf(const Variable& v);
    // What a global names while the script has not set it.
    Value ReadUnset(Global& g, const Variable& v);
    // The value of a literal or variable where it is kept, when reading it cannot fail; else none.
    const Value* Standing(const Expr& e) const;
    // self: the instance a method runs for (none: the function's own, if a bound method's).
    Value CallScriptFunction(const Value& function, const CallArguments& args, const SharedRef& self = SharedRef());
    Value RunScriptFunction(const Value& function, const CallArguments& args, const SharedRef& self);
    // Runs the function in callee, whose parameter slots are set; args (may be none) gives the
    // keyword arguments.
    Value RunInFrame(const ScriptFunction& fn, FrameLease& callee, const CallArguments* args, const SharedRef& self);
    void SetKeywordParameters(const Function& def, const CallArguments* args);
    // What a function's run that left its body early gives, or its error.
    Value EndOfFunction(Value result);
    // The call's arguments into args; false when one left early.
    bool EvaluateArguments(const mxs::Call& c, CallArguments& args);
    Value CallBuiltinWith(int builtin, const mxs::Call& c);
    // Calls callee with the call's arguments in a list (self: a method's instance).
    Value CallWithList(const Value& callee, const mxs::Call& c, const SharedRef& self);
    // Calls fn with the call's positional arguments, one for each of its parameters.
    Value CallWithArguments(const ScriptFunction& fn, const mxs::Call& c, const SharedRef& self);
    Value DefineStruct(const Struct& s);
    // The running frame's owner, which the functions and structs defined in it reach; none when
    // the resolver found no definition in the frame.
    const std::shared_ptr<Frame>& KeptFrame() const;
    Value Construct(const Value& type, const CallArguments& args);
    bool Truth(const Value& v) const;
    void Step();
    [[gnu::noinline]] void CheckSteps();
    // The step at which the budget or the interrupter is looked at next.
    void ScheduleStepCheck();
    // Stops the script with an error no catch handles.
    [[noreturn]] static void Stop(const std::wstring& message);

    ArrayRegistry arrays;  // the arrays the scripts made; outlives every value here
    GlobalTable globals;
    Frame* frame = nullptr;                       // the running frame
    const std::shared_ptr<Frame>* keptFrame = nullptr;  // its owner, when functions defined in it may keep it
    std::shared_ptr<const Program> program;       // the top-level expression running
    // The frames of runs that nothing keeps past their end, innermost last; reused by depth.
    std::vector<std::unique_ptr<Frame>> frameStack;
    size_t framesInUse = 0;
    // The argument lists of the calls running, innermost last; reused by depth.
    std::vector<std::unique_ptr<CallArguments>> argumentStack;
    size_t argumentsInUse = 0;
    std::optional<Ticks> atTime;
    std::wstring currentException;
    std::wstring scriptFile;
    Flow flow = Flow::Normal;
    Value flowValue;
    int line = 0;
    int callDepth = 0;
    uint64_t budget = 0;
    bool fileWriting = true;
    uint64_t steps = 0;
    uint64_t nextStepCheck = 0;
    uintptr_t stackLimit = 0;  // calls whose stack passes it stop with a stack overflow
    platform::Interrupter* interrupter = nullptr;
};

}  // namespace mxs

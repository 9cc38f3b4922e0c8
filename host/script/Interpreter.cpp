/*
 * Runs scripts by walking their syntax tree, one top-level expression after another. Run parses an
 * expression, RunTopLevel resolves it and evaluates it in a leased frame, and Dispatch chooses the
 * method for the kind of node; Perform and Test are shorter ways for results that are dropped or
 * just tested. Exit, continue and return travel in the shared members flow and flowValue, so
 * evaluations that may set them are followed by a check of Abrupt, while errors travel as
 * RuntimeError exceptions. Frames and argument lists come from stacks, so their leases have to end
 * in the reverse of the order they were taken.
 */
#include "host/script/Interpreter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <new>

#include "host/script/Builtins.h"
#include "host/script/Dictionary.h"
#include "host/script/ObjectModel.h"
#include "host/script/Operators.h"
#include "host/script/Parser.h"
#include "host/script/Resolver.h"
#include "host/script/Structs.h"
#include "host/script/LanguageNames.h"
#include "platform/Text.h"

namespace mxs {

// A function defined by a script. It keeps the tree it was defined in, and reaches the frame it
// was defined in while that frame lives.
struct ScriptFunction : SharedData {
    const Function* def = nullptr;
    std::shared_ptr<const Program> program;
    // Weak, because the frame may hold this function in one of its slots, and two strong
    // references would keep both alive for good. Once the frame is gone lock gives nothing, and a
    // variable looked for there is taken from the globals by its name.
    std::weak_ptr<Frame> closure;
    SharedRef self;  // a method taken from its instance (s.describe): that instance
};

namespace {

// The value in *v holds the new function; the pointer returned is for setting further fields, as
// GetProperty does with self.
ScriptFunction* NewFunction(Value* v, const Function& def, const std::shared_ptr<const Program>& program,
                            const std::shared_ptr<Frame>& closure) {
    auto* fn = new ScriptFunction;
    *v = Value::Shared(Value::Kind::ScriptFunction, fn);
    fn->def = &def;
    fn->program = program;
    fn->text = def.name;
    fn->closure = closure;
    return fn;
}

// A function calls itself no deeper than this, nor is the stack used deeper than kStackBudget;
// execute, which may recurse without a function, has a little more, so that a function in the
// recursion is the one named.
constexpr int kMaxCallDepth = 10000;
// 2 MB for script functions, with another 256 KB for execute. The stack of the thread that runs
// scripts has to be larger than both together, since the depth is measured at calls and what runs
// between two checks goes unmeasured.
constexpr size_t kStackBudget = 2u << 20;
constexpr size_t kExecuteStackExtra = 256u << 10;
// Zero says that no Run is active on this thread, which is how Run knows itself to be the
// outermost.
thread_local uintptr_t stackBase = 0;  // where the outermost Run of this thread began
constexpr uint64_t kStepsPerAsk = 4096;  // the interrupter may look at the window system: asked seldom

// Whether the stack (which grows down) has passed limit, less extra.
[[gnu::always_inline]] inline bool StackBelow(uintptr_t limit, size_t extra = 0) {
    // extra lets the stack go that much further down. With a limit of 1000 and an extra of 200 the
    // address 900 still passes, as 1100 is not below 1000, while 790 is too deep, as 990 is.
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) + extra < limit;
}

std::wstring LineText(const std::wstring& text, int line) {
    size_t start = 0;
    for (int n = 1; n < line && start != std::wstring::npos; ++n) {
        start = text.find(L'\n', start);
        if (start != std::wstring::npos) ++start;
    }
    if (start == std::wstring::npos || start > text.size()) return {};
    const size_t end = text.find(L'\n', start);
    // Trimming the end also takes off the carriage return that a text with two-character line ends
    // leaves before the newline.
    std::wstring s = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    while (!s.empty() && (s.back() == L'\r' || s.back() == L' ' || s.back() == L'\t')) s.pop_back();
    size_t lead = s.find_first_not_of(L" \t");
    return lead == std::wstring::npos ? std::wstring() : s.substr(lead);
}

std::wstring ErrorText(const std::wstring& kind, const std::wstring& message, const std::wstring& text, int line) {
    return L"-- " + kind + L": " + message + L"\n--  In line " + std::to_wstring(line) + L": " + LineText(text, line) +
           L"\n";
}

// Restores a setting when the expression that changed it ends, also by an error.
template <class T, class Set>
class Restore {
public:
    // The guard needs the value from before the change. Callers swap it out in the argument, build
    // the guard first and change the setting after it, or, as with callDepth, work the old value
    // back out.
    Restore(T old, Set set) : value(std::move(old)), setter(set) {}
    // This also runs while an exception is on its way out, when a second exception would end the
    // program, so a setter must not throw.
    ~Restore() { setter(value); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T value;
    Set setter;
};

// Gives the name for the error text when the callee was written as a variable or a property. Other
// forms, such as the result of another call, have no name to show.
std::wstring CallName(const Expr& callee) {
    if (callee.kind == NodeKind::Variable) return L" (" + As<Variable>(callee).name + L")";
    if (callee.kind == NodeKind::Property) return L" (" + As<Property>(callee).name + L")";
    return {};
}

}  // namespace

// The frame of one run: one of the interpreter's stack of frames, taken and given back in turn,
// or, when functions defined in it may keep it past the run, a frame of its own.
class Interpreter::FrameLease {
public:
    // The slots of a frame of the stack are undefined while it is not in use, and it keeps as
    // many as its largest run had: a run takes it without making any.
    [[gnu::always_inline]] FrameLease(Interpreter& in, int size, bool kept) : interpreter(in), used(size) {
        // The quick way, for a frame that is already made and has slots enough. framesInUse is
        // raised here or in Take for frames of the stack, but not for a kept one, which is why the
        // destructor leaves early when there is an owner.
        if (!kept && in.framesInUse < in.frameStack.size()) [[likely]] {
            frame = in.frameStack[in.framesInUse].get();
            if (frame->slots.size() >= size_t(size)) [[likely]] {
                ++in.framesInUse;
                return;
            }
        }
        Take(size, kept);
    }
    [[gnu::always_inline]] ~FrameLease() {
        if (owner) [[unlikely]]
            return;
        // Clearing as many slots as this run used is enough, since the others were left undefined
        // by the runs before. A frame that once served 40 slots and now served 3 has three to
        // clear.
        for (int n = 0; n < used; ++n) {
            // Undefined again; what else it held goes unread.
            Value& slot = frame->slots[n];
            if (slot.ref) slot.ref = SharedRef();
            slot.kind = Value::Kind::Undefined;
        }
        if (frame->parent) [[unlikely]]
            frame->parent.reset();
        if (frame->self) [[unlikely]]
            frame->self = SharedRef();
        --interpreter.framesInUse;
    }
    FrameLease(const FrameLease&) = delete;
    FrameLease& operator=(const FrameLease&) = delete;

    Frame& operator*() const { return *frame; }
    Frame* operator->() const { return frame; }

private:
    friend class FrameSwitch;
    // A frame of its own, or one of the stack that is yet to be made or to have its slots.
    [[gnu::noinline]] void Take(int size, bool kept) {
        if (kept) {
            // Closures are weak pointers and need a frame held by a shared_ptr; a frame of the
            // stack is used again for other runs and could not be pointed to so. A kept frame ends
            // with its lease unless a function still running holds it as its parent.
            owner = std::make_shared<Frame>();
            frame = owner.get();
            frame->slots.resize(size);
            return;
        }
        // The stack holds pointers to frames, so adding one to it moves none of those in use, and
        // pointers to an outer frame or its slots stay good while deeper calls run.
        if (interpreter.framesInUse == interpreter.frameStack.size())
            interpreter.frameStack.push_back(std::make_unique<Frame>());
        frame = interpreter.frameStack[interpreter.framesInUse++].get();
        // Slots are added here, before the run begins, so references to slots that a loop keeps
        // over its passes are not upset by a resize.
        if (frame->slots.size() < size_t(size)) frame->slots.resize(size);
    }

    Interpreter& interpreter;
    Frame* frame;
    std::shared_ptr<Frame> owner;  // none: a frame of the stack
    int used;
};

// Runs with another frame while it lives.
class Interpreter::FrameSwitch {
public:
    // keptFrame points at the shared_ptr inside the lease, or is null for a frame of the stack.
    // The lease therefore has to outlive the switch, which holds as long as the switch is declared
    // after it.
    FrameSwitch(Interpreter& in, const FrameLease& f)
        : interpreter(in),
          outer(std::exchange(in.frame, f.frame)),
          outerKept(std::exchange(in.keptFrame, f.owner ? &f.owner : nullptr)) {}
    ~FrameSwitch() {
        interpreter.frame = outer;
        interpreter.keptFrame = outerKept;
    }
    FrameSwitch(const FrameSwitch&) = delete;
    FrameSwitch& operator=(const FrameSwitch&) = delete;

private:
    Interpreter& interpreter;
    Frame* outer;
    const std::shared_ptr<Frame>* outerKept;
};

// The argument list of a call: one of the interpreter's stack of lists, taken and given back in
// turn, so that a call in a loop makes none.
class Interpreter::ArgumentsLease {
public:
    explicit ArgumentsLease(Interpreter& in) : interpreter(in) {
        if (in.argumentsInUse == in.argumentStack.size()) [[unlikely]]
            in.argumentStack.push_back(std::make_unique<CallArguments>());
        // The lists are held by pointer, so this one stays where it is when a call inside its
        // arguments makes the stack of lists longer.
        args = in.argumentStack[in.argumentsInUse++].get();
    }
    ~ArgumentsLease() {
        // Clearing keeps the room the positional list has grown to for the next call, and lets go
        // of the values now and not when the list is next taken.
        args->positional.clear();
        args->keywords.clear();
        --interpreter.argumentsInUse;
    }
    ArgumentsLease(const ArgumentsLease&) = delete;
    ArgumentsLease& operator=(const ArgumentsLease&) = delete;

    CallArguments& operator*() const { return *args; }

private:
    Interpreter& interpreter;
    CallArguments* args;
};

// The locals first bound in a block end with it, also when it ends by an error.
class Interpreter::LocalsGuard {
public:
    LocalsGuard(Frame& f, const std::vector<int>& slots) : frame(f), locals(slots) {}
    ~LocalsGuard() {
        // A loop body is evaluated anew for each pass, so its locals start undefined again and do
        // not carry a value over from the pass before.
        for (int slot : locals) frame.slots[slot] = Value();
    }
    LocalsGuard(const LocalsGuard&) = delete;
    LocalsGuard& operator=(const LocalsGuard&) = delete;

private:
    Frame& frame;
    const std::vector<int>& locals;
};

// Ignores case, and the first match counts if a keyword was given twice. The pointer leads into
// the argument list and is good as long as that list is left alone.
const Value* CallArguments::Keyword(const wchar_t* name) const {
    for (const auto& [key, value] : keywords)
        if (platform::EqualsNoCase(key, name)) return &value;
    return nullptr;
}

Interpreter::Interpreter() = default;

// Arrays that hold each other in a circle would keep each other alive after the last script
// variable is gone. Emptying those that hold arrays breaks the circle while the interpreter's own
// list of them still exists.
Interpreter::~Interpreter() { arrays.EmptyArraysHoldingArrays(); }

void Interpreter::Fail(const std::wstring& message) { throw RuntimeError{message}; }

void Interpreter::Write(const std::wstring& text) { Model().Write(text); }

Ticks Interpreter::Time() const { return atTime ? *atTime : Model().CurrentTime(); }

// Parses without running anything. An error at the end of the text means that more may follow, so
// the answer is false; an error further up counts as complete, because more text would not mend it
// and a run will report it.
bool Interpreter::IsComplete(const std::wstring& text) {
    Parser parser(text);
    try {
        while (parser.Next()) {
        }
    } catch (const SyntaxError& e) {
        return !e.atEnd;
    }
    return true;
}

Value Interpreter::RunTopLevel(ExprPtr expr) {
    auto p = std::make_shared<Program>();
    p->expr = std::move(expr);
    // Resolving has to come before the frame is leased, since the frame size and the bindings that
    // evaluation reads are taken from the resolved tree.
    Resolver(globals, Model()).Resolve(*p);
    program = p;
    Step();
    FrameLease topFrame(*this, p->frameSize, p->definesFunctions);
    FrameSwitch top(*this, topFrame);
    return Evaluate(*p->expr);
}

// Parses and runs one expression at a time, so what stands before a syntax error has already taken
// effect when the error is reported. The run ends at the first error, and script errors reach the
// caller in the outcome and not as exceptions.
Interpreter::Outcome Interpreter::Run(const std::wstring& original, const Options& options) {
    // A byte-order mark is no part of the script.
    const std::wstring text = !original.empty() && original[0] == 0xFEFF ? original.substr(1) : original;
    Outcome outcome;
    Parser parser(text);
    const int outerLine = line;
    const bool outermost = stackBase == 0;
    // A Run started from within another goes on with the outer one's stack base and step count, so
    // nesting gives a script no further stack or steps.
    if (outermost) {
        stackBase = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        steps = 0;
        ScheduleStepCheck();
    }
    // stackBase belongs to the thread and stackLimit to the interpreter, so an interpreter started
    // from another one's script measures its depth from where the outer one began.
    Restore restoreLimit(std::exchange(stackLimit, stackBase - kStackBudget), [this](uintptr_t l) { stackLimit = l; });
    auto report = [&](const std::wstring& kind, const std::wstring& message, int where) {
        outcome.ok = false;
        outcome.error = ErrorText(kind, message, text, where);
        if (!options.quietErrors) Write(outcome.error);
    };
    // MakeCurrent returns the registry that was current, and the guard makes it current again, so
    // that a run inside another interpreter's run leaves the outer one's registry in place.
    Restore restoreArrays(ArrayRegistry::MakeCurrent(&arrays), ArrayRegistry::MakeCurrent);
    Restore restoreProgram(program, [this](const std::shared_ptr<const Program>& p) { program = p; });
    for (;;) {
        std::optional<ExprPtr> expr;
        try {
            expr = parser.Next();
        } catch (const SyntaxError& e) {
            report(L"Syntax error", e.message, e.line);
            break;
        }
        if (!expr) break;
        try {
            outcome.last = RunTopLevel(std::move(*expr));
            // A flow left over here met no loop or function to take it. It goes back to Normal
            // before the report, or the next Run would start out as if it were still leaving
            // something.
            const Flow ended = std::exchange(flow, Flow::Normal);
            if (ended == Flow::Normal) {
                if (options.echo) Write(PrintForm(outcome.last) + L"\n");
                continue;
            }
            flowValue = Value();
            report(L"Runtime error",
                   ended == Flow::Exit       ? L"exit outside of a loop"
                   : ended == Flow::Continue ? L"continue outside of a loop"
                                             : L"return outside of a function",
                   line);
        } catch (const RuntimeError& e) {
            // line still holds the place the evaluation had reached when it threw. This is why so
            // many methods set it again after their operands: an error of the operation itself is
            // then reported at its own line and not at the last operand's.
            report(e.kind, e.message, line);
        } catch (const std::bad_alloc&) {
            report(L"Runtime error", L"Out of memory", line);
        } catch (const std::exception& e) {
            // A host exception raised by a function the script called.
            report(L"Runtime error", platform::Utf8ToWide(e.what()), line);
        }
        break;
    }
    // A script that started this Run goes on at its own line, so that its later errors do not
    // carry a line number from the inner text.
    line = outerLine;
    if (outermost) stackBase = 0;
    return outcome;
}

Interpreter::Outcome Interpreter::RunFile(const std::wstring& text, const std::wstring& file) {
    // A file run from another file sees its own name, and the outer file's name is back when the
    // inner one ends, also after an error.
    Restore restoreFile(std::exchange(scriptFile, file), [this](const std::wstring& f) { scriptFile = f; });
    return Run(text);
}

// Unlike Run, lets errors go on as exceptions, so that a try around the execute can catch them,
// and hands the last value back without echoing it. A syntax error becomes a runtime error for the
// same reason, and what ran before it in the text has taken effect.
Value Interpreter::Execute(const std::wstring& text) {
    if (callDepth >= kMaxCallDepth || StackBelow(stackLimit, kExecuteStackExtra))
        Fail(L"Stack overflow: execute called too deeply");
    ++callDepth;
    Restore depth(callDepth - 1, [this](int d) { callDepth = d; });
    Restore restoreProgram(program, [this](const std::shared_ptr<const Program>& p) { program = p; });
    Parser parser(text);
    Value last;
    for (;;) {
        std::optional<ExprPtr> expr;
        try {
            expr = parser.Next();
        } catch (const SyntaxError& e) {
            Fail(L"Syntax error in execute: " + e.message);
        }
        if (!expr) return last;
        // exit, continue and return in the text leave what runs the execute.
        last = RunTopLevel(std::move(*expr));
        if (Abrupt()) return last;
    }
}

// Conditions are not converted: 0, an empty string or undefined is an error here and does not
// count as false.
bool Interpreter::Truth(const Value& v) const {
    if (v.kind != Value::Kind::Boolean) Fail(L"Unable to convert: " + PrintForm(v) + L" to type: Boolean");
    return v.b;
}

// A step is one comparison, the checks out of line.
[[gnu::always_inline]] inline void Interpreter::Step() {
    if (++steps >= nextStepCheck) [[unlikely]]
        CheckSteps();
}

// Reached when steps comes to nextStepCheck, which may be a multiple of kStepsPerAsk or the first
// step over the budget; the remainder test keeps the interrupter from being asked in the second
// case. A budget of 0 sets no limit, and a script may use its budget to the last step.
void Interpreter::CheckSteps() {
    if (budget && steps > budget) Stop(L"the script ran longer than its budget of " + std::to_wstring(budget) + L" steps");
    if (steps % kStepsPerAsk == 0 && interrupter && interrupter->WasInterrupted()) Stop(L"** interrupted **");
    ScheduleStepCheck();
}

void Interpreter::ScheduleStepCheck() {
    // Gives the next multiple of 4096 above steps: 0 leads to 4096, and 4096 to 8192. With a
    // budget of 5000 the check due at 8192 is brought forward to 5001, the first step that is too
    // many.
    nextStepCheck = (steps / kStepsPerAsk + 1) * kStepsPerAsk;
    if (budget && budget < nextStepCheck && steps <= budget) nextStepCheck = budget + 1;
}

// Integers that do not overflow and floats, the loops' common operands, answer before the
// general rules (with the same results).
[[gnu::always_inline]] static inline Value Combine(Op op, const Value& x, const Value& y) {
    using K = Value::Kind;
    // An overflow leaves the switch and goes on to Arithmetic, which settles it by the general
    // rules. 2 + 3 is answered here, 2147483647 + 1 is not. Operands of two different kinds go
    // straight there.
    if (x.kind == K::Integer && y.kind == K::Integer) {
        int r = 0;
        switch (op) {
            case Op::Add:
                if (!__builtin_add_overflow(x.i, y.i, &r)) return Value::Int(r);
                break;
            case Op::Sub:
                if (!__builtin_sub_overflow(x.i, y.i, &r)) return Value::Int(r);
                break;
            case Op::Mul:
                if (!__builtin_mul_overflow(x.i, y.i, &r)) return Value::Int(r);
                break;
            case Op::Div:
                // Division by zero and the smallest integer divided by -1 are undefined in C++, so
                // both are left to Arithmetic. Other quotients are cut toward zero: 7 / 2 gives 3
                // and -7 / 2 gives -3.
                if (y.i != 0 && !(x.i == INT_MIN && y.i == -1)) return Value::Int(x.i / y.i);
                break;
            case Op::Lt: return Value::Bool(x.i < y.i);
            case Op::Gt: return Value::Bool(x.i > y.i);
            case Op::Le: return Value::Bool(x.i <= y.i);
            case Op::Ge: return Value::Bool(x.i >= y.i);
            case Op::Eq: return Value::Bool(x.i == y.i);
            case Op::Ne: return Value::Bool(x.i != y.i);
            default: break;
        }
    } else if (x.kind == K::Float && y.kind == K::Float) {
        // Division, equality and inequality of floats are not answered here and go on to
        // Arithmetic.
        switch (op) {
            case Op::Add: return Value::Float(double(x.f) + y.f);
            case Op::Sub: return Value::Float(double(x.f) - y.f);
            case Op::Mul: return Value::Float(double(x.f) * y.f);
            // A comparison with not-a-number orders neither way, as the general rule has it.
            case Op::Lt: return Value::Bool(x.f < y.f);
            case Op::Gt: return Value::Bool(x.f > y.f);
            // Written as not greater, so that with not-a-number on one side both <= and >= come
            // out true while < and > are false. Test has the same forms, and the two have to
            // agree.
            case Op::Le: return Value::Bool(!(x.f > y.f));
            case Op::Ge: return Value::Bool(!(x.f < y.f));
            default: break;
        }
    }
    return Arithmetic(op, x, y);
}

// Literals, the locals of the running frame and the globals a script set are read where they
// stand: such a read cannot fail, and the expression around it counts the step. A string
// literal is not: each evaluation gives a string of its own, which append may change.
[[gnu::always_inline]] inline const Value* Interpreter::Standing(const Expr& e) const {
    // The pointer returned leads into the tree, the frame or the global itself, so a caller has to
    // use or copy the value before it evaluates something that could set the variable. Null means
    // that the expression has to be evaluated.
    if (e.kind == NodeKind::Literal) {
        const Value& v = As<Literal>(e).value;
        return v.kind == Value::Kind::String ? nullptr : &v;
    }
    if (e.kind != NodeKind::Variable) return nullptr;
    const Binding& b = As<Variable>(e).binding;
    if (b.where == Binding::Where::Local && b.hops == 0) return &frame->slots[b.slot];
    // A global the script has not set may still name a type, a built-in or something of the
    // host's. ReadUnset finds out which, so such a global is not answered here.
    if (b.where == Binding::Where::Global && b.global->set) return &b.global->value;
    return nullptr;
}

// Evaluate without a call of its own, for the evaluations of the common forms.
[[gnu::always_inline]] inline Value Interpreter::Dispatch(const Expr& e) {
    line = e.line;
    switch (e.kind) {
        case NodeKind::Literal: return EvaluateLiteral(As<Literal>(e));
        case NodeKind::Variable: {
            const Binding& b = As<Variable>(e).binding;
            if (b.where == Binding::Where::Local && b.hops == 0) return frame->slots[b.slot];
            return EvaluateVariable(As<Variable>(e));
        }
        case NodeKind::Path: return EvaluatePath(As<Path>(e));
        case NodeKind::Property: return EvaluateProperty(As<Property>(e));
        case NodeKind::Index: return EvaluateIndex(As<Index>(e));
        case NodeKind::Call: return EvaluateCall(As<mxs::Call>(e));
        case NodeKind::Assign: return EvaluateAssign(As<Assign>(e));
        case NodeKind::Binary: {
            // x + 1, n < 2, i * 3: combined here, without a call.
            const auto& b = As<Binary>(e);
            // Looking for standing operands evaluates nothing, so when one of them does not stand
            // EvaluateBinary can start afresh without an operand running twice.
            if (b.plainOperands)
                if (const Value* x = Standing(*b.left))
                    if (const Value* y = Standing(*b.right)) return Combine(b.op, *x, *y);
            return EvaluateBinary(b);
        }
        case NodeKind::As: return EvaluateAs(As<AsType>(e));
        case NodeKind::Not: return EvaluateNot(As<Not>(e));
        case NodeKind::Negate: return EvaluateNegate(As<Negate>(e));
        case NodeKind::Block: return EvaluateBlock(As<Block>(e));
        case NodeKind::ArrayLiteral: return EvaluateArray(As<ArrayLiteral>(e));
        case NodeKind::PointLiteral: return EvaluatePoint(As<PointLiteral>(e));
        case NodeKind::BitArrayLiteral: return EvaluateBits(As<BitArrayLiteral>(e));
        case NodeKind::AtTime: return EvaluateAtTime(As<mxs::AtTime>(e));
        case NodeKind::Context: return EvaluateContext(As<Context>(e));
        case NodeKind::If: return EvaluateIf(As<If>(e));
        case NodeKind::ForRange: return EvaluateForRange(As<ForRange>(e));
        case NodeKind::ForIn: return EvaluateForIn(As<ForIn>(e));
        case NodeKind::While: {
            const auto& w = As<While>(e);
            return EvaluateWhile(e, *w.condition, *w.body, true);
        }
        case NodeKind::DoWhile: {
            const auto& w = As<DoWhile>(e);
            return EvaluateWhile(e, *w.condition, *w.body, false);
        }
        case NodeKind::Exit:
        case NodeKind::Return: return EvaluateLeave(e);
        // Continue carries no value, so flowValue is left as it is. LoopStep or EvaluateWhile of
        // the nearest loop sets the flow back to Normal.
        case NodeKind::Continue: flow = Flow::Continue; return {};
        case NodeKind::Case: return EvaluateCase(As<Case>(e));
        case NodeKind::Try: return EvaluateTry(As<Try>(e));
        case NodeKind::Function: return DefineFunction(As<Function>(e));
        case NodeKind::Struct: return DefineStruct(As<Struct>(e));
        case NodeKind::Declare: return Declare(As<mxs::Declare>(e));
    }
    return {};
}

// The last field marks the error as not catchable, and EvaluateTry throws such an error on. A
// script cannot go on past its budget or an interrupt by putting a try around its loop.
void Interpreter::Stop(const std::wstring& message) { throw RuntimeError{message, L"Runtime error", false}; }

Value* Interpreter::LocalSlot(const Binding& b) const {
    Frame* f = frame;
    if (b.hops == 0 && b.where == Binding::Where::Local) [[likely]]
        return &f->slots[b.slot];
    // hops counts frames outward, so 2 means the parent of the parent. A parent is set when the
    // function reaches out and the frame it was defined in still lives, so the walk can run out of
    // frames; callers that get null turn to the global of the same name.
    for (int h = b.hops; h > 0 && f; --h) f = f->parent.get();
    if (!f) return nullptr;
    // The slot of a member counts within the items of the instance and not within the frame, and a
    // frame without an instance has none to give.
    if (b.where == Binding::Where::Member) return f->self ? &static_cast<StructInstance&>(*f->self).items[b.slot] : nullptr;
    return &f->slots[b.slot];
}

// The pointer leads into a frame, so a caller that needs the instance for longer copies the
// reference, as EvaluateCall does.
const SharedRef* Interpreter::SelfOf(const Binding& b) const {
    Frame* f = frame;
    for (int h = b.hops; h > 0 && f; --h) f = f->parent.get();
    return f && f->self ? &f->self : nullptr;
}

// Also serves locals and members whose frame or instance could not be reached: these fall back to
// the global with the variable's key, which Get makes, unset, if there is none.
Global& Interpreter::GlobalOf(const Variable& v) {
    return v.binding.where == Binding::Where::Global ? *v.binding.global : globals.Get(v.key);
}

// Type names come before built-ins, and both before the host. The first two are looked up once for
// a global and kept in fixedValue, so a built-in added after that look is not found through it,
// while the host is asked on each read. A name nobody knows is undefined and no error.
Value Interpreter::ReadUnset(Global& g, const Variable& v) {
    if (!g.lookedUp) {
        g.lookedUp = true;
        if (std::optional<Value> type = LanguageName(g.key)) {
            g.fixed = true;
            g.fixedValue = *type;
        } else if (const int builtin = FindBuiltin(g.key); builtin >= 0) {
            g.fixed = true;
            g.fixedValue = Value::Function(builtin);
        }
    }
    if (g.fixed) return g.fixedValue;
    if (std::optional<Value> host = Model().Global(*this, g.key, v.name)) return *host;
    return Value::Undefined();
}

void Interpreter::AssignVariable(const Variable& v, Value&& value) {
    if (v.binding.where != Binding::Where::Global)
        if (Value* slot = LocalSlot(v.binding)) {
            *slot = std::move(value);
            return;
        }
    Global& g = GlobalOf(v);
    // Once a script has set a global it is the script's own, and the host is no longer offered the
    // value.
    if (g.set) {
        g.value = std::move(value);
        return;
    }
    // When the host takes the value, set stays false, and later reads go on to ask the host
    // through ReadUnset.
    if (Model().SetGlobal(*this, g.key, value)) return;
    g.value = std::move(value);
    g.set = true;
}

// Evaluates the right side before it reads the variable. With x at 1 and a right side that sets x
// to 10 and gives 2, x ends as 12. Returns the place of the variable, or null when the right side
// left by exit, continue or return and nothing was assigned.
Value* Interpreter::CompoundAssignVariable(const Assign& a) {
    const Value right = Evaluate(*a.value);
    if (Abrupt()) return nullptr;
    line = a.line;
    const auto& v = As<Variable>(*a.target);
    Value* slot = v.binding.where != Binding::Where::Global ? LocalSlot(v.binding) : nullptr;
    if (!slot) {
        Global& g = GlobalOf(v);
        if (!g.set) Fail(L"Unable to convert: undefined to type: Number");
        slot = &g.value;
    }
    // s += "x" appends in place, so building a string in a loop stays linear.
    if (a.op == Op::Add && slot->kind == Value::Kind::String && right.kind == Value::Kind::String)
        slot->AppendText(right.Text());
    else
        *slot = Arithmetic(a.op, *slot, right);
    return slot;
}

// Takes x = x + a + b, with a and b in appends, and adds them to the string x holds without
// copying it. Null is returned before an operand has been evaluated, when the variable is out of
// reach or holds no string, so the caller can go on the ordinary way without running anything
// twice.
const Value* Interpreter::AppendInPlace(const Assign& a) {
    const auto& v = As<Variable>(*a.target);
    Value* slot = v.binding.where != Binding::Where::Global ? LocalSlot(v.binding) : nullptr;
    if (!slot && v.binding.where == Binding::Where::Global && v.binding.global->set) slot = &v.binding.global->value;
    if (!slot || slot->kind != Value::Kind::String) return nullptr;
    // The operands cannot change the variable (the resolver checked): reading it first or last
    // is the same.
    ValueList parts;
    parts.reserve(a.appends.size());
    for (const Expr* operand : a.appends) parts.push_back(Evaluate(*operand));
    line = a.line;
    if (std::all_of(parts.begin(), parts.end(), [](const Value& p) { return p.kind == Value::Kind::String; })) {
        for (const Value& p : parts) slot->AppendText(p.Text());
        return slot;
    }
    // With a part that is no string, the parts are added from left to right by the general rules,
    // as in the written expression. The sum is built aside, so an error on the way leaves the
    // variable unassigned.
    Value sum = *slot;
    for (const Value& p : parts) sum = Arithmetic(Op::Add, sum, p);
    *slot = std::move(sum);
    return slot;
}

Value Interpreter::Evaluate(const Expr& e) { return Dispatch(e); }

Value Interpreter::EvaluateLiteral(const Literal& l) {
    // A string literal gives a string of its own: append changes a string in place.
    return l.value.kind == Value::Kind::String ? Value::String(l.value.Text()) : l.value;
}

Value Interpreter::EvaluateVariable(const Variable& v) {
    if (v.binding.where != Binding::Where::Global)
        if (Value* slot = LocalSlot(v.binding)) return *slot;
    Global& g = GlobalOf(v);
    return g.set ? g.value : ReadUnset(g, v);
}

Value Interpreter::EvaluatePath(const Path& p) { return Model().Path(*this, p.name); }

Value Interpreter::EvaluateProperty(const Property& p) {
    Value target = Evaluate(*p.object);
    if (Abrupt()) return {};
    line = p.line;
    return GetProperty(target, p.name);
}

Value Interpreter::EvaluateAs(const AsType& a) {
    const Value v = Evaluate(*a.value);
    if (Abrupt()) return {};
    const Value type = Evaluate(*a.type);
    if (Abrupt()) return {};
    line = a.line;
    return Convert(v, type);
}

Value Interpreter::EvaluateNot(const Not& n) {
    const Value v = Evaluate(*n.operand);
    if (Abrupt()) return {};
    return Value::Bool(!Truth(v));
}

// Without a value, exit and return carry ok. If evaluating the value is itself cut short, that
// inner flow and its value stand. What is returned here is empty; the real value waits in
// flowValue for the loop or function that takes it.
Value Interpreter::EvaluateLeave(const Expr& e) {
    const ExprPtr& value = e.kind == NodeKind::Exit ? As<Exit>(e).value : As<Return>(e).value;
    Value v = value ? Evaluate(*value) : Value::OkValue();
    if (Abrupt()) return {};
    flowValue = std::move(v);
    flow = e.kind == NodeKind::Exit ? Flow::Exit : Flow::Return;
    return {};
}

// Does what Dispatch does for an expression whose value nobody wants. Blocks, ifs and assignments
// to variables are handled here to save making and copying that value; the rest goes to Dispatch
// at the end.
void Interpreter::Perform(const Expr& e) {
    switch (e.kind) {
        case NodeKind::Block: {
            const auto& b = As<Block>(e);
            LocalsGuard locals(*frame, b.locals);
            for (const ExprPtr& item : b.items) {
                Perform(*item);
                if (Abrupt()) return;
            }
            return;
        }
        case NodeKind::If: {
            line = e.line;
            const auto& i = As<If>(e);
            const bool condition = Test(*i.condition);
            if (Abrupt()) return;
            if (condition)
                Perform(*i.then);
            else if (i.otherwise)
                Perform(*i.otherwise);
            return;
        }
        case NodeKind::Assign: {
            const auto& a = As<Assign>(e);
            // Assigning to a property or an index has no shorter way and leaves the switch for
            // Dispatch.
            if (a.target->kind != NodeKind::Variable) break;
            line = e.line;
            if (a.op != Op::None) {
                CompoundAssignVariable(a);
                return;
            }
            if (!a.appends.empty() && AppendInPlace(a)) return;
            Value value = Dispatch(*a.value);
            if (Abrupt()) return;
            line = e.line;
            AssignVariable(As<Variable>(*a.target), std::move(value));
            return;
        }
        default: break;
    }
    Dispatch(e);
}

Value Interpreter::EvaluateBlock(const Block& b) {
    // The last item is taken with back below, which needs at least one to be there.
    if (b.items.empty()) return {};
    LocalsGuard locals(*frame, b.locals);
    for (size_t n = 0; n + 1 < b.items.size(); ++n) {
        Perform(*b.items[n]);
        if (Abrupt()) return {};
    }
    // The result is made before the guard clears the block's locals, so a block that ends in one
    // of its own locals still gives that local's value.
    return Evaluate(*b.items.back());
}

Value Interpreter::EvaluateArray(const ArrayLiteral& a) {
    ValueList items;
    items.reserve(a.items.size());
    for (const ExprPtr& item : a.items) {
        items.push_back(Evaluate(*item));
        if (Abrupt()) return {};
    }
    return Value::Array(std::move(items));
}

// A bit index: a whole number from 1, not far past the end (a bit array grows to hold it).
static int BitIndex(const Value& v, size_t size) {
    if (v.kind != Value::Kind::Integer) Interpreter::Fail(L"Unable to convert: " + PrintForm(v) + L" to type: Integer");
    if (v.i < 1) Interpreter::Fail(L"Bit index out of bounds: " + std::to_wstring(v.i));
    // 1u << 24 is 16777216. An index up to that many places past the end is taken; a larger one
    // fails before the array would be resized to hold it.
    if (size_t(v.i) > size + (1u << 24)) Interpreter::Fail(L"Bit index too large: " + std::to_wstring(v.i));
    return v.i;
}

Value Interpreter::EvaluateBits(const BitArrayLiteral& b) {
    std::vector<bool> bits;
    for (const auto& [first, last] : b.items) {
        const Value from = Evaluate(*first);
        if (Abrupt()) return {};
        // An item without an end counts as a range from itself to itself. A range from 3 to 5
        // makes the array at least 5 long and sets places 2 to 4, as bits are numbered from 1; a
        // range that runs backwards sets nothing.
        const Value to = last ? Evaluate(*last) : from;
        if (Abrupt()) return {};
        line = b.line;
        const int start = BitIndex(from, bits.size()), end = BitIndex(to, bits.size());
        if (size_t(end) > bits.size()) bits.resize(end);
        for (int n = start; n <= end; ++n) bits[n - 1] = true;
    }
    return Value::Bits(std::move(bits));
}

Value Interpreter::EvaluateNegate(const Negate& n) {
    Value v = Evaluate(*n.operand);
    if (Abrupt()) return {};
    if (v.kind == Value::Kind::Integer) {
        // The smallest integer has no positive counterpart: the negative of -2147483648 would be
        // 2147483648, one more than an int holds. The 64-bit case below is the same.
        if (v.i == INT_MIN) Fail(L"Integer overflow: -(" + std::to_wstring(v.i) + L")");
        return Value::Int(-v.i);
    }
    if (v.kind == Value::Kind::Integer64) {
        if (v.i64 == INT64_MIN) Fail(L"Integer64 overflow: -(" + std::to_wstring(v.i64) + L")");
        return Value::Int64(-v.i64);
    }
    if (v.kind == Value::Kind::Float) return Value::Float(-v.f);
    if (v.kind == Value::Kind::Time && v.ticks != INT_MIN) return Value::Time(-v.ticks);
    if (v.kind == Value::Kind::Point3) return Value::Point(v.p * -1.0f);
    Fail(L"Unable to convert: " + PrintForm(v) + L" to type: Number");
}

Value Interpreter::EvaluatePoint(const PointLiteral& p) {
    float xyz[3];
    for (int n = 0; n < 3; ++n) {
        const Value v = Evaluate(*p.coordinates[n]);
        if (Abrupt()) return {};
        if (!v.IsNumber()) Fail(L"Unable to convert: " + PrintForm(v) + L" to type: Float");
        xyz[n] = NarrowToFloat(v.AsDouble());
    }
    return Value::Point({xyz[0], xyz[1], xyz[2]});
}

Value Interpreter::EvaluateIndex(const Index& x) {
    const Value target = Evaluate(*x.object);
    if (Abrupt()) return {};
    const Value index = Evaluate(*x.index);
    if (Abrupt()) return {};
    line = x.line;
    using K = Value::Kind;
    if (target.kind == K::Dictionary) {
        // A key that is not there gives undefined, but a key of the wrong kind fails inside Find.
        const Value* value = DictionaryOf(target).Find(index);
        return value ? *value : Value::Undefined();
    }
    if (target.kind == K::BitArray) {
        const int n = BitIndex(index, target.BitList().size());
        // The size is tested before the bit is read, so a bit past the end is false and reading
        // does not grow the array.
        return Value::Bool(size_t(n) <= target.BitList().size() && target.BitList()[n - 1]);
    }
    if (target.kind != K::Array && target.kind != K::String && target.kind != K::Point3)
        Fail(L"Unknown property: \"[]\" in " + PrintForm(target));
    // From here on the index is an integer counted from 1. Strings and points fail past their end,
    // while an array answers undefined: with three items, index 4 gives undefined and index 0 is
    // an error.
    if (index.kind != K::Integer) Fail(L"Unable to convert: " + PrintForm(index) + L" to type: Integer");
    if (index.i < 1) Fail(L"Array index out of bounds: " + std::to_wstring(index.i));
    if (target.kind == K::String) {
        if (index.i > static_cast<int>(target.Text().size())) Fail(L"String index out of bounds: " + std::to_wstring(index.i));
        return Value::String(target.Text().substr(index.i - 1, 1));
    }
    if (target.kind == K::Point3) {
        if (index.i > 3) Fail(L"Point3 index out of bounds: " + std::to_wstring(index.i));
        return Value::Float(target.p[index.i - 1]);
    }
    const ValueList& list = target.List();
    return index.i <= static_cast<int>(list.size()) ? list[index.i - 1] : Value::Undefined();
}

[[gnu::always_inline]] inline bool Interpreter::EvaluateArguments(const mxs::Call& c, CallArguments& args) {
    for (const ExprPtr& argument : c.arguments) {
        // The value goes into the list at once, so a later argument that assigns to the variable
        // does not change what this one passes.
        if (const Value* v = Standing(*argument)) {
            args.positional.push_back(*v);
            continue;
        }
        args.positional.push_back(Dispatch(*argument));
        if (Abrupt()) return false;
    }
    for (const KeywordArgument& k : c.keywords) {
        args.keywords.emplace_back(k.name, Dispatch(*k.value));
        if (Abrupt()) return false;
    }
    // The arguments have moved line to their own places; an error of the call itself belongs to
    // the line of the call.
    line = c.line;
    return true;
}

[[gnu::always_inline]] inline Value Interpreter::CallBuiltinWith(int builtin, const mxs::Call& c) {
    ArgumentsLease lease(*this);
    CallArguments& args = *lease;
    if (!EvaluateArguments(c, args)) return {};
    return CallBuiltin(*this, builtin, args);
}
// Settles what is called first and evaluates the arguments after that. A built-in gets them in a
// leased list, a script function given as many as it has parameters gets them straight in its
// frame, and the rest goes through CallWithList.
Value Interpreter::EvaluateCall(const mxs::Call& c) {
    using K = Value::Kind;
    // The common calls, of a script function or a built-in a variable names, go straight to the
    // function.
    if (c.callee->kind == NodeKind::Variable) {
        const auto& v = As<Variable>(*c.callee);
        const Value* f = nullptr;
        if (v.binding.where == Binding::Where::Global) {
            const Global& g = *v.binding.global;
            // fixedValue is there once ReadUnset has looked the name up, so the first call of a
            // built-in may take the longer way below and later ones this.
            f = g.set ? &g.value : g.fixed ? &g.fixedValue : nullptr;
        } else if (v.binding.where == Binding::Where::Local) {
            f = LocalSlot(v.binding);
        }
        if (f && f->kind == K::Function) return CallBuiltinWith(f->builtin, c);
        if (f && f->kind == K::ScriptFunction && c.keywords.empty()) {
            const auto& fn = static_cast<const ScriptFunction&>(*f->ref);
            // Mapped functions and calls with another number of arguments go on to the general
            // way, where CallScriptFunction does the mapping and RunScriptFunction reports the
            // count.
            if (!fn.def->mapped && c.arguments.size() == fn.def->parameters.size()) {
                const SharedRef hold = f->ref;  // the call may set the variable
                return CallWithArguments(fn, c, SharedRef());
            }
        }
    }
    Value callee;
    SharedRef self;  // a method's instance
    if (c.callee->kind == NodeKind::Property) {
        // instance.method args calls the method for the instance without making a bound method.
        const auto& p = As<Property>(*c.callee);
        line = p.line;
        const Value object = Evaluate(*p.object);
        if (Abrupt()) return {};
        line = p.line;
        if (object.kind == K::StructInstance) {
            const StructType& type = TypeOf(object);
            const int member = type.Member(p.key);
            if (member >= 0 && type.IsMethod(member)) {
                // The method and its instance are kept apart, so the call can pass self along
                // without a ScriptFunction being made to hold both, as GetProperty would.
                callee = type.methods[member];
                self = object.ref;
            }
        }
        if (!self) callee = GetProperty(object, p.name);
    } else {
        callee = Evaluate(*c.callee);
        if (Abrupt()) return {};
        // A method calling another method of its struct by name calls it for the same instance.
        if (c.callee->kind == NodeKind::Variable && callee.kind == K::ScriptFunction) {
            const Binding& b = As<Variable>(*c.callee).binding;
            // A data member may hold a function as well. Its place in methods is empty, so the
            // references differ and the function is called without the instance.
            if (b.where == Binding::Where::Member)
                if (const SharedRef* instance = SelfOf(b))
                    if (static_cast<const StructInstance&>(**instance).Type().methods[b.slot].ref == callee.ref)
                        self = *instance;
        }
    }
    // Type names that make values of their type (interval, stringStream) call their maker.
    if (callee.kind == K::TypeName)
        if (const int maker = FindBuiltin(platform::ToLowerAscii(callee.Text())); maker >= 0) callee = Value::Function(maker);
    // Nothing of the call runs when there is nothing to call.
    if (callee.kind != K::Function && callee.kind != K::ScriptFunction && callee.kind != K::InterfaceFunction &&
        callee.kind != K::Class && callee.kind != K::StructDef) {
        line = c.line;
        throw RuntimeError{L"Call needs function or class, got: " + PrintForm(callee) + CallName(*c.callee),
                           L"Type error"};
    }
    // A script function given as many arguments as it has parameters, and no keywords, gets them
    // evaluated straight into its frame.
    if (callee.kind == K::ScriptFunction && c.keywords.empty()) {
        const auto& fn = static_cast<const ScriptFunction&>(*callee.ref);
        if (!fn.def->mapped && c.arguments.size() == fn.def->parameters.size()) return CallWithArguments(fn, c, self);
    }
    return CallWithList(callee, c, self);
}

Value Interpreter::CallWithList(const Value& callee, const mxs::Call& c, const SharedRef& self) {
    ArgumentsLease lease(*this);
    CallArguments& args = *lease;
    if (!EvaluateArguments(c, args)) return {};
    // Call has no parameter for an instance, so a method goes straight to CallScriptFunction. A
    // self is set just for script functions, which is what that one takes.
    return self ? CallScriptFunction(callee, args, self) : Call(callee, args);
}

[[gnu::always_inline]] inline Value Interpreter::RunInFrame(const ScriptFunction& fn, FrameLease& callee, const CallArguments* args,
                              const SharedRef& self) {
    // The positional arguments already lie in the first slots of the callee's frame. Until the
    // FrameSwitch below, the running frame is still the caller's.
    const Function& def = *fn.def;
    if (callDepth >= kMaxCallDepth || StackBelow(stackLimit))
        Fail(L"Stack overflow: " + def.name + L" called too deeply");
    Step();
    const int callLine = line;
    ++callDepth;
    Restore depth(callDepth - 1, [this](int d) { callDepth = d; });
    // The parent is needed just by functions that use variables of a frame around them. Holding it
    // here keeps that frame alive for the length of this run, even if the run that made it ends
    // first.
    if (def.reachesOut) callee->parent = fn.closure.lock();
    if (self)
        callee->self = self;
    else if (fn.self)
        callee->self = fn.self;
    // Keyword defaults and the body are evaluated after the switch, so both read the callee's
    // slots. The guards go in reverse order: the caller's frame is back before the call depth is,
    // and the lease ends later still, in the caller of this method.
    FrameSwitch running(*this, callee);
    if (!def.keywords.empty()) [[unlikely]]
        SetKeywordParameters(def, args);
    Value result = Abrupt() ? Value() : Dispatch(*def.body);
    if (flow != Flow::Normal) [[unlikely]]
        result = EndOfFunction(std::move(result));
    // An error after the call, in the expression around it, is then reported at the caller's line
    // and not at the last line of the body.
    line = callLine;
    return result;
}

[[gnu::always_inline]] inline Value Interpreter::CallWithArguments(const ScriptFunction& fn, const mxs::Call& c, const SharedRef& self) {
    // The frame is leased before the arguments are evaluated, and calls inside them take the
    // frames above it. The arguments themselves still read the caller's frame, as nothing has been
    // switched yet.
    FrameLease callFrame(*this, fn.def->frameSize, fn.def->definesFunctions);
    for (size_t n = 0; n < c.arguments.size(); ++n) {
        if (const Value* v = Standing(*c.arguments[n])) {
            callFrame->slots[n] = *v;
            continue;
        }
        callFrame->slots[n] = Dispatch(*c.arguments[n]);
        // The slots filled so far are cleared by the lease when it ends.
        if (Abrupt()) return {};
    }
    line = c.line;
    return RunInFrame(fn, callFrame, nullptr, self);
}

// Calls a value that is already in hand with arguments that are already evaluated. It takes the
// same kinds that EvaluateCall lets through, so a kind added to one list belongs in the other.
Value Interpreter::Call(const Value& callee, const CallArguments& args) {
    switch (callee.kind) {
        case Value::Kind::Function: return CallBuiltin(*this, callee.builtin, args);
        case Value::Kind::ScriptFunction: return CallScriptFunction(callee, args);
        case Value::Kind::StructDef: return Construct(callee, args);
        case Value::Kind::InterfaceFunction:
        case Value::Kind::Class: return Model().Call(*this, callee, args);
        default:
            throw RuntimeError{L"Call needs function or class, got: " + PrintForm(callee), L"Type error"};
    }
}

// The static empty pointer makes it possible to return a reference also when the running frame
// belongs to the stack.
const std::shared_ptr<Frame>& Interpreter::KeptFrame() const {
    static const std::shared_ptr<Frame> none;
    return keptFrame ? *keptFrame : none;
}

Value Interpreter::DefineFunction(const Function& f) {
    Value v;
    NewFunction(&v, f, program, KeptFrame());
    // self is where the name of the function is bound. The body looks that name up when it runs,
    // by which time the value is there, so a function can call itself.
    if (f.self.where == Binding::Where::Local) {
        *LocalSlot(f.self) = v;
    } else {
        f.self.global->value = v;
        f.self.global->set = true;
    }
    return v;
}

Value Interpreter::DefineStruct(const Struct& s) {
    auto* type = new StructType;
    Value v = Value::Shared(Value::Kind::StructDef, type);
    type->def = &s;
    type->program = program;
    type->closure = KeptFrame();
    type->text = s.name;
    // methods has a place for each member, left empty for data members, so one member index serves
    // the definition, the methods and the items of an instance alike.
    type->methods.resize(s.members.size());
    for (size_t n = 0; n < s.members.size(); ++n)
        if (s.members[n].method) NewFunction(&type->methods[n], *s.members[n].method, program, KeptFrame());
    if (s.self.where == Binding::Where::Local) {
        *LocalSlot(s.self) = v;
    } else {
        s.self.global->value = v;
        s.self.global->set = true;
    }
    return v;
}

// A new instance: positional arguments set the data members in order, keywords by name; the
// others take their defaults; then on create runs.
Value Interpreter::Construct(const Value& typeValue, const CallArguments& args) {
    const StructType& type = TypeOf(typeValue);
    const Struct& s = *type.def;
    Value instance = NewInstance(typeValue);
    ValueList& items = InstanceOf(instance).items;
    std::vector<bool> given(items.size(), false);
    size_t next = 0;
    // Methods are passed over when arguments are handed out. With the members a, f and b, where f
    // is a method, two positional arguments go to a and b, and a third fails.
    for (const Value& a : args.positional) {
        while (next < items.size() && type.IsMethod(int(next))) ++next;
        if (next == items.size())
            Fail(L"Argument count error: " + s.name + L" has fewer members than the " +
                 std::to_wstring(args.positional.size()) + L" arguments given");
        items[next] = a;
        given[next++] = true;
    }
    for (const auto& [name, value] : args.keywords) {
        const int member = type.Member(platform::ToLowerAscii(name));
        if (member < 0 || type.IsMethod(member)) Fail(L"Unexpected keyword argument: " + name + L": for " + s.name);
        // A keyword replaces what a positional argument set before it, and if a keyword is given
        // twice the later value stays.
        items[member] = value;
        given[member] = true;
    }
    if (callDepth >= kMaxCallDepth || StackBelow(stackLimit))
        Fail(L"Stack overflow: " + s.name + L" made too deeply");
    ++callDepth;
    Restore depth(callDepth - 1, [this](int d) { callDepth = d; });
    const int callLine = line;
    FrameLease making(*this, s.frameSize, true);
    if (s.reachesOut) making->parent = type.closure.lock();
    // With the new instance as self, the defaults and on create can name members of the struct and
    // reach the instance being made.
    making->self = instance.ref;
    FrameSwitch running(*this, making);
    // Defaults run in the order of the members, after the given arguments are in place. A default
    // can therefore read a member above it or one given by the caller, but a member below it that
    // was not given has no default yet.
    for (size_t n = 0; n < items.size() && !Abrupt(); ++n)
        if (!given[n] && s.members[n].initial) {
            Value initial = Evaluate(*s.members[n].initial);
            InstanceOf(instance).items[n] = std::move(initial);
        }
    if (s.onCreate && !Abrupt()) Evaluate(*s.onCreate);
    // An exit, continue or return in a default or in on create must not get out, or it would end
    // the loop or function that makes the instance. The flow is put back to Normal and turned into
    // an error.
    switch (std::exchange(flow, Flow::Normal)) {
        case Flow::Normal: break;
        case Flow::Return: flowValue = Value(); Fail(L"return outside of a function");
        case Flow::Exit: flowValue = Value(); Fail(L"exit outside of a loop");
        case Flow::Continue: Fail(L"continue outside of a loop");
    }
    line = callLine;
    return instance;
}

Value Interpreter::CallScriptFunction(const Value& function, const CallArguments& args, const SharedRef& self) {
    const Function& def = *static_cast<const ScriptFunction&>(*function.ref).def;
    // Mapping looks at the first argument and goes one level deep: RunScriptFunction does not map,
    // so an element that is an array itself is passed on as an array.
    if (!def.mapped || args.positional.empty() || args.positional[0].kind != Value::Kind::Array)
        return RunScriptFunction(function, args, self);
    // A mapped function given an array runs for each of its elements.
    const ValueList items = args.positional[0].List();
    // The other arguments and the keywords were evaluated once and are the same for each element.
    // The results of the runs are dropped, and a run that fails ends the mapping with the elements
    // before it done.
    CallArguments each = args;
    for (const Value& item : items) {
        each.positional[0] = item;
        RunScriptFunction(function, each, self);
    }
    return Value::OkValue();
}

Value Interpreter::RunScriptFunction(const Value& function, const CallArguments& args, const SharedRef& self) {
    const Function& def = *static_cast<const ScriptFunction&>(*function.ref).def;
    // The count has to fit exactly: a smaller one would leave parameters undefined, and a larger
    // one would have the copy below write into slots that are not parameters.
    if (args.positional.size() != def.parameters.size())
        Fail(L"Argument count error: " + def.name + L" wanted " + std::to_wstring(def.parameters.size()) + L", got " +
             std::to_wstring(args.positional.size()));
    for (const auto& [name, value] : args.keywords) {
        bool known = false;
        for (const KeywordParameter& k : def.keywords) known = known || platform::EqualsNoCase(k.name, name);
        if (!known) Fail(L"Unexpected keyword argument: " + name + L": for " + def.name);
    }
    FrameLease callee(*this, def.frameSize, def.definesFunctions);
    std::copy(args.positional.begin(), args.positional.end(), callee->slots.begin());
    return RunInFrame(static_cast<const ScriptFunction&>(*function.ref), callee, &args, self);
}

void Interpreter::SetKeywordParameters(const Function& def, const CallArguments* args) {
    for (size_t n = 0; n < def.keywords.size() && !Abrupt(); ++n) {
        const KeywordParameter& k = def.keywords[n];
        const Value* given = args ? args->Keyword(k.name.c_str()) : nullptr;
        // Evaluated in order in the callee's own frame, so a default can use the positional
        // parameters and the keywords before it. A keyword that is neither given nor has a default
        // becomes Unsupplied, which is kept apart from an undefined passed on purpose. args is
        // null when the call had no keywords.
        frame->slots[k.slot] = given ? *given : k.initial ? Evaluate(*k.initial) : Value::Unsupplied();
    }
}

// Takes the flow the body ended with. A return gives its value in place of the body's; an exit or
// continue becomes an error, so that it does not reach a loop around the call. Swapping flow first
// leaves it Normal when Fail throws.
Value Interpreter::EndOfFunction(Value result) {
    switch (std::exchange(flow, Flow::Normal)) {
        case Flow::Normal: break;
        case Flow::Return: return std::exchange(flowValue, Value());
        case Flow::Exit: flowValue = Value(); Fail(L"exit outside of a loop");
        case Flow::Continue: Fail(L"continue outside of a loop");
    }
    return result;
}

Value Interpreter::Declare(const mxs::Declare& d) {
    Value last;
    for (const Declaration& n : d.names) {
        // Names are set from left to right, so a later value can use an earlier name. A name
        // without a value is set to undefined, which also clears a local that still holds
        // something.
        last = n.value ? Evaluate(*n.value) : Value::Undefined();
        if (Abrupt()) return {};
        if (n.binding.where == Binding::Where::Local) {
            *LocalSlot(n.binding) = last;
            continue;
        }
        Global& g = *n.binding.global;
        if (d.global && !n.value && g.set) continue;  // global x keeps an existing value
        g.value = last;
        g.set = true;
    }
    return last;
}

[[gnu::always_inline]] inline bool Interpreter::Test(const Expr& e) {
    if (e.kind == NodeKind::Binary) {
        const auto& b = As<Binary>(e);
        // Relies on the order of Op: the comparisons lie between Eq and Ge, with Lt, Gt, Le and Ge
        // after Eq and Ne. The default case below can therefore be just Ne, and Lt and up are the
        // orderings.
        const Value* x = b.op >= Op::Eq && b.op <= Op::Ge ? Standing(*b.left) : nullptr;
        if (const Value* y = x ? Standing(*b.right) : nullptr) {
            line = e.line;
            if (x->kind == Value::Kind::Integer && y->kind == Value::Kind::Integer) {
                switch (b.op) {
                    case Op::Lt: return x->i < y->i;
                    case Op::Gt: return x->i > y->i;
                    case Op::Le: return x->i <= y->i;
                    case Op::Ge: return x->i >= y->i;
                    case Op::Eq: return x->i == y->i;
                    default: return x->i != y->i;
                }
            }
            if (x->kind == Value::Kind::Float && y->kind == Value::Kind::Float && b.op >= Op::Lt)
                return b.op == Op::Lt   ? x->f < y->f
                       : b.op == Op::Gt ? x->f > y->f
                       : b.op == Op::Le ? !(x->f > y->f)
                                        : !(x->f < y->f);
            return Truth(Combine(b.op, *x, *y));
        }
    }
    const Value v = Evaluate(e);
    // False is also the answer when the condition was left by exit, continue or return, so callers
    // check Abrupt before they act on it.
    return !Abrupt() && Truth(v);
}

Value Interpreter::EvaluateIf(const If& i) {
    const bool condition = Test(*i.condition);
    if (Abrupt()) return {};
    if (condition) return Dispatch(*i.then);
    return i.otherwise ? Dispatch(*i.otherwise) : Value::Undefined();
}

Value Interpreter::EvaluateBinary(const Binary& b) {
    if (b.op == Op::And || b.op == Op::Or) return EvaluateLogic(b);
    // Chains nest to the left, so evaluating one with 1000 links inside one another would go 1000
    // calls deep. Longer chains than this are worked off in a loop.
    constexpr int kLinksByRecursion = 64;
    if (b.links > kLinksByRecursion) [[unlikely]]
        return EvaluateChain(b);
    const Expr& left = *b.left;
    const Expr& right = *b.right;
    // Operands that stand in a literal or variable are read there; the others are made where
    // they are used.
    if (left.kind == NodeKind::Variable && b.rightChangesNothing) {
        // The right operand cannot change the variable, which is read after it.
        auto withLeft = [&](const Value& y) __attribute__((always_inline)) -> Value {
            if (const Value* x = Standing(left)) {
                line = b.line;
                return Combine(b.op, *x, y);
            }
            const Value leftValue = Dispatch(left);  // an unset global or a local of a frame around
            line = b.line;
            return Combine(b.op, leftValue, y);
        };
        if (const Value* y = Standing(right)) return withLeft(*y);
        const Value rightValue = Dispatch(right);
        if (Abrupt()) return {};
        return withLeft(rightValue);
    }
    auto withRight = [&](const Value& x) __attribute__((always_inline)) -> Value {
        if (const Value* y = Standing(right)) {
            line = b.line;
            return Combine(b.op, x, *y);
        }
        const Value rightValue = Dispatch(right);
        if (Abrupt()) return {};
        line = b.line;
        return Combine(b.op, x, rightValue);
    };
    // The literal is read in the tree itself: an operand is just read, so a string needs no copy
    // of its own here.
    if (left.kind == NodeKind::Literal) return withRight(As<Literal>(left).value);
    // The left value is copied before the right side runs, since the right side may set the
    // variable it came from. With x at 1, x + (x = 5) gives 6 and not 10.
    const Value leftValue = Dispatch(left);
    if (Abrupt()) return {};
    return withRight(leftValue);
}

// a + b + c ... of many links, from the innermost operand out in a loop: each link combines the
// chain so far with its right operand, as evaluating the links one inside the other does.
Value Interpreter::EvaluateChain(const Binary& top) {
    // a + b + c has two links, and chain holds the outer one and then the inner one. The sum
    // starts as a, the left operand of the innermost link, and walking the chain backwards adds b
    // and then c.
    std::vector<const Binary*> chain{&top};
    for (int n = 1; n < top.links; ++n) chain.push_back(&As<Binary>(*chain.back()->left));
    Value sum = Dispatch(*chain.back()->left);
    if (Abrupt()) return {};
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        const Binary& b = **link;
        const Value* y = Standing(*b.right);
        const Value right = y ? Value() : Dispatch(*b.right);
        if (Abrupt()) return {};
        line = b.line;
        sum = Combine(b.op, sum, y ? *y : right);
    }
    return sum;
}

Value Interpreter::EvaluateLogic(const Binary& b) {
    const bool left = Test(*b.left);
    if (Abrupt()) return {};
    // And is settled by a false left side and or by a true one; the right side is then not
    // evaluated. Test has already made sure that the left side is a boolean.
    if (b.op == Op::And ? !left : left) return Value::Bool(left);
    const bool right = Test(*b.right);
    if (Abrupt()) return {};
    return Value::Bool(right);
}

Value Interpreter::EvaluateAssign(const Assign& a) {
    if (!a.appends.empty())
        if (const Value* appended = AppendInPlace(a)) return *appended;
    if (a.op == Op::None) {
        Value value = Evaluate(*a.value);
        if (Abrupt()) return {};
        line = a.line;
        return AssignTo(*a.target, std::move(value));
    }
    if (a.target->kind == NodeKind::Variable) {
        const Value* slot = CompoundAssignVariable(a);
        return slot ? *slot : Value();
    }
    const Value left = Evaluate(*a.target);
    if (Abrupt()) return {};
    const Value right = Evaluate(*a.value);
    if (Abrupt()) return {};
    line = a.line;
    return AssignTo(*a.target, Arithmetic(a.op, left, right));
}

Value Interpreter::AssignTo(const Expr& target, Value value) {
    switch (target.kind) {
        // The variable gets a copy, because the value is also the result of the assignment.
        case NodeKind::Variable: AssignVariable(As<Variable>(target), Value(value)); return value;
        case NodeKind::Property: {
            const auto& p = As<Property>(target);
            const Value object = Evaluate(*p.object);
            if (Abrupt()) return {};
            line = target.line;
            // Points, colours and intervals are values: the changed one is assigned back.
            if (std::optional<Value> changed = WithComponent(object, p.key, value))
                return AssignPart(*p.object, object, std::move(*changed), std::move(value));
            if (object.kind == Value::Kind::HostValue)
                if (std::optional<Value> changed = Model().WithComponent(object, p.key, value))
                    return AssignPart(*p.object, object, std::move(*changed), std::move(value));
            SetProperty(object, p.name, value);
            return value;
        }
        default: {
            const auto& x = As<Index>(target);
            const Value array = Evaluate(*x.object);
            if (Abrupt()) return {};
            const Value index = Evaluate(*x.index);
            if (Abrupt()) return {};
            line = target.line;
            if (array.kind == Value::Kind::String) {
                // A new string is made and assigned back to where the old one came from. The
                // replacement may have another length: putting "oo" at index 2 of "cat" gives
                // "coot".
                if (index.kind != Value::Kind::Integer || index.i < 1 || index.i > static_cast<int>(array.Text().size()))
                    Fail(L"String index out of bounds: " + PrintForm(index));
                if (value.kind != Value::Kind::String)
                    Fail(L"Unable to convert: " + PrintForm(value) + L" to type: String");
                std::wstring text = array.Text();
                text.replace(index.i - 1, 1, value.Text());
                return AssignPart(*x.object, array, Value::String(std::move(text)), std::move(value));
            }
            if (array.kind == Value::Kind::Dictionary) {
                DictionaryOf(array).Put(index, value);
                return value;
            }
            if (array.kind == Value::Kind::BitArray) {
                const int n = BitIndex(index, array.BitList().size());
                if (value.kind != Value::Kind::Boolean) Fail(L"Unable to convert: " + PrintForm(value) + L" to type: Boolean");
                if (size_t(n) > array.BitList().size()) array.BitList().resize(n);
                array.BitList()[n - 1] = value.b;
                return value;
            }
            if (array.kind != Value::Kind::Array) Fail(L"Unknown property: \"[]\" in " + PrintForm(array));
            if (index.kind != Value::Kind::Integer || index.i < 1)
                Fail(L"Array index out of bounds: " + PrintForm(index));
            ValueList& list = array.List();
            // Assigning past the end grows the array and fills the gap with undefined. With two
            // items, setting index 5 leaves items 3 and 4 undefined; an index more than 16777216
            // past the end fails.
            if (index.i > static_cast<int>(list.size())) {
                if (index.i > static_cast<int>(list.size()) + (1 << 24)) Fail(L"Array index too large: " + PrintForm(index));
                list.resize(index.i);
            }
            list[index.i - 1] = std::move(value);
            // The value has been moved into the list, so the result is read back from there.
            return list[index.i - 1];
        }
    }
}

// Carries a changed value back to its owner. For a.pos.x = 3 the target is a.pos and changed is
// the point with the new x; AssignTo stores it in a, and may come back here if a.pos is itself
// part of a value. The result is part, the 3 that was assigned.
Value Interpreter::AssignPart(const Expr& target, const Value& whole, Value changed, Value part) {
    // The result of a call, for instance, is stored nowhere, and a change to it would be lost
    // without a word, so it fails.
    if (target.kind != NodeKind::Variable && target.kind != NodeKind::Property && target.kind != NodeKind::Index)
        Fail(L"Cannot change a part of " + PrintForm(whole) + L": it is held by no variable");
    AssignTo(target, std::move(changed));
    return part;
}

[[gnu::always_inline]] inline bool Interpreter::LoopStep(const LoopBody& loop, ValueList* collected, bool* exited,
                                                          Value* exitValue) {
    // Runs one pass and answers whether the loop is to stop. The pass counts as a step even when
    // the filter skips the body, so a loop that passes over everything still meets the budget and
    // the interrupter.
    Step();
    bool run = true;
    if (loop.filter) {
        const Value keep = Evaluate(*loop.filter);
        run = !Abrupt() && Truth(keep);
    }
    if (run) {
        if (!collected) {
            Perform(*loop.body);
        } else {
            Value v = Evaluate(*loop.body);
            // A pass cut short by continue adds nothing, so the collected array can have fewer
            // items than the loop had passes.
            if (!Abrupt()) collected->push_back(std::move(v));
        }
    }
    switch (flow) {
        case Flow::Normal: return false;
        case Flow::Continue: flow = Flow::Normal; return false;
        case Flow::Exit:
            // The loop takes an exit for itself: the flow ends here, and the value goes to the
            // caller through exitValue. A return below keeps its flow set, for the function around
            // the loop.
            flow = Flow::Normal;
            *exited = true;
            *exitValue = std::exchange(flowValue, Value());
            return true;
        case Flow::Return: return true;
    }
    return true;
}

// A return still under way comes first, then the value of an exit, which replaces what was
// collected so far. A loop that ran to its end gives the collected array, or ok if it does not
// collect.
Value Interpreter::LoopResult(const LoopBody& loop, ValueList& collected, bool exited, Value& exitValue) {
    if (Abrupt()) return {};
    if (exited) return std::move(exitValue);
    return loop.collect ? Value::Array(std::move(collected)) : Value::OkValue();
}

Value Interpreter::EvaluateForIn(const ForIn& f) {
    const Value collection = Evaluate(*f.collection);
    if (Abrupt()) return {};
    // The reference holds for the whole loop: calls in the body take other frames, and the slots
    // of a frame in use are not resized.
    Value& variable = frame->slots[f.slot];
    ValueList collected;
    ValueList* collect = f.collect ? &collected : nullptr;
    bool exited = false;
    Value exitValue;
    if (collection.kind == Value::Kind::String) {
        for (wchar_t c : collection.Text()) {
            variable = Value::String(std::wstring(1, c));
            if (LoopStep(f, collect, &exited, &exitValue)) break;
        }
        return LoopResult(f, collected, exited, exitValue);
    }
    if (collection.kind == Value::Kind::BitArray) {
        const std::vector<bool> bits = collection.BitList();  // the body may change it
        for (size_t n = 0; n < bits.size(); ++n) {
            if (!bits[n]) continue;
            // A bit array gives the numbers of its set bits, counted from 1. With bits 2 and 5
            // set, the variable is 2 and then 5.
            variable = Value::Int(static_cast<int>(n + 1));
            if (LoopStep(f, collect, &exited, &exitValue)) break;
        }
        return LoopResult(f, collected, exited, exitValue);
    }
    if (collection.kind != Value::Kind::Array) Fail(L"Unable to convert: " + PrintForm(collection) + L" to type: Array");
    const ValueList items = collection.List();  // the body may change the array
    for (const Value& item : items) {
        variable = item;
        if (LoopStep(f, collect, &exited, &exitValue)) break;
    }
    return LoopResult(f, collected, exited, exitValue);
}

Value Interpreter::EvaluateForRange(const ForRange& f) {
    // The start, the end and the step are evaluated once, in this order, before the first pass, so
    // a body that changes the variables they came from does not change the loop.
    const Value from = Evaluate(*f.from);
    if (Abrupt()) return {};
    const Value to = Evaluate(*f.to);
    if (Abrupt()) return {};
    const Value by = f.by ? Evaluate(*f.by) : Value::Int(1);
    if (Abrupt()) return {};
    line = f.line;
    Value& variable = frame->slots[f.slot];
    ValueList collected;
    ValueList* collect = f.collect ? &collected : nullptr;
    bool exited = false;
    Value exitValue;
    if (from.kind == Value::Kind::Time || to.kind == Value::Kind::Time) {
        // A loop over times steps by a frame, or by its by (frames or a time).
        const Ticks first = Convert(from, Value::TypeName(L"Time")).ticks, end = Convert(to, Value::TypeName(L"Time")).ticks;
        const long long step = f.by ? Convert(by, Value::TypeName(L"Time")).ticks : TicksPerFrame();
        if (step == 0) Fail(L"Loop step of zero");
        // Counted in long long, so that the step past the last tick an int can hold ends the loop
        // and does not overflow.
        for (long long t = first; step > 0 ? t <= end : t >= end; t += step) {
            variable = Value::Time(static_cast<Ticks>(t));
            if (LoopStep(f, collect, &exited, &exitValue)) break;
        }
        return LoopResult(f, collected, exited, exitValue);
    }
    for (const Value* v : {&from, &to, &by})
        if (!v->IsNumber()) Fail(L"Unable to convert: " + PrintForm(*v) + L" to type: Number");
    if (from.kind == Value::Kind::Integer && by.kind == Value::Kind::Integer) {
        if (by.i == 0) Fail(L"Loop step of zero");
        const double end = std::floor(to.AsDouble());
        // An end that is not a number lets no pass run, and it must not reach the conversion to an
        // integer below, which would be undefined for it.
        if (std::isnan(end)) return LoopResult(f, collected, exited, exitValue);
        // An end beyond the integers ends the loop where the integers end.
        const long long step = by.i, last = static_cast<long long>(std::clamp(end, double(INT_MIN) - 1, double(INT_MAX) + 1));
        // x counts apart from the loop variable, so a body that assigns to the variable does not
        // change the number of passes.
        for (long long x = from.i; step > 0 ? x <= last : x >= last; x += step) {
            // last may lie one beyond the integers. With an end of 1e12 it is 2147483648: the pass
            // for 2147483647 runs, and the next x is still within last but is stopped here.
            if (x > INT_MAX || x < INT_MIN) break;
            // The loop variable becomes the integer in place (what the body left there goes).
            if (variable.ref) variable.ref = SharedRef();
            variable.kind = Value::Kind::Integer;
            variable.i = static_cast<int>(x);
            if (LoopStep(f, collect, &exited, &exitValue)) break;
        }
        return LoopResult(f, collected, exited, exitValue);
    }
    const double step = by.AsDouble(), last = to.AsDouble();
    if (step == 0.0 || !std::isfinite(step)) Fail(L"Loop step of " + PrintForm(by));
    for (double x = from.AsDouble(); step > 0 ? x <= last : x >= last; x += step) {
        // Far from zero a small step is lost in rounding: in double, 1e17 + 1 is 1e17 again, and
        // the loop would go on for ever.
        if (x + step == x) Fail(L"Loop step too small: " + PrintForm(by) + L" does not change " + PrintForm(Value::Float(x)));
        variable = Value::Float(x);
        if (LoopStep(f, collect, &exited, &exitValue)) break;
    }
    return LoopResult(f, collected, exited, exitValue);
}

Value Interpreter::EvaluateWhile(const Expr& e, const Expr& condition, const Expr& body, bool testFirst) {
    // The body's exit ends the loop with its value, continue goes on to the test.
    auto pass = [&]() -> bool {
        // Without a step here, a loop whose body calls nothing would run on past the budget and
        // would not notice an interrupt.
        Step();
        Perform(body);
        if (flow == Flow::Continue) flow = Flow::Normal;
        return !Abrupt();
    };
    auto test = [&]() -> bool {
        const Value v = Evaluate(condition);
        return !Abrupt() && Truth(v);
    };
    if (testFirst) {
        // A condition that leaves makes test false, just like one that is false; the flow looked
        // at below tells the two apart. An exit inside the condition ends this loop with its
        // value.
        while (test() && pass()) {
        }
    } else {
        while (pass() && test()) {
        }
    }
    if (flow != Flow::Exit) return Abrupt() ? Value() : Value::Undefined();
    flow = Flow::Normal;
    return std::exchange(flowValue, Value());
}

Value Interpreter::EvaluateCase(const Case& c) {
    // Without a subject the labels are compared with true, so the first arm whose condition holds
    // is taken.
    Value subject = Value::Bool(true);
    if (c.subject) {
        subject = Evaluate(*c.subject);
        if (Abrupt()) return {};
    }
    const Expr* fallback = nullptr;
    for (const CaseArm& arm : c.arms) {
        if (!arm.label) {
            // The arm without a label is set aside and used when no label matches, wherever it
            // stands among the others. Labels are evaluated in order up to the first match, and
            // those after it do not run.
            fallback = arm.value.get();
            continue;
        }
        const Value label = Evaluate(*arm.label);
        if (Abrupt()) return {};
        if (Equal(label, subject)) return Evaluate(*arm.value);
    }
    return fallback ? Evaluate(*fallback) : Value::OkValue();
}

Value Interpreter::EvaluateTry(const Try& t) {
    const int depth = callDepth;
    const std::optional<Ticks> time = atTime;
    std::wstring message;
    try {
        return Evaluate(*t.body);
    } catch (const RuntimeError& error) {
        if (!error.catchable) throw;
        // throw() takes this text apart again to pass the error on, so the form "-- kind: message"
        // has to stay the same in both places.
        message = L"-- " + error.kind + L": " + error.message;
    } catch (const std::bad_alloc&) {
        message = L"-- Runtime error: Out of memory";
    } catch (const std::exception& error) {
        message = L"-- Runtime error: " + platform::Utf8ToWide(error.what());
    }
    callDepth = depth;
    atTime = time;
    // The handler starts as ordinary code. With a flow still set its first block would stop after
    // one item.
    flow = Flow::Normal;
    // Handlers can nest: when an inner one ends, the outer one's error is the current one again,
    // and outside of a catch the text is empty, which is how throw() knows that it has nothing to
    // pass on.
    Restore restore(currentException, [this](const std::wstring& old) { currentException = old; });
    currentException = message;
    // Runs after the catch clauses above have ended, so an error in the handler goes to the try
    // around this one and is not caught here again.
    return Evaluate(*t.handler);
}

Value Interpreter::EvaluateAtTime(const mxs::AtTime& a) {
    const Value t = Evaluate(*a.time);
    if (Abrupt()) return {};
    Ticks ticks = 0;
    // A time is taken by its ticks, while a plain number counts as frames and is converted.
    if (t.kind == Value::Kind::Time)
        ticks = t.ticks;
    else if (!t.IsNumber())
        Fail(L"Unable to convert: " + PrintForm(t) + L" to type: Time");
    else if (!FramesToTicks(t.AsDouble(), &ticks))
        Fail(L"Time out of range: " + PrintForm(t));
    // The guard copies the old time before the next line replaces it, so the end of an inner block
    // brings back the time of the block around it, or none.
    Restore restore(atTime, [this](std::optional<Ticks> old) { atTime = old; });
    atTime = ticks;
    return Evaluate(*a.body);
}

Value Interpreter::EvaluateContext(const Context& c) {
    // Redraws and undo records are not kept by this host: those contexts only run their body.
    if (c.mode == Context::Mode::Redraw || c.mode == Context::Mode::Undo)
        return c.body ? Evaluate(*c.body) : Value::OkValue();
    ObjectModel& model = Model();
    const Context::Mode mode = c.mode;
    // Without a body the mode stays switched for what follows. With one it is put back at the end
    // of the body, also when an error ends it.
    if (!c.body) {
        model.SetMode(mode, c.on);
        return Value::OkValue();
    }
    Restore restore(model.GetMode(mode), [&model, mode](bool on) { model.SetMode(mode, on); });
    model.SetMode(mode, c.on);
    return Evaluate(*c.body);
}

Value Interpreter::GetProperty(const Value& target, const std::wstring& name) {
    const std::wstring key = platform::ToLowerAscii(name);
    // The properties a value has by its kind are asked first, then members of a struct or a
    // namespace, and the host last. Whatever none of them knows is an error.
    if (std::optional<Value> v = ValueProperty(target, key)) return *v;
    if (target.kind == Value::Kind::StructInstance) {
        const StructType& type = TypeOf(target);
        const int member = type.Member(key);
        if (member >= 0 && !type.IsMethod(member)) return InstanceOf(target).items[member];
        if (member >= 0) {  // a method taken from its instance: calling it later calls it for the instance
            Value bound;
            ScriptFunction* fn = NewFunction(&bound, *type.def->members[member].method, type.program, type.closure.lock());
            fn->closure = static_cast<const ScriptFunction&>(*type.methods[member].ref).closure;
            // Holding the instance keeps it alive for as long as the method taken from it is.
            // RunInFrame uses this one when the call brings no instance of its own.
            fn->self = target.ref;
            return bound;
        }
    } else if (target.kind == Value::Kind::Namespace) {
        const int builtin = FindBuiltin(platform::ToLowerAscii(target.Text()) + L"." + key);
        if (builtin >= 0) return Value::Function(builtin);
    }
    if (std::optional<Value> v = Model().GetProperty(*this, target, name)) return *v;
    Fail(L"Unknown property: \"" + name + L"\" in " + PrintForm(target));
}

void Interpreter::SetProperty(const Value& target, const std::wstring& name, const Value& value) {
    // Asked before the rule for arrays below, so that count sets the length of the array itself
    // and is not passed on to its items.
    if (target.kind == Value::Kind::Array && platform::EqualsNoCase(name, L"count")) {
        // a.count = n cuts the array or grows it with undefined
        ValueList& list = target.List();
        if (value.kind != Value::Kind::Integer || value.i < 0) Fail(L"Array count out of range: " + PrintForm(value));
        if (value.i > static_cast<int>(list.size()) + (1 << 24)) Fail(L"Array count too large: " + PrintForm(value));
        list.resize(value.i);
        return;
    }
    if (target.kind == Value::Kind::Array) {
        // $shot*.scale = 2 sets the property of each node the array holds.
        for (const Value& item : ValueList(target.List())) SetProperty(item, name, value);
        return;
    }
    if (target.kind == Value::Kind::StructInstance) {
        const StructType& type = TypeOf(target);
        const int member = type.Member(platform::ToLowerAscii(name));
        if (member >= 0 && type.IsMethod(member)) Fail(L"Cannot set a method: " + name + L" of " + type.text);
        if (member >= 0) {
            InstanceOf(target).items[member] = value;
            return;
        }
    }
    // A struct instance without a member of that name also gets here, so the host is asked before
    // the name counts as unknown.
    if (Model().SetProperty(*this, target, name, value)) return;
    Fail(L"Unknown property: \"" + name + L"\" in " + PrintForm(target));
}

std::vector<std::wstring> Interpreter::PropertyNames(const Value& target) { return Model().PropertyNames(*this, target); }

}  // namespace mxs

/*
 * Runs scripts by walking expression trees, which the parser hands over one top-level expression
 * at a time. Run and Execute pass them to Evaluate, which dispatches on the node kind; Perform
 * does the same where the result is not wanted. Names resolve through a chain of scopes to the
 * globals, and a tree node caches the slot it found until the bindings counter moves. Exit,
 * continue and return travel as C++ exceptions to the loop or function they end, while guard
 * objects put scope, depth, time and modes back.
 */
#include "host/script/Interpreter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>

#include "host/ClassDesc.h"
#include "host/ClassDirectory.h"
#include "host/Interface.h"
#include "host/Services.h"
#include "host/script/Builtins.h"
#include "host/script/Operators.h"
#include "host/script/SystemVariables.h"
#include "host/script/Wildcard.h"
#include "host/script/Interrupt.h"
#include "host/script/Parser.h"
#include "host/script/SceneObjects.h"
#include "platform/Text.h"

namespace mxs {

// The locals of a block, loop or function call; a function reaches the locals around its
// definition through parent.
struct Scope {
    // Kept in binding order and searched from the front. Growing this vector can move the values,
    // so pointers to them are good only until the next binding.
    std::vector<std::pair<std::wstring, Value>> vars;
    std::shared_ptr<Scope> parent;

    // Looks in this scope alone; Interpreter::FindVariable walks the parents. Length and first
    // character are compared first, as they rule out many names cheaply. Keys are compared
    // exactly, so callers must pass the spelling used for binding.
    Value* Find(const std::wstring& key) {
        for (auto& [name, value] : vars)
            if (name.size() == key.size() && name[0] == key[0] && name == key) return &value;
        return nullptr;
    }
};

namespace {

// A function defined by a script. It keeps the tree it was defined in, and reaches the scope it
// was defined in while that scope runs.
struct ScriptFunction : SharedData {
    // Points into an expression tree and owns nothing; the shared root below is there to hold a
    // tree alive.
    const Expr* def = nullptr;
    std::shared_ptr<const Expr> root;
    // Weak because the scope usually holds the function itself as a variable: a strong pointer
    // would make a ring that reference counts never free.
    std::weak_ptr<Scope> closure;
};

// Leaving a loop, a loop step or a function early.
struct ExitSignal {
    Value value;
};
// Carries no value, since continue only ends the current step. None of the three signals is an
// error type, so a script's try does not catch them.
struct ContinueSignal {};
struct ReturnSignal {
    Value value;
};

// A function calls itself no deeper than this, nor is the stack used deeper than kStackBudget.
constexpr int kMaxCallDepth = 10000;
// 2u << 20 is 2 MiB. It is measured from the outermost Run, not from the start of the thread's
// stack.
constexpr size_t kStackBudget = 2u << 20;
// Address of a local in the outermost Run on this thread, or null while no Run is active. Being
// per thread, it lets a script on another thread measure its own stack.
thread_local const char* stackBase = nullptr;

// Estimates the stack used as the distance between a local here and the one Run recorded. The
// larger address is found first, so the direction of stack growth does not matter. Without a
// recorded base it reports false.
bool StackExhausted() {
    const char probe = 0;
    return stackBase && size_t(stackBase > &probe ? stackBase - &probe : &probe - stackBase) > kStackBudget;
}

// Returns one line of the script, counted from 1, without surrounding blanks or a carriage return.
// A line number past the end gives an empty text, so building an error message cannot itself fail
// on it.
std::wstring LineText(const std::wstring& text, int line) {
    size_t start = 0;
    for (int n = 1; n < line && start != std::wstring::npos; ++n) {
        start = text.find(L'\n', start);
        if (start != std::wstring::npos) ++start;
    }
    if (start == std::wstring::npos || start > text.size()) return {};
    const size_t end = text.find(L'\n', start);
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
    // Takes the old value by copy or move before the caller changes the setting. The setter runs
    // in the destructor, so several Restore objects in one block undo their changes in reverse
    // order.
    Restore(T old, Set set) : value(std::move(old)), setter(set) {}
    ~Restore() { setter(value); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T value;
    Set setter;
};

// Adds the called name to an error message, such as " (foo)", when the callee is a plain name or a
// property; for other expressions there is no name to show.
std::wstring CallName(const Expr& callee) {
    if (callee.kind == ExprKind::Variable || callee.kind == ExprKind::Property) return L" (" + callee.name + L")";
    return {};
}

// Shared by all interpreters in the process, so a node made current by one script is still current
// for the next. 0 stands for no current node.
uint32_t currentNode = 0;  // by handle: a deleted node is no current node

// Each interpreter counts its bindings from a start of its own, so that a variable found by a
// dead interpreter at the same address is not taken for one found by this one.
std::atomic<uint64_t> interpretersMade{0};

}  // namespace

// Names match without regard to case, and the first match wins if a keyword is given twice. The
// pointer refers into this argument list and lasts no longer than it; null means the keyword was
// not given.
const Value* CallArguments::Keyword(const wchar_t* name) const {
    for (const auto& [key, value] : keywords)
        if (platform::EqualsNoCase(key, name)) return &value;
    return nullptr;
}

// The upper half of the counter is the interpreter's number, the lower half counts its bindings.
// The first interpreter starts at 4294967296, the second at twice that, so their ranges stay apart
// for four billion changes.
Interpreter::Interpreter() : bindings(++interpretersMade << 32) {}

// Arrays can hold themselves or each other, as after a[1] = a, and such rings are not freed by
// reference counts. Emptying arrays that hold arrays breaks the rings.
Interpreter::~Interpreter() { arrays.EmptyArraysHoldingArrays(); }

void Interpreter::Fail(const std::wstring& message) { throw RuntimeError{message}; }

void Interpreter::Write(const std::wstring& text) { GetHostServices().Listener().Write(text); }

// The time set by an enclosing at time expression wins over the host's current time, so property
// reads, writes and interface calls in its body all use it.
TimeValue Interpreter::Time() const { return atTime ? *atTime : GetCOREInterface()->GetTime(); }

void Interpreter::SetCurrentNode(INode* node) { currentNode = node ? node->GetHandle() : 0; }

INode* Interpreter::CurrentNode() { return GetCOREInterface()->GetINodeByHandle(currentNode); }

// Parses without running anything, to tell whether more input is needed. Only an error at the end
// of the text means incomplete; a syntax error elsewhere counts as complete, because further lines
// would not cure it.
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

// Parses and evaluates one expression at a time, so the effects of earlier expressions stand when
// a later one has a syntax error. The first error ends the run and is returned in the outcome. Run
// can be entered again from a function the script calls, which is why it saves and puts back the
// line, scope, root and pending flag.
Interpreter::Outcome Interpreter::Run(const std::wstring& original, const Options& options) {
    // A byte-order mark is no part of the script.
    const std::wstring text = !original.empty() && original[0] == 0xFEFF ? original.substr(1) : original;
    Outcome outcome;
    Parser parser(text);
    const int outerLine = line;
    const bool outermost = stackBase == nullptr;
    const char base = 0;
    // Only the outermost run sets the stack base and resets the step count. A nested run therefore
    // uses up the same stack allowance and step budget as the script that started it.
    if (outermost) {
        stackBase = &base;
        steps = 0;
    }
    auto report = [&](const std::wstring& kind, const std::wstring& message, int where) {
        outcome.ok = false;
        outcome.error = ErrorText(kind, message, text, where);
        if (!options.quietErrors) Write(outcome.error);
    };
    // New arrays register with this interpreter while it runs; the previous registry becomes
    // current again when Run returns.
    Restore restoreArrays(ArrayRegistry::MakeCurrent(&arrays), ArrayRegistry::MakeCurrent);
    const std::shared_ptr<const Expr> outerRoot = root;
    // Moving the scope out leaves it null, so the text runs at global level and does not see the
    // locals of a script that called it.
    std::shared_ptr<Scope> outerScope = std::move(scope);
    BindingsChanged();
    const bool outerPending = blockPending;
    blockPending = false;
    for (;;) {
        std::optional<ExprPtr> expr;
        try {
            expr = parser.Next();
        } catch (const SyntaxError& e) {
            report(L"Syntax error", e.message, e.line);
            break;
        }
        if (!expr) break;
        // Held as a shared pointer so that functions defined by the expression can keep the tree
        // after the loop goes on to the next one.
        root = std::shared_ptr<const Expr>(std::move(*expr));
        try {
            outcome.last = Evaluate(*root);
            if (options.echo) Write(PrintForm(outcome.last) + L"\n");
            continue;
        } catch (const RuntimeError& e) {
            // Here line is the line of the last node evaluated, which is where the error arose.
            // The syntax error above brings its own line, as nothing was being evaluated.
            report(e.kind, e.message, line);
        } catch (const ExitSignal&) {
            // A signal that arrives here found no loop or function to end, so it becomes an
            // ordinary error instead of leaving Run as an exception.
            report(L"Runtime error", L"exit outside of a loop", line);
        } catch (const ContinueSignal&) {
            report(L"Runtime error", L"continue outside of a loop", line);
        } catch (const ReturnSignal&) {
            report(L"Runtime error", L"return outside of a function", line);
        } catch (const std::exception& e) {
            // A host exception raised by a function the script called.
            report(L"Runtime error", platform::Utf8ToWide(e.what()), line);
        }
        break;
    }
    scope = std::move(outerScope);
    BindingsChanged();
    blockPending = outerPending;
    root = outerRoot;
    line = outerLine;
    if (outermost) stackBase = nullptr;
    return outcome;
}

// Runs text at global level inside a running script and returns its last value, or a default Value
// for empty text. Unlike Run it reports nothing itself: errors are thrown on to the caller, where
// a try around execute can catch them, and the Restore objects put the caller's state back on that
// path too.
Value Interpreter::Execute(const std::wstring& text) {
    Parser parser(text);
    Value last;
    const std::shared_ptr<const Expr> outerRoot = root;
    std::shared_ptr<Scope> outerScope = std::move(scope);
    BindingsChanged();
    // The setter takes the scope by reference so that it can move it back. The bindings change
    // again at that moment, because slots cached while the text ran were looked up without the
    // caller's locals.
    Restore restoreScope(std::move(outerScope), [this](std::shared_ptr<Scope>& s) {
        scope = std::move(s);
        BindingsChanged();
    });
    Restore restorePending(blockPending, [this](bool pending) { blockPending = pending; });
    blockPending = false;
    Restore restoreRoot(outerRoot, [this](const std::shared_ptr<const Expr>& r) { root = r; });
    for (;;) {
        std::optional<ExprPtr> expr;
        try {
            expr = parser.Next();
        } catch (const SyntaxError& e) {
            Fail(L"Syntax error in execute: " + e.message);
        }
        if (!expr) return last;
        root = std::shared_ptr<const Expr>(std::move(*expr));
        last = Evaluate(*root);
    }
}

// There is no implied truth: numbers, undefined and other kinds fail the script instead of
// counting as true or false.
bool Interpreter::Truth(const Value& v) const {
    if (v.kind != Value::Kind::Boolean) Fail(L"Unable to convert: " + PrintForm(v) + L" to type: Boolean");
    return v.b;
}

// Every node evaluated is a step: the checks stay short, their failures out of line.
[[gnu::always_inline]] inline void Interpreter::Step() {
    // A poll may look at the window system: it runs every few thousand steps only.
    constexpr uint64_t kStepsPerPoll = 4096;
    // The steps are counted whether or not a budget is set, so polling goes on in a script without
    // one.
    if (++steps % kStepsPerPoll == 0) PollInterrupt();
    // Tested on each step and not only after a poll, so a request made elsewhere takes effect at
    // the next node.
    if (stopRequested.load(std::memory_order_relaxed)) [[unlikely]]
        Stop(L"** interrupted **");
    // A budget of 0 means no limit. With a budget of 1000 the 1001st step stops the script.
    if (budget && steps > budget) [[unlikely]]
        Stop(L"the script ran longer than its budget of " + std::to_wstring(budget) + L" steps");
}

// The last field marks the error as not catchable. EvaluateTry passes such an error on, so a
// script cannot swallow an interrupt or a spent budget and keep running.
void Interpreter::Stop(const std::wstring& message) { throw RuntimeError{message, L"Runtime error", false}; }

// Returns the cached slot if this interpreter found it and no binding has changed since; otherwise
// it searches by name and remembers the answer. A null result is cached too, so an unbound name is
// not searched for again until something is bound.
Value* Interpreter::FindVariable(const Expr& e) {
    if (e.slotOwner == this && e.slotBindings == bindings) return e.slot;
    e.slot = FindVariable(e.key);
    e.slotOwner = this;
    e.slotBindings = bindings;
    return e.slot;
}

// Returns the existing global or makes one. Only a new one changes the bindings, because nodes may
// have cached that the name was not found; an existing one keeps its place.
Value& Interpreter::MakeGlobal(const std::wstring& key) {
    auto [it, made] = globals.try_emplace(key);
    if (made) BindingsChanged();
    return it->second;
}

// Goes from the innermost scope outwards and then to the globals, so an inner local hides an outer
// one of the same name.
Value* Interpreter::FindVariable(const std::wstring& key) {
    for (Scope* s = scope.get(); s; s = s->parent.get())
        if (Value* v = s->Find(key)) return v;
    auto it = globals.find(key);
    return it == globals.end() ? nullptr : &it->second;
}

// Assigns to the nearest variable of that name, wherever it lives. A name that is not bound yet
// becomes a local inside a block, loop or function and a global at top level.
void Interpreter::SetVariable(const std::wstring& key, Value value) {
    if (Value* v = FindVariable(key)) {
        *v = std::move(value);
        return;
    }
    if (scope || blockPending)
        Bind(InnermostScope(), key, std::move(value));
    else
        MakeGlobal(key) = std::move(value);
}

// Adds without looking for an existing entry; callers that may meet the same name twice must call
// Find first, as DeclareLocal does. The bindings change because the new name can hide an outer one
// and the vector may move its values.
void Interpreter::Bind(Scope& s, const std::wstring& key, Value value) {
    s.vars.emplace_back(key, std::move(value));
    BindingsChanged();
}

// Unlike SetVariable, this looks only in the innermost scope, so a local of the same name further
// out is hidden and not overwritten. Declaring a name again in one scope replaces its value in
// place, which keeps cached slots valid. At top level the name becomes a global.
void Interpreter::DeclareLocal(const std::wstring& key, Value value) {
    if (!scope && !blockPending) {
        MakeGlobal(key) = std::move(value);
        return;
    }
    Scope& inner = InnermostScope();
    if (Value* v = inner.Find(key))
        *v = std::move(value);
    else
        Bind(inner, key, std::move(value));
}

// Runs a loop or a function call in a new scope, and leaves it again on any exit.
class Interpreter::ScopeGuard {
public:
    // The parent is passed in because it differs: a loop gives the current scope, a function call
    // gives the scope around its definition. blockPending is cleared since the new scope already
    // exists and can take bindings directly.
    ScopeGuard(Interpreter& in, std::shared_ptr<Scope> parent) : interpreter(in), pending(in.blockPending) {
        outer = std::move(in.scope);
        in.scope = std::make_shared<Scope>();
        in.scope->parent = std::move(parent);
        in.blockPending = false;
        in.BindingsChanged();
    }
    ~ScopeGuard() {
        // Puts back the caller's scope, not the new scope's parent; for a function call these are
        // different chains.
        interpreter.scope = std::move(outer);
        interpreter.blockPending = pending;
        interpreter.BindingsChanged();
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    Interpreter& interpreter;
    std::shared_ptr<Scope> outer;
    bool pending;
};

// A block's scope is made only when a local is first bound in it (most blocks bind none), and
// dropped when the block ends.
class Interpreter::BlockGuard {
public:
    // Entering a block only sets the flag and remembers the scope it began with. InnermostScope
    // makes the real scope when the first local is bound.
    explicit BlockGuard(Interpreter& in) : interpreter(in), entry(in.scope.get()), pending(in.blockPending) {
        in.blockPending = true;
    }
    ~BlockGuard() {
        // A different scope means that a local was bound in this block, so exactly one scope is
        // dropped. Loops and calls inside the block have put their own scopes back by now. The
        // parent is copied out first, because assigning over the scope may destroy the object that
        // holds it.
        if (interpreter.scope.get() != entry) {
            std::shared_ptr<Scope> parent = interpreter.scope->parent;
            interpreter.scope = std::move(parent);
            interpreter.BindingsChanged();
        }
        interpreter.blockPending = pending;
    }
    BlockGuard(const BlockGuard&) = delete;
    BlockGuard& operator=(const BlockGuard&) = delete;

private:
    Interpreter& interpreter;
    Scope* entry;
    bool pending;
};

// Returns the scope that new locals go into, making the current block's scope if that is still
// pending. Clearing blockPending makes later locals of the block share it. The old scope moves
// into parent, so lookups still reach it.
Scope& Interpreter::InnermostScope() {
    if (blockPending || !scope) {
        auto inner = std::make_shared<Scope>();
        inner->parent = std::move(scope);
        scope = std::move(inner);
        blockPending = false;
        BindingsChanged();
    }
    return *scope;
}

// Computes the value of one node. Operands are evaluated by recursion and change line as they go,
// so cases that can fail after their operands set line back to their own node first; otherwise the
// error would name an operand's line.
Value Interpreter::Evaluate(const Expr& e) {
    Step();
    line = e.line;
    switch (e.kind) {
        case ExprKind::Literal: return e.literal;
        case ExprKind::Variable: return EvaluateVariable(e);
        case ExprKind::Path: return EvaluatePath(e);
        case ExprKind::Property: {
            Value target = Evaluate(*e.kids[0]);
            line = e.line;
            return GetProperty(target, e.name);
        }
        case ExprKind::Index: return EvaluateIndex(e);
        case ExprKind::Call: return EvaluateCall(e);
        case ExprKind::Assign: return EvaluateAssign(e);
        case ExprKind::Binary: return EvaluateBinary(e);
        case ExprKind::As: {
            const Value v = Evaluate(*e.kids[0]);
            const Value type = Evaluate(*e.kids[1]);
            line = e.line;
            return Convert(v, type);
        }
        case ExprKind::Not: return Value::Bool(!Truth(Evaluate(*e.kids[0])));
        case ExprKind::Negate: {
            Value v = Evaluate(*e.kids[0]);
            if (v.kind == Value::Kind::Integer) {
                // -2147483648 has no positive counterpart in an int, so negating it is reported as
                // an overflow before it is computed.
                if (v.i == INT_MIN) Fail(L"Integer overflow: -(" + std::to_wstring(v.i) + L")");
                return Value::Int(-v.i);
            }
            if (v.kind == Value::Kind::Float) return Value::Float(-v.f);
            if (v.kind == Value::Kind::Time && v.ticks != INT_MIN) return Value::Time(-v.ticks);
            if (v.kind == Value::Kind::Point3) return Value::Point(v.p * -1.0f);
            Fail(L"Unable to convert: " + PrintForm(v) + L" to type: Number");
        }
        case ExprKind::Block: {
            // Returns before a guard is made: an empty block has no locals and its value is a
            // default Value.
            if (e.kids.empty()) return {};
            BlockGuard inner(*this);
            // Only the last expression gives the block its value; the ones before it go through
            // Perform, which builds no results. For one expression the condition 0 + 1 < 1 is
            // false and the loop is skipped.
            for (size_t n = 0; n + 1 < e.kids.size(); ++n) Perform(*e.kids[n]);
            return Evaluate(*e.kids.back());
        }
        case ExprKind::ArrayLit: {
            ValueList items;
            items.reserve(e.kids.size());
            for (const ExprPtr& kid : e.kids) items.push_back(Evaluate(*kid));
            return Value::Array(std::move(items));
        }
        case ExprKind::PointLit: {
            float xyz[3];
            for (int n = 0; n < 3; ++n) {
                const Value v = Evaluate(*e.kids[n]);
                // Each coordinate may be an integer or a float, but it must be a number; the first
                // one that is not stops the script before the later ones are evaluated.
                if (!v.IsNumber()) Fail(L"Unable to convert: " + PrintForm(v) + L" to type: Float");
                xyz[n] = NarrowToFloat(v.AsDouble());
            }
            return Value::Point({xyz[0], xyz[1], xyz[2]});
        }
        case ExprKind::AtTime: return EvaluateAtTime(e);
        case ExprKind::Context: return EvaluateContext(e);
        case ExprKind::If: {
            if (Truth(Evaluate(*e.kids[0]))) return Evaluate(*e.kids[1]);
            // Without an else part, a false condition gives undefined.
            return e.kids.size() > 2 ? Evaluate(*e.kids[2]) : Value::Undefined();
        }
        case ExprKind::For: return EvaluateFor(e);
        case ExprKind::While:
        case ExprKind::DoWhile: return EvaluateWhile(e);
        // The value is evaluated before the throw, inside the loop it leaves, so it can still use
        // that loop's variables.
        case ExprKind::Exit: throw ExitSignal{e.kids.empty() ? Value::OkValue() : Evaluate(*e.kids[0])};
        case ExprKind::Continue: throw ContinueSignal{};
        case ExprKind::Return: throw ReturnSignal{e.kids.empty() ? Value::OkValue() : Evaluate(*e.kids[0])};
        case ExprKind::Case: return EvaluateCase(e);
        case ExprKind::Try: return EvaluateTry(e);
        case ExprKind::Function: return DefineFunction(e);
        case ExprKind::Declare: return Declare(e);
    }
    return {};
}

// Runs a node for its effects. Blocks, ifs and variable assignments are handled here without
// copying a result; the rest goes to Evaluate. These cases call Step themselves, so a node costs
// the same step whichever way it is run, while nodes passed on are counted by Evaluate.
void Interpreter::Perform(const Expr& e) {
    switch (e.kind) {
        case ExprKind::Block: {
            Step();
            BlockGuard inner(*this);
            for (const ExprPtr& kid : e.kids) Perform(*kid);
            return;
        }
        case ExprKind::If:
            Step();
            line = e.line;
            if (Truth(Evaluate(*e.kids[0])))
                Perform(*e.kids[1]);
            else if (e.kids.size() > 2)
                Perform(*e.kids[2]);
            return;
        case ExprKind::Assign:
            if (e.kids[0]->kind == ExprKind::Variable) {
                Step();
                line = e.line;
                if (e.binary != Op::None) {
                    CompoundAssignVariable(e);
                    return;
                }
                // The value comes first and the variable is looked up afterwards, because
                // evaluating the value may bind names and move slots.
                Value value = Evaluate(*e.kids[1]);
                line = e.line;
                AssignVariable(*e.kids[0], std::move(value));
                return;
            }
            break;
        default: break;
    }
    Evaluate(e);
}

// Resolves a name in a fixed order: variable, built-in already found, system variable, built-in,
// static interface, class. A script can therefore hide any of the others with a variable of its
// own. A name found nowhere is undefined, unless it is on the list of unsupported names, which is
// an error.
Value Interpreter::EvaluateVariable(const Expr& e) {
    if (Value* v = FindVariable(e)) return *v;
    if (e.builtin >= 0) return Value::Function(e.builtin);
    if (std::optional<Value> v = SystemVariable(*this, e.key)) return *v;
    // The index is kept in the node, so the next evaluation goes straight from the variable lookup
    // to the function.
    e.builtin = FindBuiltin(e.key);
    if (e.builtin >= 0) return Value::Function(e.builtin);
    if (FPInterfaceDesc* desc = GetStaticInterface(e.name)) {
        Value v;
        v.kind = Value::Kind::Interface;
        v.desc = desc;
        return v;
    }
    if (ClassDesc* cd = GetClassDirectory().FindClassByName(e.name.c_str())) return Value::Class(cd);
    if (IsUnsupportedName(e.key)) Fail(L"Not supported by this host: " + e.name);
    return Value::Undefined();
}

// A name with * or ? gives an array of the matching nodes, which is empty when none match. A plain
// name gives one node or undefined, and an empty name stands for the current node.
Value Interpreter::EvaluatePath(const Expr& e) {
    if (e.name.find_first_of(L"*?") != std::wstring::npos) {
        ValueList nodes;
        for (INode* node : GetCOREInterface()->GetScene().AllNodes())
            if (MatchesPattern(node->GetName(), e.name, true)) nodes.push_back(Value::Node(node));
        return Value::Array(std::move(nodes));
    }
    INode* node = e.name.empty() ? CurrentNode() : GetCOREInterface()->GetINodeByName(e.name);
    return node ? Value::Node(node) : Value::Undefined();
}

// Indexes count from 1. Reading past the end differs by kind: an array gives undefined, while a
// string or a Point3 fails. For an array of 10 and 20, index 2 reads list[1], which is 20, and
// index 5 gives undefined.
Value Interpreter::EvaluateIndex(const Expr& e) {
    const Value target = Evaluate(*e.kids[0]);
    const Value index = Evaluate(*e.kids[1]);
    line = e.line;
    using K = Value::Kind;
    if (target.kind != K::Array && target.kind != K::String && target.kind != K::Point3)
        Fail(L"Unknown property: \"[]\" in " + PrintForm(target));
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

// Evaluates the callee, then the positional arguments from left to right, then the keywords, and
// hands them to Call. kids[0] is the callee, so the arguments start at 1.
Value Interpreter::EvaluateCall(const Expr& e) {
    Value callee = Evaluate(*e.kids[0]);
    using K = Value::Kind;
    // Type names that make values of their type (interval, stringStream) call their maker.
    if (callee.kind == K::TypeName)
        if (const int maker = FindBuiltin(platform::ToLowerAscii(callee.Text())); maker >= 0) callee = Value::Function(maker);
    // Nothing of the call runs when there is nothing to call.
    if (callee.kind != K::Function && callee.kind != K::ScriptFunction && callee.kind != K::InterfaceFunction &&
        callee.kind != K::Class) {
        // The callee is tested before the arguments are evaluated, so a wrong name leaves no side
        // effects from them.
        line = e.line;
        throw RuntimeError{L"Call needs function or class, got: " + PrintForm(callee) + CallName(*e.kids[0]),
                           L"Type error"};
    }
    // Argument lists are kept for the next call: a call in a loop allocates none.
    CallArguments args;
    if (!spareArguments.empty()) {
        // The list is taken off the stack of spares for as long as the call runs, so a call nested
        // in the arguments or in the callee gets a different one.
        args.positional = std::move(spareArguments.back());
        spareArguments.pop_back();
    }
    args.positional.reserve(e.kids.size() - 1);
    for (size_t n = 1; n < e.kids.size(); ++n) args.positional.push_back(Evaluate(*e.kids[n]));
    for (const Keyword& k : e.keywords) args.keywords.emplace_back(k.name, Evaluate(*k.value));
    line = e.line;
    Value result = Call(callee, args);
    constexpr size_t kSpareLists = 64, kSpareLength = 16;
    // Keeps at most 64 lists, each with room for no more than 16 values, so one very long call
    // does not hold its memory for good. Clearing the list lets go of the argument values now and
    // not at the next call.
    if (spareArguments.size() < kSpareLists && args.positional.capacity() <= kSpareLength) {
        args.positional.clear();
        spareArguments.push_back(std::move(args.positional));
    }
    return result;
}

// Dispatches on the kind of callee. It tests the kind itself, so it can also be entered without
// EvaluateCall's check.
Value Interpreter::Call(const Value& callee, const CallArguments& args) {
    switch (callee.kind) {
        case Value::Kind::Function: return CallBuiltin(*this, callee.builtin, args);
        case Value::Kind::ScriptFunction: return CallScriptFunction(callee, args);
        case Value::Kind::InterfaceFunction: return CallInterfaceFunction(callee, args);
        case Value::Kind::Class: return Construct(callee.cls, args);
        default:
            throw RuntimeError{L"Call needs function or class, got: " + PrintForm(callee), L"Type error"};
    }
}

Value Interpreter::DefineFunction(const Expr& e) {
    auto* fn = new ScriptFunction;
    // The Value takes over the new object at once, so it is freed if a later step throws.
    Value v = Value::Shared(Value::Kind::ScriptFunction, fn);
    fn->def = &e;
    fn->root = root;
    fn->text = e.name;
    // The placeholder also forces a pending block scope into being, so that the closure taken next
    // is the scope that holds the function's own name. At top level there is no scope; the closure
    // stays empty and the name is found among the globals.
    DeclareLocal(e.key, Value());  // the function reaches itself, so it may call itself
    fn->closure = scope;
    DeclareLocal(e.key, v);
    return v;
}

// Checks the arguments, opens a frame under the scope of the definition, binds parameters and
// keywords, and evaluates the body. A return in the body arrives as an exception and becomes the
// result; otherwise the result is the body's last value.
Value Interpreter::CallScriptFunction(const Value& function, const CallArguments& args) {
    const auto& fn = static_cast<const ScriptFunction&>(*function.ref);
    const Expr& def = *fn.def;
    // The count must match exactly: positional parameters have no defaults. Only keywords can be
    // left out.
    if (args.positional.size() != def.params.size())
        Fail(L"Argument count error: " + def.name + L" wanted " + std::to_wstring(def.params.size()) + L", got " +
             std::to_wstring(args.positional.size()));
    for (const auto& [name, value] : args.keywords) {
        bool known = false;
        for (const Keyword& k : def.keywords) known = known || platform::EqualsNoCase(k.name, name);
        if (!known) Fail(L"Unexpected keyword argument: " + name + L": for " + def.name);
    }
    // Both limits are needed: the count bounds shallow recursion, while calls with deeply nested
    // expressions can use up the stack long before 10000 calls.
    if (callDepth >= kMaxCallDepth || StackExhausted()) Fail(L"Stack overflow: " + def.name + L" called too deeply");
    const int callLine = line;
    ++callDepth;
    Restore depth(callDepth - 1, [this](int d) { callDepth = d; });
    // The frame's parent is the scope of the definition, not the caller's, so a function does not
    // see its caller's locals. If that scope has ended, lock gives null and only the frame and the
    // globals are visible.
    ScopeGuard frame(*this, fn.closure.lock());
    for (size_t n = 0; n < def.params.size(); ++n) Bind(*scope, def.params[n], args.positional[n]);
    for (const Keyword& k : def.keywords) {
        const Value* given = args.Keyword(k.name.c_str());
        // Defaults are evaluated on each call and inside the frame, after the parameters are
        // bound, so a default can use a parameter or an earlier keyword.
        Bind(*scope, k.name, given ? *given : k.value ? Evaluate(*k.value) : Value::Undefined());
    }
    Value result;
    try {
        result = Evaluate(*def.body);
    } catch (ReturnSignal& r) {
        result = std::move(r.value);
    } catch (const ExitSignal&) {
        // A loop inside the body would have caught this already. Stopping it here keeps an exit in
        // a function from ending a loop in its caller.
        Fail(L"exit outside of a loop");
    } catch (const ContinueSignal&) {
        Fail(L"continue outside of a loop");
    }
    // An error raised later in the calling expression should name the caller's line, not the last
    // line of the body. When the body fails this is skipped, so the report names the failing line
    // inside the function.
    line = callLine;
    return result;
}

// e.flag marks a global declaration; without it the names are locals. Names are handled in order,
// so a later initial value can use an earlier name, and the last value is the result.
Value Interpreter::Declare(const Expr& e) {
    Value last;
    for (const Keyword& k : e.keywords) {
        last = k.value ? Evaluate(*k.value) : Value::Undefined();
        if (e.flag) {
            if (!k.value && globals.count(k.name)) continue;  // global x keeps an existing value
            MakeGlobal(k.name) = last;
        } else {
            DeclareLocal(k.name, last);
        }
    }
    return last;
}

// Calling a class creates a scene node of it. Only keywords are accepted, and each is set as a
// property in the order given, after the node exists and has become the current node.
Value Interpreter::Construct(ClassDesc* cd, const CallArguments& args) {
    if (!args.positional.empty())
        Fail(L"Argument count error: " + ClassScriptName(cd) + L" wanted 0, got " +
             std::to_wstring(args.positional.size()));
    Object* obj = CreateSceneObject(cd);
    if (!obj) Fail(L"Cannot create an instance of " + ClassScriptName(cd));
    INode* node = GetCOREInterface()->GetScene().CreateObjectNode(obj, ClassScriptName(cd));
    SetCurrentNode(node);
    const Value result = Value::Node(node);
    for (const auto& [name, value] : args.keywords) SetProperty(result, name, value);
    return result;
}

Value Interpreter::CallInterfaceFunction(const Value& function, const CallArguments& args) {
    FPInterface* fpi = function.desc;
    INode* node = nullptr;
    // A function reached through a node is looked up again at call time, because the value may
    // have been stored and the node deleted since. Without a node, the descriptor itself is the
    // interface to invoke.
    if (function.node) {
        fpi = nullptr;
        node = function.GetNode();
        if (node) fpi = FindMixinInterface(node, function.desc);
        if (!fpi) Fail(L"Attempt to access deleted scene object");
    }
    if (!args.keywords.empty()) Fail(L"Unexpected keyword argument: " + args.keywords.front().first + L":");
    FPParams params;
    int resultType = TYPE_BOOL;
    if (!function.action) {
        // The text is the internal name that GetProperty stored, so this finds the same definition
        // again. It supplies the parameter types used to convert the arguments and the type of the
        // result.
        const FPFunctionDef* def = function.desc->FindFunction(function.Text());
        if (args.positional.size() != def->params.size())
            Fail(L"Argument count error: " + def->internalName + L" wanted " + std::to_wstring(def->params.size()) +
                 L", got " + std::to_wstring(args.positional.size()));
        for (size_t n = 0; n < args.positional.size(); ++n)
            params.params.append(ToFPValue(args.positional[n], def->params[n].type));
        resultType = def->resultType;
    }
    // Under at time the object answers for that time: it is evaluated there first, as the host
    // evaluates an object before asking it about a time.
    if (atTime && node)
        if (Object* obj = node->GetObjectRef()) obj->ObjectValidity(*atTime);
    FPValue result;
    const FPStatus status = fpi->Invoke(function.fid, Time(), result, &params);
    // An action has no result of its own, so the script gets whether it succeeded. A function that
    // does not succeed fails the script instead.
    if (function.action) return Value::Bool(status == FPS_OK);
    if (status != FPS_OK) Fail(L"Call of " + function.Text() + L" failed (" + std::to_wstring(status) + L")");
    return FromFPValue(result, resultType);
}

Value Interpreter::EvaluateBinary(const Expr& e) {
    if (e.binary == Op::And || e.binary == Op::Or) {
        // The right operand is evaluated only when the left one does not decide: false and x, as
        // well as true or x, never evaluate x. When it is evaluated, it must be a Boolean too.
        const bool left = Truth(Evaluate(*e.kids[0]));
        if (e.binary == Op::And ? !left : left) return Value::Bool(left);
        return Value::Bool(Truth(Evaluate(*e.kids[1])));
    }
    // Where the right operand cannot change the left one, both are read where they stand.
    Value heldA, heldB;
    const Expr& right = *e.kids[1];
    const bool rightIsPlain = right.kind == ExprKind::Literal || right.kind == ExprKind::Variable;
    // A literal or a variable on the right cannot alter the left operand, so that one may be read
    // by reference. In x + f() the function could assign x or move its slot, so the left value is
    // copied into heldA before f runs.
    const Value& a = rightIsPlain ? Read(*e.kids[0], heldA) : (heldA = Evaluate(*e.kids[0]));
    const Value& b = Read(right, heldB);
    line = e.line;
    return Arithmetic(e.binary, a, b);
}

// Returns a reference to a literal or a variable without copying it; any other result is stored in
// held. The reference is good only while held lives and until the next binding or assignment. It
// counts steps and sets line as Evaluate would.
const Value& Interpreter::Read(const Expr& e, Value& held) {
    if (e.kind == ExprKind::Literal) {
        Step();
        line = e.line;
        return e.literal;
    }
    if (e.kind == ExprKind::Variable) {
        Step();
        line = e.line;
        if (Value* v = FindVariable(e)) return *v;
        return held = EvaluateVariable(e);
    }
    return held = Evaluate(e);
}

Value Interpreter::EvaluateAssign(const Expr& e) {
    if (e.binary == Op::None) {
        Value value = Evaluate(*e.kids[1]);
        line = e.line;
        return Assign(*e.kids[0], std::move(value));
    }
    const Expr& target = *e.kids[0];
    if (target.kind == ExprKind::Variable) return *CompoundAssignVariable(e);
    const Value left = Evaluate(target);
    const Value right = Evaluate(*e.kids[1]);
    line = e.line;
    return Assign(target, Arithmetic(e.binary, left, right));
}

// Shared by Perform and EvaluateAssign. The returned slot lets the caller copy the new value only
// if it is wanted.
Value* Interpreter::CompoundAssignVariable(const Expr& e) {
    const Value right = Evaluate(*e.kids[1]);
    line = e.line;
    // Looked up after the right side has been evaluated, since that may bind names and move the
    // variable a pointer refers to.
    Value* slot = FindVariable(*e.kids[0]);
    if (!slot) Fail(L"Unable to convert: undefined to type: Number");
    // s += "x" appends in place, so building a string in a loop stays linear.
    if (e.binary == Op::Add && slot->kind == Value::Kind::String && right.kind == Value::Kind::String)
        slot->AppendText(right.Text());
    else
        *slot = Arithmetic(e.binary, *slot, right);
    return slot;
}

// Runs one step of a for loop and turns its signals into plain results: continue, or a filter that
// is false, just returns and adds nothing to a collecting loop, while exit sets the flag and hands
// over its value. Return and errors pass through to the function or try around the loop.
void Interpreter::EvaluateLoopBody(const Expr& e, ValueList* collected, bool* exited, Value* exitValue) {
    try {
        if (e.filter && !Truth(Evaluate(*e.filter))) return;
        if (!collected) {
            Perform(*e.body);
            return;
        }
        collected->push_back(Evaluate(*e.body));
        return;
    } catch (const ContinueSignal&) {
        return;
    } catch (ExitSignal& x) {
        *exited = true;
        *exitValue = std::move(x.value);
        return;
    }
}

// Runs over a collection when e.flag is set, and over a number range otherwise. The result is the
// value of exit if there was one, the collected array for a collecting loop, or the OK value.
Value Interpreter::EvaluateFor(const Expr& e) {
    ScopeGuard loopScope(*this, scope);
    Bind(*scope, e.key, Value());
    // The loop variable is bound first, so it stays at the front of the loop's scope. It is
    // fetched anew for each step, because further bindings in that scope may move the vector's
    // storage.
    auto variable = [this]() -> Value& { return scope->vars.front().second; };
    ValueList collected;
    ValueList* collect = e.collect ? &collected : nullptr;
    bool exited = false;
    Value exitValue;
    auto finish = [&]() {
        // An exit discards what was collected so far; its own value becomes the result.
        if (exited) return exitValue;
        return e.collect ? Value::Array(std::move(collected)) : Value::OkValue();
    };
    if (e.flag) {
        const Value collection = Evaluate(*e.kids[0]);
        if (collection.kind == Value::Kind::String) {
            for (wchar_t c : collection.Text()) {
                // Each step assigns a string of length one; there is no separate character value.
                variable() = Value::String(std::wstring(1, c));
                EvaluateLoopBody(e, collect, &exited, &exitValue);
                if (exited) break;
            }
            return finish();
        }
        if (collection.kind != Value::Kind::Array)
            Fail(L"Unable to convert: " + PrintForm(collection) + L" to type: Array");
        const ValueList items = collection.List();  // the body may change the array
        for (const Value& item : items) {
            variable() = item;
            EvaluateLoopBody(e, collect, &exited, &exitValue);
            if (exited) break;
        }
        return finish();
    }
    const Value from = Evaluate(*e.kids[0]);
    const Value to = Evaluate(*e.kids[1]);
    const Value by = e.kids.size() > 2 ? Evaluate(*e.kids[2]) : Value::Int(1);
    line = e.line;
    for (const Value* v : {&from, &to, &by})
        if (!v->IsNumber()) Fail(L"Unable to convert: " + PrintForm(*v) + L" to type: Number");
    // A start and a step that are both integers give integer loop values, whatever the kind of the
    // end. If either is a float, the loop below runs in doubles and assigns floats.
    if (from.kind == Value::Kind::Integer && by.kind == Value::Kind::Integer) {
        if (by.i == 0) Fail(L"Loop step of zero");
        const double end = std::floor(to.AsDouble());
        // An end that is not a number is never reached from either side, so the body does not run.
        if (std::isnan(end)) return finish();
        // An end beyond the integers ends the loop where the integers end.
        const long long step = by.i, last = static_cast<long long>(std::clamp(end, double(INT_MIN) - 1, double(INT_MAX) + 1));
        // Counted in long long, so adding the step to a value near the integer limits cannot
        // overflow; the test below ends the loop once x no longer fits an int.
        for (long long x = from.i; step > 0 ? x <= last : x >= last; x += step) {
            if (x > INT_MAX || x < INT_MIN) break;
            variable() = Value::Int(static_cast<int>(x));
            EvaluateLoopBody(e, collect, &exited, &exitValue);
            if (exited) break;
        }
        return finish();
    }
    const double step = by.AsDouble(), last = to.AsDouble();
    // A step of zero, infinity or not-a-number would never end the loop in a sensible way, so it
    // is refused before the first step.
    if (step == 0.0 || !std::isfinite(step)) Fail(L"Loop step of " + PrintForm(by));
    for (double x = from.AsDouble(); step > 0 ? x <= last : x >= last; x += step) {
        // For large values a small step is lost in rounding: 1e17 + 1 is 1e17 again as a double,
        // and the loop would run forever. The test is repeated for each x, since the loss can
        // begin part of the way through.
        if (x + step == x) Fail(L"Loop step too small: " + PrintForm(by) + L" does not change " + PrintForm(Value::Float(x)));
        variable() = Value::Float(x);
        EvaluateLoopBody(e, collect, &exited, &exitValue);
        if (exited) break;
    }
    return finish();
}

// Handles both forms: while tests before the first step, do tests after it. The result is
// undefined unless an exit supplied a value.
Value Interpreter::EvaluateWhile(const Expr& e) {
    bool exited = false;
    Value exitValue;
    // Only the body is inside the try, so continue goes on to the condition. A signal raised while
    // the condition is evaluated passes to the code around this loop.
    auto step = [&] {
        try {
            Perform(*e.body);
        } catch (const ContinueSignal&) {
        } catch (ExitSignal& x) {
            exited = true;
            exitValue = std::move(x.value);
        }
    };
    if (e.kind == ExprKind::DoWhile) {
        // The exit flag is tested first, so the condition is not evaluated again after an exit.
        do step();
        while (!exited && Truth(Evaluate(*e.kids[0])));
    } else {
        while (Truth(Evaluate(*e.kids[0]))) {
            step();
            if (exited) break;
        }
    }
    return exited ? exitValue : Value::Undefined();
}

Value Interpreter::EvaluateCase(const Expr& e) {
    // A case without a subject compares its labels with true, so the first label that is true
    // wins.
    const Value subject = e.flag ? Evaluate(*e.kids[0]) : Value::Bool(true);
    const Expr* fallback = nullptr;
    // After kids[0] come pairs of label and body. A null label marks the default, which is only
    // remembered here, so it runs after all other labels have failed, wherever it stands. Labels
    // after the first match are not evaluated.
    for (size_t n = 1; n + 1 < e.kids.size(); n += 2) {
        if (!e.kids[n]) {
            fallback = e.kids[n + 1].get();
            continue;
        }
        if (Equal(Evaluate(*e.kids[n]), subject)) return Evaluate(*e.kids[n + 1]);
    }
    return fallback ? Evaluate(*fallback) : Value::OkValue();
}

// Evaluates the body, and on an error the catch part with the error's text as the current
// exception. Host exceptions are caught as well. If the body succeeds, its value is the result.
Value Interpreter::EvaluateTry(const Expr& e) {
    const int depth = callDepth;
    const std::shared_ptr<Scope> inner = scope;
    const bool pending = blockPending;
    const std::optional<TimeValue> time = atTime;
    std::wstring message;
    try {
        return Evaluate(*e.kids[0]);
    } catch (const RuntimeError& error) {
        if (!error.catchable) throw;
        message = L"-- " + error.kind + L": " + error.message;
    } catch (const std::exception& error) {
        message = L"-- Runtime error: " + platform::Utf8ToWide(error.what());
    }
    // The catch part runs in the state in which the try began: the same call depth, scope, pending
    // flag and time, wherever the error was raised.
    callDepth = depth;
    scope = inner;
    BindingsChanged();
    blockPending = pending;
    atTime = time;
    // The previous text comes back when this catch part ends, so after a try nested in a catch
    // part, throw() passes on the outer error again.
    Restore restore(currentException, [this](const std::wstring& old) { currentException = old; });
    currentException = message;
    return Evaluate(*e.kids[1]);
}

// The time may be a Time value or a number, which counts frames and is converted to ticks. The
// setting lasts for the body only, and at time expressions can be nested, the innermost one
// deciding.
Value Interpreter::EvaluateAtTime(const Expr& e) {
    const Value t = Evaluate(*e.kids[0]);
    TimeValue ticks = 0;
    if (t.kind == Value::Kind::Time)
        ticks = t.ticks;
    else if (!t.IsNumber())
        Fail(L"Unable to convert: " + PrintForm(t) + L" to type: Time");
    else if (!FramesToTicks(t.AsDouble(), &ticks))
        Fail(L"Time out of range: " + PrintForm(t));
    Restore restore(atTime, [this](std::optional<TimeValue> old) { atTime = old; });
    atTime = ticks;
    return Evaluate(*e.kids[1]);
}

Value Interpreter::EvaluateContext(const Expr& e) {
    // Redraws and undo records are not kept by this host: those contexts only run their body.
    if (e.name == L"redraw" || e.name == L"undo") return e.kids.empty() ? Value::OkValue() : Evaluate(*e.kids[0]);
    const bool animate = e.name == L"animate";
    auto set = [animate](bool on) {
        if (animate)
            SetAnimateMode(on);
        else
            GetCOREInterface()->SetQuietMode(on);
    };
    // Without a body the mode is switched and stays that way; with a body, the previous mode comes
    // back when the body ends or fails.
    if (e.kids.empty()) {
        set(e.flag);
        return Value::OkValue();
    }
    Restore restore(animate ? IsAnimating() : GetCOREInterface()->GetQuietMode(), set);
    set(e.flag);
    return Evaluate(*e.kids[0]);
}

// Stores into a variable, a property or an array element and returns the stored value, so that
// assignments can be chained. The value has already been evaluated; the object and index of the
// target are evaluated here, after it.
Value Interpreter::Assign(const Expr& target, Value value) {
    switch (target.kind) {
        case ExprKind::Variable: AssignVariable(target, Value(value)); return value;
        case ExprKind::Property: {
            const Value object = Evaluate(*target.kids[0]);
            line = target.line;
            SetProperty(object, target.name, value);
            return value;
        }
        default: {
            const Value array = Evaluate(*target.kids[0]);
            const Value index = Evaluate(*target.kids[1]);
            line = target.line;
            if (array.kind != Value::Kind::Array) Fail(L"Unknown property: \"[]\" in " + PrintForm(array));
            if (index.kind != Value::Kind::Integer || index.i < 1)
                Fail(L"Array index out of bounds: " + PrintForm(index));
            // The list is shared with the variable the array was read from, so writing here
            // changes the script's array although the Value holding it is a local.
            ValueList& list = array.List();
            if (index.i > static_cast<int>(list.size())) {
                // Writing past the end grows the array and fills the gap with default Values:
                // index 5 on two elements makes the size 5 and leaves the third and fourth at
                // their defaults. One assignment may add at most 16777216 elements, which keeps a
                // mistaken index from taking huge amounts of memory.
                if (index.i > static_cast<int>(list.size()) + (1 << 24)) Fail(L"Array index too large: " + PrintForm(index));
                list.resize(index.i);
            }
            list[index.i - 1] = std::move(value);
            return list[index.i - 1];
        }
    }
}

// A variable of the script comes first, so it hides a system variable of the same name, as it does
// when read. Only a name that is neither makes a new variable.
void Interpreter::AssignVariable(const Expr& target, Value value) {
    if (Value* v = FindVariable(target)) {
        *v = std::move(value);
        return;
    }
    if (SetSystemVariable(*this, target.key, value)) return;
    SetVariable(target.key, std::move(value));
}

// Tries the properties common to values first and then those of the target's kind. What no case
// answers falls through to the one error at the end.
Value Interpreter::GetProperty(const Value& target, const std::wstring& name) {
    using K = Value::Kind;
    const std::wstring key = platform::ToLowerAscii(name);
    if (std::optional<Value> v = ValueProperty(target, key)) return *v;
    switch (target.kind) {
        case K::Node: {
            INode* node = target.GetNode();
            if (!node) Fail(L"Attempt to access deleted scene object");
            if (key == L"name") return Value::String(node->GetName());
            if (key == L"pos") return Value::Point(node->GetNodeTM(Time()).GetTrans());
            // Properties of the node win over its interfaces, so an interface with the same name
            // as a property is not reachable this way.
            if (std::optional<Value> v = GetNodeProperty(node, name, Time())) return *v;
            for (FPInterfaceDesc* desc : MixinInterfaces(node)) {
                if (!platform::EqualsNoCase(desc->internalName, name)) continue;
                Value v;
                v.kind = K::Interface;
                v.desc = desc;
                // Keeping the node with the interface lets CallInterfaceFunction find the
                // interface again on that node and notice when the node has been deleted.
                v.node = target.node;
                return v;
            }
            break;
        }
        case K::Namespace: {
            // Members of a namespace are built-ins whose key contains the dot, such as
            // "pathconfig.appendpath"; both halves are lowered because the table is searched in
            // lower case.
            const int builtin = FindBuiltin(platform::ToLowerAscii(target.Text()) + L"." + key);
            if (builtin >= 0) return Value::Function(builtin);
            break;
        }
        case K::Interface: {
            // The copy keeps the descriptor and node of the interface and becomes a callable value
            // by adding the function's id. Functions are tried before actions, so a function wins
            // where both have the name.
            Value v = target;
            v.kind = K::InterfaceFunction;
            if (const FPFunctionDef* def = target.desc->FindFunction(name)) {
                v.fid = def->id;
                v.SetText(def->internalName);
                return v;
            }
            if (const FPActionDef* def = target.desc->FindAction(name)) {
                v.fid = def->id;
                v.SetText(def->internalName);
                v.action = true;
                return v;
            }
            break;
        }
        default: break;
    }
    Fail(L"Unknown property: \"" + name + L"\" in " + PrintForm(target));
}

// Only nodes have properties that can be set here; all other kinds reach the error at the end.
// Assignments to properties and the keywords of Construct both come through this method.
void Interpreter::SetProperty(const Value& target, const std::wstring& name, const Value& value) {
    const std::wstring key = platform::ToLowerAscii(name);
    if (target.kind == Value::Kind::Node) {
        INode* node = target.GetNode();
        if (!node) Fail(L"Attempt to access deleted scene object");
        if (key == L"name") {
            if (value.kind != Value::Kind::String) Fail(L"Unable to convert: " + PrintForm(value) + L" to type: String");
            node->SetName(value.Text());
            return;
        }
        if (key == L"pos") {
            if (value.kind != Value::Kind::Point3) Fail(L"Unable to convert: " + PrintForm(value) + L" to type: Point3");
            // Reads the whole matrix and replaces only its translation, so rotation and scale are
            // kept. Reading and writing use the same time, which an enclosing at time may have
            // set.
            Matrix3 tm = node->GetNodeTM(Time());
            tm.SetTrans(value.p);
            node->SetNodeTM(Time(), tm);
            return;
        }
        if (SetNodeProperty(node, name, value, Time())) return;
    }
    Fail(L"Unknown property: \"" + name + L"\" in " + PrintForm(target));
}

// Values that are not nodes have no names to list and give an empty result, while a node that has
// been deleted is an error.
std::vector<std::wstring> Interpreter::PropertyNames(const Value& target) {
    if (target.kind != Value::Kind::Node) return {};
    INode* node = target.GetNode();
    if (!node) Fail(L"Attempt to access deleted scene object");
    return NodePropertyNames(node);
}

}  // namespace mxs

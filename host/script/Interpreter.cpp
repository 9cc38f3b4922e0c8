#include "host/script/Interpreter.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "host/ClassDesc.h"
#include "host/ClassDirectory.h"
#include "host/Interface.h"
#include "host/Services.h"
#include "host/script/Builtins.h"
#include "host/script/SceneObjects.h"
#include "host/script/Parser.h"
#include "platform/Text.h"

namespace mxs {

namespace {

std::wstring Key(const std::wstring& name) { return platform::ToLowerAscii(name); }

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

std::wstring ErrorText(const wchar_t* kind, const std::wstring& message, const std::wstring& text, int line) {
    return std::wstring(L"-- ") + kind + L": " + message + L"\n--  In line " + std::to_wstring(line) + L": " +
           LineText(text, line) + L"\n";
}

// Restores a setting when the expression that changed it ends, also by an error.
template <class T, class Set>
class Restore {
public:
    Restore(T old, Set set) : value(old), setter(set) {}
    ~Restore() { setter(value); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T value;
    Set setter;
};

double Frames(const Value& v) { return v.kind == Value::Kind::Time ? double(v.ticks) / GetTicksPerFrame() : v.AsDouble(); }

TimeValue Ticks(double frames) { return static_cast<TimeValue>(std::lround(frames * GetTicksPerFrame())); }

}  // namespace

void Interpreter::Fail(const std::wstring& message) { throw RuntimeError{message}; }

void Interpreter::Write(const std::wstring& text) { GetHostServices().Listener().Write(text); }

TimeValue Interpreter::Time() const { return atTime ? *atTime : GetCOREInterface()->GetTime(); }

namespace {
uint32_t currentNode = 0;  // by handle: a deleted node is no current node
}  // namespace

void Interpreter::SetCurrentNode(INode* node) { currentNode = node ? node->GetHandle() : 0; }

INode* Interpreter::CurrentNode() { return GetCOREInterface()->GetINodeByHandle(currentNode); }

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

Interpreter::Outcome Interpreter::Run(const std::wstring& text, const Options& options) {
    Outcome outcome;
    Parser parser(text);
    const int outerLine = line;
    auto report = [&](const wchar_t* kind, const std::wstring& message, int where) {
        outcome.ok = false;
        outcome.error = ErrorText(kind, message, text, where);
        if (!options.quietErrors) Write(outcome.error);
    };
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
            outcome.last = Evaluate(**expr);
            if (options.echo) Write(PrintForm(outcome.last) + L"\n");
        } catch (const RuntimeError& e) {
            report(L"Runtime error", e.message, line);
            break;
        } catch (const std::exception& e) {
            // A host exception raised by a function the script called.
            report(L"Runtime error", platform::Utf8ToWide(e.what()), line);
            break;
        }
    }
    line = outerLine;
    return outcome;
}

bool Interpreter::Truth(const Value& v) const {
    if (v.kind != Value::Kind::Boolean) Fail(L"Unable to convert: " + PrintForm(v) + L" to type: Boolean");
    return v.b;
}

Value Interpreter::Evaluate(const Expr& e) {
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
        case ExprKind::Assign: {
            Value value = Evaluate(*e.kids[1]);
            line = e.line;
            return Assign(*e.kids[0], value);
        }
        case ExprKind::Binary: return EvaluateBinary(e);
        case ExprKind::Not: return Value::Bool(!Truth(Evaluate(*e.kids[0])));
        case ExprKind::Negate: {
            Value v = Evaluate(*e.kids[0]);
            if (v.kind == Value::Kind::Integer) return Value::Int(-v.i);
            if (v.kind == Value::Kind::Float) return Value::Float(-v.f);
            if (v.kind == Value::Kind::Time) return Value::Time(-v.ticks);
            Fail(L"Unable to convert: " + PrintForm(v) + L" to type: Number");
        }
        case ExprKind::Block: {
            Value last;
            for (const ExprPtr& kid : e.kids) last = Evaluate(*kid);
            return last;
        }
        case ExprKind::ArrayLit: {
            ValueList items;
            for (const ExprPtr& kid : e.kids) items.push_back(Evaluate(*kid));
            return Value::Array(std::move(items));
        }
        case ExprKind::AtTime: {
            const Value t = Evaluate(*e.kids[0]);
            if (t.kind != Value::Kind::Time && !t.IsNumber())
                Fail(L"Unable to convert: " + PrintForm(t) + L" to type: Time");
            auto set = [this](std::optional<TimeValue> old) { atTime = old; };
            Restore<std::optional<TimeValue>, decltype(set)> restore(atTime, set);
            atTime = t.kind == Value::Kind::Time ? t.ticks : Ticks(t.AsDouble());
            return Evaluate(*e.kids[1]);
        }
        case ExprKind::Context: {
            const bool animate = e.name == L"animate";
            auto set = [animate](bool on) {
                if (animate)
                    SetAnimateMode(on);
                else
                    GetCOREInterface()->SetQuietMode(on);
            };
            if (e.kids.empty()) {
                set(e.flag);
                return Value::OkValue();
            }
            Restore<bool, decltype(set)> restore(animate ? IsAnimating() : GetCOREInterface()->GetQuietMode(), set);
            set(e.flag);
            return Evaluate(*e.kids[0]);
        }
        case ExprKind::If: {
            if (Truth(Evaluate(*e.kids[0]))) return Evaluate(*e.kids[1]);
            return e.kids.size() > 2 ? Evaluate(*e.kids[2]) : Value::Undefined();
        }
        case ExprKind::For: return EvaluateFor(e);
    }
    return {};
}

Value Interpreter::EvaluateVariable(const Expr& e) {
    const std::wstring key = Key(e.name);
    if (auto it = globals.find(key); it != globals.end()) return it->second;
    if (key == L"slidertime") return Value::Time(GetCOREInterface()->GetTime());
    if (key == L"objects") {
        ValueList nodes;
        for (INode* node : GetCOREInterface()->GetScene().AllNodes()) nodes.push_back(Value::Node(node));
        return Value::Array(std::move(nodes));
    }
    if (IsBuiltin(e.name)) return Value::Function(BuiltinName(e.name));
    if (FPInterfaceDesc* desc = GetStaticInterface(e.name)) {
        Value v;
        v.kind = Value::Kind::Interface;
        v.desc = desc;
        return v;
    }
    if (ClassDesc* cd = GetClassDirectory().FindClassByName(e.name.c_str())) return Value::Class(cd);
    return Value::Undefined();
}

Value Interpreter::EvaluatePath(const Expr& e) {
    INode* node = e.name.empty() ? CurrentNode() : GetCOREInterface()->GetINodeByName(e.name);
    return node ? Value::Node(node) : Value::Undefined();
}

Value Interpreter::EvaluateIndex(const Expr& e) {
    const Value target = Evaluate(*e.kids[0]);
    const Value index = Evaluate(*e.kids[1]);
    line = e.line;
    if (target.kind != Value::Kind::Array) Fail(L"Unknown property: \"[]\" in " + PrintForm(target));
    if (index.kind != Value::Kind::Integer) Fail(L"Unable to convert: " + PrintForm(index) + L" to type: Integer");
    if (index.i < 1) Fail(L"Array index out of bounds: " + std::to_wstring(index.i));
    return index.i <= static_cast<int>(target.items->size()) ? (*target.items)[index.i - 1] : Value::Undefined();
}

Value Interpreter::EvaluateCall(const Expr& e) {
    const Value callee = Evaluate(*e.kids[0]);
    CallArguments args;
    for (size_t n = 1; n < e.kids.size(); ++n) args.positional.push_back(Evaluate(*e.kids[n]));
    for (const Keyword& k : e.keywords) args.keywords.emplace_back(k.name, Evaluate(*k.value));
    line = e.line;
    return Call(callee, args);
}

Value Interpreter::Call(const Value& callee, const CallArguments& args) {
    switch (callee.kind) {
        case Value::Kind::Function: return CallBuiltin(*this, callee.s, args);
        case Value::Kind::InterfaceFunction: return CallInterfaceFunction(callee, args);
        case Value::Kind::Class: return Construct(callee.cls, args);
        default: Fail(L"Call needs function or class, got: " + PrintForm(callee));
    }
}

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
    if (function.node) {
        fpi = nullptr;
        if (INode* node = function.GetNode()) fpi = FindMixinInterface(node, function.desc);
        if (!fpi) Fail(L"Attempt to access deleted scene object");
    }
    if (!args.keywords.empty()) Fail(L"Unexpected keyword argument: " + args.keywords.front().first + L":");
    FPParams params;
    int resultType = TYPE_BOOL;
    if (!function.action) {
        const FPFunctionDef* def = function.desc->FindFunction(function.s);
        if (args.positional.size() > def->params.size())
            Fail(L"Argument count error: " + def->internalName + L" wanted " + std::to_wstring(def->params.size()) +
                 L", got " + std::to_wstring(args.positional.size()));
        for (size_t n = 0; n < args.positional.size(); ++n)
            params.params.append(ToFPValue(args.positional[n], def->params[n].type));
        resultType = def->resultType;
    }
    FPValue result;
    const FPStatus status = fpi->Invoke(function.fid, Time(), result, &params);
    if (function.action) return Value::Bool(status == FPS_OK);
    if (status != FPS_OK) Fail(L"Call of " + function.s + L" failed (" + std::to_wstring(status) + L")");
    return FromFPValue(result, resultType);
}

Value Interpreter::EvaluateBinary(const Expr& e) {
    if (e.op == L"and" || e.op == L"or") {
        const bool left = Truth(Evaluate(*e.kids[0]));
        if (e.op == L"and" ? !left : left) return Value::Bool(left);
        return Value::Bool(Truth(Evaluate(*e.kids[1])));
    }
    const Value a = Evaluate(*e.kids[0]);
    const Value b = Evaluate(*e.kids[1]);
    line = e.line;
    if (e.op == L"==") return Value::Bool(Equal(a, b));
    if (e.op == L"!=") return Value::Bool(!Equal(a, b));
    using K = Value::Kind;
    const bool numeric = (a.IsNumber() || a.kind == K::Time) && (b.IsNumber() || b.kind == K::Time);
    if (a.kind == K::String && b.kind == K::String) {
        if (e.op == L"+") return Value::String(a.s + b.s);
        if (e.op == L"<") return Value::Bool(a.s < b.s);
        if (e.op == L">") return Value::Bool(a.s > b.s);
        if (e.op == L"<=") return Value::Bool(a.s <= b.s);
        if (e.op == L">=") return Value::Bool(a.s >= b.s);
    }
    if (!numeric) {
        const Value& bad = a.IsNumber() || a.kind == K::Time ? b : a;
        Fail(L"Unable to convert: " + PrintForm(bad) + L" to type: Number");
    }
    const double x = Frames(a), y = Frames(b);
    if (e.op == L"<") return Value::Bool(x < y);
    if (e.op == L">") return Value::Bool(x > y);
    if (e.op == L"<=") return Value::Bool(x <= y);
    if (e.op == L">=") return Value::Bool(x >= y);
    if ((e.op == L"/") && y == 0.0) Fail(L"Divide by zero");
    double r = 0.0;
    if (e.op == L"+") r = x + y;
    if (e.op == L"-") r = x - y;
    if (e.op == L"*") r = x * y;
    if (e.op == L"/") r = x / y;
    if (a.kind == K::Time || b.kind == K::Time) return Value::Time(Ticks(r));
    if (a.kind == K::Integer && b.kind == K::Integer) {
        const long long li = a.i, ri = b.i;
        long long n = e.op == L"+" ? li + ri : e.op == L"-" ? li - ri : e.op == L"*" ? li * ri : li / ri;
        return Value::Int(static_cast<int>(n));
    }
    return Value::Float(static_cast<float>(r));
}

Value Interpreter::EvaluateFor(const Expr& e) {
    const std::wstring key = Key(e.name);
    if (e.flag) {
        const Value collection = Evaluate(*e.kids[0]);
        if (collection.kind != Value::Kind::Array)
            Fail(L"Unable to convert: " + PrintForm(collection) + L" to type: Array");
        const ValueList items = *collection.items;
        for (const Value& item : items) {
            globals[key] = item;
            Evaluate(*e.body);
        }
        return Value::OkValue();
    }
    const Value from = Evaluate(*e.kids[0]);
    const Value to = Evaluate(*e.kids[1]);
    const Value by = e.kids.size() > 2 ? Evaluate(*e.kids[2]) : Value::Int(1);
    for (const Value* v : {&from, &to, &by})
        if (!v->IsNumber()) Fail(L"Unable to convert: " + PrintForm(*v) + L" to type: Number");
    const bool integers = from.kind == Value::Kind::Integer && by.kind == Value::Kind::Integer;
    const double step = by.AsDouble();
    if (step == 0.0) Fail(L"Loop step of zero");
    for (double x = from.AsDouble(); step > 0 ? x <= to.AsDouble() : x >= to.AsDouble(); x += step) {
        globals[key] = integers ? Value::Int(static_cast<int>(x)) : Value::Float(static_cast<float>(x));
        Evaluate(*e.body);
    }
    return Value::OkValue();
}

Value Interpreter::Assign(const Expr& target, Value value) {
    switch (target.kind) {
        case ExprKind::Variable: {
            const std::wstring key = Key(target.name);
            if (key == L"slidertime" && !globals.count(key)) {
                if (value.kind != Value::Kind::Time && !value.IsNumber())
                    Fail(L"Unable to convert: " + PrintForm(value) + L" to type: Time");
                GetCOREInterface()->SetTime(value.kind == Value::Kind::Time ? value.ticks : Ticks(value.AsDouble()));
                return value;
            }
            globals[key] = value;
            return value;
        }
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
            if (index.i > static_cast<int>(array.items->size())) array.items->resize(index.i);
            (*array.items)[index.i - 1] = value;
            return value;
        }
    }
}

Value Interpreter::GetProperty(const Value& target, const std::wstring& name) {
    using K = Value::Kind;
    const std::wstring key = Key(name);
    switch (target.kind) {
        case K::Array:
            if (key == L"count") return Value::Int(static_cast<int>(target.items->size()));
            break;
        case K::String:
            if (key == L"count") return Value::Int(static_cast<int>(target.s.size()));
            break;
        case K::Node: {
            INode* node = target.GetNode();
            if (!node) Fail(L"Attempt to access deleted scene object");
            if (key == L"name") return Value::String(node->GetName());
            if (std::optional<Value> v = GetNodeProperty(node, name, Time())) return *v;
            for (FPInterfaceDesc* desc : MixinInterfaces(node)) {
                if (!platform::EqualsNoCase(desc->internalName, name)) continue;
                Value v;
                v.kind = K::Interface;
                v.desc = desc;
                v.node = target.node;
                return v;
            }
            break;
        }
        case K::Interface: {
            Value v = target;
            v.kind = K::InterfaceFunction;
            if (const FPFunctionDef* def = target.desc->FindFunction(name)) {
                v.fid = def->id;
                v.s = def->internalName;
                return v;
            }
            if (const FPActionDef* def = target.desc->FindAction(name)) {
                v.fid = def->id;
                v.s = def->internalName;
                v.action = true;
                return v;
            }
            break;
        }
        default: break;
    }
    Fail(L"Unknown property: \"" + name + L"\" in " + PrintForm(target));
}

void Interpreter::SetProperty(const Value& target, const std::wstring& name, const Value& value) {
    if (target.kind == Value::Kind::Node) {
        INode* node = target.GetNode();
        if (!node) Fail(L"Attempt to access deleted scene object");
        if (Key(name) == L"name") {
            if (value.kind != Value::Kind::String) Fail(L"Unable to convert: " + PrintForm(value) + L" to type: String");
            node->SetName(value.s);
            return;
        }
        if (SetNodeProperty(node, name, value, Time())) return;
    }
    Fail(L"Unknown property: \"" + name + L"\" in " + PrintForm(target));
}

}  // namespace mxs

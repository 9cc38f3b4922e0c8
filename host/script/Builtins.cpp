#include "host/script/Builtins.h"

#include <functional>

#include "host/ClassDirectory.h"
#include "host/Interface.h"
#include "host/ObjectCreation.h"
#include "host/SceneFile.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace mxs {

namespace {

using Body = std::function<Value(Interpreter&, const CallArguments&)>;

struct Builtin {
    const wchar_t* name;
    int minArgs;
    int maxArgs;  // -1: any number
    Body body;
};

[[noreturn]] void WrongType(const Value& v, const wchar_t* type) {
    Interpreter::Fail(L"Unable to convert: " + PrintForm(v) + L" to type: " + type);
}

const std::wstring& Text(const Value& v) {
    if (v.kind != Value::Kind::String) WrongType(v, L"String");
    return v.s;
}

INode* NodeOf(const Value& v) {
    if (v.kind != Value::Kind::Node) WrongType(v, L"Node");
    INode* node = v.GetNode();
    if (!node) Interpreter::Fail(L"Attempt to access deleted scene object");
    return node;
}

// The nodes of a node or an array of nodes.
std::vector<INode*> NodesOf(const Value& v) {
    if (v.kind != Value::Kind::Array) return {NodeOf(v)};
    std::vector<INode*> nodes;
    for (const Value& item : *v.items) nodes.push_back(NodeOf(item));
    return nodes;
}

size_t FileNameStart(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? 0 : slash + 1;
}

Value TypeOf(const Value& v) {
    using K = Value::Kind;
    switch (v.kind) {
        case K::Undefined: return Value::TypeName(L"UndefinedClass");
        case K::Ok: return Value::TypeName(L"OkClass");
        case K::Boolean: return Value::TypeName(L"BooleanClass");
        case K::Integer: return Value::TypeName(L"Integer");
        case K::Float: return Value::TypeName(L"Float");
        case K::Time: return Value::TypeName(L"Time");
        case K::String: return Value::TypeName(L"String");
        case K::Array: return Value::TypeName(L"Array");
        case K::Node: {
            INode* node = v.GetNode();
            ClassDesc* cd = node ? ClassOfNode(node) : nullptr;
            return cd ? Value::Class(cd) : Value::TypeName(L"Node");
        }
        case K::Class: return Value::TypeName(v.cls->SuperClassID() == GEOMOBJECT_CLASS_ID ? L"GeometryClass" : L"MAXClass");
        case K::TypeName: return Value::TypeName(L"Class");
        case K::Function: return Value::TypeName(L"Primitive");
        case K::Interface: return Value::TypeName(v.node ? L"MixinInterface" : L"Interface");
        case K::InterfaceFunction: return Value::TypeName(L"InterfaceFunction");
    }
    return {};
}

Value Format(Interpreter& in, const CallArguments& args) {
    const std::wstring& pattern = Text(args.positional[0]);
    std::wstring out;
    size_t next = 1;
    for (wchar_t c : pattern) {
        if (c != L'%') {
            out += c;
            continue;
        }
        if (next >= args.positional.size()) Interpreter::Fail(L"Not enough arguments for format string");
        out += FormatForm(args.positional[next++]);
    }
    in.Write(out);
    return Value::OkValue();
}

Value SceneFileCall(bool (*op)(const std::wstring&, std::wstring*), const CallArguments& args) {
    std::wstring error;
    const bool ok = op(Text(args.positional[0]), &error);
    if (!ok) Interpreter::Fail(error.empty() ? L"Scene file failed: " + args.positional[0].s : error);
    return Value::Bool(true);
}

const std::vector<Builtin>& Builtins() {
    static const std::vector<Builtin> builtins = {
        {L"print", 1, 1,
         [](Interpreter& in, const CallArguments& a) {
             in.Write(PrintForm(a.positional[0]) + L"\n");
             return a.positional[0];
         }},
        {L"format", 1, -1, Format},
        {L"classOf", 1, 1, [](Interpreter&, const CallArguments& a) { return TypeOf(a.positional[0]); }},
        {L"delete", 1, 1,
         [](Interpreter&, const CallArguments& a) {
             for (INode* node : NodesOf(a.positional[0])) GetCOREInterface()->GetScene().DeleteNode(node);
             return Value::OkValue();
         }},
        {L"select", 1, 1,
         [](Interpreter& in, const CallArguments& a) {
             const std::vector<INode*> chosen = NodesOf(a.positional[0]);
             for (INode* node : GetCOREInterface()->GetScene().AllNodes()) node->SetSelected(false);
             for (INode* node : chosen) node->SetSelected(true);
             if (!chosen.empty()) in.SetCurrentNode(chosen.back());
             return Value::OkValue();
         }},
        {L"getNodeByName", 1, 1,
         [](Interpreter&, const CallArguments& a) {
             INode* node = GetCOREInterface()->GetINodeByName(Text(a.positional[0]));
             return node ? Value::Node(node) : Value::Undefined();
         }},
        {L"filenameFromPath", 1, 1,
         [](Interpreter&, const CallArguments& a) {
             const std::wstring& path = Text(a.positional[0]);
             return Value::String(path.substr(FileNameStart(path)));
         }},
        {L"getFilenamePath", 1, 1,
         [](Interpreter&, const CallArguments& a) {
             const std::wstring& path = Text(a.positional[0]);
             return Value::String(path.substr(0, FileNameStart(path)));
         }},
        {L"doesFileExist", 1, 1,
         [](Interpreter&, const CallArguments& a) {
             return Value::Bool(platform::DoesFileExist(Text(a.positional[0]), true));
         }},
        {L"StartObjectCreation", 1, 1,
         [](Interpreter& in, const CallArguments& a) {
             const Value& cls = a.positional[0];
             if (cls.kind != Value::Kind::Class) WrongType(cls, L"Class");
             INode* node = StartObjectCreation(cls.cls);
             if (!node) return Value::Undefined();
             in.SetCurrentNode(node);
             return Value::Node(node);
         }},
        {L"saveScene", 1, 1, [](Interpreter&, const CallArguments& a) { return SceneFileCall(SaveSceneFile, a); }},
        {L"loadScene", 1, 1, [](Interpreter&, const CallArguments& a) { return SceneFileCall(LoadSceneFile, a); }},
        {L"resetScene", 0, 0,
         [](Interpreter& in, const CallArguments&) {
             ResetScene();
             in.SetCurrentNode(nullptr);
             return Value::OkValue();
         }},
    };
    return builtins;
}

const Builtin* Find(const std::wstring& name) {
    for (const Builtin& b : Builtins())
        if (platform::EqualsNoCase(b.name, name)) return &b;
    return nullptr;
}

}  // namespace

bool IsBuiltin(const std::wstring& name) { return Find(name) != nullptr; }

std::wstring BuiltinName(const std::wstring& name) {
    const Builtin* b = Find(name);
    return b ? b->name : name;
}

Value CallBuiltin(Interpreter& interpreter, const std::wstring& name, const CallArguments& args) {
    const Builtin* b = Find(name);
    const int count = static_cast<int>(args.positional.size());
    if (count < b->minArgs || (b->maxArgs >= 0 && count > b->maxArgs))
        Interpreter::Fail(L"Argument count error: " + std::wstring(b->name) + L" wanted " +
                          std::to_wstring(b->minArgs) + L", got " + std::to_wstring(count));
    if (!args.keywords.empty()) Interpreter::Fail(L"Unexpected keyword argument: " + args.keywords.front().first + L":");
    return b->body(interpreter, args);
}

}  // namespace mxs

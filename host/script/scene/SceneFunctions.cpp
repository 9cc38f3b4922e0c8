// The scene and its objects: delete, select, getNodeByName, isValidNode, isDeleted, the property
// functions, object creation, scene files and redraws.
#include "host/ClassDirectory.h"
#include "host/Interface.h"
#include "host/ObjectCreation.h"
#include "host/SceneFile.h"
#include "host/script/Operators.h"
#include "host/script/scene/SceneBinding.h"
#include "host/script/scene/SceneFunctions.h"
#include "host/script/scene/SceneObjects.h"

namespace mxs {

namespace {

// The nodes of a node or an array of nodes.
std::vector<INode*> NodesOf(const Value& v) {
    if (v.kind != Value::Kind::Array) return {NodeArg(v)};
    std::vector<INode*> nodes;
    for (const Value& item : v.List()) nodes.push_back(NodeArg(item));
    return nodes;
}

Value SceneFileCall(bool (*op)(const std::wstring&, std::wstring*), const CallArguments& args) {
    std::wstring error;
    const bool ok = op(TextArg(args.positional[0]), &error);
    if (!ok) Interpreter::Fail(error.empty() ? L"Scene file failed: " + args.positional[0].Text() : error);
    return Value::Bool(true);
}

Value Reset(Interpreter&, const CallArguments&) {
    ResetScene();
    SetCurrentNode(nullptr);
    return Value::OkValue();
}

bool HasProperty(Interpreter& in, const Value& v, const std::wstring& name) {
    try {
        in.GetProperty(v, name);
        return true;
    } catch (const RuntimeError& e) {
        if (!e.catchable) throw;
        return false;
    }
}

}  // namespace

void AddSceneFunctions(BuiltinTable& t) {
    t.push_back({L"delete", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     for (INode* node : NodesOf(a.positional[0])) GetCOREInterface()->GetScene().DeleteNode(node);
                     return Value::OkValue();
                 }});
    t.push_back({L"select", 1, 1, L"", [](Interpreter& in, const CallArguments& a) {
                     const std::vector<INode*> chosen = NodesOf(a.positional[0]);
                     for (INode* node : GetCOREInterface()->GetScene().AllNodes()) node->SetSelected(false);
                     for (INode* node : chosen) node->SetSelected(true);
                     if (!chosen.empty()) SetCurrentNode(chosen.back());
                     return Value::OkValue();
                 }});
    t.push_back({L"clearSelection", 0, 0, L"", [](Interpreter&, const CallArguments&) {
                     for (INode* node : GetCOREInterface()->GetScene().AllNodes()) node->SetSelected(false);
                     return Value::OkValue();
                 }});
    t.push_back({L"getNodeByName", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     INode* node = GetCOREInterface()->GetINodeByName(TextArg(a.positional[0]));
                     return node ? NodeValue(node) : Value::Undefined();
                 }});
    t.push_back({L"isValidNode", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const Value& v = a.positional[0];
                     return Value::Bool(v.kind == Value::Kind::Node && NodeOf(v) != nullptr);
                 }});
    t.push_back({L"isDeleted", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const Value& v = a.positional[0];
                     if (v.kind != Value::Kind::Node) WrongType(v, L"MAXWrapper");
                     return Value::Bool(NodeOf(v) == nullptr);
                 }});
    t.push_back({L"hasProperty", 2, 2, L"", [](Interpreter& in, const CallArguments& a) {
                     return Value::Bool(HasProperty(in, a.positional[0], NameArg(a.positional[1])));
                 }});
    t.push_back({L"isProperty", 2, 2, L"", [](Interpreter& in, const CallArguments& a) {
                     return Value::Bool(HasProperty(in, a.positional[0], NameArg(a.positional[1])));
                 }});
    t.push_back({L"getPropNames", 1, 1, L"", [](Interpreter& in, const CallArguments& a) {
                     ValueList names;
                     for (const std::wstring& name : in.PropertyNames(a.positional[0])) names.push_back(Value::Name(name));
                     return Value::Array(std::move(names));
                 }});
    t.push_back({L"getProperty", 2, 2, L"", [](Interpreter& in, const CallArguments& a) {
                     return in.GetProperty(a.positional[0], NameArg(a.positional[1]));
                 }});
    t.push_back({L"setProperty", 3, 3, L"", [](Interpreter& in, const CallArguments& a) {
                     in.SetProperty(a.positional[0], NameArg(a.positional[1]), a.positional[2]);
                     return a.positional[2];
                 }});
    t.push_back({L"showProperties", 1, 1, L"", [](Interpreter& in, const CallArguments& a) {
                     const std::vector<std::wstring> names = in.PropertyNames(a.positional[0]);
                     if (a.positional[0].kind != Value::Kind::Node) return Value::Bool(false);
                     for (const std::wstring& name : names)
                         in.Write(L"  ." + name + L" : " + ClassOfValue(in.GetProperty(a.positional[0], name)).Text() + L"\n");
                     return Value::Bool(true);
                 }});
    t.push_back({L"StartObjectCreation", 1, 1, L"", [](Interpreter& in, const CallArguments& a) {
                     const Value& cls = a.positional[0];
                     if (cls.kind != Value::Kind::Class) WrongType(cls, L"Class");
                     INode* node = StartObjectCreation(cls.cls);
                     if (!node) return Value::Undefined();
                     SetCurrentNode(node);
                     return NodeValue(node);
                 }});
    for (const wchar_t* name : {L"saveScene", L"saveMaxFile"})
        t.push_back({name, 1, 1, L"quiet:",
                     [](Interpreter&, const CallArguments& a) { return SceneFileCall(SaveSceneFile, a); }, true});
    for (const wchar_t* name : {L"loadScene", L"loadMaxFile"})
        t.push_back({name, 1, 1, L"quiet:", [](Interpreter&, const CallArguments& a) {
                         return SceneFileCall(LoadSceneFile, a);
                     }});
    t.push_back({L"resetScene", 0, 0, L"", Reset});
    // resetMaxFile #noPrompt: this host never asks.
    t.push_back({L"resetMaxFile", 0, 1, L"", Reset});
    t.push_back({L"completeRedraw", 0, 0, L"", [](Interpreter&, const CallArguments&) {
                     GetCOREInterface()->ForceCompleteRedraw();
                     return Value::OkValue();
                 }});
    t.push_back({L"redrawViews", 0, 0, L"", [](Interpreter&, const CallArguments&) {
                     GetCOREInterface()->RedrawViews(GetCOREInterface()->GetTime());
                     return Value::OkValue();
                 }});
}

}  // namespace mxs

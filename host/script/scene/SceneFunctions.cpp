// The scene and its objects: delete, select, getNodeByName, isValidNode, isDeleted, the property
// functions, object creation, scene files and redraws.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "host/ClassDirectory.h"
#include "host/Interface.h"
#include "host/Matrix3.h"
#include "host/Mesh.h"
#include "host/ObjectCreation.h"
#include "host/SceneFile.h"
#include "host/Services.h"
#include "host/script/Operators.h"
#include "host/script/scene/SceneBinding.h"
#include "host/script/scene/SceneFunctions.h"
#include "host/script/scene/SceneObjects.h"
#include "platform/Text.h"

namespace mxs {

namespace {

// A relative scene name is taken from the working folder, so maxFilePath and getDir #scene name
// where the scene is even after the working folder changes.
Value SceneFileCall(bool (*op)(const std::wstring&, std::wstring*), const CallArguments& args) {
    // The path is made absolute before the host sees it, and op fills error when it returns false.
    // A failed call ends in a script error, so true is the one result a script can get back.
    std::wstring error;
    const bool ok = op(AgainstWorkingFolder(TextArg(args.positional[0])), &error);
    // When op gives no reason, the message names the path as the script wrote it, not the absolute
    // one.
    if (!ok) Interpreter::Fail(error.empty() ? L"Scene file failed: " + args.positional[0].Text() : error);
    return Value::Bool(true);
}

// Serves both resetScene and resetMaxFile, so it ignores its arguments.
Value Reset(Interpreter&, const CallArguments&) {
    ResetScene();
    // Without this $ would go on naming a node of the scene that was just reset.
    SetCurrentNode(nullptr);
    return Value::OkValue();
}

// Finds out by reading the property and dropping the result. A property counts as present when the
// read works; a read that fails with a catchable error answers false, whatever the reason for it.
bool HasProperty(Interpreter& in, const Value& v, const std::wstring& name) {
    try {
        in.GetProperty(v, name);
        return true;
    } catch (const RuntimeError& e) {
        // An error that scripts may not catch must go on up from here, or a simple question about
        // a property would swallow it.
        if (!e.catchable) throw;
        return false;
    }
}

// The folder getDir names: #scene (of the scene last saved or loaded, else the working folder),
// #temp, #userScripts and #scripts (the working folder).
Value GetDir(const Value& which) {
    // The name is compared in lower case, so #userScripts and #USERSCRIPTS are the same folder. A
    // string is refused, even one with the right text.
    if (which.kind != Value::Kind::Name) WrongType(which, L"Name");
    const std::wstring key = platform::ToLowerAscii(which.Text());
    std::error_code ec;
    // The overloads taking ec report failure there instead of throwing; the path is then empty and
    // the script gets an empty string.
    if (key == L"temp") return Value::String(platform::Utf8ToWide(std::filesystem::temp_directory_path(ec).string()));
    if (key == L"scene") {
        const std::wstring& scene = GetCOREInterface()->GetCurFilePath();
        // Either kind of slash ends the folder: C:\work\a.max gives C:\work. A path without a
        // slash, such as an empty one, falls through to the working folder below.
        const size_t slash = scene.find_last_of(L"\\/");
        if (slash != std::wstring::npos) return Value::String(scene.substr(0, slash));
    }
    if (key == L"scene" || key == L"scripts" || key == L"userscripts")
        return Value::String(platform::Utf8ToWide(std::filesystem::current_path(ec).string()));
    Interpreter::Fail(L"getDir: no folder #" + which.Text() + L" on this host");
}

}  // namespace

// Each entry gives a name, the least and most positional arguments, the keywords it takes and the
// function. The functions index positional without looking at its size, so the counts must cover
// every index they use; an optional argument needs a size check before it is read.
void AddSceneFunctions(BuiltinTable& t) {
    // NodeArgs checks the whole argument before the loop starts, so an array with one deleted node
    // fails without hiding the others. The other functions that loop over NodeArgs work the same
    // way.
    t.push_back({L"hide", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     for (INode* node : NodeArgs(a.positional[0])) node->Hide(true);
                     return Value::OkValue();
                 }});
    t.push_back({L"unhide", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     for (INode* node : NodeArgs(a.positional[0])) node->Hide(false);
                     return Value::OkValue();
                 }});
    // move node offset: the node (or each node of an array) moves by offset at the script's time.
    t.push_back({L"move", 2, 2, L"", [](Interpreter& in, const CallArguments& a) {
                     // Checked before p is read and before any node moves.
                     if (a.positional[1].kind != Value::Kind::Point3) WrongType(a.positional[1], L"Point3");
                     const Vector3& by = a.positional[1].p;
                     for (INode* node : NodeArgs(a.positional[0])) {
                         // Only the translation changes; rotation and scale are written back as
                         // read. A node at [10,0,0] moved by [0,0,5] ends at [10,0,5]. Reading and
                         // writing use the same time, so the offset is added to the position the
                         // node has at that moment.
                         Matrix3 tm = node->GetNodeTM(in.Time());
                         tm.SetTrans(tm.GetTrans() + ::Point3(by.x, by.y, by.z));
                         node->SetNodeTM(in.Time(), tm);
                     }
                     // The argument itself is the result, so the call can be nested in another
                     // that takes nodes.
                     return a.positional[0];
                 }});
    // The result is a copy, so getVert and getFace on it go on showing the mesh of this moment
    // when the node changes later.
    t.push_back({L"snapshotAsMesh", 1, 1, L"", [](Interpreter& in, const CallArguments& a) {
                     return SnapshotAsMesh(NodeArg(a.positional[0]), in.Time());
                 }});
    // Takes a mesh snapshot; a node passed directly fails in MeshOf.
    t.push_back({L"getNumVerts", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return Value::Int(MeshOf(a.positional[0]).getNumVerts());
                 }});
    t.push_back({L"getNumFaces", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return Value::Int(MeshOf(a.positional[0]).getNumFaces());
                 }});
    // getVert mesh i: the position of vertex i (from 1).
    t.push_back({L"getVert", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     const Mesh& mesh = MeshOf(a.positional[0]);
                     const int i = IntArg(a.positional[1]);
                     // Scripts count from 1 and the mesh from 0, so the check must come before the
                     // subtraction below. With 8 vertices, 1 to 8 are valid and 8 reads element 7;
                     // an empty mesh refuses every index.
                     if (i < 1 || i > mesh.getNumVerts()) Interpreter::Fail(L"Vertex index out of range: " + std::to_wstring(i));
                     const ::Point3& p = mesh.getVert(i - 1);
                     return Value::Point({p.x, p.y, p.z});
                 }});
    // getFace mesh i: the vertex indices (from 1) of face i (from 1) as a point.
    t.push_back({L"getFace", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     const Mesh& mesh = MeshOf(a.positional[0]);
                     const int i = IntArg(a.positional[1]);
                     if (i < 1 || i > mesh.getNumFaces()) Interpreter::Fail(L"Face index out of range: " + std::to_wstring(i));
                     const Face& f = mesh.faces[i - 1];
                     // The stored indices count from 0 and are raised by one, so they can go
                     // straight into getVert: a face holding 0, 2, 3 comes back as [1,3,4].
                     return Value::Point({float(f.v[0] + 1), float(f.v[1] + 1), float(f.v[2] + 1)});
                 }});
    t.push_back({L"uniqueName", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return Value::String(GetCOREInterface()->GetScene().MakeNameUnique(TextArg(a.positional[0])));
                 }});
    t.push_back({L"getDir", 1, 1, L"", [](Interpreter&, const CallArguments& a) { return GetDir(a.positional[0]); }});
    t.push_back({L"systemTools.getEnvVariable", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     // getenv gives null for a variable that isn't set, which becomes undefined;
                     // one set to nothing gives an empty string. The converted name is a temporary
                     // that lives until the call has returned.
                     const char* value = std::getenv(platform::WideToUtf8(TextArg(a.positional[0])).c_str());
                     return value ? Value::String(platform::Utf8ToWide(value)) : Value::Undefined();
                 }});
    t.push_back({L"clearListener", 0, 0, L"", [](Interpreter&, const CallArguments&) {
                     GetHostServices().Listener().Clear();
                     return Value::OkValue();
                 }});
    // Memory is freed when values go; no window waits for messages of a script's.
    for (const wchar_t* name : {L"gc", L"windows.processPostedMessages"})
        t.push_back({name, 0, 0, L"", [](Interpreter&, const CallArguments&) { return Value::OkValue(); }});
    // The argument is neither checked nor changed, so this succeeds for any value.
    t.push_back({L"free", 1, 1, L"", [](Interpreter&, const CallArguments&) { return Value::OkValue(); }});
    // sleep seconds, at most a minute; a stop request ends the script after it.
    t.push_back({L"sleep", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const double seconds = NumberArg(a.positional[0]);
                     // Written as a negated range so that NaN, for which both comparisons are
                     // false, is refused too.
                     if (!(seconds >= 0 && seconds <= 60)) Interpreter::Fail(L"sleep: seconds out of range (0 to 60)");
                     // Holds up the thread the script runs on for the whole time.
                     std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
                     return Value::OkValue();
                 }});
    // Script values that name a deleted node remain, but NodeOf gives none for them. That is what
    // isValidNode and isDeleted report, and why NodeArg refuses them.
    t.push_back({L"delete", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     for (INode* node : NodeArgs(a.positional[0])) GetCOREInterface()->GetScene().DeleteNode(node);
                     return Value::OkValue();
                 }});
    t.push_back({L"select", 1, 1, L"", [](Interpreter& in, const CallArguments& a) {
                     // Resolved before anything is deselected, so a bad argument fails with the
                     // old selection intact.
                     const std::vector<INode*> chosen = NodeArgs(a.positional[0]);
                     for (INode* node : GetCOREInterface()->GetScene().AllNodes()) node->SetSelected(false);
                     for (INode* node : chosen) node->SetSelected(true);
                     // With an array, $ becomes its last node. An empty array clears the selection
                     // but leaves $ as it was.
                     if (!chosen.empty()) SetCurrentNode(chosen.back());
                     return Value::OkValue();
                 }});
    // Doesn't touch the current node, so $ can name a node that is no longer selected.
    t.push_back({L"clearSelection", 0, 0, L"", [](Interpreter&, const CallArguments&) {
                     for (INode* node : GetCOREInterface()->GetScene().AllNodes()) node->SetSelected(false);
                     return Value::OkValue();
                 }});
    t.push_back({L"getNodeByName", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     INode* node = GetCOREInterface()->GetINodeByName(TextArg(a.positional[0]));
                     // An unknown name is an ordinary answer, undefined, and not an error.
                     return node ? NodeValue(node) : Value::Undefined();
                 }});
    t.push_back({L"isValidNode", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const Value& v = a.positional[0];
                     // Any kind of value may be asked about; the kind is tested first so that
                     // NodeOf only sees node values.
                     return Value::Bool(v.kind == Value::Kind::Node && NodeOf(v) != nullptr);
                 }});
    t.push_back({L"isDeleted", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const Value& v = a.positional[0];
                     // Unlike isValidNode, this fails for a value that isn't a node, since false
                     // would wrongly suggest a live one.
                     if (v.kind != Value::Kind::Node) WrongType(v, L"MAXWrapper");
                     return Value::Bool(NodeOf(v) == nullptr);
                 }});
    // The same test as isProperty below; both run the property's read through HasProperty.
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
    // A missing property fails the script here, where hasProperty would answer false.
    t.push_back({L"getProperty", 2, 2, L"", [](Interpreter& in, const CallArguments& a) {
                     return in.GetProperty(a.positional[0], NameArg(a.positional[1]));
                 }});
    t.push_back({L"setProperty", 3, 3, L"", [](Interpreter& in, const CallArguments& a) {
                     in.SetProperty(a.positional[0], NameArg(a.positional[1]), a.positional[2]);
                     // The value as passed, not read back, so any conversion made while storing it
                     // doesn't show in the result.
                     return a.positional[2];
                 }});
    t.push_back({L"showProperties", 1, 1, L"", [](Interpreter& in, const CallArguments& a) {
                     // The names are fetched before the kind is tested, so an error from
                     // PropertyNames comes ahead of the false for values other than nodes.
                     const std::vector<std::wstring> names = in.PropertyNames(a.positional[0]);
                     if (a.positional[0].kind != Value::Kind::Node) return Value::Bool(false);
                     // Prints the class of each property's present value, not the value. Every
                     // property is read for this, and a read that fails ends the listing part way.
                     for (const std::wstring& name : names)
                         in.Write(L"  ." + name + L" : " + ClassOfValue(in.GetProperty(a.positional[0], name)).Text() + L"\n");
                     return Value::Bool(true);
                 }});
    t.push_back({L"StartObjectCreation", 1, 1, L"", [](Interpreter& in, const CallArguments& a) {
                     const Value& cls = a.positional[0];
                     if (cls.kind != Value::Kind::Class) WrongType(cls, L"Class");
                     INode* node = StartObjectCreation(cls.cls);
                     // No node means nothing was created: the script gets undefined and $ keeps
                     // its node.
                     if (!node) return Value::Undefined();
                     SetCurrentNode(node);
                     return NodeValue(node);
                 }});
    // Two names for one function. The quiet: keyword is accepted so that calls giving it work, but
    // SceneFileCall reads only the path.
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
    // Draws at the host's time, which need not be the script's own time that move and
    // snapshotAsMesh use.
    t.push_back({L"redrawViews", 0, 0, L"", [](Interpreter&, const CallArguments&) {
                     GetCOREInterface()->RedrawViews(GetCOREInterface()->GetTime());
                     return Value::OkValue();
                 }});
}

}  // namespace mxs

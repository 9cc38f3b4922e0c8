/*
 * Connects the script language to the scene: the interpreter asks the installed SceneModel for
 * names, properties, calls, text and classes, and the model answers from the host's core
 * interface. Nodes travel through scripts as handles and are looked up again at use, so a deleted
 * node is noticed instead of leaving a dangling pointer. Transforms, rotations and layers are
 * passed on to their own modules, while meshes are copied into values here. Property reads and
 * writes use the interpreter's time. InstallSceneBinding registers the script functions and then
 * installs the model.
 */
#include "host/script/scene/SceneBinding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/ClassDesc.h"
#include "host/ClassDirectory.h"
#include "host/Interface.h"
#include "host/Matrix3.h"
#include "host/Mesh.h"
#include "host/Object.h"
#include "host/ParamBlock2.h"
#include "host/Services.h"
#include "host/script/Builtins.h"
#include "host/script/ObjectModel.h"
#include "host/script/Wildcard.h"
#include "host/script/scene/SceneFunctions.h"
#include "host/script/scene/Layers.h"
#include "host/script/scene/Matrices.h"
#include "host/script/scene/Rotations.h"
#include "host/script/scene/ScriptProgress.h"
#include "host/script/scene/SceneObjects.h"
#include "host/script/scene/SystemVariables.h"
#include "platform/Text.h"

namespace mxs {

namespace {

uint32_t currentNode = 0;  // by handle: a deleted node is no current node

Vector3 ToVector(const ::Point3& p) { return {p.x, p.y, p.z}; }
::Point3 ToPoint3(const Vector3& v) { return {v.x, v.y, v.z}; }

// node is 0 for a static interface and a node's handle for a mixin one; CallInterfaceFunction,
// Describe and ClassOf tell the two apart by it.
Value InterfaceValue(FPInterfaceDesc* desc, uint32_t node) {
    Value v = Value::Undefined();
    v.kind = Value::Kind::Interface;
    v.desc = desc;
    v.node = node;
    return v;
}

// A new node holding a new instance of cd, with the keyword arguments set as its properties.
Value Construct(Interpreter& in, ClassDesc* cd, const CallArguments& args) {
    // Properties are given by keyword alone, so a positional argument fails before an object or a
    // node is made.
    if (!args.positional.empty())
        Interpreter::Fail(L"Argument count error: " + ClassScriptName(cd) + L" wanted 0, got " +
                          std::to_wstring(args.positional.size()));
    Object* obj = CreateSceneObject(cd);
    if (!obj) Interpreter::Fail(L"Cannot create an instance of " + ClassScriptName(cd));
    INode* node = GetCOREInterface()->GetScene().CreateObjectNode(obj, ClassScriptName(cd));
    // The new node becomes current before its properties are set, so code that runs while setting
    // them already finds it as the current node.
    SetCurrentNode(node);
    const Value result = NodeValue(node);
    for (const auto& [name, value] : args.keywords) in.SetProperty(result, name, value);
    return result;
}

Value CallInterfaceFunction(Interpreter& in, const Value& function, const CallArguments& args) {
    FPInterface* fpi = function.desc;
    // A static interface is its own descriptor and can be called directly. For a mixin the
    // descriptor just says which interface is meant, and the one to call is looked up on the node.
    INode* node = nullptr;
    if (function.node) {
        // Cleared so that a mixin is never called through its descriptor: if the node is gone, or
        // no longer has the interface, the pointer stays null and the script fails.
        fpi = nullptr;
        node = NodeOf(function);
        if (node) fpi = FindMixinInterface(node, function.desc);
        if (!fpi) Interpreter::Fail(L"Attempt to access deleted scene object");
    }
    if (!args.keywords.empty()) Interpreter::Fail(L"Unexpected keyword argument: " + args.keywords.front().first + L":");
    FPParams params;
    int resultType = TYPE_BOOL;
    // An action has no parameter list to check and no typed result. A function's definition gives
    // the count, the type each argument is converted to and the type of the result.
    if (!function.action) {
        const FPFunctionDef* def = function.desc->FindFunction(function.Text());
        if (args.positional.size() != def->params.size())
            Interpreter::Fail(L"Argument count error: " + def->internalName + L" wanted " +
                              std::to_wstring(def->params.size()) + L", got " + std::to_wstring(args.positional.size()));
        for (size_t n = 0; n < args.positional.size(); ++n)
            params.params.append(ToFPValue(args.positional[n], def->params[n].type));
        resultType = def->resultType;
    }
    // Under at time the object answers for that time: it is evaluated there first, as the host
    // evaluates an object before asking it about a time.
    if (in.AtTime() && node)
        if (Object* obj = node->GetObjectRef()) obj->ObjectValidity(*in.AtTime());
    FPValue result;
    const FPStatus status = fpi->Invoke(function.fid, in.Time(), result, &params);
    // An action reports failure to the script as false, while a function whose call fails stops
    // the script, as it would have no result to give.
    if (function.action) return Value::Bool(status == FPS_OK);
    if (status != FPS_OK) Interpreter::Fail(L"Call of " + function.Text() + L" failed (" + std::to_wstring(status) + L")");
    return FromFPValue(result, resultType);
}

// Puts node under the node value gives, or at the top of the scene for undefined.
void SetParent(INode* node, const Value& value) {
    // Starts with the root, so undefined moves the node to the top of the scene.
    INode* parent = GetCOREInterface()->GetScene().GetRootNode();
    if (value.kind != Value::Kind::Undefined) parent = NodeArg(value);
    // Climbs from the new parent to the root before attaching. If B is a child of A, setting
    // A.parent = B climbs from B to A, meets the node itself and fails; attaching would have
    // closed a loop that walks like this one never leave.
    for (INode* up = parent; up; up = up->GetParentNode())
        if (up == node) Interpreter::Fail(L"Cannot make " + node->GetName() + L" a child of itself or of its own child");
    parent->AttachChild(node);
}

// A node's children as an array that remembers whose they are: appending to it parents the node.
struct NodeChildren : ArrayData {
    NodeChildren() { modelCollection = true; }
    uint32_t parent = 0;  // by handle: a deleted parent is no parent
};

// The list is taken at the time of the call: later changes in the scene do not show in it, except
// for nodes added through Append, which updates both.
Value ChildrenOf(INode* node) {
    auto* children = new NodeChildren;
    Value v = Value::Shared(Value::Kind::Array, children);
    children->parent = node->GetHandle();
    for (int n = 0; n < node->NumberOfChildren(); ++n) children->items.push_back(NodeValue(node->GetChildNode(n)));
    return v;
}

// The mesh a node's object shows at t, as a value of its own.
struct MeshSnapshot : SharedData {
    Mesh mesh;
};

// MeshOf casts on the strength of this tag, so it has to be the text that SnapshotOf sets.
bool IsMesh(const Value& v) { return v.kind == Value::Kind::HostValue && v.Text() == L"TriMesh"; }

class NullView : public View {};

INode* LiveNode(const Value& v);

Value SnapshotOf(INode* node, TimeValue t) {
    // The cast gives null both for a node without an object and for an object that is no geometry,
    // such as a light or a camera, so one test covers them.
    auto* geometry = dynamic_cast<GeomObject*>(node->GetObjectRef());
    if (!geometry) Interpreter::Fail(L"No mesh in " + node->GetName() + L": its object is no geometry");
    NullView view;
    bool needDelete = false;
    Mesh* mesh = geometry->GetRenderMesh(t, node, view, needDelete);
    auto* data = new MeshSnapshot;
    Value v = Value::Shared(Value::Kind::HostValue, data);
    data->text = L"TriMesh";
    // The mesh is copied because the object may own it and change it later; the value then stays
    // readable after the node is edited or deleted. Without a mesh from the object, the value
    // holds a default Mesh.
    if (mesh) data->mesh = *mesh;
    // needDelete tells who owns the mesh: when the object sets it, the mesh was made for this call
    // and is freed here, after the copy. Freeing it otherwise would take the object's own mesh
    // away.
    if (needDelete) delete mesh;
    return v;
}

// Turns a handle into a node or fails the script, so callers can use the result without a null
// test. NodeOf is for those that have an answer for a deleted node.
INode* LiveNode(const Value& v) {
    INode* node = NodeOf(v);
    if (!node) Interpreter::Fail(L"Attempt to access deleted scene object");
    return node;
}

// Holds no data of its own: answers come from the scene and from the value asked about, so the one
// instance made in InstallSceneBinding can serve repeated runs.
class SceneModel : public ObjectModel {
public:
    void Write(const std::wstring& text) override { GetHostServices().Listener().Write(text); }
    int TicksPerFrame() override { return GetTicksPerFrame(); }
    TimeValue CurrentTime() override { return GetCOREInterface()->GetTime(); }

    std::optional<Value> Global(Interpreter& in, const std::wstring& key, const std::wstring& name) override {
        // The first match wins: system variables, then static interfaces, then classes. The list
        // of unsupported names comes last, so a name that the host does provide is found before it
        // can be refused.
        if (std::optional<Value> v = SystemVariable(in, key)) return v;
        if (FPInterfaceDesc* desc = GetStaticInterface(name)) return InterfaceValue(desc, 0);
        if (ClassDesc* cd = GetClassDirectory().FindClassByName(name.c_str())) return Value::Class(cd);
        if (IsUnsupportedName(key)) Interpreter::Fail(L"Not supported by this host: " + name);
        return std::nullopt;
    }
    bool SetGlobal(Interpreter& in, const std::wstring& key, const Value& value) override {
        return SetSystemVariable(in, key, value);
    }
    bool IsSettableGlobal(const std::wstring& key) override { return IsSettableSystemVariable(key); }

    Value Path(Interpreter&, const std::wstring& name) override {
        // A pattern gives an array, empty if nothing matches. A plain name gives one node or
        // undefined, and an empty name gives the current node.
        if (name.find_first_of(L"*?") != std::wstring::npos) {
            ValueList nodes;
            for (INode* node : GetCOREInterface()->GetScene().AllNodes())
                if (MatchesPattern(node->GetName(), name, true)) nodes.push_back(NodeValue(node));
            return Value::Array(std::move(nodes));
        }
        INode* node = name.empty() ? CurrentNode() : GetCOREInterface()->GetINodeByName(name);
        return node ? NodeValue(node) : Value::Undefined();
    }

    // Gives nothing for unknown names instead of failing, which leaves the answer to the caller.
    // For a node the order decides: the fixed names come first, then the properties of its object,
    // then scale, then its mixin interfaces.
    std::optional<Value> GetProperty(Interpreter& in, const Value& target, const std::wstring& name) override {
        const std::wstring key = platform::ToLowerAscii(name);
        if (target.kind == Value::Kind::Node) {
            INode* node = LiveNode(target);
            if (key == L"name") return Value::String(node->GetName());
            if (key == L"pos") return Value::Point(ToVector(node->GetNodeTM(in.Time()).GetTrans()));
            if (key == L"parent") {
                INode* parent = node->GetParentNode();
                // The root is the host's own node, so scripts see undefined for a node at the top;
                // SetParent takes undefined back the same way.
                const bool top = !parent || parent == GetCOREInterface()->GetScene().GetRootNode();
                return top ? Value::Undefined() : NodeValue(parent);
            }
            if (key == L"children") return ChildrenOf(node);
            if (key == L"mesh") return SnapshotOf(node, in.Time());
            if (key == L"transform") return MatrixValueOf(node->GetNodeTM(in.Time()));
            if (key == L"rotation") return QuatOfMatrix(node->GetNodeTM(in.Time()));
            if (key == L"layer") return LayerValue(node->GetLayerName());
            if (key == L"ishidden") return Value::Bool(node->IsHidden());
            if (key == L"isfrozen") return Value::Bool(node->IsFrozen());
            if (key == L"isselected") return Value::Bool(node->Selected());
            if (key == L"wirecolor") {
                const uint32_t rgb = node->GetWireColor();
                // Red sits in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255.
                return Value::Color({float(rgb & 0xFF), float((rgb >> 8) & 0xFF), float((rgb >> 16) & 0xFF)});
            }
            // Asked before scale below, so an object with a scale parameter of its own answers
            // with that. SetProperty keeps the same order, so reading and writing reach the same
            // thing.
            if (std::optional<Value> v = GetNodeProperty(node, name, in.Time())) return v;
            // The node's own scale, where its object has no parameter of that name.
            if (key == L"scale") return Value::Point(ToVector(ScaleOfMatrix(node->GetNodeTM(in.Time()))));
            for (FPInterfaceDesc* desc : MixinInterfaces(node))
                if (platform::EqualsNoCase(desc->internalName, name)) return InterfaceValue(desc, target.node);
        }
        if (target.kind == Value::Kind::Namespace && platform::EqualsNoCase(target.Text(), L"sysInfo") &&
            key == L"currentdir") {
            // With an error code the call does not throw when the folder cannot be read; the
            // script gets an empty string.
            std::error_code ec;
            const std::filesystem::path folder = std::filesystem::current_path(ec);
            return Value::String(ec ? std::wstring() : platform::Utf8ToWide(folder.string()));
        }
        if (IsMatrix(target)) return MatrixPart(target, key);
        if (IsRotation(target))
            if (std::optional<Value> part = RotationPart(target, key)) return part;
        if (IsLayerValue(target)) return LayerPart(target, key);
        if (target.kind == Value::Kind::Namespace && platform::EqualsNoCase(target.Text(), L"LayerManager") &&
            key == L"count")
            return Value::Int(int(GetCOREInterface()->GetScene().Layers().size()));
        if (IsMesh(target)) {
            const Mesh& mesh = MeshOf(target);
            if (key == L"numverts") return Value::Int(mesh.getNumVerts());
            if (key == L"numfaces") return Value::Int(mesh.getNumFaces());
        }
        if (target.kind == Value::Kind::Interface) {
            // Copies the interface value to keep its descriptor and node, which
            // CallInterfaceFunction needs later, and then makes it a function by changing the
            // kind.
            Value v = target;
            v.kind = Value::Kind::InterfaceFunction;
            // Functions are searched before actions, so a function wins where both have the name.
            // The action flag set below decides how the call is checked and what it returns.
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
        }
        return std::nullopt;
    }

    // Returns false for a target or name it does not handle. A value of the wrong type for a known
    // name fails the script, and does so before the node is changed.
    bool SetProperty(Interpreter& in, const Value& target, const std::wstring& name, const Value& value) override {
        if (target.kind != Value::Kind::Node) return false;
        INode* node = LiveNode(target);
        const std::wstring key = platform::ToLowerAscii(name);
        if (key == L"name") {
            if (value.kind != Value::Kind::String)
                Interpreter::Fail(L"Unable to convert: " + PrintForm(value) + L" to type: String");
            node->SetName(value.Text());
            return true;
        }
        if (key == L"pos") {
            if (value.kind != Value::Kind::Point3)
                Interpreter::Fail(L"Unable to convert: " + PrintForm(value) + L" to type: Point3");
            // Reads the whole transform, replaces the translation and writes it back, so rotation
            // and scale stay as they are.
            Matrix3 tm = node->GetNodeTM(in.Time());
            tm.SetTrans(ToPoint3(value.p));
            node->SetNodeTM(in.Time(), tm);
            return true;
        }
        if (key == L"parent") {
            SetParent(node, value);
            return true;
        }
        if (key == L"transform") {
            // MatrixOf is evaluated before SetNodeTM runs, so a value that is no matrix fails with
            // the node untouched.
            node->SetNodeTM(in.Time(), MatrixOf(value));
            return true;
        }
        if (key == L"rotation") {
            node->SetNodeTM(in.Time(), WithRotation(node->GetNodeTM(in.Time()), value));
            return true;
        }
        if (key == L"ishidden" || key == L"isfrozen" || key == L"isselected") {
            if (value.kind != Value::Kind::Boolean)
                Interpreter::Fail(L"Unable to convert: " + PrintForm(value) + L" to type: Boolean");
            if (key == L"ishidden") node->Hide(value.b);
            if (key == L"isfrozen") node->Freeze(value.b);
            if (key == L"isselected") node->SetSelected(value.b);
            return true;
        }
        if (key == L"wirecolor") {
            if (value.kind != Value::Kind::Color)
                Interpreter::Fail(L"Unable to convert: " + PrintForm(value) + L" to type: Color");
            uint32_t rgb = 0;
            for (int n = 0; n < 3; ++n)
                rgb |= uint32_t(std::clamp(std::lround(value.p[n]), 0l, 255l)) << (8 * n);
            node->SetWireColor(rgb);
            return true;
        }
        if (SetNodeProperty(node, name, value, in.Time())) return true;
        // Reached when the object has no scale parameter that took the value; then the lengths of
        // the node's axes are set instead.
        if (key != L"scale") return false;
        if (value.kind != Value::Kind::Point3) WrongType(value, L"Point3");
        node->SetNodeTM(in.Time(), WithScale(node->GetNodeTM(in.Time()), ToPoint3(value.p)));
        return true;
    }

    std::vector<std::wstring> PropertyNames(Interpreter&, const Value& target) override {
        if (target.kind != Value::Kind::Node) return {};
        return NodePropertyNames(LiveNode(target));
    }

    // Gives a changed copy and leaves v alone; the language stores it back where v came from.
    std::optional<Value> WithComponent(const Value& v, const std::wstring& key, const Value& part) override {
        if (IsRotation(v)) return WithRotationPart(v, key, part);
        if (IsMatrix(v)) return WithMatrixPart(v, key, part);
        return std::nullopt;
    }

    std::optional<Value> Arithmetic(Op op, const Value& a, const Value& b) override { return MatrixArithmetic(op, a, b); }
    bool Equal(const Value& a, const Value& b) override { return a.ref == b.ref || EqualMatrices(a, b); }

    bool Append(const Value& collection, const Value& item) override {
        // Arrays not made by ChildrenOf fail this cast and return false, so that they are not
        // treated as children.
        auto* children = dynamic_cast<NodeChildren*>(collection.Items());
        if (!children) return false;
        const Value parent = Value::Node(children->parent);
        // The scene changes first: a deleted parent, an item that is no node, or a loop fails the
        // script before the array is touched, so the two stay in step.
        SetParent(NodeArg(item), parent);
        // Appending a node that is already a child leaves one entry in the list, not two; nodes
        // are compared by handle.
        if (std::none_of(children->items.begin(), children->items.end(), [&](const Value& v) { return v.node == item.node; }))
            children->items.push_back(item);
        return true;
    }

    Value Call(Interpreter& in, const Value& callee, const CallArguments& args) override {
        if (callee.kind == Value::Kind::Class) return Construct(in, callee.cls, args);
        // Layer methods must be picked out before the last line, which expects a function of an
        // interface with its descriptor.
        if (IsLayerMethod(callee)) return CallLayerMethod(callee, args);
        return CallInterfaceFunction(in, callee, args);
    }

    std::wstring Describe(const Value& v) override {
        switch (v.kind) {
            case Value::Kind::Node: {
                // Uses NodeOf, not LiveNode, so printing a deleted node gives a text and does not
                // stop the script.
                INode* node = NodeOf(v);
                if (!node) return L"<Deleted scene node>";
                // No interpreter is passed in here, so the position shown is the one at the
                // scene's current time, even while a script works at another time.
                const ::Point3 p = node->GetNodeTM(GetCOREInterface()->GetTime()).GetTrans();
                wchar_t pos[128];
                std::swprintf(pos, 128, L" @ [%f,%f,%f]", p.x, p.y, p.z);
                ClassDesc* cd = ClassOfNode(node);
                return L"$" + (cd ? ClassScriptName(cd) : std::wstring(L"Node")) + L":" + node->GetName() + pos;
            }
            case Value::Kind::Class: return ClassScriptName(v.cls);
            case Value::Kind::HostValue: {
                if (IsMatrix(v)) return DescribeMatrix(v);
                if (IsRotation(v)) return DescribeRotation(v);
                if (IsLayerValue(v)) return DescribeLayer(v);
                // Matrices, rotations and layers have been ruled out above, so a mesh is expected;
                // MeshOf still checks the tag before it casts.
                const Mesh& mesh = MeshOf(v);
                return L"TriMesh (" + std::to_wstring(mesh.getNumVerts()) + L" vertices, " +
                       std::to_wstring(mesh.getNumFaces()) + L" faces)";
            }
            case Value::Kind::Interface:
                return (v.node ? L"<MixinInterface:" : L"<Interface:") + (v.desc ? v.desc->internalName : L"") + L">";
            case Value::Kind::InterfaceFunction:
                if (IsLayerMethod(v)) return DescribeLayer(v);
                [[fallthrough]];
            default: return L"<Interface function:" + v.Text() + L">";
        }
    }

    // A node answers with the class of its object, and with the plain name Node when it is deleted
    // or has no class. Host values answer with their tag, such as Matrix3 or Quat, so changing a
    // tag changes what scripts see.
    Value ClassOf(const Value& v) override {
        switch (v.kind) {
            case Value::Kind::Node: {
                INode* node = NodeOf(v);
                ClassDesc* cd = node ? ClassOfNode(node) : nullptr;
                return cd ? Value::Class(cd) : Value::TypeName(L"Node");
            }
            case Value::Kind::Class:
                return Value::TypeName(v.cls->SuperClassID() == GEOMOBJECT_CLASS_ID ? L"GeometryClass" : L"MAXClass");
            case Value::Kind::Interface: return Value::TypeName(v.node ? L"MixinInterface" : L"Interface");
            case Value::Kind::HostValue: return Value::TypeName(v.Text());
            default: return Value::TypeName(L"InterfaceFunction");
        }
    }

    Value SuperClassOf(const Value& v) override {
        if (v.kind == Value::Kind::Node) {
            INode* node = NodeOf(v);
            ClassDesc* cd = node ? ClassOfNode(node) : nullptr;
            // A geometry node and its class agree on GeometryClass: this is the name that ClassOf
            // gives for the class itself.
            if (cd && cd->SuperClassID() == GEOMOBJECT_CLASS_ID) return Value::TypeName(L"GeometryClass");
            return Value::TypeName(L"Node");
        }
        if (v.kind == Value::Kind::Class) return Value::TypeName(L"MAXWrapper");
        return Value::TypeName(L"Value");
    }

    bool GetMode(Context::Mode mode) override {
        // Two modes are told apart: Animate goes to the animate switch, and a mode other than that
        // is taken as quiet mode, here and in SetMode.
        return mode == Context::Mode::Animate ? IsAnimating() : GetCOREInterface()->GetQuietMode();
    }
    void SetMode(Context::Mode mode, bool on) override {
        if (mode == Context::Mode::Animate)
            SetAnimateMode(on);
        else
            GetCOREInterface()->SetQuietMode(on);
    }
};

}  // namespace

void InstallSceneBinding() {
    // Static because InstallModel receives a pointer, so the model must outlive this call.
    static SceneModel model;
    // The initializer of a local static runs once, so calling this function again installs the
    // model again but does not add the functions twice.
    static const bool added = [] {
        AddBuiltins(AddSceneFunctions);
        AddBuiltins(AddFileFunctions);
        AddBuiltins(AddUserPropertyFunctions);
        AddBuiltins(AddRotationFunctions);
        AddBuiltins(AddMatrixFunctions);
        AddBuiltins(AddProgressFunctions);
        AddBuiltins(AddLayerFunctions);
        return true;
    }();
    (void)added;
    InstallModel(&model);
}

// The reference points into the snapshot that v shares, so a holder of the value must outlive its
// use.
const Mesh& MeshOf(const Value& v) {
    if (!IsMesh(v)) WrongType(v, L"TriMesh");
    return static_cast<const MeshSnapshot&>(*v.ref).mesh;
}

Value SnapshotAsMesh(INode* node, Ticks t) { return SnapshotOf(node, t); }

// Null clears the current node, as handle 0 stands for none.
void SetCurrentNode(INode* node) { currentNode = node ? node->GetHandle() : 0; }

INode* CurrentNode() { return GetCOREInterface()->GetINodeByHandle(currentNode); }

Value NodeValue(INode* node) { return Value::Node(node ? node->GetHandle() : 0); }

// Looks at the handle alone and not at the kind, so it also serves interface and function values
// that carry a node. The result can be null, and callers must test it.
INode* NodeOf(const Value& v) { return GetCOREInterface()->GetINodeByHandle(v.node); }

INode* NodeArg(const Value& v) {
    if (v.kind != Value::Kind::Node) WrongType(v, L"Node");
    return LiveNode(v);
}

std::vector<INode*> NodeArgs(const Value& v) {
    // A single node is treated as a list of one, so rotate and scale need one loop for both.
    if (v.kind != Value::Kind::Array) return {NodeArg(v)};
    std::vector<INode*> nodes;
    // Each item is checked before the list is returned, so a deleted node or a wrong value fails
    // the script before the caller changes any node. Order and repeats are kept: a node listed
    // twice is handled twice.
    for (const Value& item : v.List()) nodes.push_back(NodeArg(item));
    return nodes;
}

}  // namespace mxs

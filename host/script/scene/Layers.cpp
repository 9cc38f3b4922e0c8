/*
 * Gives scripts layers as values that hold a layer's name, not a pointer into the scene. The
 * LayerManager functions find or make a layer and wrap its name with LayerValue. LayerPart then
 * answers name and addNode on such a value, and CallLayerMethod runs the addNode it handed out.
 * Reading the name and running addNode both look the layer up again in the current scene, so a
 * value kept after its layer is gone ends in a script error.
 */
#include "host/script/scene/Layers.h"

#include "host/INode.h"
#include "host/Interface.h"
#include "host/Scene.h"
#include "host/script/scene/SceneBinding.h"

namespace mxs {

namespace {

struct LayerData : SharedData {
    std::wstring layer;
};

const wchar_t* const kLayerText = L"LayerProperties";

// The cast is unchecked, so v must have passed IsLayerValue first.
const std::wstring& LayerOf(const Value& v) { return static_cast<const LayerData&>(*v.ref).layer; }

// layer.addNode: an interface function of no interface, whose text is the layer's name.
Value AddNodeOf(const std::wstring& layer) {
    Value v = Value::Undefined();
    v.kind = Value::Kind::InterfaceFunction;
    v.desc = nullptr;
    v.SetText(layer);
    return v;
}

// The layer's name as the scene has it now; a layer of a reset scene is gone.
const std::wstring& LiveLayer(const std::wstring& name) {
    const std::wstring* layer = GetCOREInterface()->GetScene().FindLayer(name);
    if (!layer) Interpreter::Fail(L"Attempt to access deleted layer: " + name);
    return *layer;
}

}  // namespace

// The kind alone is not enough; the text set by LayerValue tells layers from other host values.
bool IsLayerValue(const Value& v) { return v.kind == Value::Kind::HostValue && v.Text() == kLayerText; }

// The null desc set in AddNodeOf is the mark of a layer's addNode.
bool IsLayerMethod(const Value& v) { return v.kind == Value::Kind::InterfaceFunction && !v.desc; }

Value LayerValue(const std::wstring& name) {
    auto* data = new LayerData;
    Value v = Value::Shared(Value::Kind::HostValue, data);
    data->text = kLayerText;
    data->layer = name;
    return v;
}

// Keys are compared exactly, so key must come in lower case. nullopt means that a layer has no
// such part.
std::optional<Value> LayerPart(const Value& layer, const std::wstring& key) {
    if (key == L"name") return Value::String(LiveLayer(LayerOf(layer)));
    if (key == L"addnode") return AddNodeOf(LayerOf(layer));
    return std::nullopt;
}

Value CallLayerMethod(const Value& method, const CallArguments& args) {
    if (!args.keywords.empty()) Interpreter::Fail(L"Unexpected keyword argument: " + args.keywords.front().first + L":");
    if (args.positional.size() != 1)
        Interpreter::Fail(L"Argument count error: addNode wanted 1, got " + std::to_wstring(args.positional.size()));
    // Looked up before the loop, so a deleted layer fails before any node is moved.
    const std::wstring& layer = LiveLayer(method.Text());
    for (INode* node : NodeArgs(args.positional[0])) node->SetLayerName(layer);
    return Value::OkValue();
}

std::wstring DescribeLayer(const Value& v) {
    // Methods must be sorted out first, because they hold no LayerData for LayerOf to read.
    if (IsLayerMethod(v)) return L"<Interface function:addNode>";
    return L"<Layer:" + LayerOf(v) + L">";
}

void AddLayerFunctions(BuiltinTable& t) {
    t.push_back({L"LayerManager.getLayerFromName", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const std::wstring* layer = GetCOREInterface()->GetScene().FindLayer(TextArg(a.positional[0]));
                     return layer ? LayerValue(*layer) : Value::Undefined();
                 }});
    // A new layer, or undefined when there is one of that name.
    t.push_back({L"LayerManager.newLayerFromName", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const std::wstring& name = TextArg(a.positional[0]);
                     if (name.empty() || name.find_first_of(L"\r\n") != std::wstring::npos)
                         Interpreter::Fail(L"Not a layer name: " + PrintForm(a.positional[0]));
                     // AddLayer decides whether the name is free, so no separate lookup is needed.
                     return GetCOREInterface()->GetScene().AddLayer(name) ? LayerValue(name) : Value::Undefined();
                 }});
}

}  // namespace mxs

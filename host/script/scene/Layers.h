#pragma once
// The scene's layers as script values: a node's .layer, a layer's .name and .addNode, and
// LayerManager.count, .getLayerFromName, .newLayerFromName.
#include <optional>
#include <string>

#include "host/script/BuiltinSupport.h"

namespace mxs {

// A layer, or a layer's method (layer.addNode) taken to be called.
bool IsLayerValue(const Value& v);
bool IsLayerMethod(const Value& v);
Value LayerValue(const std::wstring& name);
// A layer's part: .name, or .addNode to call; none for other names.
std::optional<Value> LayerPart(const Value& layer, const std::wstring& key);
// Calls layer.addNode node (or an array of nodes).
Value CallLayerMethod(const Value& method, const CallArguments& args);
std::wstring DescribeLayer(const Value& v);

void AddLayerFunctions(BuiltinTable& table);

}  // namespace mxs

#pragma once
// The names the host gives its scene: sliderTime, currentTime, objects, selection, frameRate,
// animationRange, maxFilePath, maxFileName, TicksPerFrame, localTime, geometry, and the structs
// of functions pathConfig, sysInfo, systemTools, windows. A script's own variable of the same name
// hides them.
#include <optional>
#include <string>

#include "host/script/Value.h"

namespace mxs {

class Interpreter;

// The value of the system variable key (lower case), or none.
std::optional<Value> SystemVariable(Interpreter& in, const std::wstring& key);
// Sets a settable system variable; false when key is none. A wrong value fails the script.
bool SetSystemVariable(Interpreter& in, const std::wstring& key, const Value& value);
// Whether SetSystemVariable takes key.
bool IsSettableSystemVariable(const std::wstring& key);
// Names of the full language that this host does not offer: using one is an error, not undefined.
bool IsUnsupportedName(const std::wstring& key);

}  // namespace mxs

#pragma once
// One usable importer: its class descriptor, its dialog description and its extensions.
#include <string>
#include <vector>

class ClassDesc;

namespace korvane {

struct ImporterRecord {
    ClassDesc* classDesc = nullptr;         // a new importer instance is created from it for every use
    std::wstring description;               // "Mesh (*.obj;*.objx)"
    std::vector<std::wstring> extensions;   // without dot, in the importer's order
};

}  // namespace korvane

#pragma once
// The global variables of an interpreter, by lower-case name. A global is made when a script
// first names it, unset until the script sets it; it is never removed, so the syntax tree can
// point at it.
#include <memory>
#include <string>
#include <unordered_map>

#include "host/script/Value.h"

namespace mxs {

struct Global {
    explicit Global(std::wstring k) : key(std::move(k)) {}
    std::wstring key;
    Value value;
    bool set = false;  // by the script
    // While unset, what the language names so (a type name or a built-in), once looked up.
    bool lookedUp = false;
    bool fixed = false;
    Value fixedValue;
};

class GlobalTable {
public:
    // The global called key, or none when no script named it yet.
    Global* Find(const std::wstring& key) const {
        const auto it = globals.find(key);
        return it == globals.end() ? nullptr : it->second.get();
    }
    // The global called key, made unset when there is none.
    Global& Get(const std::wstring& key) {
        std::unique_ptr<Global>& g = globals[key];
        if (!g) g = std::make_unique<Global>(key);
        return *g;
    }

private:
    std::unordered_map<std::wstring, std::unique_ptr<Global>> globals;
};

}  // namespace mxs

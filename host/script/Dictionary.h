#pragma once
// Dictionaries: values by key, keys all of one type (#name, compared ignoring case; #string;
// #integer), in the order they were first put. Shared by every holder, as arrays are.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/script/Value.h"

namespace mxs {

// The items are keys and values in turn (key 1, value 1, key 2, ...), so that dictionaries that
// hold each other are freed with their interpreter as arrays are.
struct DictionaryData : ArrayData {
    Value::Kind keyKind = Value::Kind::Name;
    std::unordered_map<std::wstring, size_t> index;  // by Key: the key's item

    size_t Count() const { return items.size() / 2; }
    const Value& KeyAt(size_t n) const { return items[2 * n]; }
    const Value& ValueAt(size_t n) const { return items[2 * n + 1]; }
    // The key's text for the index; fails the script for a key of another type.
    std::wstring Key(const Value& key) const;
    // The value of key, or none.
    Value* Find(const Value& key);
    void Put(const Value& key, Value value);
    bool Remove(const Value& key);
};

inline DictionaryData& DictionaryOf(const Value& v) { return static_cast<DictionaryData&>(*v.ref); }
// A new dictionary whose keys are of kind (Name, String or Integer).
Value NewDictionary(Value::Kind keyKind);
// The name of a key kind as Dictionary takes it: name, string, integer.
const wchar_t* KeyKindName(Value::Kind kind);

}  // namespace mxs

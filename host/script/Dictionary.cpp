/*
 * Finds, stores and removes dictionary entries by a text made from the key. Keys and values lie in
 * one flat list, and the index gives the position of a key in it, with the value one place further
 * on. A change to the list has to keep the index in step.
 */
#include "host/script/Dictionary.h"

#include "host/script/Interpreter.h"
#include "platform/Text.h"

namespace mxs {

const wchar_t* KeyKindName(Value::Kind kind) {
    return kind == Value::Kind::String ? L"string" : kind == Value::Kind::Integer ? L"integer" : L"name";
}

std::wstring DictionaryData::Key(const Value& key) const {
    if (key.kind != keyKind)
        Interpreter::Fail(L"Dictionary key: #" + std::wstring(KeyKindName(keyKind)) + L" wanted, got " + PrintForm(key));
    // One dictionary takes keys of a single kind, so the integer 1 and the string "1" cannot meet
    // in the same index.
    if (keyKind == Value::Kind::Integer) return std::to_wstring(key.i);
    return keyKind == Value::Kind::Name ? platform::ToLowerAscii(key.Text()) : key.Text();
}

Value* DictionaryData::Find(const Value& key) {
    const auto it = index.find(Key(key));
    return it == index.end() ? nullptr : &items[it->second + 1];
}

void DictionaryData::Put(const Value& key, Value value) {
    if (Value* old = Find(key)) {
        *old = std::move(value);
        return;
    }
    index.emplace(Key(key), items.size());
    items.push_back(key);
    items.push_back(std::move(value));
}

bool DictionaryData::Remove(const Value& key) {
    const auto it = index.find(Key(key));
    if (it == index.end()) return false;
    const auto at = items.begin() + static_cast<std::ptrdiff_t>(it->second);
    items.erase(at, at + 2);
    index.clear();
    // Erasing moves the later entries down by two places, so their old positions are wrong and the
    // index is built again from the list.
    for (size_t n = 0; n < Count(); ++n) index.emplace(Key(KeyAt(n)), 2 * n);
    return true;
}

Value NewDictionary(Value::Kind keyKind) {
    auto* data = new DictionaryData;
    data->keyKind = keyKind;
    data->text = L"Dictionary";
    return Value::Shared(Value::Kind::Dictionary, data);
}

}  // namespace mxs

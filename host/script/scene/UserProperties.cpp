// A node's user-defined properties: setUserProp, getUserProp, getUserPropBuffer and
// setUserPropBuffer over the node's text of "key = value" lines.
#include <climits>
#include <cwchar>

#include "host/INode.h"
#include "host/script/scene/SceneBinding.h"
#include "host/script/scene/SceneFunctions.h"
#include "platform/Text.h"

namespace mxs {

namespace {

std::wstring Trimmed(const std::wstring& text, size_t begin, size_t end) {
    while (begin < end && (text[begin] == L' ' || text[begin] == L'\t')) ++begin;
    while (end > begin && (text[end - 1] == L' ' || text[end - 1] == L'\t' || text[end - 1] == L'\r')) --end;
    return text.substr(begin, end - begin);
}

// Where the line of key starts and ends in buffer, and where its value starts; none: npos.
struct KeyLine {
    size_t begin = std::wstring::npos, end = 0, value = 0;
};

KeyLine FindKey(const std::wstring& buffer, const std::wstring& key) {
    for (size_t begin = 0; begin < buffer.size();) {
        size_t end = buffer.find(L'\n', begin);
        if (end == std::wstring::npos) end = buffer.size();
        const size_t eq = buffer.find(L'=', begin);
        if (eq < end && platform::EqualsNoCase(Trimmed(buffer, begin, eq), key)) return {begin, end, eq + 1};
        begin = end + 1;
    }
    return {};
}

// A stored value read back: a whole number, a number, true or false, else the text itself.
// The text never runs as script.
Value ParsedValue(const std::wstring& text) {
    if (platform::EqualsNoCase(text, L"true")) return Value::Bool(true);
    if (platform::EqualsNoCase(text, L"false")) return Value::Bool(false);
    if (text.empty()) return Value::String(text);
    wchar_t* stop = nullptr;
    const double number = std::wcstod(text.c_str(), &stop);
    if (stop == text.c_str() || *stop != L'\0') return Value::String(text);
    const bool whole = text.find_first_of(L".eE") == std::wstring::npos;
    if (whole && number >= INT_MIN && number <= INT_MAX) return Value::Int(static_cast<int>(number));
    return Value::Float(number);
}

// A key or value the lines can hold: no line break, and for a key no "=" and some text (trimmed).
std::wstring LineText(const std::wstring& text, const wchar_t* what, bool key) {
    std::wstring kept = key ? Trimmed(text, 0, text.size()) : text;
    if (text.find_first_of(key ? L"\r\n=" : L"\r\n") != std::wstring::npos || (key && kept.empty()))
        Interpreter::Fail(std::wstring(L"setUserProp: ") + what + L" cannot be stored: " + PrintForm(Value::String(text)));
    return kept;
}

}  // namespace

void AddUserPropertyFunctions(BuiltinTable& t) {
    // setUserProp node key value: the key's line (the first, in its own spelling) holds the value
    // as format writes it.
    t.push_back({L"setUserProp", 3, 3, L"", [](Interpreter&, const CallArguments& a) {
                     INode* node = NodeArg(a.positional[0]);
                     const std::wstring key = LineText(NameArg(a.positional[1]), L"the key", true);
                     const std::wstring value = LineText(FormatForm(a.positional[2]), L"the value", false);
                     std::wstring buffer = node->GetUserPropBuffer();
                     if (const KeyLine found = FindKey(buffer, key); found.begin != std::wstring::npos) {
                         const bool crlf = found.end > found.begin && buffer[found.end - 1] == L'\r';
                         buffer.replace(found.value, found.end - (crlf ? 1 : 0) - found.value, L" " + value);
                     } else {
                         if (!buffer.empty() && buffer.back() != L'\n') buffer += L"\r\n";
                         buffer += key + L" = " + value + L"\r\n";
                     }
                     node->SetUserPropBuffer(std::move(buffer));
                     return a.positional[2];
                 }});
    // getUserProp node key: the value of the key's line, undefined when there is none.
    t.push_back({L"getUserProp", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     const std::wstring& buffer = NodeArg(a.positional[0])->GetUserPropBuffer();
                     const std::wstring& key = NameArg(a.positional[1]);
                     const KeyLine found = FindKey(buffer, Trimmed(key, 0, key.size()));
                     if (found.begin == std::wstring::npos) return Value::Undefined();
                     return ParsedValue(Trimmed(buffer, found.value, found.end));
                 }});
    t.push_back({L"getUserPropBuffer", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return Value::String(NodeArg(a.positional[0])->GetUserPropBuffer());
                 }});
    t.push_back({L"setUserPropBuffer", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     NodeArg(a.positional[0])->SetUserPropBuffer(TextArg(a.positional[1]));
                     return a.positional[1];
                 }});
}

}  // namespace mxs

// Strings: substring, findString, filterString, matchPattern, toUpper, toLower, stricmp,
// replace, substituteString, trimLeft, trimRight, formattedPrint. Positions count from 1.
#include <algorithm>
#include <cwctype>

#include "host/script/BuiltinSupport.h"
#include "host/script/TextLimits.h"
#include "host/script/Wildcard.h"
#include "platform/Text.h"

namespace mxs {

namespace {

// chars is a set, not a prefix or suffix. Text made up entirely of these characters gives an empty
// string, and an empty set removes nothing. Trimming "  ab " on the right finds b at index 3 and
// keeps 4 characters.
std::wstring Trim(const std::wstring& s, const std::wstring& chars, bool left) {
    if (left) {
        const size_t start = s.find_first_not_of(chars);
        return start == std::wstring::npos ? std::wstring() : s.substr(start);
    }
    const size_t end = s.find_last_not_of(chars);
    return end == std::wstring::npos ? std::wstring() : s.substr(0, end + 1);
}

std::wstring TrimChars(const CallArguments& a) {
    return a.positional.size() > 1 ? TextArg(a.positional[1]) : std::wstring(L" \t\r\n");
}

// formattedPrint's format: [flags][width][.precision] and one of d i x X o f e E g G s.
Value FormattedPrint(const CallArguments& a) {
    const Value* format = a.Keyword(L"format");
    const Value& v = a.positional[0];
    std::wstring conversion = format ? TextArg(*format) : std::wstring();
    // Without a format the value's kind chooses: d for an Integer, g for another number and s for
    // the rest.
    if (conversion.empty()) conversion = v.kind == Value::Kind::Integer ? L"d" : v.IsNumber() ? L"g" : L"s";
    const size_t body = conversion.find_first_not_of(L"-+ #0123456789.");
    // The first character that is no flag, digit or dot must also be the last. That refuses length
    // modifiers, * and a second conversion, so the pattern takes exactly the one argument passed
    // below. For 5.2f, body is 3 and the type is f.
    if (body == std::wstring::npos || body + 1 != conversion.size() || conversion.size() > 16)
        Interpreter::Fail(L"Invalid format: \"" + conversion + L"\"");
    const wchar_t type = conversion[body];
    wchar_t out[512];
    const std::wstring pattern = L"%" + conversion;
    // Stays -1 for a type letter outside the three groups. swprintf also returns a negative number
    // when the text and its terminator do not fit in 512 characters, so one test below covers
    // both.
    int written = -1;
    if (std::wstring(L"dixXo").find(type) != std::wstring::npos)
        written = std::swprintf(out, 512, pattern.c_str(), WholeNumberArg(v));
    else if (std::wstring(L"feEgG").find(type) != std::wstring::npos)
        written = std::swprintf(out, 512, pattern.c_str(), NumberArg(v));
    else if (type == L's')
        written = std::swprintf(out, 512, (L"%" + conversion.substr(0, body) + L"ls").c_str(), FormatForm(v).c_str());
    if (written < 0) Interpreter::Fail(L"Invalid format: \"" + conversion + L"\"");
    return Value::String(out);
}

}  // namespace

// The two numbers after a name match the positional arguments its body indexes without checking,
// and the string lists its keywords. Change them together with the body.
void AddStringFunctions(BuiltinTable& t) {
    t.push_back({L"substring", 3, 3, L"", [](Interpreter&, const CallArguments& a) {
                     const std::wstring& s = TextArg(a.positional[0]);
                     const int start = IntArg(a.positional[1]), count = IntArg(a.positional[2]);
                     // A start outside the text gives an empty string rather than an error, unlike
                     // replace.
                     if (start < 1 || start > static_cast<int>(s.size())) return Value::String(L"");
                     // A negative count takes everything to the end, and substr shortens a count
                     // that runs past it. For hello, start 2 and count 3 give ell.
                     return Value::String(s.substr(start - 1, count < 0 ? std::wstring::npos : size_t(count)));
                 }});
    t.push_back({L"findString", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     const std::wstring s = platform::ToLowerAscii(TextArg(a.positional[0]));
                     const size_t at = s.find(platform::ToLowerAscii(TextArg(a.positional[1])));
                     // Undefined stands for no match, and a hit is moved to counting from 1:
                     // searching Hello for LL finds index 2 and returns 3.
                     return at == std::wstring::npos ? Value::Undefined() : Value::Int(static_cast<int>(at) + 1);
                 }});
    t.push_back({L"filterString", 2, 2, L"splitEmptyTokens:", [](Interpreter&, const CallArguments& a) {
                     const std::wstring& s = TextArg(a.positional[0]);
                     const std::wstring& delimiters = TextArg(a.positional[1]);
                     const bool keepEmpty = BoolKeyword(a, L"splitEmptyTokens", false);
                     ValueList parts;
                     std::wstring part;
                     // Each character of delimiters separates on its own. With a comma, "a,,b"
                     // gives a and b, or a, an empty text and b when empty tokens are kept.
                     for (wchar_t c : s) {
                         if (delimiters.find(c) == std::wstring::npos) {
                             part += c;
                             continue;
                         }
                         if (!part.empty() || keepEmpty) parts.push_back(Value::String(part));
                         part.clear();
                     }
                     // The last token has no delimiter after it and is added here. With empty
                     // tokens kept, "a," ends in an empty one, while an empty text still gives an
                     // empty array.
                     if (!part.empty() || (keepEmpty && !s.empty())) parts.push_back(Value::String(part));
                     return Value::Array(std::move(parts));
                 }});
    t.push_back({L"matchPattern", 1, 1, L"pattern: ignoreCase:", [](Interpreter&, const CallArguments& a) {
                     const Value* pattern = a.Keyword(L"pattern");
                     // The keyword is required, although keywords are otherwise optional here.
                     // Case is ignored unless the script passes ignoreCase:false.
                     if (!pattern) Interpreter::Fail(L"matchPattern needs pattern:");
                     return Value::Bool(MatchesPattern(TextArg(a.positional[0]), TextArg(*pattern),
                                                       BoolKeyword(a, L"ignoreCase", true)));
                 }});
    t.push_back({L"toUpper", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     std::wstring s = TextArg(a.positional[0]);
                     // Converts character by character, so the length stays the same. The result
                     // depends on the C locale.
                     for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(c));
                     return Value::String(s);
                 }});
    t.push_back({L"toLower", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     std::wstring s = TextArg(a.positional[0]);
                     for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
                     return Value::String(s);
                 }});
    t.push_back({L"stricmp", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     const int order = platform::ToLowerAscii(TextArg(a.positional[0]))
                                           .compare(platform::ToLowerAscii(TextArg(a.positional[1])));
                     // compare promises only the sign of its result, so it is reduced to -1, 0 or
                     // 1.
                     return Value::Int(order < 0 ? -1 : order > 0 ? 1 : 0);
                 }});
    t.push_back({L"replace", 4, 4, L"", [](Interpreter&, const CallArguments& a) {
                     std::wstring s = TextArg(a.positional[0]);
                     const int start = IntArg(a.positional[1]), count = IntArg(a.positional[2]);
                     // A start one past the end is allowed and appends: abc with start 4, count 0
                     // and d gives abcd.
                     if (start < 1 || start > static_cast<int>(s.size()) + 1 || count < 0)
                         Interpreter::Fail(L"String index out of bounds: " + std::to_wstring(start));
                     // Clips the count as the string's own replace does, so the checked length is
                     // the real one: 6 characters with start 5 and count 10 lose 2.
                     const size_t removed = std::min(size_t(count), s.size() - (start - 1));
                     CheckTextLength(s.size() - removed + TextArg(a.positional[3]).size(), L"replace");
                     return Value::String(s.replace(start - 1, count, TextArg(a.positional[3])));
                 }});
    t.push_back({L"substituteString", 3, 3, L"", [](Interpreter&, const CallArguments& a) {
                     const std::wstring& s = TextArg(a.positional[0]);
                     const std::wstring& from = TextArg(a.positional[1]);
                     const std::wstring& to = TextArg(a.positional[2]);
                     // An empty search text matches at every position without moving on, so the
                     // counting loop below would not end.
                     if (from.empty()) return Value::String(s);
                     size_t found = 0;
                     // Counts matches that do not overlap, so aa is found twice in aaaa. The
                     // removed length therefore cannot exceed the text's, and the subtraction
                     // below cannot wrap around.
                     for (size_t at = s.find(from); at != std::wstring::npos; at = s.find(from, at + from.size())) ++found;
                     CheckTextLength(s.size() - found * from.size() + found * to.size(), L"substituteString");
                     // One pass that copies each part once: linear in the text.
                     std::wstring out;
                     out.reserve(s.size() - found * from.size() + found * to.size());
                     size_t done = 0;
                     // The search goes on in the original text after each match, so inserted text
                     // is not searched again. Replacing X by yy in aXbX finds 2 matches, reserves
                     // 4 - 2 + 4 = 6 characters and builds ayybyy.
                     for (size_t at = s.find(from); at != std::wstring::npos; at = s.find(from, done)) {
                         out.append(s, done, at - done).append(to);
                         done = at + from.size();
                     }
                     // Copies what follows the last match, or the whole text when there was none.
                     out.append(s, done, std::wstring::npos);
                     return Value::String(std::move(out));
                 }});
    // The second argument is optional, and TrimChars supplies space, tab, carriage return and line
    // feed when it is absent.
    t.push_back({L"trimLeft", 1, 2, L"", [](Interpreter&, const CallArguments& a) {
                     return Value::String(Trim(TextArg(a.positional[0]), TrimChars(a), true));
                 }});
    t.push_back({L"trimRight", 1, 2, L"", [](Interpreter&, const CallArguments& a) {
                     return Value::String(Trim(TextArg(a.positional[0]), TrimChars(a), false));
                 }});
    t.push_back({L"formattedPrint", 1, 1, L"format:", [](Interpreter&, const CallArguments& a) {
                     return FormattedPrint(a);
                 }});
}

}  // namespace mxs

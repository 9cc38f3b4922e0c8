/*
 * Turns option text into fields and back. Parse starts from the defaults and overwrites what the
 * text names; ToText writes the fields that differ, so both need the same defaults for a round
 * trip. Bad values raise no error: the value parsers write their output only on success, which
 * keeps the earlier value.
 */
#include "importers/common/ImportOptions.h"

#include <charconv>
#include <cmath>

#include "platform/Text.h"

namespace importers {
namespace {

// Only narrows the view, so the result still points into the caller's text.
std::wstring_view Trim(std::wstring_view text) {
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The whole text must be one finite number above zero: "2.5" is taken, while "2.5cm", "0", "-1"
// and "inf" leave out unchanged.
bool ParseScale(std::wstring_view text, float& out) {
    const std::string narrow = platform::WideToUtf8(text);
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    if (ec != std::errc() || end != narrow.data() + narrow.size()) return false;
    if (!std::isfinite(value) || value <= 0.0f) return false;
    out = value;
    return true;
}

std::wstring ScaleText(float value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return platform::Utf8ToWide(std::string_view(buffer, end - buffer));
}

}  // namespace

bool ParseSwitch(std::wstring_view text, bool& out) {
    for (const wchar_t* on : {L"on", L"true", L"yes", L"1"})
        if (platform::EqualsNoCase(text, on)) return out = true, true;
    for (const wchar_t* off : {L"off", L"false", L"no", L"0"})
        if (platform::EqualsNoCase(text, off)) return out = false, true;
    return false;
}

ImportOptions ImportOptions::Parse(std::wstring_view text, const ImportOptions& defaults) {
    ImportOptions options = defaults;
    while (!text.empty()) {
        const size_t semicolon = text.find(L';');
        const std::wstring_view pair = text.substr(0, semicolon);
        // After the last pair the view becomes empty, which ends the loop.
        text = semicolon == std::wstring_view::npos ? std::wstring_view() : text.substr(semicolon + 1);
        const size_t equals = pair.find(L'=');
        // Without "=" the whole pair is the key and its value is empty. " Up = Z " gives "up" and
        // "Z".
        const std::wstring key = platform::ToLowerAscii(Trim(pair.substr(0, equals)));
        const std::wstring_view value =
            equals == std::wstring_view::npos ? std::wstring_view() : Trim(pair.substr(equals + 1));
        // Passes over the empty pairs of ";;" and pairs such as "=x".
        if (key.empty()) continue;
        if (key == L"up") {
            if (platform::EqualsNoCase(value, L"y")) options.up = UpAxis::Y;
            if (platform::EqualsNoCase(value, L"z")) options.up = UpAxis::Z;
        } else if (key == L"scale") {
            ParseScale(value, options.scale);
        } else if (key == L"normals") {
            ParseSwitch(value, options.normals);
        } else if (key == L"uvs") {
            ParseSwitch(value, options.uvs);
        } else if (key == L"materials") {
            ParseSwitch(value, options.materials);
        } else {
            // A repeated key keeps its first place: "a=1;b=2;a=3" leaves a=3, then b=2.
            auto it = options.extra.begin();
            while (it != options.extra.end() && it->first != key) ++it;
            if (it == options.extra.end())
                options.extra.emplace_back(key, std::wstring(value));
            else
                it->second = value;
        }
    }
    return options;
}

std::wstring ImportOptions::ToText(const ImportOptions& defaults) const {
    std::wstring text;
    const auto add = [&text](std::wstring_view key, std::wstring_view value) {
        if (!text.empty()) text += L';';
        text.append(key).append(L"=").append(value);
    };
    if (up != defaults.up) add(L"up", up == UpAxis::Y ? L"y" : L"z");
    if (scale != defaults.scale) add(L"scale", ScaleText(scale));
    if (normals != defaults.normals) add(L"normals", normals ? L"on" : L"off");
    if (uvs != defaults.uvs) add(L"uvs", uvs ? L"on" : L"off");
    if (materials != defaults.materials) add(L"materials", materials ? L"on" : L"off");
    // Written without a comparison with defaults, unlike the fields above.
    for (const auto& [key, value] : extra) add(key, value);
    return text;
}

// The result points into extra and is valid only while that entry is unchanged.
std::wstring_view ImportOptions::Value(std::wstring_view key) const {
    for (const auto& [name, value] : extra)
        if (platform::EqualsNoCase(name, key)) return value;
    return {};
}

bool ImportOptions::Flag(std::wstring_view key, bool fallback) const {
    bool value = fallback;
    // A missing key gives empty text, which ParseSwitch refuses, so it ends in fallback like an
    // unknown word.
    return ParseSwitch(Value(key), value) ? value : fallback;
}

}  // namespace importers

#include "sequence/FindIllegalPathCharacter.h"

#include <cwctype>

namespace korvane {

namespace {

// 1-based position of the first of the characters from start on, or 0.
int32_t FirstOf(std::wstring_view text, std::wstring_view characters, size_t start) {
    const size_t at = text.find_first_of(characters, start);
    return at == std::wstring_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

constexpr std::wstring_view kNul(L"\0", 1);
constexpr std::wstring_view kNotInAName(L"\0/\\", 3);

}  // namespace

int32_t FindIllegalPathCharacter(std::wstring_view folder, std::wstring_view name) {
    if (folder.size() >= 2) {
        const bool unc = folder[0] == L'\\' && folder[1] == L'\\';
        const bool posix = folder[0] == L'/';  // absolute POSIX folders are valid here
        const bool drive = folder[1] == L':' && std::iswalpha(static_cast<wint_t>(folder[0]));
        if (!unc && !posix && !drive) return 1;
        if (const int32_t at = FirstOf(folder, kNul, 2)) return at;
    }
    return FirstOf(name, kNotInAName, 0);
}

}  // namespace korvane

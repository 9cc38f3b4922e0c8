#include "sequence/FindIllegalPathCharacter.h"

#include <cwctype>

namespace {

constexpr std::wstring_view kIllegal = L":*?\"'<>|\t";

// 1-based position of the first offending character from start on, or 0.
int32_t FirstOffending(std::wstring_view text, size_t start) {
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < 32 || kIllegal.find(text[i]) != std::wstring_view::npos) return static_cast<int32_t>(i + 1);
    return 0;
}

}  // namespace

int32_t FindIllegalPathCharacter(std::wstring_view folder, std::wstring_view name) {
    if (folder.size() >= 2) {
        const bool unc = folder[0] == L'\\' && folder[1] == L'\\';
        const bool posix = folder[0] == L'/';  // absolute POSIX folders are valid here
        const bool drive = folder[1] == L':' && std::iswalpha(static_cast<wint_t>(folder[0]));
        if (!unc && !posix && !drive) return 1;
        if (const int32_t at = FirstOffending(folder, 2)) return at;
    }
    return FirstOffending(name, 0);
}

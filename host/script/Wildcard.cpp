#include "host/script/Wildcard.h"

#include <cwctype>

namespace mxs {

// Greedy matching with one point to return to after the last *: linear in practice, and never
// recursive, whatever the pattern.
bool MatchesPattern(std::wstring_view text, std::wstring_view pattern, bool ignoreCase) {
    auto same = [ignoreCase](wchar_t a, wchar_t b) {
        return ignoreCase ? std::towlower(a) == std::towlower(b) : a == b;
    };
    size_t t = 0, p = 0, star = std::wstring_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || (pattern[p] != L'*' && same(pattern[p], text[t])))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = t;
        } else if (star != std::wstring_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

}  // namespace mxs

#pragma once
// Wildcard patterns as the language matches names and strings: * any run of characters, ? one.
#include <string_view>

namespace mxs {

bool MatchesPattern(std::wstring_view text, std::wstring_view pattern, bool ignoreCase);

}  // namespace mxs

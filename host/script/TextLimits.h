#pragma once
// How long a string may grow. A script that doubles a string forty times would otherwise ask for
// terabytes, which the system grants on paper and the kernel then ends the program for: every
// place that makes a longer text asks first, and the script fails with its own error instead.
#include <cstddef>

namespace mxs {

// Characters, 512 MiB of wide text: far beyond what a pipeline script builds or reads.
constexpr size_t kMaxTextLength = size_t(1) << 27;

// Fails the script: what (the operation, "+", "substituteString") would make a text of length
// characters, beyond kMaxTextLength.
[[noreturn]] void TextTooLong(size_t length, const wchar_t* what);

// Asked by every s += "x" and append: the check stays inline, the failure out of line.
inline void CheckTextLength(size_t length, const wchar_t* what) {
    if (length > kMaxTextLength) [[unlikely]]
        TextTooLong(length, what);
}

}  // namespace mxs

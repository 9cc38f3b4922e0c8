// The path functions on any two texts, the shell-link reader on the raw bytes, and their
// conversion to wide text and back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileSearch.h"
#include "platform/NumberParse.h"
#include "platform/Shortcut.h"
#include "platform/Text.h"
#include "sequence/FileSequence.h"
#include "sequence/PathText.h"

using korvane::CombineFolder;
using korvane::CountTrailingDigits;
using korvane::EnsureTrailingSlash;
using korvane::FileNamePart;
using korvane::FolderPart;
using korvane::NormalizeFolder;
using korvane::RelativeFolder;
using korvane::SplitPath;
using korvane::StoredEntry;
using korvane::ToBackslashes;
using korvane::ToSlashes;
using korvane::TrimSpaces;

namespace {

// A folder NormalizeFolder accepted is canonical: one "/" at the end, no empty, "." or ".." parts.
void CheckNormalized(const std::wstring& text) {
    if (text.empty() || text.back() != L'/') __builtin_trap();
    for (std::wstring_view bad : {L"//", L"/./", L"/../"})
        if (text.find(bad) != std::wstring::npos) __builtin_trap();
    // The searches above need a slash before the dots, so a leading "./" or "../" is looked for
    // separately.
    if (text.rfind(L"./", 0) == 0 || text.rfind(L"../", 0) == 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::ParseShellLink(bytes);

    // Any bytes come back from wide text byte for byte, decoded whole or cut anywhere.
    const std::wstring wide = platform::Utf8ToWide(bytes);
    if (platform::WideToUtf8(wide) != bytes) __builtin_trap();
    const size_t whole = platform::Utf8CompletePrefix(bytes.substr(0, size / 2));
    if (platform::Utf8ToWide(bytes.substr(0, whole)) + platform::Utf8ToWide(bytes.substr(whole)) != wide) __builtin_trap();

    const size_t cut = bytes.find('\n');
    const std::wstring a = platform::Utf8ToWide(bytes.substr(0, cut));
    const std::wstring b = cut == std::string_view::npos
                               ? std::wstring()
                               : platform::Utf8ToWide(bytes.substr(cut + 1));

    std::wstring text = a;
    TrimSpaces(text);
    CountTrailingDigits(text);
    text = a;
    EnsureTrailingSlash(text);
    ToBackslashes(text);
    FolderPart(text);
    text = a;
    ToSlashes(text);
    if (NormalizeFolder(text) == 0) CheckNormalized(text);
    std::wstring combined;
    if (CombineFolder(combined, a, b) == 0 && !b.empty()) CheckNormalized(combined);
    RelativeFolder(a, b);
    FileNamePart(a, true);
    FileNamePart(b, false);
    SplitPath(a);
    StoredEntry(a, b);
    platform::ParseLeadingFloat(a);
    platform::MatchesWildcard(a, b);
    return 0;
}

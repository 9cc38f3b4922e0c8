/*
 * Searches the folder with a wildcard in place of the number, then checks the name of each file
 * found, since a wildcard also matches other text.
 */
#include "sequence/OtherDigitCounts.h"

#include "platform/FileSearch.h"
#include "platform/Text.h"
#include "sequence/PathText.h"

namespace korvane {

int CountOtherDigitCounts(std::wstring_view name) {
    const PathParts parts = SplitPath(name);
    const size_t digits = CountTrailingDigits(parts.fileName);
    if (digits == 0) return 0;
    const std::wstring prefix = parts.fileName.substr(0, parts.fileName.size() - digits);
    int count = 0;
    for (const auto& hit :
         platform::FindFiles(parts.folder + L"\\" + prefix + L"*" + parts.extension)) {
        if (hit.isFolder) continue;
        const size_t dot = hit.name.rfind(L'.');
        // A last dot inside the leading text would make the length below wrap around.
        if (dot == std::wstring::npos || dot < prefix.size()) continue;
        if (!platform::EqualsNoCase(std::wstring_view(hit.name).substr(dot), parts.extension))
            continue;
        // Only a number may follow the leading text: "wave_b12" has other leading text.
        const std::wstring_view number =
            std::wstring_view(hit.name).substr(prefix.size(), dot - prefix.size());
        // For "wave1.obj", "wave10.obj" and "wave01.obj" count, while "wave2.obj" has the same
        // digit count and does not.
        if (!number.empty() && CountTrailingDigits(number) == number.size() &&
            number.size() != digits)
            ++count;
    }
    return count;
}

}  // namespace korvane

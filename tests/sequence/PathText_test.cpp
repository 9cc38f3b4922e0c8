/*
 * Pins the text rules for paths, with one table for each function or group of functions. No test
 * touches the disk, so Windows and POSIX forms are checked side by side on any platform. The
 * results differ in their separators: CombineFolder and NormalizeFolder give forward slashes with
 * one at the end, while SplitPath returns a folder without its last separator.
 */
#include "sequence/PathText.h"

#include <gtest/gtest.h>

#include "platform/Text.h"

using korvane::CombineFolder;
using korvane::CountTrailingDigits;
using korvane::EnsureTrailingSlash;
using korvane::FileNamePart;
using korvane::FolderPart;
using korvane::NormalizeFolder;
using korvane::PathParts;
using korvane::RelativeFolder;
using korvane::SplitPath;
using korvane::ToBackslashes;
using korvane::ToSlashes;
using korvane::TrimSpaces;

namespace {

std::string Utf8(const std::wstring& text) {
    return platform::WideToUtf8(text);
}

TEST(PathText, InPlaceFunctions) {
    struct Case {
        // These functions edit their argument and return nothing, so one table can hold them all
        // as plain pointers, and each row runs on a copy of its input.
        void (*function)(std::wstring&);
        std::wstring in;
        std::wstring out;
    };
    // EnsureTrailingSlash looks only for a forward slash, so a text ending in a backslash still
    // gets one added. FolderPart cuts after the last separator of either kind and gives empty text
    // when there is none, even after a drive as in C:a.obj.
    const Case cases[] = {
        {TrimSpaces, L"  a b \t\r\n", L"a b"},
        {TrimSpaces, L"\x3000\x00A0x\x2003", L"x"},
        {TrimSpaces, L" \n ", L""},
        {TrimSpaces, L"", L""},
        {EnsureTrailingSlash, L"", L"/"},
        {EnsureTrailingSlash, L"C:/a", L"C:/a/"},
        {EnsureTrailingSlash, L"C:/a/", L"C:/a/"},
        {EnsureTrailingSlash, L"C:\\a\\", L"C:\\a\\/"},
        {ToBackslashes, L"C:/a/b.obj", L"C:\\a\\b.obj"},
        {ToSlashes, L"C:\\a\\b.obj", L"C:/a/b.obj"},
        {FolderPart, L"C:\\m\\shot0009.obj", L"C:\\m\\"},
        {FolderPart, L"C:\\m/x/shot.obj", L"C:\\m/x/"},
        {FolderPart, L"a/b\\c/d", L"a/b\\c/"},
        {FolderPart, L"a\\b/c\\d", L"a\\b/c\\"},
        {FolderPart, L"/data/a.obj", L"/data/"},
        {FolderPart, L"C:a.obj", L""},
        {FolderPart, L"a.obj", L""},
    };
    for (const auto& c : cases) {
        std::wstring text = c.in;
        c.function(text);
        EXPECT_EQ(text, c.out) << Utf8(c.in);
    }
}

TEST(PathText, TrailingDigits) {
    // Only ASCII digits count, so the Arabic-Indic digit in the last row gives 0.
    const std::pair<std::wstring, size_t> cases[] = {
        {L"shot0009", 4}, {L"take", 0}, {L"mesh-12", 2}, {L"007", 3}, {L"", 0}, {L"a\x0663", 0},
    };
    for (const auto& [text, digits] : cases)
        EXPECT_EQ(CountTrailingDigits(text), digits) << Utf8(text);
}

TEST(PathText, NormalizeFolder) {
    struct Case {
        std::wstring in;
        int result;
        std::wstring out;
    };
    // A .. with no folder left to remove gives -1 and leaves what was built: in C:/a/../.. the
    // first .. removes a, the second fails, and C: remains. The length limit includes the added
    // slash: 3 + 256 + 1 = 260 characters pass, and 261 give -1 with the text still written in
    // full.
    const Case cases[] = {
        {L"C:/a/./b/../c", 0, L"C:/a/c/"},
        {L"/x//y", 0, L"/x/y/"},
        {L"C:/a/", 0, L"C:/a/"},
        {L"", 0, L"/"},
        {L"C:/..", -1, L"C:"},
        {L"C:/a/../..", -1, L"C:"},
        {L"/..", -1, L""},
        {L"/a/..", 0, L"/"},
        {L"a/b", 0, L"a/b/"},
        {L"C:/" + std::wstring(256, L'x'), 0, L"C:/" + std::wstring(256, L'x') + L"/"},
        {L"C:/" + std::wstring(257, L'x'), -1, L"C:/" + std::wstring(257, L'x') + L"/"},
    };
    for (const auto& c : cases) {
        std::wstring text = c.in;
        EXPECT_EQ(NormalizeFolder(text), c.result) << Utf8(c.in);
        EXPECT_EQ(text, c.out) << Utf8(c.in);
    }
}

TEST(PathText, CombineFolder) {
    struct Case {
        std::wstring base;
        std::wstring relative;
        int result;
        std::wstring out;
    };
    // A drive in the relative part replaces the base, and a rooted part keeps only the base's
    // drive. With a drive in the base, a misplaced colon fails and empties the result, whereas too
    // many .. steps fail but leave C:. A part that starts with a drive follows the drive rules
    // even on a POSIX base, so D:\abs:x fails.
    const Case cases[] = {
        {L"C:\\lists\\", L"frames", 0, L"C:/lists/frames/"},
        {L"C:\\lists\\", L"", 0, L"C:/lists/"},
        {L"C:\\lists\\", L"..\\other\\.", 0, L"C:/other/"},
        {L"C:\\lists\\", L"D:\\abs", 0, L"D:/abs/"},
        {L"C:\\lists\\", L"\\rooted\\x", 0, L"C:/rooted/x/"},
        {L"C:\\lists\\", L":x", -1, L""},
        {L"C:\\lists\\", L"ab:c", -1, L""},
        {L"C:\\lists\\", L"..\\..\\..", -1, L"C:"},
        // A base without a drive keeps a rooted path absolute (POSIX paths).
        {L"/tmp/lists\\", L"/data", 0, L"/data/"},
        {L"/tmp/lists\\", L"sub", 0, L"/tmp/lists/sub/"},
        // On a POSIX base a colon is an ordinary character of a folder's name.
        {L"/tmp/lists\\", L"sub:dir", 0, L"/tmp/lists/sub:dir/"},
        {L"/tmp/lists\\", L":x", 0, L"/tmp/lists/:x/"},
        {L"/tmp/lists\\", L"/data/a:b", 0, L"/data/a:b/"},
        {L"/tmp/lists\\", L"D:\\abs:x", -1, L""},
        {L"\\\\server\\share\\", L"\\x", 0, L"/x/"},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so that the rows expecting empty text prove that a failure clears the
        // old value.
        std::wstring out = L"previous";
        EXPECT_EQ(CombineFolder(out, c.base, c.relative), c.result)
            << Utf8(c.base) << " + " << Utf8(c.relative);
        EXPECT_EQ(out, c.out) << Utf8(c.base) << " + " << Utf8(c.relative);
    }
}

TEST(PathText, RelativeFolder) {
    struct Case {
        std::wstring from;
        std::wstring to;
        std::wstring out;
    };
    // Each folder of from below the shared part costs one ../, then the rest of to follows:
    // C:/a/x/ to C:/a/y/z/ gives ../y/z/. Case is ignored in the comparison and the result is in
    // lower case. Across drives there is nothing to share, so the whole target comes back.
    const Case cases[] = {
        {L"C:/a/", L"C:/a/", L"./"},
        {L"C:/a/", L"C:/a/b/", L"./b/"},
        {L"C:/a/b/", L"C:/a/", L"../"},
        {L"C:/a/x/", L"C:/a/y/z/", L"../y/z/"},
        {L"C:/a/", L"D:/q/", L"d:/q/"},
        {L"C:/Scenes/", L"C:/Scenes/Meshes/", L"./meshes/"},
        {L"C:\\Proj\\Scenes", L"c:\\proj\\scenes\\Meshes", L"./meshes/"},
        {L"/data/scenes", L"/data/Meshes/A", L"../meshes/a/"},
        {L"a/", L"b/", L"b/"},
        {L"ab/", L"ac/", L"./ac/"},
        {L"C:/a/", L"C:/..", L"../"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RelativeFolder(c.from, c.to), c.out) << Utf8(c.from) << " -> " << Utf8(c.to);
}

TEST(PathText, FileNamePart) {
    struct Case {
        std::wstring text;
        bool strip;
        std::wstring out;
    };
    // Stripping cuts at the first dot, so a.b.obj gives a, unlike SplitPath, which cuts at the
    // last one. Text that ends in a separator has an empty file name.
    const Case cases[] = {
        {L"C:\\m\\shot0009.obj", false, L"shot0009.obj"},
        {L"C:\\m\\shot0009.obj", true, L"shot0009"},
        {L"C:\\m/a.b.obj", true, L"a"},
        {L"/data/a.obj", false, L"a.obj"},
        {L"C:a.obj", false, L"a.obj"},
        {L"a.obj", false, L"a.obj"},
        {L"C:\\m\\", false, L""},
        {L"", false, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(FileNamePart(c.text, c.strip), c.out) << Utf8(c.text);
}

TEST(PathText, SplitPath) {
    struct Case {
        std::wstring path;
        PathParts parts;
    };
    // The extension keeps its dot, and a dot in a folder name does not start one. Both x.obj and
    // /x.obj give an empty folder, so the parts alone do not tell them apart.
    const Case cases[] = {
        {L"C:\\m\\shot0009.obj", {L"C:\\m", L"shot0009", L".obj"}},
        {L"C:\\a.b\\take", {L"C:\\a.b", L"take", L""}},
        {L"/data/x.tar.gz", {L"/data", L"x.tar", L".gz"}},
        {L"C:x.obj", {L"C:", L"x", L".obj"}},
        {L"x.obj", {L"", L"x", L".obj"}},
        {L"/x.obj", {L"", L"x", L".obj"}},
        {L"/data/a:b.obj", {L"/data", L"a:b", L".obj"}},
    };
    for (const auto& c : cases) {
        const PathParts parts = SplitPath(c.path);
        EXPECT_EQ(parts.folder, c.parts.folder) << Utf8(c.path);
        EXPECT_EQ(parts.fileName, c.parts.fileName) << Utf8(c.path);
        EXPECT_EQ(parts.extension, c.parts.extension) << Utf8(c.path);
    }
}

}  // namespace

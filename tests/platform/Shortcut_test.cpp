/*
 * Tests how a shortcut's target is found, first in the bytes of a shell link and then through
 * files on disk. The parsing tests build a valid link with MakeShellLink, then vary its shape,
 * damage single bytes or cut it short, and expect either the exact target or nullopt. The last
 * test writes links into a temporary folder and resolves them by path, which brings in symbolic
 * links and file name case.
 */
#include "platform/Shortcut.h"

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

namespace {

TEST(Shortcut, ReadsTheLocalTargetOfAShellLink) {
    struct Case {
        const char* what;
        std::wstring base;
        unsigned shape;
        std::wstring suffix;
        std::optional<std::wstring> target;
    };
    // The target is base and suffix joined, so "/data/" with "a.obj" gives "/data/a.obj". A link
    // that names no local path gives nullopt, not an empty string.
    const Case cases[] = {
        {"unicode path", L"/data/\x0141\x00F3d\x017A/a.obj", kFullLink, L"",
         L"/data/\x0141\x00F3d\x017A/a.obj"},
        {"ansi path read as Latin-1", L"C:\\M\x00E9shes\\a.obj", kAnsiOnly, L"",
         L"C:\\M\x00E9shes\\a.obj"},
        {"no ID list", L"/data/a.obj", kNoIdList, L"", L"/data/a.obj"},
        {"common suffix", L"/data/", kFullLink, L"a.obj", L"/data/a.obj"},
        {"ansi suffix", L"/data/", kAnsiOnly, L"a.obj", L"/data/a.obj"},
        {"network share only", L"/data/a.obj", kNetworkOnly, L"", std::nullopt},
        {"empty local path", L"", kFullLink, L"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ParseShellLink(MakeShellLink(c.base, c.shape, c.suffix)), c.target)
            << c.what;
}

TEST(Shortcut, RefusesWhatIsNoShellLink) {
    const std::string good = MakeShellLink(L"/data/a.obj");
    // Each variant below changes one thing in a link that is otherwise good, so a refusal can only
    // come from that change. The header is 76 bytes (0x4C) and states its own size first; 0x4D
    // makes that 77.
    std::string badSize = good;
    badSize[0] = 0x4D;
    std::string badClsid = good;
    badClsid[10] ^= 1;
    std::string forceNoInfo = good;
    // The link flags are a little-endian number starting at byte 20, so bit 8 of the flags is bit
    // 0 of byte 21.
    forceNoInfo[21] |= 0x01;  // ForceNoLinkInfo
    std::string noInfo = good;
    noInfo[20] &= ~0x02;  // HasLinkInfo cleared
    for (const std::string& bytes :
         {badSize, badClsid, forceNoInfo, noInfo, std::string("plain text"), std::string()})
        EXPECT_EQ(platform::ParseShellLink(bytes), std::nullopt);
}

TEST(Shortcut, EveryTruncationIsRefusedUntilTheLinkInfoIsWhole) {
    for (const unsigned shape : {kFullLink, kAnsiOnly}) {
        const std::string link = MakeShellLink(L"/data/a.obj", shape);
        // Losing part or all of the four-byte terminal block does no harm: every length from here
        // to the full size must still give the target, and every shorter one nullopt.
        const size_t whole = link.size() - 4;  // all but the terminal block
        for (size_t length = 0; length <= link.size(); ++length) {
            const auto target = platform::ParseShellLink(std::string_view(link).substr(0, length));
            if (length < whole) {
                EXPECT_EQ(target, std::nullopt) << length;
            } else {
                EXPECT_EQ(target, L"/data/a.obj") << length;
            }
        }
    }
}

TEST(Shortcut, OffsetsOutsideTheLinkInfoAreRefused) {
    std::string link = MakeShellLink(L"/data/a.obj");
    const size_t info = 76 + 10;  // header and ID list
    // With the block starting at byte 86, this changes byte 114 of the link, the low byte of the
    // offset.
    link[info + 28] = '\x7F';     // Unicode base path offset far past the block
    EXPECT_EQ(platform::ParseShellLink(link), std::nullopt);
}

TEST(Shortcut, ResolvesShellLinkFilesAndSymbolicLinks) {
    TempFolder folder;
    folder.Write("Meshes/take.obj");
    const std::wstring target = folder.Wide("Meshes/take.obj");
    folder.Write("take.lnk", MakeShellLink(target));
    std::filesystem::create_symlink(folder.Path() + "/Meshes/take.obj", folder.Path() + "/sym.lnk");
    std::filesystem::create_symlink(folder.Path() + "/take.lnk",
                                    folder.Path() + "/link-to-link.lnk");
    std::filesystem::create_symlink(folder.Path() + "/gone.obj", folder.Path() + "/dangling.lnk");

    // The file was written as take.lnk, so the name has to be matched without regard to case.
    EXPECT_EQ(platform::ResolveShortcutTarget(folder.Wide("TAKE.LNK")), target);
    // The expected path is made canonical because the temporary folder may itself lie behind a
    // symbolic link.
    EXPECT_EQ(platform::ResolveShortcutTarget(folder.Wide("sym.lnk")),
              platform::Utf8ToWide(
                  std::filesystem::canonical(folder.Path() + "/Meshes/take.obj").string()));
    // Two steps in one call: the symbolic link leads to take.lnk, whose content then names the
    // mesh.
    EXPECT_EQ(platform::ResolveShortcutTarget(folder.Wide("link-to-link.lnk")), target);
    EXPECT_EQ(platform::ResolveShortcutTarget(folder.Wide("dangling.lnk")), std::nullopt);
    EXPECT_EQ(platform::ResolveShortcutTarget(folder.Wide("Meshes/take.obj")), std::nullopt);
    EXPECT_EQ(platform::ResolveShortcutTarget(folder.Wide("none.lnk")), std::nullopt);
}

}  // namespace

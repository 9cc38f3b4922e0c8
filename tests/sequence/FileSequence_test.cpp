/*
 * Checks how a file name becomes an ordered list of mesh files, mostly with real files in a
 * temporary folder. Resolve takes the name by reference, may replace a shortcut by its target,
 * fills the list from a numbered sequence, a list file or a single file, and returns whether the
 * list changed. SetList and SetRelativeList fill the same list without a search, and the accessors
 * read it by index. Each test has its own folder and sequence, but within a test a call is
 * compared with the list left by the one before, so the order of calls matters.
 */
#include "sequence/FileSequence.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/Path.h"
#include "platform/Text.h"
#include "tests/support/TestFiles.h"

using korvane::FileSequence;
using korvane::kNoFile;
using korvane::StoredEntry;

namespace {

// Gives each test an empty folder and a sequence that accepts obj and ply. The extensions are
// written in lower case and without a dot.
class FileSequenceTest : public ::testing::Test {
protected:
    FileSequenceTest() {
        sequence.supportedExtensions =
            std::make_shared<std::vector<std::wstring>>(std::vector<std::wstring>{L"obj", L"ply"});
    }

    // Copies out the paths so that one comparison covers the content, the count and the order of
    // the list.
    std::vector<std::wstring> Paths() const {
        std::vector<std::wstring> paths;
        for (const auto& entry : sequence.Entries()) paths.push_back(entry.path);
        return paths;
    }
    // Windows-style text for a file below the folder.
    std::wstring Backslashed(const std::string& relative) const {
        // Only the separators change; the text keeps the temporary folder's path and gets no drive
        // letter.
        std::wstring text = folder.Wide(relative);
        for (auto& c : text)
            if (c == L'/') c = L'\\';
        return text;
    }

    // The list file example with comments, an unsupported line, turns and scales.
    void ExpectListExample();

    TempFolder folder;
    FileSequence sequence;
};

TEST_F(FileSequenceTest, NumberedSequenceOfTwelveFiles) {
    for (int i = 1; i <= 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "m/shot%04d.obj", i);
        folder.Write(name);
    }
    // None of these may join the sequence: shot9 has one digit, shot00013 has five, and shot0013
    // has another extension.
    folder.Write("m/shot9.obj");
    folder.Write("m/shot00013.obj");
    folder.Write("m/shot0013.ply");

    // The name given is the ninth file, yet the list has to begin at shot0001: the search covers
    // the whole folder and not just what follows the name.
    std::wstring name = folder.Wide("m/shot0009.obj");
    EXPECT_TRUE(sequence.Resolve(name));
    // PathAt returns an optional that the loop dereferences, so a wrong count must end the test
    // first.
    ASSERT_EQ(sequence.Count(), 12);
    for (int i = 0; i < 12; ++i) {
        wchar_t file[32];
        std::swprintf(file, 32, L"/shot%04d.obj", i + 1);
        EXPECT_EQ(*sequence.PathAt(i), folder.Wide("m") + file);
    }
    EXPECT_EQ(sequence.Prefix(), L"shot");
    EXPECT_EQ(sequence.Folder(), folder.Wide("m"));
    EXPECT_EQ(sequence.Extension(), L".obj");
    EXPECT_EQ(sequence.DigitCount(), 4);

    // The same files through Windows-style text: entries joined with "\".
    name = Backslashed("M/SHOT0009.obj");
    // The files are the same, but their paths are now spelled differently, and that counts as a
    // change.
    EXPECT_TRUE(sequence.Resolve(name));
    ASSERT_EQ(sequence.Count(), 12);
    EXPECT_EQ(*sequence.PathAt(0),
              Backslashed("M/shot0001.obj"));  // given folder, on-disk file name
    // Each found file exists under its on-disk case.
    EXPECT_EQ(platform::ResolvePath(*sequence.PathAt(0)), folder.Path() + "/m/shot0001.obj");
}

TEST_F(FileSequenceTest, OnDiskCaseWithTheGivenExtensionCase) {
    folder.Write("A0001.OBJ");
    folder.Write("a0002.obj");
    folder.Write("A0003.Obj");
    std::wstring name = folder.Wide("a0002.obj");
    sequence.Resolve(name);
    // The extension comes from the given name, the rest from the disk. The order goes by character
    // code, so both names with a capital A come before a0002 although 3 is greater than 2.
    EXPECT_EQ(Paths(),
              (std::vector<std::wstring>{folder.Wide("A0001.obj"), folder.Wide("A0003.obj"),
                                         folder.Wide("a0002.obj")}));
}

TEST_F(FileSequenceTest, LeadingTextIsOnlyAPrefix) {
    // The given name sets the prefix "mesh" and four digits. mesh_b0012 fits, as other text may
    // stand between the two. The others fail: mesh7 has too few digits, mesh00007 too many,
    // xmesh0001 starts differently, and the last two have other extensions.
    for (const char* file : {"mesh0007.obj", "mesh_b0012.obj", "mesh7.obj", "mesh00007.obj",
                             "xmesh0001.obj", "mesh0008.obj.bak", "mesh0009.ply"})
        folder.Write(file);
    // A folder whose name fits the pattern must not be listed as a file.
    folder.MakeFolder("mesh0010.obj");
    std::wstring name = folder.Wide("mesh0007.obj");
    sequence.Resolve(name);
    EXPECT_EQ(Paths(), (std::vector<std::wstring>{folder.Wide("mesh0007.obj"),
                                                  folder.Wide("mesh_b0012.obj")}));
}

TEST_F(FileSequenceTest, ShortcutHitsAreSkipped) {
    folder.Write("take0001.lnk", "not a shell link");
    folder.Write("take0002.lnk", "not a shell link");
    std::wstring name = folder.Wide("take0001.lnk");
    // Neither file holds a link that could be followed, so both are dropped. The list was empty
    // before and stays empty, which is why no change is reported.
    EXPECT_FALSE(sequence.Resolve(name));
    EXPECT_EQ(name, folder.Wide("take0001.lnk"));
    EXPECT_EQ(sequence.Count(), 0);
}

TEST_F(FileSequenceTest, SingleFilePresentAndAbsent) {
    folder.Write("Take.obj");
    std::wstring name = folder.Wide("take.obj");
    EXPECT_TRUE(sequence.Resolve(name));
    // A single file keeps the spelling it was asked for, take.obj, although the disk has Take.obj.
    EXPECT_EQ(Paths(), std::vector<std::wstring>{name});
    EXPECT_EQ(sequence.DigitCount(), 0);

    std::wstring missing = folder.Wide("gone.obj");
    // The list goes from one entry to none, which is a change; asking a second time leaves it
    // empty and reports none.
    EXPECT_TRUE(sequence.Resolve(missing));
    EXPECT_EQ(sequence.Count(), 0);
    EXPECT_FALSE(sequence.Resolve(missing));
}

TEST_F(FileSequenceTest, ShortcutToAFileIsReplacedByItsTarget) {
    folder.Write("meshes/take.obj");
    folder.Write("take.lnk", MakeShellLink(folder.Wide("meshes/take.obj")));
    std::wstring name = folder.Wide("TAKE.lnk");
    EXPECT_TRUE(sequence.Resolve(name));
    // The caller's own string now holds the target, and the sequence keeps that name rather than
    // the shortcut's.
    EXPECT_EQ(name, folder.Wide("meshes/take.obj"));
    EXPECT_EQ(sequence.Name(), name);
    EXPECT_EQ(Paths(), std::vector<std::wstring>{name});

    // A target longer than a path may be leaves the name as it was.
    folder.Write("long.lnk", MakeShellLink(L"/" + std::wstring(300, L'x') + L".obj"));
    // The target has 1 + 300 + 4 = 305 characters, more than the 259 a path may have.
    std::wstring longName = folder.Wide("long.lnk");
    sequence.Resolve(longName);
    EXPECT_EQ(longName, folder.Wide("long.lnk"));
}

void FileSequenceTest::ExpectListExample() {
    // A line is a path, then optional turns and scale, separated by "|". Of the eleven lines, the
    // comment, the empty one and the unsupported c.xyz are dropped, which leaves eight entries.
    folder.Write(
        "list.ofl",
        "a.obj\n#b.obj\n\nc.xyz|+\nsub\\d.obj|-|0.5\n"
        "frames\\a0001.obj|+|2.54\nb.obj|--\ne.obj||-3\nf.obj||abc\ng.obj||2.5mm\n/data/h.ply");
    std::wstring name = folder.Wide("list.ofl");
    EXPECT_TRUE(sequence.Resolve(name));
    // The expected names are appended directly, so this text has to end in a separator.
    const std::wstring base = Backslashed("");
    struct Expected {
        std::wstring path;
        int32_t turns;
        float scale;
    };
    // Each "+" is one quarter turn and each "-" one back, so "--" gives -2. A scale of -3 or "abc"
    // falls back to 1, while "2.5mm" is read up to the unit. The last path is absolute and is not
    // joined to the list's folder.
    const Expected expected[] = {
        {base + L"a.obj", 0, 1.0f},
        {base + L"sub\\d.obj", -1, 0.5f},
        {base + L"frames\\a0001.obj", 1, 2.54f},
        {base + L"b.obj", -2, 1.0f},
        {base + L"e.obj", 0, 1.0f},
        {base + L"f.obj", 0, 1.0f},
        {base + L"g.obj", 0, 2.5f},
        {L"\\data\\h.ply", 0, 1.0f},
    };
    ASSERT_EQ(sequence.Count(), static_cast<int32_t>(std::size(expected)));
    for (int32_t i = 0; i < sequence.Count(); ++i) {
        EXPECT_EQ(*sequence.PathAt(i), expected[i].path) << i;
        EXPECT_EQ(sequence.QuarterTurnsAt(i), expected[i].turns) << i;
        EXPECT_FLOAT_EQ(sequence.ScaleAt(i), expected[i].scale) << i;
    }
    EXPECT_TRUE(sequence.IsListFile());
    // ExtensionAt gives upper case without the dot, unlike Extension(), which keeps the dot.
    EXPECT_EQ(sequence.ExtensionAt(7), L"PLY");

    // Only list files may name missing files; they stay in the list.
    EXPECT_FALSE(platform::DoesFileExist(*sequence.PathAt(0)));
}

TEST_F(FileSequenceTest, ObjectFileList) {
    ExpectListExample();
}

TEST_F(FileSequenceTest, ObjectFileListUnderACommaLocale) {
    // A number parser that follows the locale would stop at the point and read 2.54 as 2.
    const CommaLocale locale;
    if (!locale.IsSet()) GTEST_SKIP() << "no comma-decimal locale installed";
    ExpectListExample();  // numbers are still read with "."
}

TEST_F(FileSequenceTest, ResolvingAgainReportsNoChangeUntilTheListChanges) {
    folder.Write("list.ofl", "a.obj|+|2\nb.obj");
    std::wstring name = folder.Wide("list.ofl");
    EXPECT_TRUE(sequence.Resolve(name));
    // The file is read again, but paths, turns and scales are equal, so nothing has changed.
    EXPECT_FALSE(sequence.Resolve(name));
    // The next three edits each alter one thing, first a scale, then the turns, then a path, and
    // each alone has to count as a change.
    folder.Write("list.ofl", "a.obj|+|3\nb.obj");
    EXPECT_TRUE(sequence.Resolve(name));
    folder.Write("list.ofl", "a.obj|++|3\nb.obj");
    EXPECT_TRUE(sequence.Resolve(name));
    folder.Write("list.ofl", "a.obj|++|3\nc.obj");
    EXPECT_TRUE(sequence.Resolve(name));
    std::remove((folder.Path() + "/list.ofl").c_str());
    EXPECT_TRUE(sequence.Resolve(name));  // unreadable: empty
    EXPECT_EQ(sequence.Count(), 0);
}

TEST_F(FileSequenceTest, IndexOfName) {
    for (const char* file : {"s0001.obj", "s0002.obj", "s0003.obj", "one.obj"}) folder.Write(file);
    folder.Write("list.ofl", "s0001.obj\ns0002.obj");

    std::wstring name = folder.Wide("one.obj");
    sequence.Resolve(name);
    EXPECT_EQ(sequence.IndexOfName(), 0);  // one entry, singleFile off

    name = folder.Wide("s0002.obj");
    sequence.Resolve(name);
    // With several entries and singleFile off, the name picks none of them, even though it is in
    // the list.
    EXPECT_EQ(sequence.IndexOfName(), kNoFile);
    sequence.singleFile = true;
    EXPECT_EQ(sequence.IndexOfName(), 1);
    // The name differs from the file on disk in case and separators and still finds its entry, the
    // third, at index 2.
    name = Backslashed("S0003.OBJ");
    sequence.Resolve(name);
    EXPECT_EQ(sequence.IndexOfName(), 2);

    name = folder.Wide("list.ofl");
    sequence.Resolve(name);
    EXPECT_EQ(sequence.Count(), 2);
    // singleFile is still on, but the name is that of the list file, which is not one of its own
    // entries.
    EXPECT_EQ(sequence.IndexOfName(), kNoFile);
}

TEST_F(FileSequenceTest, PathsLongerThanAPathMayBeAreSkipped) {
    // Below the temporary folder the path has 120 + 1 + 120 + 10 = 251 characters. The folder's
    // own path has to carry it past 259, which the assertion on the size confirms before the
    // result is judged.
    const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e');
    folder.Write(deep + "/s0001.obj");
    folder.Write(deep + "/s0002.obj");
    std::wstring name = folder.Wide(deep + "/s0001.obj");
    ASSERT_GT(name.size(), 259u);
    sequence.Resolve(name);
    EXPECT_EQ(sequence.Count(), 0);
}

TEST_F(FileSequenceTest, AccessorsOutsideTheList) {
    // SetList takes the paths as they are; none of these files has to exist.
    sequence.SetList(L"C:\\m\\x.obj", {L"C:\\m\\a.obj", L"C:\\m\\B.Ply", L"C:\\m\\noext"});
    EXPECT_EQ(sequence.ExtensionAt(0), L"OBJ");
    EXPECT_EQ(sequence.ExtensionAt(1), L"PLY");
    EXPECT_EQ(sequence.ExtensionAt(2), L"");
    // -1 and 3 lie just outside the three entries. kNoFile is what a search without a result
    // returns, so it can be passed on directly and yields neutral values: no path, no turns, scale
    // 1.
    for (int32_t index : {-1, 3, kNoFile}) {
        EXPECT_EQ(sequence.PathAt(index), std::nullopt);
        EXPECT_EQ(sequence.ExtensionAt(index), L"");
        EXPECT_EQ(sequence.QuarterTurnsAt(index), 0);
        EXPECT_EQ(sequence.ScaleAt(index), 1.0f);
    }
}

TEST_F(FileSequenceTest, SetListKeepsOrderAndReportsChanges) {
    // b comes before a and stays there: a list that is set is not sorted.
    EXPECT_TRUE(sequence.SetList(L"C:\\m\\x.ofl", {L"C:\\m\\b.obj", L"C:\\m\\a.obj"}));
    EXPECT_EQ(Paths(), (std::vector<std::wstring>{L"C:\\m\\b.obj", L"C:\\m\\a.obj"}));
    EXPECT_EQ(sequence.Name(), L"C:\\m\\x.ofl");
    // Only the entries decide the result; the new name y.ofl alone is no change.
    EXPECT_FALSE(sequence.SetList(L"C:\\m\\y.ofl", {L"C:\\m\\b.obj", L"C:\\m\\a.obj"}));
    // Paths are compared with their case, so B.obj in place of b.obj is a change.
    EXPECT_TRUE(sequence.SetList(L"C:\\m\\y.ofl", {L"C:\\m\\B.obj", L"C:\\m\\a.obj"}));
    EXPECT_TRUE(sequence.SetList(L"C:\\m\\y.ofl", {}));
    EXPECT_FALSE(sequence.SetList(L"C:\\m\\y.ofl", {}));
}

TEST_F(FileSequenceTest, StoredEntriesAndBack) {
    struct Case {
        std::wstring name;
        std::wstring path;
        std::wstring stored;
    };
    // Entries are stored relative to the folder of the name. Below it they start with ".\", and
    // from C:\a\x to C:\a\y\z one "..\" is needed. On another drive the full path stays. Folder
    // names become lower case, file names keep theirs, and both kinds of separator are equal.
    const Case cases[] = {
        {L"C:\\Scenes\\x.obj", L"C:\\Scenes\\Meshes\\A.obj", L".\\meshes\\A.obj"},
        {L"C:\\Scenes\\x.obj", L"C:\\Scenes\\a.obj", L".\\a.obj"},
        {L"C:\\a\\x\\l.ofl", L"C:\\a\\y\\z\\f.obj", L"..\\y\\z\\f.obj"},
        {L"C:\\a\\l.ofl", L"D:\\q\\f.obj", L"d:\\q\\f.obj"},
        {L"/data/Scenes/l.ofl", L"\\data\\Scenes\\Meshes\\f.obj", L".\\meshes\\f.obj"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredEntry(c.name, c.path), c.stored) << platform::WideToUtf8(c.path);

    // The way back: ".\" starts in D:\Proj\Scenes, "..\" goes up to D:\Proj, and a path with a
    // drive is kept as it is.
    EXPECT_TRUE(sequence.SetRelativeList(L"D:\\Proj\\Scenes\\x.obj",
                                         {L".\\meshes\\a.obj", L"..\\b.obj", L"e:\\c.obj"}));
    EXPECT_EQ(Paths(), (std::vector<std::wstring>{L"D:\\Proj\\Scenes\\meshes\\a.obj",
                                                  L"D:\\Proj\\b.obj", L"e:\\c.obj"}));
    EXPECT_EQ(sequence.StoredEntries(),
              (std::vector<std::wstring>{L".\\meshes\\a.obj", L"..\\b.obj", L"e:\\c.obj"}));

    // A moved tree with a POSIX list file: stored entries find the files under their on-disk case.
    folder.Write("Scenes/Meshes/f0001.obj");
    folder.Write("Scenes/l.ofl", "Meshes\\f0001.obj");
    std::wstring name = folder.Wide("Scenes/l.ofl");
    sequence.Resolve(name);
    const auto stored = sequence.StoredEntries();
    EXPECT_EQ(stored, std::vector<std::wstring>{L".\\meshes\\f0001.obj"});
    sequence.SetRelativeList(name, stored);
    ASSERT_EQ(sequence.Count(), 1);
    // The stored entry says "meshes" while the disk has "Meshes", so the file is found only
    // because the lookup ignores case.
    EXPECT_TRUE(platform::DoesFileExist(*sequence.PathAt(0)));
}

}  // namespace

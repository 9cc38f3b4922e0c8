/*
 * Pins how an object file list turns into SequenceEntry values: a line holds a path, then optional
 * turns and scale split off by '|', and gives one entry or none. Most tests pass bytes in memory
 * through Parse, which fixes the folder and the extensions. One test writes a real file and
 * requires ReadObjectFileList to agree with ParseObjectFileList, and the last swaps in a POSIX
 * folder.
 */
#include "sequence/ObjectFileList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/Text.h"
#include "tests/support/ScratchFolder.h"

using korvane::ParseObjectFileList;
using korvane::ReadObjectFileList;
using korvane::SequenceEntry;

namespace {

// Matching ignores case: a.PLY is accepted below though only ply is listed. The repeated obj in
// another case must not give a line two entries.
const std::vector<std::wstring> kExtensions = {L"obj", L"ply", L"OBJ"};

std::vector<SequenceEntry> Parse(const std::string& bytes) {
    return ParseObjectFileList(bytes, L"C:\\lists", kExtensions);
}

TEST(ObjectFileList, LineRules) {
    struct Case {
        std::string line;
        // Empty when the line must give no entry, as for comments, blank lines, unlisted
        // extensions and paths that are too long.
        std::optional<SequenceEntry> entry;
    };
    // Each sign is one quarter turn, so -- gives -2. The scale is read from the front of its
    // field, so 2.5mm gives 2.5. A signed, unreadable or overflowing scale falls back to 1, while
    // 0 and a value too small for a float stay 0. Fields after the third are ignored.
    const Case cases[] = {
        {"frames\\a0001.obj|+|2.54", SequenceEntry{L"C:\\lists\\frames\\a0001.obj", 1, 2.54f}},
        {"b.obj|--", SequenceEntry{L"C:\\lists\\b.obj", -2, 1.0f}},
        {"  a.obj \t", SequenceEntry{L"C:\\lists\\a.obj", 0, 1.0f}},
        {"a.PLY", SequenceEntry{L"C:\\lists\\a.PLY", 0, 1.0f}},
        {"a.obj | + | 2 ", SequenceEntry{L"C:\\lists\\a.obj", 1, 2.0f}},
        {"a.obj|+x-+|0", SequenceEntry{L"C:\\lists\\a.obj", 1, 0.0f}},
        {"a.obj||.5x", SequenceEntry{L"C:\\lists\\a.obj", 0, 0.5f}},
        {"a.obj||2.5mm", SequenceEntry{L"C:\\lists\\a.obj", 0, 2.5f}},
        {"a.obj||-3", SequenceEntry{L"C:\\lists\\a.obj", 0, 1.0f}},
        {"a.obj||+2", SequenceEntry{L"C:\\lists\\a.obj", 0, 1.0f}},
        {"a.obj||abc", SequenceEntry{L"C:\\lists\\a.obj", 0, 1.0f}},
        {"a.obj||.", SequenceEntry{L"C:\\lists\\a.obj", 0, 1.0f}},
        {"a.obj||1,5", SequenceEntry{L"C:\\lists\\a.obj", 0, 1.0f}},
        {"a.obj||1e40", SequenceEntry{L"C:\\lists\\a.obj", 0, 1.0f}},  // no finite float
        {"a.obj||1e-50", SequenceEntry{L"C:\\lists\\a.obj", 0, 0.0f}},
        {"a.obj|+|2|9|9", SequenceEntry{L"C:\\lists\\a.obj", 1, 2.0f}},
        {"sub/deeper\\d.obj|-|0.5", SequenceEntry{L"C:\\lists\\sub\\deeper\\d.obj", -1, 0.5f}},
        {"D:\\abs\\x.obj", SequenceEntry{L"D:\\abs\\x.obj", 0, 1.0f}},
        {"\\rooted\\x.obj", SequenceEntry{L"C:\\rooted\\x.obj", 0, 1.0f}},
        {"..\\up.obj", SequenceEntry{L"C:\\up.obj", 0, 1.0f}},
        // Failures of the folder keep what was built.
        {"..\\..\\..\\x.obj", SequenceEntry{L"C:\\x.obj", 0, 1.0f}},
        {"ab:c\\x.obj", SequenceEntry{L"\\x.obj", 0, 1.0f}},
        {"#a.obj", std::nullopt},
        {"  # a.obj", std::nullopt},
        {"", std::nullopt},
        {" \t ", std::nullopt},
        {"|+|2", std::nullopt},
        {"c.xyz|+", std::nullopt},
        {"noextension", std::nullopt},
        {"folder.obj\\noextension", std::nullopt},
        {"a.", std::nullopt},
        {std::string(300, 'x') + ".obj", std::nullopt},  // longer than a path may be
    };
    for (const auto& c : cases) {
        const auto entries = Parse(c.line);
        // An assertion rather than an expectation, because entries[0] below must not be read from
        // an empty vector. A failure here ends the test, so later rows do not run.
        ASSERT_EQ(entries.size(), c.entry ? 1u : 0u) << c.line;
        if (!c.entry) continue;
        EXPECT_EQ(entries[0].path, c.entry->path) << c.line;
        EXPECT_EQ(entries[0].quarterTurns, c.entry->quarterTurns) << c.line;
        EXPECT_FLOAT_EQ(entries[0].scale, c.entry->scale) << c.line;
    }
}

// Drops turns and scale, so that a test can compare paths and their order in a single expectation.
std::vector<std::wstring> Paths(const std::vector<SequenceEntry>& entries) {
    std::vector<std::wstring> paths;
    for (const auto& entry : entries) paths.push_back(entry.path);
    return paths;
}

// CRLF leaves no trace in the paths, the blank line adds no entry, and m.obj counts although no
// line end follows it. Entries keep the order of the list and are not sorted.
TEST(ObjectFileList, FileOrderLineEndsAndTheLastLine) {
    EXPECT_EQ(
        Paths(Parse("z.obj\r\na.obj\r\n\r\nm.obj")),
        (std::vector<std::wstring>{L"C:\\lists\\z.obj", L"C:\\lists\\a.obj", L"C:\\lists\\m.obj"}));
    EXPECT_TRUE(Parse("").empty());
}

TEST(ObjectFileList, LongLinesArriveInPiecesOf1022) {
    // 1022 characters fill the buffer: what follows on the line is read as a line of its own.
    const std::string full = "#" + std::string(1021, 'x');
    EXPECT_EQ(Paths(Parse(full + "b.obj\n")), std::vector<std::wstring>{L"C:\\lists\\b.obj"});
    // 1021 characters and the line end fit: the whole line is the comment.
    EXPECT_TRUE(Parse("#" + std::string(1015, 'x') + "b.obj\nc.obj").size() == 1);
    // The line end left over after the full buffer is read as an empty line, which adds no entry,
    // so only c.obj remains.
    EXPECT_EQ(Paths(Parse(full + "\nc.obj")), std::vector<std::wstring>{L"C:\\lists\\c.obj"});
}

TEST(ObjectFileList, NulEndsItsLineAndOddBytesDoNotStopTheList) {
    // The explicit length of 19 carries the text past the embedded NUL; without it the string
    // would stop after a.obj.
    EXPECT_EQ(Paths(Parse(std::string("a.obj\0|+|junk\nb.obj", 19))),
              (std::vector<std::wstring>{L"C:\\lists\\a.obj", L"C:\\lists\\b.obj"}));
    EXPECT_EQ(Parse(std::string("a.obj\0|+", 8))[0].quarterTurns, 0);
    // Bytes that are not UTF-8 are carried as they are, so the line names the file on disk.
    EXPECT_EQ(Paths(Parse("\xFF\xFE.obj\nb.obj")),
              (std::vector<std::wstring>{L"C:\\lists\\\xDCFF\xDCFE.obj", L"C:\\lists\\b.obj"}));
    // An editor's byte-order mark before the first line is skipped; one further on is text.
    EXPECT_EQ(Paths(Parse("\xEF\xBB\xBF"
                          "a.obj\n\xEF\xBB\xBF"
                          "b.obj")),
              (std::vector<std::wstring>{L"C:\\lists\\a.obj", L"C:\\lists\\\xFEFF"
                                                                 L"b.obj"}));
}

// A list is read from its file a block at a time: lines and characters that cross the blocks, long
// lines and NULs come out as the whole text parses.
TEST(ObjectFileList, AFileReadAsAStreamGivesWhatItsBytesParseTo) {
    ScratchFolder scratch;
    std::string bytes;
    for (int i = 0; bytes.size() < 300000; ++i) {
        bytes += "take M\xC3\xBCller \xF0\x9F\x8E\xAC " + std::to_string(i) + ".obj|+|2\n";
        // 3004 characters before the line end, so the line is cut into pieces of 1022, 1022 and
        // 960.
        if (i % 997 == 0) bytes += std::string(3000, 'x') + ".obj\n";
        if (i % 1999 == 0) bytes += std::string("a.obj\0junk\n", 11);
    }
    const std::filesystem::path list = scratch.Path() / "list.ofl";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read back. Binary mode keeps the bytes as written. The byte-order mark
    // goes only into the file, so the comparison also shows that the reader skips it.
    std::ofstream(list, std::ios::binary) << "\xEF\xBB\xBF" << bytes;
    const std::wstring folder = platform::Utf8ToWide(scratch.Path().string());
    const auto read = ReadObjectFileList(platform::Utf8ToWide(list.string()), kExtensions);
    const auto parsed = ParseObjectFileList(bytes, folder, kExtensions);
    // Keeps the comparison from passing on two empty or nearly empty results.
    ASSERT_GT(read.size(), 1000u);
    EXPECT_TRUE(read == parsed);
}

// With no drive in the list's folder, /data/a.obj stays at the root, whereas a rooted line under
// C:\lists takes the drive C:. The paths come out with backslashes in both cases.
TEST(ObjectFileList, PosixListFolderKeepsAbsoluteLinesAbsolute) {
    const auto entries = ParseObjectFileList("/data/a.obj\nsub/b.obj", L"/tmp/lists", kExtensions);
    EXPECT_EQ(Paths(entries),
              (std::vector<std::wstring>{L"\\data\\a.obj", L"\\tmp\\lists\\sub\\b.obj"}));
}

}  // namespace

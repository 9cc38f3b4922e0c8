/*
 * Checks reading, writing, seeking and resizing of files through a mapped window of at most 65536
 * bytes. Tests make their files in a scratch folder, work on them through MemMappedFile and
 * compare the outcome with byte patterns kept in memory. Running past the data gives short counts
 * or default values without an error, while a recorded error such as a bad seek from the end
 * disables the object. Writes grow the file with spare room that the destructor cuts off, so tests
 * that check the final bytes on disk end the object's scope first.
 */
#include "cachefile/MemMappedFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "tests/support/ScratchFolder.h"

using korvane::MemMappedFile;

namespace fs = std::filesystem;

namespace {

// Window offsets are multiples of this, and growth adds this much slack behind a write. It is
// signed and 64 bits wide so that negative seek offsets can be built from it directly.
constexpr int64_t kGranule = 65536;

// The values repeat after 251 bytes, which does not divide the window size, so equal offsets in
// neighbouring windows hold different bytes and a read from the wrong window shows up. Two
// different seeds below 251 give patterns that differ at each index.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed = 0) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + seed) % 251);
    return bytes;
}

class MemMappedFileTest : public testing::Test {
protected:
    std::wstring PathOf(const std::string& name) const { return (folder_ / name).wstring(); }

    // Replaces a file of the same name. The stream is closed when the function returns, so the
    // bytes are on disk before the caller's Open sees the path, even when both stand in one
    // expression.
    std::wstring MakeFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(folder_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return PathOf(name);
    }

    // Reads the file as it stands on disk. A writer still open may have slack behind its data, so
    // the tests call this after the writer's scope has ended.
    std::vector<uint8_t> Contents(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Must stay declared before folder_, which takes its path from it: members are initialised in
    // the order of their declaration.
    ScratchFolder scratch_;
    fs::path folder_ = scratch_.Path();
};

using Mode = MemMappedFile::OpenMode;
using Origin = MemMappedFile::SeekOrigin;

// Refusals come in two kinds: a missing file or a folder gives the open error, a file of zero
// bytes the empty error. That is why the write tests below start from a file of one byte.
TEST_F(MemMappedFileTest, OpenRefusesMissingAndEmptyFiles) {
    MakeFile("empty.kvc", {});
    fs::create_directory(folder_ / "folder.kvc");
    struct Case {
        const char* name;
        Mode mode;
        int32_t error;
    } const cases[] = {
        {"missing.kvc", Mode::ReadOnly, MemMappedFile::kErrorOpen},
        {"missing.kvc", Mode::ReadWrite, MemMappedFile::kErrorOpen},
        {"folder.kvc", Mode::ReadOnly, MemMappedFile::kErrorOpen},
        {"empty.kvc", Mode::ReadOnly, MemMappedFile::kErrorEmpty},
        {"empty.kvc", Mode::ReadWrite, MemMappedFile::kErrorEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemMappedFile file;
        EXPECT_FALSE(file.Open(PathOf(c.name), c.mode));
        EXPECT_EQ(file.Error(), c.error);
        uint8_t byte = 0;
        // After a refused Open the object can still be called, and both directions report zero
        // bytes.
        EXPECT_EQ(file.Read(&byte, 1), 0u);
        EXPECT_EQ(file.Write(&byte, 1), 0u);
    }
    // A refused open for writing must leave the disk alone: no file is created for the missing
    // name, and the empty one does not grow.
    EXPECT_FALSE(fs::exists(folder_ / "missing.kvc"));
    EXPECT_EQ(fs::file_size(folder_ / "empty.kvc"), 0u);
}

TEST_F(MemMappedFileTest, ReadingATenByteFileStopsAtItsEnd) {
    const auto bytes = Pattern(10);
    MemMappedFile file;
    ASSERT_TRUE(file.Open(MakeFile("ten.bin", bytes), Mode::ReadOnly));
    EXPECT_EQ(file.ViewSize(), 10u);
    EXPECT_EQ(file.FileSize(), 10);

    // The filler 0xEE shows that a short read leaves the rest of the buffer alone: ten bytes are
    // replaced and buffer[10] keeps its value.
    std::vector<uint8_t> buffer(16, 0xEE);
    EXPECT_EQ(file.Read(buffer.data(), 16), 10u);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 10), bytes);
    EXPECT_EQ(buffer[10], 0xEE);
    EXPECT_EQ(file.Read(buffer.data(), 16), 0u);
    // At the end the typed reads return fixed defaults and set no error. An int of -1 can
    // therefore mean the end or a stored -1, and callers must tell them apart by other means.
    EXPECT_EQ(file.ReadInt(), -1);
    EXPECT_EQ(file.ReadByte(), 0);
    EXPECT_EQ(file.ReadFloat(), 0.0f);
    EXPECT_EQ(file.ReadString(), L"");
    EXPECT_EQ(file.Error(), MemMappedFile::kErrorNone);
}

TEST_F(MemMappedFileTest, ReadOfZeroBytesReadsNothing) {
    MemMappedFile file;
    ASSERT_TRUE(file.Open(MakeFile("a.bin", Pattern(10)), Mode::ReadOnly));
    uint8_t byte = 0;
    EXPECT_EQ(file.Read(&byte, 0), 0u);
    EXPECT_EQ(file.Position(), 0);
}

TEST_F(MemMappedFileTest, ReadAcrossAWindowBoundaryJoinsBothWindows) {
    const auto bytes = Pattern(2 * kGranule + 100);
    MemMappedFile file;
    ASSERT_TRUE(file.Open(MakeFile("two.bin", bytes), Mode::ReadOnly));
    EXPECT_EQ(file.ViewSize(), kGranule);
    // Four bytes before the boundary, so the read of 8 takes 4 from each window. Afterwards the
    // second window is the mapped one and the position is 4 bytes into it.
    ASSERT_TRUE(file.Seek(kGranule - 4, Origin::Begin));
    uint8_t buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 8), 8u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8),
              std::vector<uint8_t>(bytes.begin() + kGranule - 4, bytes.begin() + kGranule + 4));
    EXPECT_EQ(file.ViewOffset(), kGranule);
    EXPECT_EQ(file.Position(), kGranule + 4);
}

TEST_F(MemMappedFileTest, ReadsOfEveryWindowShapeGiveTheFileBytes) {
    const auto bytes = Pattern(3 * kGranule + 17);
    MemMappedFile file;
    ASSERT_TRUE(file.Open(MakeFile("three.bin", bytes), Mode::ReadOnly));
    struct Case {
        int64_t start;
        size_t count;
        size_t expected;
    } const cases[] = {
        {0, 16, 16},                               // inside the first window
        {0, kGranule, kGranule},                   // ends exactly at the window's end
        {kGranule - 1, 2, 2},                      // one byte on each side
        {10, 2 * kGranule + 5, 2 * kGranule + 5},  // spans three windows
        {3 * kGranule, 100, 17},                   // the short last window
        {3 * kGranule + 16, 1, 1},                 // the last byte
        {0, bytes.size() + 1000, bytes.size()},    // the whole file and more
    };
    // One open file serves all the rows, so each row also starts from whatever window the row
    // before left mapped. The fourth row, for example, reads from 10 up to 131087 and so touches
    // the windows at 0, 65536 and 131072.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ASSERT_TRUE(file.Seek(c.start, Origin::Begin));
        std::vector<uint8_t> buffer(c.count);
        ASSERT_EQ(file.Read(buffer.data(), c.count), c.expected);
        buffer.resize(c.expected);
        EXPECT_EQ(buffer, std::vector<uint8_t>(bytes.begin() + c.start,
                                               bytes.begin() + c.start + c.expected));
        EXPECT_EQ(file.Position(), c.start + static_cast<int64_t>(c.expected));
    }
}

TEST_F(MemMappedFileTest, WritingPastTheEndGrowsOnceAndTheDestructorCutsTheSlack) {
    const auto bytes = Pattern(100000, 3);
    {
        MemMappedFile file;
        // The single byte is there because an empty file cannot be opened; the first write covers
        // it.
        ASSERT_TRUE(file.Open(MakeFile("grow.kvc", {0}), Mode::ReadWrite));
        EXPECT_EQ(file.ViewSize(), 1u);
        EXPECT_EQ(file.Write(bytes.data(), bytes.size()), bytes.size());
        // The new size is the end of the write plus one granule: 100000 + 65536 = 165536. Growing
        // once for the whole block, not window by window, keeps the number of resizes low.
        EXPECT_EQ(file.FileSize(), 165536);
        EXPECT_EQ(fs::file_size(folder_ / "grow.kvc"), 165536u);
        EXPECT_EQ(file.Position(), 100000);
    }
    // With the scope closed, the 65536 bytes of slack are gone and the file holds the 100000
    // written bytes and no more.
    EXPECT_EQ(Contents("grow.kvc"), bytes);
}

TEST_F(MemMappedFileTest, AppendingSmallItemsGrowsByGranulesAndEndsExact) {
    constexpr int32_t kCount = 40000;  // 160,000 bytes: two and a half granules
    {
        MemMappedFile file;
        ASSERT_TRUE(file.Open(MakeFile("items.kvc", {0}), Mode::ReadWrite));
        int64_t lastSize = file.FileSize();
        int growths = 0;
        for (int32_t i = 0; i < kCount; ++i) {
            ASSERT_EQ(file.WriteInt(i), 4u);
            if (file.FileSize() != lastSize) {
                ++growths;
                // Growth happens when a write reaches the current end. Here that is at positions
                // 4, 65540 and 131076, and the last one gives 196612 bytes, enough for the
                // remaining items up to 160000.
                EXPECT_EQ(file.FileSize(), file.Position() + kGranule);
                lastSize = file.FileSize();
            }
        }
        EXPECT_EQ(growths, 3);
    }
    EXPECT_EQ(fs::file_size(folder_ / "items.kvc"), 4u * kCount);
    MemMappedFile file;
    ASSERT_TRUE(file.Open(PathOf("items.kvc"), Mode::ReadOnly));
    for (int32_t i = 0; i < kCount; ++i) ASSERT_EQ(file.ReadInt(), i);
    EXPECT_EQ(file.ReadInt(), -1);
}

TEST_F(MemMappedFileTest, WriteAcrossAWindowBoundaryInsideTheFileDoesNotGrowIt) {
    auto bytes = Pattern(2 * kGranule);
    {
        MemMappedFile file;
        ASSERT_TRUE(file.Open(MakeFile("inside.bin", bytes), Mode::ReadWrite));
        // The patch runs from 65530 to 65550, across the boundary but well short of the end at
        // 131072, so the size must stay as it was while the window moves on.
        ASSERT_TRUE(file.Seek(kGranule - 6, Origin::Begin));
        const auto patch = Pattern(20, 99);
        EXPECT_EQ(file.Write(patch.data(), patch.size()), patch.size());
        EXPECT_EQ(file.FileSize(), 2 * kGranule);
        EXPECT_EQ(file.ViewOffset(), kGranule);
        std::copy(patch.begin(), patch.end(), bytes.begin() + kGranule - 6);
    }
    EXPECT_EQ(Contents("inside.bin"), bytes);
}

TEST_F(MemMappedFileTest, WriteEndingExactlyAtTheFileEndGrowsTheFile) {
    {
        MemMappedFile file;
        ASSERT_TRUE(file.Open(MakeFile("exact.bin", Pattern(8)), Mode::ReadWrite));
        ASSERT_TRUE(file.Seek(4, Origin::Begin));
        // Bytes 4 to 8 of an 8-byte file: the write fits, yet reaching the end already counts as a
        // reason to grow. The slack goes again on destruction, which leaves 8 bytes.
        EXPECT_EQ(file.WriteInt(0x11223344), 4u);
        EXPECT_EQ(file.FileSize(), 8 + kGranule);
    }
    EXPECT_EQ(fs::file_size(folder_ / "exact.bin"), 8u);
}

TEST_F(MemMappedFileTest, SeekFromTheEndWithoutANegativeOffsetFailsAndDisablesTheFile) {
    MemMappedFile file;
    ASSERT_TRUE(file.Open(MakeFile("a.bin", Pattern(100)), Mode::ReadWrite));
    // An offset from the end has to be negative, so even 0 is an error. Unlike a seek to a place
    // outside the file, this one sticks: later reads, writes and even a valid seek to the start
    // fail.
    EXPECT_FALSE(file.Seek(0, Origin::End));
    EXPECT_EQ(file.Error(), MemMappedFile::kErrorSeekFromEnd);
    uint8_t buffer[4] = {};
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    EXPECT_EQ(file.Write(buffer, 4), 0u);
    EXPECT_EQ(file.ReadInt(), -1);
    EXPECT_FALSE(file.Seek(0, Origin::Begin));
}

TEST_F(MemMappedFileTest, SeekTargets) {
    const auto bytes = Pattern(2 * kGranule + 10);
    MemMappedFile file;
    ASSERT_TRUE(file.Open(MakeFile("seek.bin", bytes), Mode::ReadOnly));
    struct Case {
        int64_t offset;
        Origin origin;
        bool ok;
        int64_t position;
        int64_t viewOffset;  // -1: not checked
    } const cases[] = {
        {100, Origin::Begin, true, 100, 0},
        {kGranule, Origin::Current, true, kGranule + 100, kGranule},
        {-1, Origin::End, true, 2 * kGranule + 9, 2 * kGranule},
        {-(2 * kGranule + 10), Origin::End, true, 0, 0},
        {2 * kGranule + 10, Origin::Begin, false, 2 * kGranule + 10, -1},
        {-5, Origin::Begin, false, -5, -1},
        {7, Origin::Current, true, 2, 0},
    };
    // The rows depend on their order, since Origin::Current builds on the position the row before
    // left. A seek outside the file returns false but still moves the position: after -5, a step
    // of 7 lands on 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.ok);
        EXPECT_EQ(file.Position(), c.position);
        if (c.viewOffset >= 0) {
            EXPECT_EQ(file.ViewOffset(), c.viewOffset);
        }
        if (c.ok) {
            EXPECT_EQ(file.ReadByte(), bytes[c.position]);
            // Undoes the step of the one-byte read, so that the next relative seek starts from the
            // position the table states.
            file.Seek(-1, Origin::Current);
        }
    }
    // Targets outside the file made Seek return false without recording an error, so the object
    // stayed usable through the whole table.
    EXPECT_EQ(file.Error(), MemMappedFile::kErrorNone);
}

TEST_F(MemMappedFileTest, APositionBeforeTheStartReadsAndWritesNothing) {
    const auto bytes = Pattern(100);
    {
        MemMappedFile file;
        ASSERT_TRUE(file.Open(MakeFile("neg.bin", bytes), Mode::ReadWrite));
        // The position is now -8. A transfer of 16 bytes would overlap the first 8 bytes of the
        // file, but it is refused whole and not trimmed to that part.
        EXPECT_FALSE(file.Seek(-8, Origin::Begin));
        uint8_t buffer[16] = {};
        EXPECT_EQ(file.Read(buffer, 16), 0u);
        EXPECT_EQ(file.Write(buffer, 16), 0u);
        EXPECT_EQ(file.Error(), MemMappedFile::kErrorNone);
    }
    EXPECT_EQ(Contents("neg.bin"), bytes);
}

TEST_F(MemMappedFileTest, WritingBeyondTheEndLeavesZerosInTheGap) {
    {
        MemMappedFile file;
        ASSERT_TRUE(file.Open(MakeFile("gap.bin", {1, 2}), Mode::ReadWrite));
        // The result is false because the target lies past the 2-byte file, but the position is
        // kept, and the write that follows uses it.
        EXPECT_FALSE(file.Seek(kGranule + 3, Origin::Begin));
        EXPECT_EQ(file.WriteByte(9), 1u);
    }
    const auto contents = Contents("gap.bin");
    // One byte at offset 65539 makes the file 65540 bytes long, and what lies between the two old
    // bytes and the new one reads as zero.
    ASSERT_EQ(contents.size(), static_cast<size_t>(kGranule + 4));
    EXPECT_EQ(contents[0], 1);
    EXPECT_EQ(contents[1], 2);
    EXPECT_EQ(contents[kGranule], 0);
    EXPECT_EQ(contents[kGranule + 3], 9);
}

TEST_F(MemMappedFileTest, ReadingAfterWritingSeesEverythingWritten) {
    const auto bytes = Pattern(70000, 5);
    MemMappedFile file;
    ASSERT_TRUE(file.Open(MakeFile("rw.bin", {0}), Mode::ReadWrite));
    ASSERT_EQ(file.Write(bytes.data(), bytes.size()), bytes.size());
    ASSERT_TRUE(file.Seek(0, Origin::Begin));
    std::vector<uint8_t> back(bytes.size() + 10);
    // The buffer asks for ten bytes more than were written. The write had grown the file to 135536
    // bytes, so a count of 70000 shows that slack is never handed out as data, and the size
    // checked below no longer includes it.
    EXPECT_EQ(file.Read(back.data(), back.size()), bytes.size());
    back.resize(bytes.size());
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(file.FileSize(), 70000);
}

TEST_F(MemMappedFileTest, PatchingAnEarlierItemKeepsTheBytesAfterIt) {
    {
        MemMappedFile file;
        ASSERT_TRUE(file.Open(MakeFile("patch.kvc", {0}), Mode::ReadWrite));
        for (int32_t i = 0; i < 25; ++i) file.WriteInt(i);
        // Going back moves the position to 8 after the patch, while the data ends at 100. The
        // final cut has to go by the furthest byte written, not by the position, or items 2 to 24
        // would be lost.
        ASSERT_TRUE(file.Seek(4, Origin::Begin));
        file.WriteInt(-7);
    }
    EXPECT_EQ(fs::file_size(folder_ / "patch.kvc"), 100u);
    MemMappedFile file;
    ASSERT_TRUE(file.Open(PathOf("patch.kvc"), Mode::ReadOnly));
    for (int32_t i = 0; i < 25; ++i) EXPECT_EQ(file.ReadInt(), i == 1 ? -7 : i);
}

TEST_F(MemMappedFileTest, AFailureAfterGrowingStillCutsTheSlack) {
    {
        MemMappedFile file;
        ASSERT_TRUE(file.Open(MakeFile("fail.kvc", {0}), Mode::ReadWrite));
        file.WriteInt(42);
        // Puts the object into its disabled state while the file still carries slack. Cleaning up
        // must not depend on the error being clear, so the file ends at the 4 written bytes.
        file.Seek(0, Origin::End);
        EXPECT_EQ(file.Error(), MemMappedFile::kErrorSeekFromEnd);
    }
    EXPECT_EQ(fs::file_size(folder_ / "fail.kvc"), 4u);
}

TEST_F(MemMappedFileTest, ReadOnlyFileReadsButNeverWrites) {
    const auto bytes = Pattern(kGranule + 50);
    {
        MemMappedFile file;
        ASSERT_TRUE(file.Open(MakeFile("ro.bin", bytes), Mode::ReadOnly));
        const auto other = Pattern(16, 77);
        EXPECT_EQ(file.Write(other.data(), other.size()), 0u);  // inside the window
        ASSERT_TRUE(file.Seek(kGranule + 40, Origin::Begin));
        EXPECT_EQ(file.Write(other.data(), other.size()), 0u);  // past the end
        // A write refused for the mode is not an error, so the object goes on reading.
        EXPECT_EQ(file.Error(), MemMappedFile::kErrorNone);
        ASSERT_TRUE(file.Seek(0, Origin::Begin));
        EXPECT_EQ(file.ReadByte(), bytes[0]);
    }
    EXPECT_EQ(Contents("ro.bin"), bytes);
}

// Another writer changes the file after Open, and the reader must come back with a count and an
// error code, not a crash. A window that the file no longer fills as expected is given up whole:
// in the first row the third window still has 100 bytes, but none of them is returned.
TEST_F(MemMappedFileTest, AFileCutOrRewrittenByAnotherWriterWhileReadNeverFaults) {
    const auto bytes = Pattern(4 * kGranule);
    const auto other = Pattern(4 * kGranule, 99);
    struct Case {
        const char* change;
        int64_t newSize;     // the file cut to this size, or -1: rewritten whole with other bytes
        size_t readable;     // of the bytes after the first window
        int32_t error;
    } const cases[] = {
        {"cut inside the third window", 2 * kGranule + 100, kGranule, MemMappedFile::kErrorView},
        {"cut to nothing", 0, 0, MemMappedFile::kErrorView},
        {"cut at a window's end", 2 * kGranule, kGranule, MemMappedFile::kErrorView},
        {"rewritten in place", -1, 3 * kGranule, MemMappedFile::kErrorNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const std::wstring path = MakeFile("moving.bin", bytes);
        // Living inside the loop, the object lets go of the file before the next row writes it
        // anew.
        MemMappedFile file;
        ASSERT_TRUE(file.Open(path, Mode::ReadOnly));
        EXPECT_EQ(file.ReadByte(), bytes[0]);
        if (c.newSize >= 0) {
            fs::resize_file(folder_ / "moving.bin", static_cast<uintmax_t>(c.newSize));
        } else {
            // Opening for both input and output keeps the file's length, so the bytes change in
            // place. A plain output stream would first cut the file to nothing and turn this row
            // into another one.
            std::fstream out(folder_ / "moving.bin", std::ios::binary | std::ios::in | std::ios::out);
            out.write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
        }
        file.Seek(kGranule, Origin::Begin);  // fails when the file no longer reaches that window
        std::vector<uint8_t> rest(3 * kGranule);
        const size_t got = file.Read(rest.data(), rest.size());
        EXPECT_EQ(got, c.readable);
        EXPECT_EQ(file.Error(), c.error);
        // What was read is what the file held when each window was read.
        const auto& now = c.newSize >= 0 ? bytes : other;
        EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(got), now.begin() + kGranule));
    }
}

// Each refusal has its own outcome: the end-of-file error for a read-only file, the file-pointer
// error for a negative size, and a plain false for an object that was never opened. The sizes are
// checked after the scopes end, so the destructors are covered as well.
TEST_F(MemMappedFileTest, ResizeFailures) {
    {
        MemMappedFile file;
        ASSERT_TRUE(file.Open(MakeFile("ro.bin", Pattern(10)), Mode::ReadOnly));
        EXPECT_FALSE(file.Resize(20));
        EXPECT_EQ(file.Error(), MemMappedFile::kErrorEndOfFile);
    }
    {
        MemMappedFile file;
        ASSERT_TRUE(file.Open(MakeFile("rw.bin", Pattern(10)), Mode::ReadWrite));
        EXPECT_FALSE(file.Resize(-1));
        EXPECT_EQ(file.Error(), MemMappedFile::kErrorFilePointer);
    }
    MemMappedFile never;
    EXPECT_FALSE(never.Resize(10));
    EXPECT_EQ(fs::file_size(folder_ / "ro.bin"), 10u);
    EXPECT_EQ(fs::file_size(folder_ / "rw.bin"), 10u);
}

TEST_F(MemMappedFileTest, ResizeKeepsTheWindowAndTheBytes) {
    const auto bytes = Pattern(kGranule + 100);
    MemMappedFile file;
    ASSERT_TRUE(file.Open(MakeFile("resize.bin", bytes), Mode::ReadWrite));
    ASSERT_TRUE(file.Seek(kGranule + 10, Origin::Begin));
    // The cut falls inside the mapped window, which shrinks from 100 to 20 bytes and keeps its
    // offset. The position, 10 bytes into it, stays valid, so the read needs no new seek.
    ASSERT_TRUE(file.Resize(kGranule + 20));
    EXPECT_EQ(file.FileSize(), kGranule + 20);
    EXPECT_EQ(file.ViewOffset(), kGranule);
    EXPECT_EQ(file.ViewSize(), 20u);
    EXPECT_EQ(file.ReadByte(), bytes[kGranule + 10]);
    // Cutting below the window leaves nothing mapped; the next seek maps again.
    ASSERT_TRUE(file.Resize(30));
    // The position is still 65547, far past the new end at 30, so the default value comes back and
    // no error is set.
    EXPECT_EQ(file.ReadByte(), 0);
    ASSERT_TRUE(file.Seek(29, Origin::Begin));
    EXPECT_EQ(file.ReadByte(), bytes[29]);
    EXPECT_EQ(file.Error(), MemMappedFile::kErrorNone);
}

TEST_F(MemMappedFileTest, TypedItemsRoundTrip) {
    // Text is stored as 16-bit units whatever the width of wchar_t. The emoji takes two of them,
    // so the 12 units here fill 24 bytes.
    const std::wstring text = L"Shot \u00e9\U0001F600 end";
    const std::u16string units = u"Shot \u00e9\U0001F600 end";
    {
        MemMappedFile file;
        ASSERT_TRUE(file.Open(MakeFile("typed.kvc", {0}), Mode::ReadWrite));
        EXPECT_EQ(file.WriteByte(0xAB), 1u);
        EXPECT_EQ(file.WriteInt(-16777216), 4u);
        EXPECT_EQ(file.WriteFloat(1.52f), 4u);
        // WriteString puts down the units alone, while ReadString expects a count of units before
        // them. The caller has to write that count, even a zero for an empty text.
        EXPECT_EQ(file.WriteInt(static_cast<int32_t>(units.size())), 4u);
        EXPECT_EQ(file.WriteString(units), units.size() * 2);
        EXPECT_EQ(file.WriteInt(0), 4u);
        EXPECT_EQ(file.WriteString(u""), 0u);
    }
    const auto contents = Contents("typed.kvc");
    ASSERT_EQ(contents.size(), 1 + 4 + 4 + 4 + units.size() * 2 + 4);
    // Ints are stored low byte first: -16777216 is 0xFF000000, so its bytes are 00 00 00 FF.
    EXPECT_EQ(std::vector<uint8_t>(contents.begin() + 1, contents.begin() + 5),
              (std::vector<uint8_t>{0x00, 0x00, 0x00, 0xFF}));
    // The text starts after 1 + 4 + 4 + 4 bytes, the last 4 being its count, and the low byte of
    // each unit comes first.
    EXPECT_EQ(contents[13], 'S');
    EXPECT_EQ(contents[14], 0);

    MemMappedFile file;
    ASSERT_TRUE(file.Open(PathOf("typed.kvc"), Mode::ReadOnly));
    EXPECT_EQ(file.ReadByte(), 0xAB);
    EXPECT_EQ(file.ReadInt(), -16777216);
    EXPECT_EQ(file.ReadFloat(), 1.52f);
    EXPECT_EQ(file.ReadString(), text);
    EXPECT_EQ(file.ReadString(), L"");
    // This read starts at the end of the file, where there is no count left, and gives the same
    // result as a stored empty text.
    EXPECT_EQ(file.ReadString(), L"");
}

// The count comes from the file and may be anything. A negative one gives an empty text, and one
// larger than the data gives the units that are there, so 1000000000 yields the three stored
// letters.
TEST_F(MemMappedFileTest, DamagedStringCountsReadOnlyWhatTheFileHolds) {
    struct Case {
        int32_t count;
        std::wstring expected;
    } const cases[] = {
        {-5, L""},
        {0, L""},
        {2, L"ab"},
        {1000000000, L"abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &c.count, 4);
        // Two bytes for each letter, the zero high byte second, as WriteString lays them out.
        for (char ch : {'a', 'b', 'c'}) bytes.insert(bytes.end(), {static_cast<uint8_t>(ch), 0});
        MemMappedFile file;
        ASSERT_TRUE(file.Open(MakeFile("string.bin", bytes), Mode::ReadOnly));
        EXPECT_EQ(file.ReadString(), c.expected);
    }
}

TEST_F(MemMappedFileTest, AWriterExcludesOtherOpensUntilItIsDestroyed) {
    const std::wstring path = MakeFile("shared.kvc", Pattern(10));
    {
        MemMappedFile reader;
        ASSERT_TRUE(reader.Open(path, Mode::ReadOnly));
        MemMappedFile secondReader;
        EXPECT_TRUE(secondReader.Open(path, Mode::ReadOnly));
        MemMappedFile writer;
        // Readers share the file with each other but keep a writer out. The refusal shows as the
        // open error, with the sharing violation as the platform's reason.
        EXPECT_FALSE(writer.Open(path, Mode::ReadWrite));
        EXPECT_EQ(writer.Error(), MemMappedFile::kErrorOpen);
        EXPECT_EQ(platform::LastFileError(), platform::FileError::SharingViolation);
    }
    // Succeeds because the scope above has ended and both readers have released the file.
    MemMappedFile writer;
    EXPECT_TRUE(writer.Open(path, Mode::ReadWrite));
}

}  // namespace

/*
 * Checks File, FileMapping and MappedView, which follow Windows rules for opening, sharing, sizing
 * and mapping files on a POSIX system. The path through them is File::Open, then
 * FileMapping::Create, then MappedView::Map. A step that fails returns an object that is not open,
 * valid or mapped and leaves its reason in LastFileError(), which the tests read right after the
 * failing call. Most tests work on small files with a known byte pattern in a scratch folder of
 * their own.
 */
#include "platform/FileMapping.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

class FileMappingTest : public testing::Test {
protected:
    // Fills the file with i % 251. As 251 does not divide 65536, the pattern is shifted at each 64
    // KiB step, and a view mapped at the wrong offset shows other bytes. The stream closes on
    // return, so the content is complete when a test opens the file.
    std::wstring MakeFile(const std::string& name, size_t size) const {
        std::ofstream out(folder_ / name, std::ios::binary);
        for (size_t i = 0; i < size; ++i) out.put(static_cast<char>(i % 251));
        return (folder_ / name).wstring();
    }

    // Declared before folder_, whose initializer takes its path.
    ScratchFolder scratch_;
    fs::path folder_ = scratch_.Path();
};

TEST(AllocationGranularity, IsSixtyFourKibAndAMultipleOfThePageSize) {
    EXPECT_EQ(AllocationGranularity(), 65536u);
    // mmap takes only offsets that are multiples of the page size, so this makes every multiple of
    // the granularity usable as a view offset.
    EXPECT_EQ(AllocationGranularity() % static_cast<uint32_t>(sysconf(_SC_PAGESIZE)), 0u);
}

TEST_F(FileMappingTest, OpenFailuresGiveTheirReasons) {
    fs::create_directory(folder_ / "sub");
    // A plain blocking open of a pipe for reading waits for a writer, so File::Open has to refuse
    // it without waiting, or the test would hang.
    ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0600), 0);
    MakeFile("target.bin", 10);
    fs::create_symlink(folder_ / "target.bin", folder_ / "link.bin");
    // A missing last part gives FileNotFound, a missing folder before it PathNotFound. OpenAlways
    // does not help with the second, since it creates files but no folders.
    struct Case {
        std::string relative;
        FileAccess access;
        FileCreation creation;
        FileError error;
    } const cases[] = {
        {"missing.bin", FileAccess::Read, FileCreation::OpenExisting, FileError::FileNotFound},
        {"nofolder/x.bin", FileAccess::Read, FileCreation::OpenExisting, FileError::PathNotFound},
        {"nofolder/x.bin", FileAccess::ReadWrite, FileCreation::OpenAlways,
         FileError::PathNotFound},
        {"sub", FileAccess::Read, FileCreation::OpenExisting, FileError::AccessDenied},
        {"sub", FileAccess::ReadWrite, FileCreation::OpenAlways, FileError::AccessDenied},
        {"pipe", FileAccess::Read, FileCreation::OpenExisting, FileError::AccessDenied},
        {"pipe", FileAccess::ReadWrite, FileCreation::OpenAlways, FileError::AccessDenied},
        // A write never goes through a link: the target stays as it was.
        {"link.bin", FileAccess::ReadWrite, FileCreation::OpenAlways, FileError::GeneralFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        File file = File::Open((folder_ / c.relative).wstring(), c.access, c.creation);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(LastFileError(), c.error);
    }
    // OpenExisting must not have created the file it failed to find.
    EXPECT_FALSE(fs::exists(folder_ / "missing.bin"));
    // The same link that is refused for writing opens for reading.
    EXPECT_TRUE(File::Open((folder_ / "link.bin").wstring(), FileAccess::Read, FileCreation::OpenExisting).IsOpen());
}

// Limits of the system are said as such, never as a device that does not work.
TEST_F(FileMappingTest, OpenFailuresOfTheSystemsLimitsSayWhichLimit) {
    const std::wstring path = MakeFile("data.bin", 10);
    // 300 characters exceed the 255 bytes that common Linux file systems allow for one name.
    File tooLong = File::Open((folder_ / std::string(300, 'n')).wstring(), FileAccess::ReadWrite,
                              FileCreation::OpenAlways);
    EXPECT_FALSE(tooLong.IsOpen());
    EXPECT_EQ(LastFileError(), FileError::FilenameTooLong);
    EXPECT_EQ(FileErrorText(FileError::FilenameTooLong), L"The filename or extension is too long.");

    // No descriptor left below the soft limit: the next open fails with EMFILE.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    // dup returns the lowest free descriptor. With the soft limit set to that number, each
    // descriptor below it is taken and the next open has none left: if next is 5, then 0 to 4 are
    // in use.
    const int next = ::dup(0);
    ASSERT_GE(next, 0);
    ::close(next);
    // Only the soft limit changes; the hard limit stays, so the old value can be set again.
    rlimit few = old;
    few.rlim_cur = rlim_t(next);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    File read = File::Open(path, FileAccess::Read, FileCreation::OpenExisting);
    // Kept before the limit is restored, and the limit is restored before the checks, so that a
    // failing check does not run short of descriptors.
    const FileError error = LastFileError();
    ::setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_FALSE(read.IsOpen());
    EXPECT_EQ(error, FileError::TooManyOpenFiles);
    EXPECT_NE(FileErrorText(error).find(L"too many open files"), std::wstring::npos);
}

TEST_F(FileMappingTest, OpenAlwaysCreatesAMissingFileInAFolderFoundIgnoringCase) {
    fs::create_directory(folder_ / "Cache");
    // Both the folder's case and the separators differ from the disk. The file must land in the
    // existing Cache, not in a new folder called CACHE.
    const std::wstring path = folder_.wstring() + L"\\CACHE\\new.kvc";
    File file = File::Open(path, FileAccess::ReadWrite, FileCreation::OpenAlways);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 0);
    EXPECT_TRUE(fs::exists(folder_ / "Cache" / "new.kvc"));
    // An open for writing shares with nobody, so the next open would be refused without this.
    file.Close();
    EXPECT_TRUE(File::Open(folder_.wstring() + L"/cache/NEW.KVC", FileAccess::Read,
                           FileCreation::OpenExisting)
                    .IsOpen());
}

// Two readers may hold a file together; as soon as either side wants to write, the second open is
// refused, whichever came first.
TEST_F(FileMappingTest, OpensShareForReadingOnly) {
    const std::wstring path = MakeFile("shared.bin", 10);
    struct Case {
        FileAccess first;
        FileAccess second;
        bool secondOpens;
    } const cases[] = {
        {FileAccess::Read, FileAccess::Read, true},
        {FileAccess::Read, FileAccess::ReadWrite, false},
        {FileAccess::ReadWrite, FileAccess::Read, false},
        {FileAccess::ReadWrite, FileAccess::ReadWrite, false},
    };
    for (const Case& c : cases) {
        File first = File::Open(path, c.first, FileCreation::OpenExisting);
        ASSERT_TRUE(first.IsOpen());
        File second = File::Open(path, c.second, FileCreation::OpenExisting);
        EXPECT_EQ(second.IsOpen(), c.secondOpens);
        if (!c.secondOpens) {
            EXPECT_EQ(LastFileError(), FileError::SharingViolation);
        }
        second.Close();
        first.Close();
        // With both closed the second kind of access works, so the refusal came from the sharing
        // and left nothing locked.
        EXPECT_TRUE(File::Open(path, c.second, FileCreation::OpenExisting).IsOpen());
    }
}

TEST_F(FileMappingTest, AMappingKeepsTheFileOpenAfterItsHandleCloses) {
    const std::wstring path = MakeFile("kept.bin", 10);
    File file = File::Open(path, FileAccess::ReadWrite, FileCreation::OpenExisting);
    FileMapping mapping = FileMapping::Create(file, PageProtection::ReadWrite);
    ASSERT_TRUE(mapping.IsValid());
    file.Close();
    // The handle is closed, yet the mapping still holds the file with its write access, so even a
    // reader is refused.
    EXPECT_FALSE(File::Open(path, FileAccess::Read, FileCreation::OpenExisting).IsOpen());
    MappedView view = MappedView::Map(mapping, ViewAccess::All, 0, 10);
    ASSERT_TRUE(view.IsMapped());
    EXPECT_EQ(view.Data()[9], std::byte{9});
    // View and mapping are both released before the file counts as free again.
    view.Unmap();
    mapping.Close();
    EXPECT_TRUE(File::Open(path, FileAccess::Read, FileCreation::OpenExisting).IsOpen());
}

TEST_F(FileMappingTest, EndOfFileFollowsThePointer) {
    File file =
        File::Open(MakeFile("size.bin", 1), FileAccess::ReadWrite, FileCreation::OpenExisting);
    // The pointer may lie beyond the end; SetEndOfFile then grows the file from 1 byte to 200000.
    // From position 3 the same call cuts it.
    ASSERT_TRUE(file.SetPointer(200000));
    ASSERT_TRUE(file.SetEndOfFile());
    EXPECT_EQ(file.Size(), 200000);
    ASSERT_TRUE(file.SetPointer(3));
    ASSERT_TRUE(file.SetEndOfFile());
    EXPECT_EQ(file.Size(), 3);
    EXPECT_FALSE(file.SetPointer(-1));
    EXPECT_EQ(LastFileError(), FileError::NegativeSeek);
    // The refused seek leaves the size alone.
    EXPECT_EQ(file.Size(), 3);
}

TEST_F(FileMappingTest, AReadOnlyFileCannotChangeItsEnd) {
    File file = File::Open(MakeFile("ro.bin", 5), FileAccess::Read, FileCreation::OpenExisting);
    // Moving the pointer needs no write access; only setting the end does.
    ASSERT_TRUE(file.SetPointer(1));
    EXPECT_FALSE(file.SetEndOfFile());
    EXPECT_EQ(LastFileError(), FileError::AccessDenied);
    EXPECT_EQ(file.Size(), 5);
}

TEST_F(FileMappingTest, MappingRefusals) {
    File empty =
        File::Open(MakeFile("empty.bin", 0), FileAccess::ReadWrite, FileCreation::OpenExisting);
    // A file of 0 bytes has nothing to map, so even a read-only mapping is refused.
    EXPECT_FALSE(FileMapping::Create(empty, PageProtection::ReadOnly).IsValid());
    EXPECT_EQ(LastFileError(), FileError::FileInvalid);

    File readOnly =
        File::Open(MakeFile("ro.bin", 10), FileAccess::Read, FileCreation::OpenExisting);
    // The protection may not ask for more than the file was opened with, and that shows here,
    // before any view is made.
    EXPECT_FALSE(FileMapping::Create(readOnly, PageProtection::ReadWrite).IsValid());
    EXPECT_EQ(LastFileError(), FileError::AccessDenied);

    EXPECT_FALSE(FileMapping::Create(File(), PageProtection::ReadOnly).IsValid());
    EXPECT_EQ(LastFileError(), FileError::InvalidHandle);
}

TEST_F(FileMappingTest, ViewRefusals) {
    File file =
        File::Open(MakeFile("views.bin", 70000), FileAccess::Read, FileCreation::OpenExisting);
    FileMapping mapping = FileMapping::Create(file, PageProtection::ReadOnly);
    ASSERT_TRUE(mapping.IsValid());
    EXPECT_EQ(mapping.Size(), 70000);
    // Offsets must be multiples of 65536 and not negative: 4096 fails the first rule, -65536 the
    // second, both with the same reason. A view may not pass the end either: 65536 + 4465 is
    // 70001, one byte more than the file has. The last case asks for write access on a read-only
    // mapping.
    struct Case {
        ViewAccess access;
        int64_t offset;
        uint32_t size;
        FileError error;
    } const cases[] = {
        {ViewAccess::Read, 4096, 100, FileError::MappedAlignment},
        {ViewAccess::Read, -65536, 100, FileError::MappedAlignment},
        {ViewAccess::Read, 0, 0, FileError::InvalidParameter},
        {ViewAccess::Read, 65536, 4465, FileError::AccessDenied},
        {ViewAccess::Read, 131072, 1, FileError::AccessDenied},
        {ViewAccess::All, 0, 10, FileError::AccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_FALSE(MappedView::Map(mapping, c.access, c.offset, c.size).IsMapped());
        EXPECT_EQ(LastFileError(), c.error);
    }
    EXPECT_FALSE(MappedView::Map(FileMapping(), ViewAccess::Read, 0, 1).IsMapped());
    EXPECT_EQ(LastFileError(), FileError::InvalidHandle);
}

TEST_F(FileMappingTest, ViewsShowAndChangeTheFileBytes) {
    const std::wstring path = MakeFile("bytes.bin", 70000);
    {
        File file = File::Open(path, FileAccess::ReadWrite, FileCreation::OpenExisting);
        FileMapping mapping = FileMapping::Create(file, PageProtection::ReadWrite);
        // Starts at the second 64 KiB and covers the remaining 4464 bytes.
        MappedView second = MappedView::Map(mapping, ViewAccess::All, 65536, 70000 - 65536);
        ASSERT_TRUE(second.IsMapped());
        EXPECT_EQ(second.Size(), 70000u - 65536u);
        // 65536 % 251 is 25, while the file's first byte is 0, so a view that ignored its offset
        // would fail here.
        EXPECT_EQ(second.Data()[0], std::byte{65536 % 251});
        second.Data()[1] = std::byte{0xAA};
    }
    // View, mapping and file are gone by now, in that order, so this reads what reached the file:
    // index 1 of the view is byte 65537.
    std::ifstream in(folder_ / "bytes.bin", std::ios::binary);
    in.seekg(65537);
    EXPECT_EQ(in.get(), 0xAA);
}

TEST(FileErrorText, NamesEachReasonAndNothingForNone) {
    // No error gives an empty text, so a caller can add the result to a message without asking
    // first.
    EXPECT_EQ(FileErrorText(FileError::None), L"");
    for (FileError error :
         {FileError::FileNotFound, FileError::PathNotFound, FileError::AccessDenied,
          FileError::SharingViolation, FileError::DiskFull, FileError::NegativeSeek,
          FileError::FileInvalid, FileError::MappedAlignment}) {
        EXPECT_FALSE(FileErrorText(error).empty()) << static_cast<uint32_t>(error);
    }
    EXPECT_EQ(FileErrorText(FileError::FileNotFound),
              L"The system cannot find the file specified.");
}

}  // namespace

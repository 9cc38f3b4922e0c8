/*
 * Checks which kinds of file system entry the platform's open functions accept, and what they
 * report for the rest. A table of cases drives one parameterized test: the fixture creates the
 * entry in a scratch folder of its own, the test opens it, and then either the descriptor's flags
 * or errno is compared. The separate tests below cover the error text, the variant that also takes
 * a character device, and reading a file whole or up to a limit.
 */
#include "platform/RegularFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { Regular, LinkToRegular, Fifo, Folder, Device, Socket, Missing };

// One row of the table. The error is the errno value expected next to a result of -1, so a row
// checks the reason for a refusal and not just the refusal.
struct OpenCase {
    const char* name;
    Kind kind;
    int flags;
    bool noFollow;
    int error;  // 0 when the open succeeds
};

class RegularFileTest : public ::testing::TestWithParam<OpenCase> {
protected:
    // GoogleTest builds a new fixture for each row, so the fixed names "name" and "target" can't
    // collide between cases.
    ScratchFolder scratch;

    // Creates the entry for a kind and returns the path to open. The checks in here are EXPECT,
    // since ASSERT needs a function that returns void.
    std::string Make(Kind kind) {
        const std::string path = (scratch.Path() / "name").string();
        const std::string target = (scratch.Path() / "target").string();
        switch (kind) {
            case Kind::Regular: std::ofstream(path) << "bytes"; break;
            case Kind::LinkToRegular:
                std::ofstream(target) << "bytes";
                fs::create_symlink(target, path);
                break;
            case Kind::Fifo: EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
            case Kind::Folder: fs::create_directory(path); break;
            // The one kind that isn't created in the scratch folder: making a device node needs
            // privileges, so an existing device is used.
            case Kind::Device: return "/dev/zero";
            case Kind::Socket: {
                const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                // The structure was zeroed above and one byte is held back, so the path stays
                // terminated.
                std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
                // Binding is what creates the socket's entry in the file system. The entry
                // outlives the closed descriptor, so the open finds a socket nobody listens on.
                EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                ::close(s);
                break;
            }
            // Nothing is created, so the same path gives ENOENT without O_CREAT and a new file
            // with it.
            case Kind::Missing: break;
        }
        return path;
    }
};

// A FIFO without a writer, a device or a socket is refused at once: none of the opens waits.
TEST_P(RegularFileTest, OnlyARegularFileOpensAndNothingWaits) {
    const OpenCase& c = GetParam();
    const std::string path = Make(c.kind);
    errno = 0;
    const int fd = platform::OpenRegularFile(path, c.flags, 0666, c.noFollow);
    if (c.error == 0) {
        ASSERT_GE(fd, 0) << std::strerror(errno);
        // F_GETFL reads the status flags and F_GETFD the descriptor flags; O_NONBLOCK and
        // FD_CLOEXEC live in different sets and need separate calls.
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "the descriptor blocks as usual";
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        ::close(fd);
    } else {
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(errno, c.error) << std::strerror(errno);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RegularFileTest,
    ::testing::Values(OpenCase{"Regular", Kind::Regular, O_RDONLY, false, 0},
                      OpenCase{"RegularForWriting", Kind::Regular, O_WRONLY, false, 0},
                      OpenCase{"LinkFollowed", Kind::LinkToRegular, O_RDONLY, false, 0},
                      OpenCase{"LinkRefusedWithNoFollow", Kind::LinkToRegular, O_RDONLY, true, ELOOP},
                      OpenCase{"FifoForReading", Kind::Fifo, O_RDONLY, false, platform::kNotRegularFile},
                      OpenCase{"FifoForWriting", Kind::Fifo, O_WRONLY, false, platform::kNotRegularFile},
                      OpenCase{"FifoForReadWrite", Kind::Fifo, O_RDWR, false, platform::kNotRegularFile},
                      OpenCase{"Folder", Kind::Folder, O_RDONLY, false, EISDIR},
                      OpenCase{"FolderForWriting", Kind::Folder, O_WRONLY, false, EISDIR},
                      OpenCase{"Device", Kind::Device, O_RDONLY, false, platform::kNotRegularFile},
                      OpenCase{"Socket", Kind::Socket, O_RDONLY, false, platform::kNotRegularFile},
                      OpenCase{"Missing", Kind::Missing, O_RDONLY, false, ENOENT},
                      OpenCase{"MissingCreated", Kind::Missing, O_WRONLY | O_CREAT, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegularFileText, NamesWhatIsRefused) {
    EXPECT_EQ(platform::RegularFileErrorText(platform::kNotRegularFile), "not a regular file");
    EXPECT_EQ(platform::RegularFileErrorText(ENOENT), "No such file or directory");
}

TEST(OpenOutputFileOrDevice, TakesACharacterDeviceButNoFifo) {
    ScratchFolder scratch;
    const int device = platform::OpenOutputFileOrDevice("/dev/null", O_WRONLY);
    EXPECT_GE(device, 0);
    if (device >= 0) ::close(device);
    const std::string fifo = (scratch.Path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // No reader has the FIFO open, so a plain blocking open for writing would hang the test here.
    EXPECT_EQ(platform::OpenOutputFileOrDevice(fifo, O_WRONLY), -1);
    EXPECT_EQ(errno, platform::kNotRegularFile);
}

TEST(ReadRegularFile, ReadsAPrefixAndRefusesAFifoWithItsReason) {
    ScratchFolder scratch;
    const std::string file = (scratch.Path() / "a.txt").string();
    std::ofstream(file) << "0123456789";
    EXPECT_EQ(platform::ReadRegularFile(file), "0123456789");
    // The limit counts bytes from the start: 4 of the 10 bytes give "0123", and no limit gives all
    // ten.
    EXPECT_EQ(platform::ReadRegularFile(file, 4), "0123");
    const std::string fifo = (scratch.Path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int error = 0;
    EXPECT_FALSE(platform::ReadRegularFile(fifo, SIZE_MAX, &error));
    EXPECT_EQ(error, platform::kNotRegularFile);
}

}  // namespace

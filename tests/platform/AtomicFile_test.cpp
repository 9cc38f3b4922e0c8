/*
 * Checks that content written through AtomicFile shows under its final name at Commit and not
 * before. The tests write to the temporary path with an ordinary stream and then read the final
 * path. Without a commit, or with no temporary file to publish, the old content has to remain.
 */
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are; a file that cannot be opened reads as an empty string.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class AtomicFileTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
    // Must stay below scratch: members are initialised in declaration order.
    fs::path dir = scratch.Path();
};

TEST_F(AtomicFileTest, TheTemporaryNameIsHiddenBesideTheFinalOne) {
    EXPECT_EQ(platform::AtomicTempPath("/a/b/f0001.ply"), "/a/b/.f0001.ply.tmp");
    EXPECT_EQ(platform::AtomicTempPath("sheet.png"), ".sheet.png.tmp");
}

TEST_F(AtomicFileTest, OnlyACommitPublishesAndItReplacesTheOldFile) {
    const std::string final = (dir / "frame.obj").string();
    std::ofstream(final) << "old";
    {
        platform::AtomicFile file(final);
        std::ofstream(file.TempPath()) << "half";
    }  // dropped without a commit, as a failed write is
    EXPECT_EQ(Read(final), "old");
    EXPECT_FALSE(fs::exists(platform::AtomicTempPath(final)));

    platform::AtomicFile file(final);
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before Commit.
    std::ofstream(file.TempPath()) << "new";
    EXPECT_EQ(Read(final), "old");
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Read(final), "new");
    EXPECT_FALSE(fs::exists(file.TempPath()));
}

TEST_F(AtomicFileTest, ACommitWithoutAWrittenFileFailsAndKeepsTheOldFile) {
    const std::string final = (dir / "frame.obj").string();
    std::ofstream(final) << "old";
    platform::AtomicFile file(final);
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(Read(final), "old");
}

}  // namespace

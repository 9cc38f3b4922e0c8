#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("korvane-atomic-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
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

#pragma once
// What the importer tests share: a fixture with a scratch folder to write files into.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "importapi/ISceneImportExt.h"
#include "tests/support/ScratchFolder.h"

class ScratchFolderTest : public testing::Test {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    }

    ScratchFolder scratch;
    std::filesystem::path folder = scratch.Path();
};

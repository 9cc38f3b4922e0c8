/*
 * Checks how many files CountOtherDigitCounts finds beside a name that share its leading text and
 * extension but have a different number of digits.
 */
#include "sequence/OtherDigitCounts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

using korvane::CountOtherDigitCounts;

namespace {

TEST(OtherDigitCounts, CountsWhatTheNumberedSearchLeavesOut) {
    const struct {
        const char* row;
        std::vector<std::string> files;
        std::string name;
        int count;
    } kCases[] = {
        {"wave1 to wave24 from a one-digit name", {}, "wave3.obj", 15},
        {"wave1 to wave24 from a two-digit name", {}, "wave12.obj", 9},
        {"padded and unpadded",
         {"pad0001.obj", "pad0002.obj", "pad3.obj", "pad04.obj"},
         "pad0001.obj",
         2},
        {"no siblings", {"solo0001.obj"}, "solo0001.obj", 0},
        {"other leading text, extension or a folder do not count",
         {"mesh0001.obj", "mesh7.obj", "mesh_b12.obj", "mesh12.ply", "mesh13.obj.bak",
          "mesh14.OBJ"},
         "mesh0001.obj",
         2},
        {"no digits", {"take.obj", "take1.obj"}, "take.obj", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.row);
        TempFolder folder;
        // From wave3 the two-digit names wave10 to wave24 make 15; from wave12 the one-digit names
        // make 9. Rows with other leading text must not count these files.
        for (int i = 1; i <= 24; ++i) folder.Write("wave" + std::to_string(i) + ".obj");
        for (const auto& file : c.files) folder.Write(file);
        // A folder with a fitting name: mesh0001.obj must still give 2, from mesh7.obj and
        // mesh14.OBJ, whose extension differs only in case.
        folder.MakeFolder("mesh15.obj");
        EXPECT_EQ(CountOtherDigitCounts(folder.Wide(c.name)), c.count);
    }
}

}  // namespace

// The verbose log: level, indent, node prefix, quiet mode and the line limit.
#include "host/INode.h"
#include "tests/cache/CacheTestSupport.h"

using korvane::GetVerbose;

namespace {

// Inherits its set-up unchanged from CacheTest; the suite has a name of its own so that the log
// tests are grouped apart.
class VerboseTest : public CacheTest {};

TEST_F(VerboseTest, LevelZeroWritesNothing) {
    GetVerbose().SetLevel(0);
    GetVerbose().Print(1, 0, nullptr, L"x");
    EXPECT_TRUE(listener->Lines().empty());
}

TEST_F(VerboseTest, LevelIndentAndNode) {
    INode* node = GetCOREInterface()->GetScene().AddNode(GetCOREInterface()->GetRootNode(), 77, L"Korvane001");
    GetVerbose().Print(1, 0, node, L"Loading Cache...");
    // Each indent step is three spaces, so 2 gives six, and without a node there is no name
    // prefix.
    GetVerbose().Print(1, 2, nullptr, L"%d cached meshes", 4);
    GetVerbose().Print(2, 0, nullptr, L"too detailed");
    // A level below zero silences the log just as zero does, even for a message of detail 1.
    GetVerbose().SetLevel(-1);
    GetVerbose().Print(1, 0, nullptr, L"silenced");
    EXPECT_EQ(listener->Lines(), (std::vector<std::wstring>{L"Korvane001: Loading Cache...\n", L"      4 cached meshes\n"}));
}

TEST_F(VerboseTest, CacheLoadNamesTheNode) {
    Korvane& k = ListObject(2);
    INode* node = GetCOREInterface()->GetScene().CreateObjectNode(&k, L"Korvane");
    // LoadCache gets a path and no node, so the prefix shows that the object finds its own node.
    k.LoadCache(Path("none.kvc"));
    ASSERT_FALSE(listener->Lines().empty());
    EXPECT_EQ(listener->Lines()[0], node->GetName() + L": Loading Cache...\n");
}

TEST_F(VerboseTest, QuietModeWritesNothing) {
    GetCOREInterface()->SetQuietMode(true);
    GetVerbose().Print(1, 0, nullptr, L"x");
    EXPECT_TRUE(listener->Lines().empty());
}

TEST_F(VerboseTest, LongLinesAreCutAndKeepTheirEnd) {
    const std::wstring longText(2000, L'a');
    GetVerbose().Print(1, 1, nullptr, L"%ls", longText.c_str());
    ASSERT_EQ(listener->Lines().size(), 1u);
    const std::wstring line = listener->Lines()[0];
    // The limit counts indent and newline too: 3 spaces, 508 letters and the newline make 512.
    EXPECT_EQ(line.size(), 512u);
    EXPECT_EQ(line.back(), L'\n');
    EXPECT_EQ(line.substr(0, 4), L"   a");
}

}  // namespace

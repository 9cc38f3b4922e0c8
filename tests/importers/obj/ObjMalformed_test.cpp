// Bad OBJ input fails the import with a reason, never a crash; cancelling stops it.
#include <gtest/gtest.h>

#include "tests/importers/obj/ObjTestSupport.h"

namespace {

struct MalformedCase {
    const char* name;
    std::string text;
    const char* reason;  // a part of the error text
};

const std::string kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

class ObjMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(ObjMalformed, FailsWithAReason) {
    const ObjImportResult result = ImportObjText(GetParam().text);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(GetParam().reason), std::string::npos) << result.error;
    EXPECT_EQ(result.mesh.getNumVerts(), 0);
    EXPECT_EQ(result.mesh.getNumFaces(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObjMalformed,
    testing::Values(MalformedCase{"Empty", "", "no vertices"},
                    MalformedCase{"Garbage", "\x01\x7f\xff garbage \x00\x13 not obj\n%%%%\n", "no vertices"},
                    MalformedCase{"TruncatedVertex", "v 0 0 0\nv 1 0 0\nv 0 1", "a vertex without three coordinates in line 3"},
                    MalformedCase{"TruncatedFace", kTriangle + "f 1 2", "a face with fewer than three corners"},
                    MalformedCase{"VertexNotANumber", "v 0 zero 0\n", "a vertex without three coordinates"},
                    MalformedCase{"IndexZero", kTriangle + "f 0 1 2\n", "a face vertex index out of range"},
                    MalformedCase{"IndexPastTheEnd", kTriangle + "f 1 2 4\n", "a face vertex index out of range in line 4"},
                    MalformedCase{"RelativeBeforeTheStart", kTriangle + "f -1 -2 -4\n", "out of range"},
                    MalformedCase{"HugeIndex", kTriangle + "f 1 2 99999999999999999999999\n", "not an index"},
                    MalformedCase{"TextureVertexOutOfRange", kTriangle + "vt 0 0\nf 1/1 2/2 3/1\n",
                                  "a texture vertex index out of range"},
                    MalformedCase{"NormalOutOfRange", kTriangle + "vn 0 0 1\nf 1//1 2//1 3//9\n", "a normal index out of range"},
                    MalformedCase{"CornerWithJunk", kTriangle + "f 1 2x 3\n", "not an index"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

TEST(ObjMalformed, MissingFileFails) {
    const ObjImportResult result = ImportObjFile(L"/no/such/folder/model.obj");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("not found"), std::string::npos);
}

// Every prefix of a valid file either imports or fails cleanly.
TEST(ObjMalformed, EveryTruncationImportsOrFails) {
    const std::string text =
        "mtllib none.mtl\no a\nv 0 0 0 1 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\n"
        "usemtl x\ns 1\nf 1/1/1 2/2/1 3/1/1 4/2/1\nf -1 -2 \\\n -3\n";
    ObjTempFolder folder;
    for (size_t length = 0; length <= text.size(); ++length) {
        const ObjImportResult result = ImportObjFile(folder.Write("cut.obj", text.substr(0, length)));
        if (!result.ok) {
            EXPECT_FALSE(result.error.empty()) << length;
        }
    }
}

class CountingProgress : public ImportProgressCallback {
public:
    explicit CountingProgress(int cancelAtCall) : cancelAtCall(cancelAtCall) {}
    bool Progress(int32_t percent) override {
        percents.push_back(percent);
        return static_cast<int>(percents.size()) == cancelAtCall;
    }
    int cancelAtCall;
    std::vector<int32_t> percents;
};

std::wstring WriteManyChunks(const ObjTempFolder& folder) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "v 0.125 0.25 0.5\nf -1 -1 -1\n";
    return folder.Write("many.obj", text);
}

TEST(ObjProgress, ReportsRisingPercentsUpTo100) {
    ObjTempFolder folder;
    CountingProgress progress(0);
    const ObjImportResult result = ImportObjFile(WriteManyChunks(folder), L"", &progress);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_GE(progress.percents.size(), 3u);
    EXPECT_LE(progress.percents.size(), 102u);
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
    EXPECT_EQ(progress.percents.front(), 0);
    EXPECT_EQ(progress.percents.back(), 100);
}

TEST(ObjProgress, CancelStopsTheImport) {
    ObjTempFolder folder;
    const std::wstring path = WriteManyChunks(folder);
    for (int cancelAt : {1, 2, 3}) {
        CountingProgress progress(cancelAt);
        const ObjImportResult result = ImportObjFile(path, L"", &progress);
        EXPECT_FALSE(result.ok) << cancelAt;
        EXPECT_EQ(result.error, "cancelled");
        EXPECT_EQ(progress.percents.size(), static_cast<size_t>(cancelAt));
        EXPECT_EQ(result.mesh.getNumFaces(), 0);
    }
}

}  // namespace

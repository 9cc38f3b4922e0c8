// Merging cache files of parts of one sequence, on files the writer makes: the parts' records
// join in index order, an overlap must hold the same bytes, and a part that any reader refuses
// is refused.
#include "cachefile/MergeCacheFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cachefile/CacheFileFormat.h"
#include "cachefile/CacheFileWriter.h"
#include "cachefile/ScanCacheFile.h"
#include "platform/Text.h"
#include "tests/support/ScratchFolder.h"

using korvane::CacheFileMerge;
using korvane::CacheFileRecord;
using korvane::CacheFileScanOptions;
using korvane::CacheFileWriter;
using korvane::kCacheChunk;
using korvane::kCacheChunkEnd;
using korvane::kCacheFileEnd;
using korvane::MergeCacheFiles;
using korvane::ScanCacheFile;

namespace {

// A triangle whose first vertex lies at x.
Mesh Triangle(float x) {
    Mesh mesh;
    mesh.setNumVerts(3);
    mesh.verts[0] = Point3(x, 0, 0);
    mesh.verts[1] = Point3(1, 0, 0);
    mesh.verts[2] = Point3(0, 1, 0);
    mesh.setNumFaces(1);
    mesh.faces[0] = Face{};  // a resize leaves the new faces as memory held them
    mesh.faces[0].setVerts(0, 1, 2);
    return mesh;
}

// Builds small parts with the real writer and reads results back with the real scanner, so the
// tests hold the merge to the same format as both of them.
class MergeCacheFilesTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (scratch.Path() / name).string(); }
    // A part of the four-entry sequence holding the given meshes by index.
    std::string Part(const std::string& name, const std::vector<std::pair<int32_t, Mesh>>& meshes,
                     const std::wstring& base = L"/shots/a0001.obj") const {
        // Writes one complete file: header, a single chunk with its record count, the records in
        // the order given, then both end markers. The entry list is the same for all parts, so
        // they count as one sequence unless the base path differs.
        CacheFileWriter writer;
        EXPECT_TRUE(writer.Open(platform::Utf8ToWide(Path(name))));
        writer.WriteHeader(base,
                           {L".\\a0001.obj", L".\\a0002.obj", L".\\a0003.obj", L".\\a0004.obj"});
        writer.WriteInt(kCacheChunk);
        writer.WriteInt(int32_t(meshes.size()));
        for (const auto& [index, mesh] : meshes) writer.WriteMeshRecord(index, mesh, nullptr);
        writer.WriteInt(kCacheChunkEnd);
        writer.WriteInt(kCacheFileEnd);
        EXPECT_TRUE(writer.Close());
        return Path(name);
    }
    // Collects the record indices in file order through the scan's callback, and fails the test if
    // the scan does not find the file sound.
    std::vector<int32_t> Indices(const std::string& path) const {
        std::vector<int32_t> indices;
        CacheFileScanOptions options;
        options.record = [&](CacheFileRecord& record) { indices.push_back(record.index); };
        EXPECT_TRUE(ScanCacheFile(platform::Utf8ToWide(path), options).Sound());
        return indices;
    }
    ScratchFolder scratch;
};

TEST_F(MergeCacheFilesTest, PartsJoinInIndexOrderAndAnEqualOverlapOnce) {
    // The later part is passed first, so the order of the result must come from the indices and
    // not from the arguments. Both parts hold index 2 with equal bytes, so four records become
    // three. Index 1 stays without a record, though the sequence still counts four entries.
    const std::string late = Part("late.kvc", {{2, Triangle(2)}, {3, Triangle(3)}});
    const std::string early = Part("early.kvc", {{0, Triangle(0)}, {2, Triangle(2)}});
    const CacheFileMerge merged = MergeCacheFiles({late, early}, Path("all.kvc"));
    ASSERT_TRUE(merged.ok) << merged.error;
    EXPECT_EQ(merged.records, 3);
    EXPECT_EQ(merged.entries, 4);
    EXPECT_EQ(Indices(Path("all.kvc")), (std::vector<int32_t>{0, 2, 3}));

    // The one-run file of the same meshes is the merged file, byte for byte.
    Part("one.kvc", {{0, Triangle(0)}, {2, Triangle(2)}, {3, Triangle(3)}});
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(bytes(Path("all.kvc")), bytes(Path("one.kvc")));
}

TEST_F(MergeCacheFilesTest, PartsThatDoNotFitAreRefusedAndNothingIsWritten) {
    const std::string first = Part("first.kvc", {{0, Triangle(0)}, {1, Triangle(1)}});
    // With three vertices the highest valid index is 2, so a face that names 3 is damaged. The
    // writer still writes it, which leaves the refusal to the merge.
    Mesh outside = Triangle(1);
    outside.faces[0].setVerts(0, 1, 3);
    const struct {
        const char* name;
        // A function, not a path, so that each part is written when its row runs and a failure in
        // making it is reported under the row's name.
        std::function<std::string()> second;
        std::string error;
    } rows[] = {
        {"an overlap that differs",
         [&] {
             // Differs from the first part's record 1 in one coordinate: the first vertex lies at
             // 5, not 1.
             return Part("moved.kvc", {{1, Triangle(5)}});
         },
         "hold different records for index 1"},
        {"another sequence",
         [&] {
             return Part("other.kvc", {{2, Triangle(2)}}, L"/elsewhere/a0001.obj");
         },
         "describe different sequences"},
        {"a face past its array",
         [&] {
             return Part("outside.kvc", {{2, outside}});
         },
         "outside.kvc: damaged: record 0 (index 2): face 0 names vertex 3 of 3"},
        {"a missing part", [&] { return Path("missing.kvc"); }, "missing.kvc: cannot read"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CacheFileMerge merged = MergeCacheFiles({first, row.second()}, Path("all.kvc"));
        EXPECT_FALSE(merged.ok);
        // A search for part of the message, since the full text may also hold the scratch folder's
        // path.
        EXPECT_NE(merged.error.find(row.error), std::string::npos) << merged.error;
        EXPECT_FALSE(std::filesystem::exists(Path("all.kvc")));
        // The temporary name next to the target must be gone too, so that a refused merge leaves
        // nothing behind. As the rows share one target, a leftover would also fail the rows after
        // it.
        EXPECT_FALSE(std::filesystem::exists(Path(".all.kvc.tmp")));
    }
}

}  // namespace

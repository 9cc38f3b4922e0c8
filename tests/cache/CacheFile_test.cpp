// Cache files: golden bytes of small files, round trips, every failure of the format, damaged
// counts and truncation at every length.
#include <algorithm>
#include <cstring>
#include <fstream>

#include "cachefile/CacheFileFormat.h"
#include "platform/FileMapping.h"
#include "tests/cache/CacheTestSupport.h"
#include "tests/support/KorvaneTestAccess.h"
#include "tests/support/TempNames.h"

using korvane::GetVerbose;
using korvane::ProgressMode;

namespace {

// The bytes of a cache file, item by item.
struct Bytes {
    // Grows in call order, so a chain of calls reads like the file itself. Tests also append to it
    // or resize it directly to build damaged records.
    std::string data;
    // Copies the four bytes as they lie in memory, so the expected files take the byte order of
    // the machine that runs the test.
    Bytes& Int(int32_t v) { return Raw(&v, 4); }
    Bytes& Float(float v) { return Raw(&v, 4); }
    Bytes& Byte(uint8_t v) { return Raw(&v, 1); }
    // A string is its length and then its characters, without a terminator. The length counts
    // UTF-16 units, not bytes: L"c" becomes the int 1 and two bytes, six in total.
    Bytes& Str(const std::wstring& text) {
        // The conversion fixes the unit at two bytes; wchar_t itself is wider on some platforms,
        // and its raw bytes would not match the file there.
        const std::u16string units = platform::WideToUtf16(text);
        Int(int32_t(units.size()));
        return Raw(units.data(), units.size() * 2);
    }
    // The other writers all end up here. Returning *this is what lets the calls be chained.
    Bytes& Raw(const void* p, size_t n) {
        data.append(static_cast<const char*>(p), n);
        return *this;
    }
    // Magic, version, base path and entries, cache chunk, mesh count.
    Bytes& Header(const std::wstring& base, const std::vector<std::wstring>& entries, int32_t meshes,
                  int32_t version = 2) {
        // The 7 leaves out the literal's closing NUL, which is not part of the magic.
        Raw("KVCACHE", 7).Int(version).Str(base).Int(int32_t(entries.size()));
        for (const auto& e : entries) Str(e);
        // The mesh count is written as given and not checked against what follows, so a test can
        // announce two records and supply one.
        return Int(0xFF).Int(meshes);
    }
    // Marker, index, vertices and faces of a mesh.
    Bytes& Geometry(int32_t index, const Mesh& m) {
        // The arrays go out as raw memory: 12 bytes a vertex and 20 bytes a face. The record is
        // still open afterwards; normals, channels and the material block are appended by the
        // caller, in that order.
        Int(0xFF00).Int(index).Int(m.getNumVerts()).Raw(m.verts.data(), m.verts.size() * 12);
        return Int(m.getNumFaces()).Raw(m.faces.data(), m.faces.size() * 20);
    }
    // Two separate markers: the first closes the cache chunk, the second the file. The failure
    // rows below damage or drop them one at a time, and the load logs a different line for either.
    Bytes& End() { return Int(0x770000FF).Int(0x77777777); }
};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so a failed save shows up as a mismatch in the comparison.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream closes on return, so a load that follows finds the whole content. Truncating matters
// because the same name is reused: a shorter file must not keep the tail of a longer one.
void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Checks both directions against the same bytes: Save must produce what Bytes spells out, and Load
// feeds such bytes to a new object whose cache and list are then examined.
class CacheFileTest : public CacheTest {
protected:
    // Matches the list that ListObject(n) gives an object, in the relative form stored in the
    // file: Entries(2) is .\mesh0.obj and .\mesh1.obj.
    std::vector<std::wstring> Entries(int n) {
        std::vector<std::wstring> e;
        for (int i = 0; i < n; ++i) e.push_back(L".\\mesh" + std::to_wstring(i) + L".obj");
        return e;
    }
    // Saves in quiet mode and returns the file's bytes.
    std::string Save(Korvane& k) {
        // EXPECT rather than ASSERT, so a failed save still reaches the line that turns quiet mode
        // off again.
        GetCOREInterface()->SetQuietMode(true);
        EXPECT_TRUE(k.SaveCache(Path("out.kvc")));
        GetCOREInterface()->SetQuietMode(false);
        return ReadAll(folder / "out.kvc");
    }
    // Loads bytes into a fresh object of count entries, quiet or under the dialog.
    bool Load(const std::string& bytes, bool quiet, int count = 2) {
        // Replaces object: a reference obtained from ListObject before this call refers to the
        // retired object afterwards, not to the one that was loaded into.
        WriteAll(folder / "in.kvc", bytes);
        if (object) retired.emplace_back(object);  // its meshes may still be compared
        ListObject(count);
        GetCOREInterface()->SetQuietMode(quiet);
        // The result is kept in a variable so that quiet mode can be switched off before
        // returning; a caller's failing ASSERT then cannot leave it on.
        const bool ok = object->LoadCache(Path("in.kvc"));
        GetCOREInterface()->SetQuietMode(false);
        return ok;
    }
    // Retired objects go before the base class takes down its surroundings. An object belongs in
    // retired once at most, since each entry gets its own DeleteThis.
    void TearDown() override {
        for (Korvane* k : retired) k->DeleteThis();
        CacheTest::TearDown();
    }
    std::vector<Korvane*> retired;
    MaterialSet OneMaterial(const MaterialRecord& m) {
        MaterialSet set;
        set.materials.push_back(m);
        return set;
    }
};

// The smallest record: geometry, then 170, which opens the material block, and a material count of
// 0.
TEST_F(CacheFileTest, MeshWithoutNormalsChannelsOrMaterials) {
    Korvane& k = ListObject(2);
    Mesh* mesh = MakeMesh(4);
    Access::Cache(k).PutMesh(1, mesh);
    Bytes expected;
    // The expected bytes come from the same mesh the cache holds, so the comparison tests the
    // layout and not the shape that MakeMesh chose.
    expected.Header(Path("list.ofl"), Entries(2), 1).Geometry(1, *mesh).Int(170).Int(0).End();
    EXPECT_EQ(Save(k), expected.data);

    ASSERT_TRUE(Load(expected.data, true));
    ASSERT_EQ(object->CachedCount(), 1);
    const Mesh* back = Access::State(*object).CachedMesh(1);
    ASSERT_NE(back, nullptr);
    // MakeMesh(4) has four vertices of 12 bytes and two faces of 20 bytes, which gives the sizes
    // compared here.
    EXPECT_EQ(std::memcmp(back->verts.data(), mesh->verts.data(), 4 * 12), 0);
    EXPECT_EQ(std::memcmp(back->faces.data(), mesh->faces.data(), 2 * 20), 0);
    // A block with no materials still counts as having materials. A record without the block does
    // not, as RecordWithoutMaterialBlock below shows.
    EXPECT_TRUE(Access::Cache(*object).HasMaterials(1));
}

// Each row saves one material, compares the bytes, loads them again and compares the record. The
// two directions differ where the format drops a value, so a row carries its own expected result
// for reading.
TEST_F(CacheFileTest, MaterialTable) {
    MaterialRecord plain;
    plain.name = L"plain";
    MaterialRecord withC = plain;
    withC.name = L"c";
    // Setting colorC brings out two properties: code 3 with the three colour floats, and code 4
    // with valueB, even though valueB is still 0.
    withC.colorC = Color(0, 0, 0.5f);
    MaterialRecord onlyB = plain;
    onlyB.name = L"b";
    // valueB is written along with colorC and not for its own sake, so this 2.0 is lost on saving
    // and reads back as the default.
    onlyB.valueB = 2.0f;
    MaterialRecord tiled = plain;
    tiled.name = L"t";
    tiled.textures[1].file = L"a.png";
    // A tiling that is not 1 adds the 100 item, whose last two floats are the u and v tilings,
    // here 2 and 2.
    tiled.textures[1].uTiling = tiled.textures[1].vTiling = 2.0f;
    MaterialRecord wOnly = plain;
    wOnly.name = L"w";
    wOnly.textures[3].file = L"b.png";
    wOnly.textures[3].amount = 0.5f;
    wOnly.textures[3].mapFlag = true;
    // The 3.0 is enough to bring out the 100 item, yet the item has no room for it: it ends with u
    // and v at 1, and w reads back as 1.
    wOnly.textures[3].wTiling = 3.0f;
    wOnly.textures[2].file = L"not stored";  // kind 2 has no code

    struct Row {
        const char* what;
        MaterialRecord material;
        Bytes bytes;
        MaterialRecord readBack;
    } rows[] = {
        {"every field at its default", plain, Bytes().Int(0xAA00).Str(L"plain").Int(0x7700AA00), plain},
        {"colorC writes valueB", withC,
         Bytes().Int(0xAA00).Str(L"c").Int(3).Float(0).Float(0).Float(0.5f).Int(4).Float(0).Int(0x7700AA00), withC},
        {"valueB alone is not stored", onlyB, Bytes().Int(0xAA00).Str(L"b").Int(0x7700AA00), plain},
        {"tilings (2, 2, 1)", tiled,
         Bytes().Int(0xAA00).Str(L"t").Int(11).Str(L"a.png").Float(1).Int(100).Float(0).Float(0).Float(2).Float(2)
             .Int(0x7700AA00),
         tiled},
        {"wTiling alone writes u and v unchanged", wOnly,
         Bytes().Int(0xAA00).Str(L"w").Int(13).Str(L"b.png").Float(0.5f).Byte(1).Int(100).Float(0).Float(0)
             .Float(1).Float(1).Int(0x7700AA00),
         wOnly},
    };
    // Rows are addressed by position here, so inserting or reordering rows means changing these
    // indices. The first change leaves a plain material named b: its valueB of 2.0 did not reach
    // the file.
    rows[2].readBack.name = L"b";
    rows[4].readBack.textures[3].wTiling = 1.0f;
    // The texture of kind 2 has to be removed outright; an entry left in the expected record would
    // make it unequal to one that has none.
    rows[4].readBack.textures.erase(2);

    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Saving works on a fresh object for each row, so no material from the row before can slip
        // into the file.
        if (object) retired.push_back(object);
        Korvane& k = ListObject(1);
        Mesh* mesh = MakeMesh(3);
        Access::Cache(k).PutMesh(0, mesh);
        Access::Cache(k).PutMaterials(0, OneMaterial(row.material));
        Bytes expected;
        expected.Header(Path("list.ofl"), Entries(1), 1).Geometry(0, *mesh).Int(170).Int(1);
        expected.data += row.bytes.data;
        expected.End();
        EXPECT_EQ(Save(k), expected.data);

        ASSERT_TRUE(Load(expected.data, true, 1));
        const MaterialSet back = Access::State(*object).CachedMaterials(0);
        // An ASSERT, because the next line reads element 0 and would run past an empty vector.
        ASSERT_EQ(back.materials.size(), 1u);
        EXPECT_EQ(back.materials[0], row.readBack);
    }
}

// Meshes are put in as 5, 0, 1 and must come out as 0, 1, 5. The five indices without a mesh take
// no space: eight entries are listed, but the count says 3.
TEST_F(CacheFileTest, ThreeOfEightIndicesInAscendingOrder) {
    Korvane& k = ListObject(8);
    Mesh* meshes[3] = {MakeMesh(3, 5), MakeMesh(3), MakeMesh(4, 1)};
    Access::Cache(k).PutMesh(5, meshes[0]);
    Access::Cache(k).PutMesh(0, meshes[1]);
    Access::Cache(k).PutMesh(1, meshes[2]);
    Bytes expected;
    expected.Header(Path("list.ofl"), Entries(8), 3);
    expected.Geometry(0, *meshes[1]).Int(170).Int(0);
    expected.Geometry(1, *meshes[2]).Int(170).Int(0);
    expected.Geometry(5, *meshes[0]).Int(170).Int(0);
    expected.End();
    EXPECT_EQ(Save(k), expected.data);
    ASSERT_TRUE(Load(expected.data, true, 8));
    std::vector<uint64_t> indices;
    for (const auto& [index, mesh] : Access::Cache(*object).Meshes()) indices.push_back(index);
    EXPECT_EQ(indices, (std::vector<uint64_t>{0, 1, 5}));
}

TEST_F(CacheFileTest, NormalsAndChannelsRoundTrip) {
    Korvane& k = ListObject(2);
    Mesh* mesh = MakeMesh(5);
    MeshNormalSpec* normals = mesh->SpecifyNormals();
    normals->SetNumNormals(2);
    normals->Normal(0) = Point3(0, 0, 1);
    normals->Normal(1) = Point3(0, 1, 0);
    // MakeMesh(5) has three faces, and normals, vertex colours and map channels are given three as
    // well. Map faces that differ in number from the mesh's faces make a record damaged on
    // reading.
    normals->SetNumFaces(3);
    for (int f = 0; f < 3; ++f) normals->Face(f) = MeshNormalFace{{0, 1, 0}, MeshNormalFace::kSpecified};
    mesh->setNumVertCol(2);
    mesh->vertCol()[0] = Point3(1, 0, 0);
    mesh->vertCol()[1] = Point3(0, 1, 0);
    mesh->setNumVCFaces(3);
    for (int f = 0; f < 3; ++f) mesh->vcFace()[f].setTVerts(0, 1, f % 2);
    // One negative channel and one positive, so that both the sign of the stored number and the
    // order of the channels are tested.
    for (int c : {-2, 1}) {
        mesh->setMapSupport(c, true);
        mesh->setNumMapVerts(c, 3);
        for (int v = 0; v < 3; ++v) mesh->mapVerts(c)[v] = Point3(float(v), float(c), 0);
        for (int f = 0; f < 3; ++f) mesh->mapFaces(c)[f].setTVerts(f, 0, 2);
    }
    mesh->setMapSupport(7, true);  // supported without map vertices: no record
    Access::Cache(k).PutMesh(0, mesh);

    Bytes expected;
    expected.Header(Path("list.ofl"), Entries(2), 1).Geometry(0, *mesh);
    // Two normals of 12 bytes make 24, three normal faces of 16 bytes make 48.
    expected.Int(0xFF0000).Int(2).Raw(normals->GetNormalArray(), 24).Int(3).Raw(normals->GetFaceArray(), 48);
    // The marker is above the largest int32_t, hence the cast; its bit pattern is what lands in
    // the file. The 3 counts vertex colours and channels -2 and 1, but not the empty channel 7.
    expected.Int(int32_t(0xFF000000)).Int(3);
    // The vertex colours are stored as channel 0 and come first, ahead of the negative channel; -2
    // and 1 follow in ascending order.
    for (int c : {0, -2, 1})
        expected.Int(c).Int(mesh->getNumMapVerts(c)).Raw(mesh->mapVerts(c), mesh->getNumMapVerts(c) * 12).Int(3)
            .Raw(mesh->mapFaces(c), 36);
    expected.Int(170).Int(0).End();
    EXPECT_EQ(Save(k), expected.data);

    ASSERT_TRUE(Load(expected.data, true));
    const Mesh* back = Access::State(*object).CachedMesh(0);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetSpecifiedNormals(), nullptr);
    EXPECT_EQ(back->GetSpecifiedNormals()->GetNumNormals(), 2);
    EXPECT_EQ(back->GetSpecifiedNormals()->GetFaceArray()[2].GetNormalID(1), 1);
    for (int c : {0, -2, 1}) {
        // Must stop the test on a mismatch: the comparisons below take their length from the
        // loaded mesh and would read past the original's arrays if it had more.
        ASSERT_EQ(back->getNumMapVerts(c), mesh->getNumMapVerts(c)) << c;
        EXPECT_EQ(std::memcmp(back->mapVerts(c), mesh->mapVerts(c), back->getNumMapVerts(c) * 12), 0) << c;
        EXPECT_EQ(std::memcmp(back->mapFaces(c), mesh->mapFaces(c), 36), 0) << c;
    }
    EXPECT_FALSE(back->mapSupport(7));
}

TEST_F(CacheFileTest, MeshWithoutVerticesIsNeitherCountedNorWritten) {
    Korvane& k = ListObject(2);
    Access::Cache(k).PutMesh(0, new Mesh());
    Mesh* mesh = MakeMesh(3);
    Access::Cache(k).PutMesh(1, mesh);
    Bytes expected;
    // The header must say 1 although the cache holds two meshes. With a count of 2, a reader would
    // look for a second record and find the end marker instead.
    expected.Header(Path("list.ofl"), Entries(2), 1).Geometry(1, *mesh).Int(170).Int(0).End();
    EXPECT_EQ(Save(k), expected.data);
}

// The first record stops after its faces, so the next int is the second record's 0xFF00. The
// reader has to notice that it is no material marker and leave it for the next record, otherwise
// that record is lost.
TEST_F(CacheFileTest, RecordWithoutMaterialBlockLeavesTheNextMarker) {
    Mesh* a = MakeMesh(3);
    Mesh* b = MakeMesh(4);
    Bytes file;
    file.Header(Path("list.ofl"), Entries(2), 2).Geometry(0, *a).Geometry(1, *b).Int(170).Int(0).End();
    ASSERT_TRUE(Load(file.data, false));
    EXPECT_EQ(object->CachedCount(), 2);
    EXPECT_FALSE(Access::Cache(*object).HasMaterials(0));
    EXPECT_TRUE(Access::Cache(*object).HasMaterials(1));
    EXPECT_FALSE(Logged(L"cache-file - geometry-chunk not found"));
    EXPECT_FALSE(Logged(L"Cache-file - end of cache-chunk not found"));
    // These meshes were copied into the bytes and not handed to a cache, so the test still owns
    // them.
    delete a;
    delete b;
}

// The object starts with five entries and ends with the two from the file. Only a.obj exists on
// disk, yet b.obj is adopted too and resolved against the folder of the stored base path.
TEST_F(CacheFileTest, LoadAdoptsTheStoredList) {
    std::filesystem::create_directories(folder / "sub");
    WriteObj(folder / "sub" / "a.obj", 3);
    Mesh* a = MakeMesh(3);
    Bytes file;
    file.Header(Path("base.ofl"), {L".\\sub\\a.obj", L".\\sub\\b.obj"}, 1).Geometry(0, *a).Int(170).Int(0).End();
    ASSERT_TRUE(Load(file.data, false, 5));
    ASSERT_EQ(object->Sequence().Count(), 2);
    std::wstring second = object->Sequence().PathAt(1).value_or(L"");
    // Brings both separators to one form, so the comparison does not depend on which of them the
    // resolved path uses.
    std::replace(second.begin(), second.end(), L'\\', L'/');
    EXPECT_EQ(second, Path("sub/b.obj"));
    EXPECT_EQ(object->pblock2->GetAssetUser(kParamFilename).GetFileName(), Path("base.ofl"));
    EXPECT_EQ(object->pblock2->GetDesc()->GetParamDef(kParamFilename)->options.at(0xC0000011), Path("base.ofl"));
    EXPECT_EQ(object->CachedCount(), 1);
    EXPECT_EQ(LogLines().front(), L"Loading Cache...");
    EXPECT_TRUE(Logged(L"reading 1 cached meshes"));
    delete a;
}

// Each row: a file's bytes, what the load logs, its quiet result and the meshes kept. A damaged
// file keeps the records before the damage and reports false: the cache is incomplete.
TEST_F(CacheFileTest, EveryFailureOfALoad) {
    Mesh* m = MakeMesh(3);
    const Bytes good = Bytes().Geometry(0, *m).Int(170).Int(0);
    // The count is independent of the records passed in, and the end markers are left to the row,
    // so a row can cut or falsify either.
    auto file = [&](const Bytes& records, int32_t count, int32_t version = 2) {
        Bytes b;
        b.Header(Path("list.ofl"), Entries(2), count, version);
        b.data += records.data;
        return b;
    };
    Bytes cutAfterEntries;
    // Names another base path and a single entry, then stops before the cache chunk. If such a
    // list were adopted, the object would hold one entry and fail the check for two below.
    cutAfterEntries.Raw("KVCACHE", 7).Int(2).Str(Path("other.ofl")).Int(1).Str(L".\\x.obj");
    Bytes material = Bytes().Geometry(1, *m).Int(170).Int(0);  // the second record
    // Drops the last four bytes, the material count of 0, and leaves the 170 as the last item. The
    // two variants below add a count of 1 and then their own damage.
    material.data.resize(material.data.size() - 4);
    Bytes wrongMaterialMarker = material;
    wrongMaterialMarker.Int(1).Int(0xAB00);
    Bytes unknownProperty = material;
    unknownProperty.Int(1).Int(0xAA00).Str(L"m").Int(9).Float(1);
    Mesh* badFace = MakeMesh(3);
    // The mesh has three vertices, so valid indices are 0 to 2. This one is 1073741824, far
    // outside the array if it were used unchecked.
    badFace->faces[0].v[2] = 1u << 30;
    const Bytes faceOutside = Bytes(good).Geometry(1, *badFace).Int(170).Int(0);
    // The file lists two entries, which allows indices 0 and 1; 5 has no entry to belong to.
    const Bytes indexOutside = Bytes(good).Geometry(5, *m).Int(170).Int(0);
    const Bytes indexTwice = Bytes(good).Geometry(0, *m).Int(170).Int(0);

    struct Row {
        const char* what;
        std::string bytes;
        std::wstring log;
        bool result;
        int meshes;
    } rows[] = {
        {"wrong header", "KVCACHX" + file(good, 1).End().data.substr(7), L"Cache-file - wrong header", false, 0},
        {"version 3", file(good, 1, 3).End().data, L"Main cache-file - wrong file version", false, 0},
        {"version -1", file(good, 1, -1).End().data, L"Main cache-file - wrong file version", false, 0},
        {"version 0 reads as 2", file(good, 1, 0).End().data, L"reading 1 cached meshes", true, 1},
        {"version 1 reads as 2", file(good, 1, 1).End().data, L"reading 1 cached meshes", true, 1},
        {"cut after its entries", cutAfterEntries.data, L"cache-file - cache-chunk not found", false, 0},
        {"no record marker", file(Bytes(good).Int(0x1234), 2).End().data, L"cache-file - geometry-chunk not found",
         false, 1},
        {"no material marker", file(Bytes(good).Raw(wrongMaterialMarker.data.data(), wrongMaterialMarker.data.size()), 2)
                                   .End().data,
         L"Cache-file - submaterial-chunk not found", false, 1},
        {"unknown material property",
         file(Bytes(good).Raw(unknownProperty.data.data(), unknownProperty.data.size()), 2).End().data,
         L"Cache-file - unknown material property", false, 1},
        {"a face naming a vertex past the mesh", file(faceOutside, 2).End().data,
         L"cache-file - geometry-chunk not found", false, 1},
        {"an index outside the entries", file(indexOutside, 2).End().data, L"cache-file - geometry-chunk not found",
         false, 1},
        {"an index twice", file(indexTwice, 2).End().data, L"cache-file - geometry-chunk not found", false, 1},
        {"no end of chunk", file(good, 1).Int(0x770000FE).Int(0x77777777).data,
         L"Cache-file - end of cache-chunk not found", false, 1},
        {"no end of file", file(good, 1).Int(0x770000FF).data, L"Cache-file - EOF-marker not found", false, 1},
        {"missing file", "", L"", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The line expected from this row must not be found among those of the row before.
        listener->lines.clear();
        // Cannot go through Load, which would create the file first. The old object is deleted at
        // once rather than retired, as nothing refers to its meshes any more.
        if (std::string(row.what) == "missing file") {
            if (object) object->DeleteThis();
            ListObject(2);
            EXPECT_FALSE(object->LoadCache(Path("nothing.kvc")));
            EXPECT_TRUE(Logged(L"The system cannot find the file specified."));
            GetCOREInterface()->SetQuietMode(true);
            EXPECT_FALSE(object->LoadCache(Path("nothing.kvc")));
            GetCOREInterface()->SetQuietMode(false);
            continue;
        }
        EXPECT_EQ(Load(row.bytes, false), row.result);  // under the dialog too: a failure is no success
        EXPECT_TRUE(Logged(row.log));
        EXPECT_EQ(object->CachedCount(), row.meshes);
        if (!row.result) {
            EXPECT_EQ(object->Sequence().Count(), 2);  // the list stays
        }
        EXPECT_EQ(Load(row.bytes, true), row.result);
        EXPECT_EQ(object->CachedCount(), row.meshes);
    }
    delete badFace;
    delete m;
}

// One wrong int where the second record should start gives three log lines: after the missing
// record, the reader still checks for the end of the chunk and the end of the file and reports
// both.
TEST_F(CacheFileTest, AFailedRecordLogsBothMissingMarkers) {
    Mesh* m = MakeMesh(3);
    Bytes file;
    file.Header(Path("list.ofl"), Entries(2), 2).Geometry(0, *m).Int(170).Int(0).Int(0x4444);
    EXPECT_FALSE(Load(file.data, false));
    for (const wchar_t* line : {L"cache-file - geometry-chunk not found", L"Cache-file - end of cache-chunk not found",
                                L"Cache-file - EOF-marker not found"})
        EXPECT_TRUE(Logged(line)) << platform::WideToUtf8(line);
    delete m;
}

// Counts no file can hold, and map faces that do not match the faces, make the record damaged.
TEST_F(CacheFileTest, DamagedCountsStopReadingAndKeepWhatWasRead) {
    Mesh* m = MakeMesh(3);
    const Bytes first = Bytes().Geometry(0, *m).Int(170).Int(0);
    // Puts an intact record for index 0 in front, so that a row also proves the damage behind it
    // does not cost what was already read.
    auto record = [&](std::function<void(Bytes&)> body) {
        Bytes b = first;
        body(b);
        return b;
    };
    // In order: vertex counts of -5 and 0x7FFFFFFF, then damaged counts of faces, normals and
    // channels, channel number 120, two map faces on a mesh with none, then a damaged material
    // count and the string lengths -3 and 999999. The second would need 2147483647 * 12 bytes,
    // about 24 GiB, and overflows a 32-bit size.
    const Bytes rows[] = {
        record([](Bytes& b) { b.Int(0xFF00).Int(1).Int(-5); }),
        record([](Bytes& b) { b.Int(0xFF00).Int(1).Int(0x7FFFFFFF); }),
        record([](Bytes& b) { b.Int(0xFF00).Int(1).Int(0).Int(1000000); }),
        record([](Bytes& b) { b.Int(0xFF00).Int(1).Int(0).Int(0).Int(0xFF0000).Int(-1); }),
        record([](Bytes& b) { b.Int(0xFF00).Int(1).Int(0).Int(0).Int(int32_t(0xFF000000)).Int(0x10000000); }),
        record([](Bytes& b) { b.Int(0xFF00).Int(1).Int(0).Int(0).Int(int32_t(0xFF000000)).Int(1).Int(120); }),
        record([](Bytes& b) { b.Int(0xFF00).Int(1).Int(0).Int(0).Int(int32_t(0xFF000000)).Int(1).Int(1).Int(0).Int(2); }),
        record([](Bytes& b) { b.Int(0xFF00).Int(1).Int(0).Int(0).Int(170).Int(0x40000000); }),
        record([](Bytes& b) { b.Int(0xFF00).Int(1).Int(0).Int(0).Int(170).Int(1).Int(0xAA00).Int(-3); }),
        record([](Bytes& b) { b.Int(0xFF00).Int(1).Int(0).Int(0).Int(170).Int(1).Int(0xAA00).Int(0).Int(11).Int(999999); }),
    };
    int row = 0;
    for (const Bytes& records : rows) {
        SCOPED_TRACE(row++);
        Bytes file;
        file.Header(Path("list.ofl"), Entries(2), 2);
        file.data += records.data;
        // Zeros behind the damage give the reader something to go on with. Channel 120 would
        // otherwise read as an empty channel with no vertices and no faces, so it is the number
        // itself that must be refused.
        file.data += std::string(64, '\0');
        file.End();
        listener->lines.clear();
        EXPECT_FALSE(Load(file.data, false));
        // The same line for all rows: damage inside a record is reported as if the record were not
        // there.
        EXPECT_TRUE(Logged(L"cache-file - geometry-chunk not found"));
        EXPECT_EQ(object->CachedCount(), 1);
    }
    delete m;
}

TEST_F(CacheFileTest, DamagedEntryCountLeavesTheList) {
    Bytes file;
    // Announces 536870912 entries and supplies one. Their length fields alone would take 2 GiB, so
    // the count cannot be true, and the object keeps its own two entries.
    file.Raw("KVCACHE", 7).Int(2).Str(L"x").Int(0x20000000).Str(L"a");
    EXPECT_FALSE(Load(file.data, true));
    EXPECT_EQ(object->Sequence().Count(), 2);
}

// Loads every prefix of one file, from empty to complete. The records are built with a map
// channel, a colour and an offset texture so that cuts fall inside many kinds of item.
TEST_F(CacheFileTest, TruncatedAtEveryLengthKeepsTheRecordsBeforeTheCut) {
    Korvane& k = ListObject(3);
    for (int i = 0; i < 3; ++i) {
        Mesh* m = MakeMesh(4 + i, float(i));
        m->setNumTVerts(2);
        // New map faces must equal the mesh's faces in number, or the uncut file would already
        // count as damaged.
        m->setNumTVFaces(m->getNumFaces());
        for (int f = 0; f < m->getNumFaces(); ++f) m->mapFaces(1)[f].setTVerts(0, 1, 1);  // new faces hold nothing
        Access::Cache(k).PutMesh(i, m);
        MaterialRecord material;
        material.name = L"m";
        material.colorA = Color(1, 0, 0);
        material.textures[3].file = L"t.png";
        material.textures[3].uOffset = 0.5f;
        Access::Cache(k).PutMaterials(i, OneMaterial(material));
    }
    const std::string whole = Save(k);
    GetVerbose().SetLevel(0);
    int previous = 0;
    // The bound is inclusive: the last round loads the whole file and is the one that must
    // succeed.
    for (size_t length = 0; length <= whole.size(); ++length) {
        const bool ok = Load(whole.substr(0, length), true, 3);
        const int count = object->CachedCount();
        // One more byte can complete a record but must not lose one, so the count climbs from 0 to
        // 3 without falling back.
        EXPECT_GE(count, previous) << length;
        EXPECT_LE(count, 3) << length;
        EXPECT_EQ(ok, length == whole.size()) << length;  // every cut is damage
        previous = count;
    }
    EXPECT_EQ(previous, 3);
}

// Only NUL and separators are refused: the characters Windows forbids name files here.
TEST_F(CacheFileTest, NamesThePlatformAllowsSaveAndLoad) {
    for (const char* name : {"take 1:2/bob's walk.kvc", "say \"hi\" <now>|*?/tab\tand\nline.kvc"}) {
        SCOPED_TRACE(name);
        // The part before the slash is a folder and has to exist, since a save does not create it;
        // SaveFailures below expects a refusal in that case.
        std::filesystem::create_directories((folder / name).parent_path());
        Korvane& k = ListObject(2);
        Access::Cache(k).PutMesh(1, MakeMesh(4));
        GetCOREInterface()->SetQuietMode(true);
        EXPECT_TRUE(k.SaveCache(Path(name)));
        retired.emplace_back(object);
        // A new object with an empty cache, so the one mesh counted below must come from the file.
        ListObject(2);
        EXPECT_TRUE(object->LoadCache(Path(name)));
        GetCOREInterface()->SetQuietMode(false);
        EXPECT_EQ(object->CachedCount(), 1);
        EXPECT_FALSE(Logged(L"Illegal characters in filename"));
        retired.emplace_back(object);
        // The object is in retired now. Clearing the pointer keeps it from being treated as the
        // current object as well and released twice.
        object = nullptr;
    }
}

TEST_F(CacheFileTest, SaveFailures) {
    Korvane& k = ListObject(2);
    Access::Cache(k).PutMesh(0, MakeMesh(3));
    struct Row {
        std::wstring file;
        std::wstring log;
    } rows[] = {
        {std::wstring(L"C:\\di\0r\\a.kvc", 13), L"Illegal characters in filename (6)"},
        {L"dir\\a.kvc", L"Illegal characters in filename (1)"},
        {Path("adir"), L"Cannot create cache-file"},  // a folder is in the way
    };
    std::filesystem::create_directories(folder / "adir");
    GetCOREInterface()->SetQuietMode(true);
    // The quiet run comes first and checks the results alone; the loop below repeats the saves for
    // their log lines.
    for (const Row& row : rows) EXPECT_FALSE(k.SaveCache(row.file));
    GetCOREInterface()->SetQuietMode(false);
    for (const Row& row : rows) {
        listener->lines.clear();
        EXPECT_FALSE(k.SaveCache(row.file));
        EXPECT_TRUE(Logged(row.log)) << platform::WideToUtf8(row.log);
        // Cuts the first six characters, the length of "DONE (", off the last line and puts them
        // back. This holds if that line began with them, whatever follows the bracket. A last line
        // shorter than six characters would make substr throw.
        EXPECT_TRUE(Logged(L"DONE (" + LogLines().back().substr(6)));
    }
    // A missing folder is named as the reason, in the log and in a message box.
    listener->lines.clear();
    EXPECT_FALSE(k.SaveCache(Path("missing/a.kvc")));
    const std::wstring reason = L"Cannot save the cache: the folder " + Path("missing") + L" does not exist.";
    // The box texts are not cleared in this test, so exactly one also says that the failures above
    // opened no box.
    ASSERT_EQ(boxes->texts.size(), 1u);
    EXPECT_EQ(boxes->texts[0], L"rkKorvane: " + reason);
    EXPECT_TRUE(Logged(reason));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "adir"));
    // The failed save to adir must leave no temporary file next to the folder, and the folder
    // itself must still be there.
    EXPECT_EQ(TemporariesOf(folder, "adir"), std::vector<std::string>{});
    EXPECT_FALSE(k.SaveCache(L""));
    EXPECT_FALSE(k.LoadCache(L""));
}

TEST_F(CacheFileTest, CancelledSaveLeavesThePreviousFile) {
    WriteAll(folder / "out.kvc", "previous");
    Korvane& k = ListObject(3);
    for (int i = 0; i < 3; ++i) Access::Cache(k).PutMesh(i, MakeMesh(3));
    // Reports Escape as held at each query, so the save sees the key the first time it asks.
    struct EscapeHeld : IKeyStateService {
        bool IsKeyDown(int key) override { return key == VK_ESCAPE; }
    };
    GetHostServices().SetKeyState(std::make_unique<EscapeHeld>());
    // The key alone does not cancel: it brings up the question checked below, and this is the
    // answer to it.
    boxes->answer = IDYES;
    EXPECT_FALSE(k.SaveCache(Path("out.kvc")));  // a cancelled save is no success
    // Taken out before the checks, so the held key does not reach later operations or tests.
    GetHostServices().SetKeyState(nullptr);
    EXPECT_EQ(ReadAll(folder / "out.kvc"), "previous");
    EXPECT_EQ(TemporariesOf(folder, "out.kvc"), std::vector<std::string>{});
    EXPECT_EQ(boxes->texts.front(), L"Question: Cancel Caching");
    // The request has to be gone once the save is over, or it would cancel the next operation too.
    EXPECT_FALSE(Access::Progress(k).CancelRequested());
    EXPECT_EQ(LogLines().back().substr(0, 10), L"CANCELED (");
}

// While background work runs, a build's mesh from the cache is a copy of its own: a cache file
// that gives a record twice makes its reader replace that mesh, maybe while the build reads it.
TEST_F(CacheFileTest, ABuildDuringBackgroundWorkTakesACopyOfTheCachedMesh) {
    Korvane& k = ListObject(2);
    Access::Cache(k).PutMesh(0, MakeMesh(5));
    // Import lends the cache's own mesh; in the other three modes the caller gets a copy and has
    // to delete it, which owns tells it.
    const struct {
        ProgressMode mode;
        bool copied;
    } rows[] = {{ProgressMode::Import, false}, {ProgressMode::LoadingCache, true}, {ProgressMode::Caching, true},
                {ProgressMode::SavingCache, true}};
    for (const auto& row : rows) {
        Access::Progress(k).SetMode(row.mode);
        MaterialSet set;
        bool owns = false;
        Mesh* got = Access::AcquireMesh(k, 0, set, owns);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(owns, row.copied);
        // The lent mesh still belongs to the cache; deleting it here would leave the cache with a
        // dangling pointer.
        if (!owns) continue;
        Access::Cache(k).PutMesh(0, MakeMesh(5));  // as the reader does for the record given again
        // The copy is read after the cached mesh was replaced. Had the build been given the
        // cache's pointer, this would touch a mesh the cache no longer holds.
        EXPECT_EQ(got->getNumVerts(), 5);
        delete got;
    }
    Access::Progress(k).SetMode(ProgressMode::Import);
}

// Cancel pressed as the dialog opens, before its timer starts the reader or writer: the load
// keeps the cache and the list as they were, the save the file on disk; neither claims success.
TEST_F(CacheFileTest, ACancelBeforeTheWorkStartsLeavesCacheListAndFileAsTheyWere) {
    Korvane& source = ListObject(3);
    for (int i = 0; i < 3; ++i) Access::Cache(source).PutMesh(i, MakeMesh(3 + i));
    const std::string bytes = Save(source);
    WriteAll(folder / "in.kvc", bytes);
    retired.emplace_back(object);
    Korvane& k = ListObject(5);
    // Index 4 lies outside the three entries of the file, and nine vertices match none of its
    // meshes, so even a partly applied load would show.
    Access::Cache(k).PutMesh(4, MakeMesh(9));
    WriteAll(folder / "out.kvc", "previous");
    // The line that ends the operation (a rebuild after the load may log the files it lacks).
    const auto ended = [&](const std::wstring& how) {
        const std::vector<std::wstring> lines = LogLines();
        listener->lines.clear();
        return std::count_if(lines.begin(), lines.end(), [&](const std::wstring& line) {
                   return line.rfind(how + L" (", 0) == 0;
               }) == 1;
    };
    progress->cancelBeforeWork = true;
    listener->lines.clear();
    EXPECT_FALSE(k.LoadCache(Path("in.kvc")));
    EXPECT_TRUE(ended(L"CANCELED"));
    EXPECT_FALSE(k.SaveCache(Path("out.kvc")));
    EXPECT_TRUE(ended(L"CANCELED"));
    progress->cancelBeforeWork = false;
    // Both operations opened the dialog, so both were cancelled there and did not fail on the way
    // to it. It is checked before the third load adds a run of its own.
    EXPECT_EQ(progress->modalRuns, 2);
    EXPECT_EQ(k.Sequence().Count(), 5);
    EXPECT_EQ(k.CachedCount(), 1);
    ASSERT_NE(Access::State(k).CachedMesh(4), nullptr);
    EXPECT_EQ(Access::State(k).CachedMesh(4)->getNumVerts(), 9);
    EXPECT_EQ(ReadAll(folder / "out.kvc"), "previous");
    EXPECT_FALSE(Access::Progress(k).CancelRequested());
    EXPECT_TRUE(k.LoadCache(Path("in.kvc")));  // the next operation is not cancelled
    // The three meshes of the file have taken the place of the single one at index 4.
    EXPECT_EQ(k.CachedCount(), 3);
    EXPECT_TRUE(ended(L"DONE"));
}

TEST_F(CacheFileTest, SavedFileIsExactlyItsContent) {
    Korvane& k = ListObject(2);
    // The vertices alone take 30000 * 12 = 360000 bytes, well above the two windows of 65536 bytes
    // asked for below.
    Access::Cache(k).PutMesh(0, MakeMesh(30000));  // more than one window
    const std::string bytes = Save(k);
    ASSERT_GT(bytes.size(), 65536u * 2);
    // The end markers are the last eight bytes on disk, so nothing follows the content, such as
    // the unused rest of a window.
    EXPECT_EQ(bytes.substr(bytes.size() - 8), Bytes().End().data);
    EXPECT_EQ(std::filesystem::file_size(folder / "out.kvc"), bytes.size());
    ASSERT_TRUE(Load(bytes, true));
    EXPECT_EQ(Access::State(*object).CachedMesh(0)->getNumVerts(), 30000);
}

}  // namespace

/*
 * Drives an object from its filename parameter to the mesh it shows, with fake importers and
 * recorded message boxes. Setting the filename builds the sequence and a first mesh at once;
 * ObjectValidity then brings up the mesh for a time, from a file or from the cache. Files are
 * written with different vertex counts, so the count tells which file is shown, while the import
 * counter tells whether a file was read. The order in which frames are visited matters, since it
 * decides what is cached and which file is current.
 */
#include "tests/support/FakeImporter.h"
#include "host/Services.h"
#include "registry/ImporterRegistry.h"
#include "platform/SystemInfo.h"
#include "tests/support/KorvaneTestAccess.h"

using korvane::kNoFile;
using korvane::LastImporterOptions;

namespace {

// Answers with IDOK at once, so no dialog can halt a test, and keeps caption and text joined by a
// colon. It refers to the fixture's vector and must not be used after that is gone.
class RecordingMessageBoxes : public IMessageBoxService {
public:
    explicit RecordingMessageBoxes(std::vector<std::wstring>& out) : texts(out) {}
    int MessageBox(void*, const std::wstring& text, const std::wstring& caption, unsigned) override {
        texts.push_back(caption + L": " + text);
        return IDOK;
    }
    std::vector<std::wstring>& texts;
};

class UpdateTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        GetHostServices().SetMessageBoxes(std::make_unique<RecordingMessageBoxes>(messages));
        AddImporter({L"obj"});
        AddImporter({L"ply"});
    }
    void TearDown() override {
        // The object goes first, while the services and importers it may use are still in place.
        // The recorder is then taken out because it refers to a member of this fixture, and the
        // memory override because it would reach later tests.
        if (obj) obj->DeleteThis();
        GetHostServices().SetMessageBoxes(nullptr);
        platform::SetMemoryStatusOverride(std::nullopt);
        ImportTest::TearDown();
    }
    // The first call creates the object and later calls give the same one another filename, which
    // lets a test check what survives a change of link.
    Korvane& Link(const std::wstring& name) {
        if (!obj) obj = new Korvane(false);
        obj->pblock2->SetValue(kParamFilename, 0, name.c_str());
        return *obj;
    }
    std::vector<std::wstring> messages;
    Korvane* obj = nullptr;
};

TEST_F(UpdateTest, NumberedSequenceResetsPlaybackToItsLength) {
    for (int i = 1; i <= 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "shot%04d.obj", i);
        Write(name, i);
    }
    // Has the number 9 too, but without the padding to four digits, so it does not join the
    // sequence: the count stays 12.
    Write("shot9.obj", 1);
    Korvane& k = Link(platform::Utf8ToWide((folder / "shot0009.obj").string()));
    EXPECT_EQ(k.Sequence().Count(), 12);
    // Twelve files play on frames 0 to 11, hence an end of 11 and not 12.
    EXPECT_EQ(k.pblock2->GetFloat(kParamPlaybackEnd), 11.0f);
    EXPECT_EQ(k.mesh.getNumVerts(), 1);  // frame 0 shows shot0001
    EXPECT_TRUE(messages.empty());
}

TEST_F(UpdateTest, EachTimeShowsItsFile) {
    const std::wstring first = Write("a0001.obj", 3);
    Write("a0002.obj", 4);
    Write("a0003.obj", 5);
    Korvane& k = Link(first);
    // Times are in ticks, so a frame number has to be multiplied before it is passed on.
    const int tpf = GetTicksPerFrame();
    // Going back to frame 1 checks that the shown file follows the time in both directions. Frame
    // 7 lies past the third file and adds nothing to the cache, so three meshes are cached
    // afterwards.
    const std::pair<int, int> rows[] = {{0, 3}, {1, 4}, {2, 5}, {1, 4}, {7, 0}};  // frame 7: blank
    for (auto [frame, verts] : rows) {
        k.ObjectValidity(frame * tpf);
        EXPECT_EQ(k.mesh.getNumVerts(), verts) << "frame " << frame;
    }
    EXPECT_EQ(k.CachedCount(), 3);
    const int imports = FakeImports::count;
    k.ObjectValidity(0);
    EXPECT_EQ(FakeImports::count, imports);  // played from the cache
}

// A frame played from the cache says whether its file is still there when asked, though the
// build looked at no file.
TEST_F(UpdateTest, FileExistsFollowsTheFileOfACachedFrame) {
    const std::wstring first = Write("a0001.obj", 3);
    Write("a0002.obj", 4);
    Korvane& k = Link(first);
    const int tpf = GetTicksPerFrame();
    // Moves on to the second file, so that the return to frame 0 below is a real change of frame
    // served by the cache.
    k.ObjectValidity(tpf);
    EXPECT_TRUE(Access::State(k).FileExists());
    std::filesystem::remove(folder / "a0001.obj");
    k.ObjectValidity(0);  // from the cache
    EXPECT_EQ(k.mesh.getNumVerts(), 3);
    EXPECT_FALSE(Access::State(k).FileExists());
    k.ObjectValidity(tpf);
    EXPECT_TRUE(Access::State(k).FileExists());
    std::filesystem::remove(folder / "a0002.obj");
    // Without this the mesh of the second file would still be played. Visiting frame 0 first makes
    // the request for frame 1 a change of frame again, which must now go to the deleted file.
    k.ClearCache();
    k.ObjectValidity(0);
    k.ObjectValidity(tpf);  // imports nothing now
    EXPECT_EQ(k.mesh.getNumVerts(), 0);
    EXPECT_FALSE(Access::State(k).FileExists());
}

TEST_F(UpdateTest, UnsupportedTypeKeepsThePreviousSequence) {
    const std::wstring first = Write("a0001.obj", 3);
    Write("a0002.obj", 4);
    Korvane& k = Link(first);
    ASSERT_EQ(k.mesh.getNumVerts(), 3);
    Link(platform::Utf8ToWide((folder / "model.XYZ").string()));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], L"rkKorvane: \"model.XYZ\" is not a supported File-Type");
    EXPECT_EQ(k.Sequence().Count(), 2);
    // The refused name leaves the two files in place but forgets which one was shown, so the next
    // ObjectValidity builds the mesh again and shows the first file.
    EXPECT_EQ(Access::LastIndex(k), kNoFile);
    k.ObjectValidity(0);
    EXPECT_EQ(k.mesh.getNumVerts(), 3);
}

TEST_F(UpdateTest, ListFileIsAcceptedWithoutAnImporterForIt) {
    Write("a.obj", 6);
    // The first entry asks for one quarter turn and a scale of 2. The comment line gives no entry,
    // but the missing file does, so the sequence has two.
    std::ofstream(folder / "shots.OFL") << "a.obj|+|2\n# comment\nmissing.obj\n";
    Korvane& k = Link(platform::Utf8ToWide((folder / "shots.OFL").string()));
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(k.Sequence().Count(), 2);
    EXPECT_EQ(Access::Sequence(k).QuarterTurnsAt(0), 1);
    EXPECT_EQ(k.mesh.getNumVerts(), 6);
    // The turn takes (x, y, z) to (x, -z, y), so (5, 5, 5) becomes (5, -5, 5), and the scale makes
    // it (10, -10, 10).
    EXPECT_EQ(k.mesh.verts[5], Point3(10, -10, 10));  // (5,5,5) turned once and scaled by 2
    k.ObjectValidity(GetTicksPerFrame());
    EXPECT_FALSE(Access::State(k).FileExists());
    EXPECT_EQ(k.mesh.getNumVerts(), 0);
}

TEST_F(UpdateTest, AdmissionFollowsTheFreeMemoryRule) {
    const std::wstring first = Write("a0001.obj", 3);
    Write("a0002.obj", 4);
    // Has to be set before Link, because linking already imports a file and decides whether to
    // cache it.
    platform::SetMemoryStatusOverride(platform::MemoryStatus{(5ull << 30) / 2, 8ull << 30});  // 2.5 GiB free
    Korvane& k = Link(first);
    EXPECT_EQ(k.CachedCount(), 0);  // freeMem 3: refused, the build freed the mesh
    // With the limit lowered to 2, the 2.5 GiB free are enough, and the next imported mesh is
    // admitted.
    k.pblock2->SetValue(kParamFreeMem, 0, 2);
    k.ObjectValidity(GetTicksPerFrame());
    EXPECT_EQ(k.CachedCount(), 1);
    k.pblock2->SetValue(kParamUseCache, 0, 0);
    MaterialSet set;
    bool callerOwns = false;
    // With the cache switched off, the mesh is handed to the caller, who must delete it; the mesh
    // cached earlier stays where it is.
    Mesh* m = Access::ImportFile(k, 0, set, callerOwns);
    EXPECT_TRUE(callerOwns);
    EXPECT_EQ(k.CachedCount(), 1);
    delete m;
}

TEST_F(UpdateTest, SingleFileIsNeverCachedAndKeepsItsMaterials) {
    const std::wstring single = Write("take.obj", 2);
    // The name has no number, so it forms a sequence of one. Its mesh is not cached, yet the
    // materials of the import must remain available.
    Korvane& k = Link(single);
    EXPECT_EQ(k.Sequence().Count(), 1);
    EXPECT_EQ(k.CachedCount(), 0);
    ASSERT_EQ(Access::CurrentMaterials(k).materialFiles.size(), 1u);
    EXPECT_EQ(Access::CurrentMaterials(k).materialFiles[0], single + L".mtl");
}

TEST_F(UpdateTest, ConfiguringAnotherExtensionDropsOnlyItsMeshes) {
    Write("a.obj", 3);
    Write("b.ply", 4);
    std::ofstream(folder / "mixed.ofl") << "a.obj\nb.ply\n";
    Korvane& k = Link(platform::Utf8ToWide((folder / "mixed.ofl").string()));
    // Frame 1 is visited before frame 0 so that both meshes are cached and the OBJ file ends up as
    // the current one.
    k.ObjectValidity(GetTicksPerFrame());
    k.ObjectValidity(0);  // the OBJ file is the current one
    ASSERT_EQ(k.CachedCount(), 2);

    const int imports = FakeImports::count;
    // The index follows the order in which SetUp added the importers: 0 is obj, 1 is ply. As the
    // current file is not a PLY file, its cached mesh is dropped without a new import.
    k.ConfigureImporter(1);  // the PLY importer: not the current file's
    EXPECT_EQ(Access::LookupOptions(k, L"PLY"), L"configured");
    EXPECT_EQ(LastImporterOptions().at(L"PLY"), L"configured");
    EXPECT_EQ(k.CachedCount(), 1);
    EXPECT_NE(Access::State(k).CachedMesh(0), nullptr);
    EXPECT_EQ(FakeImports::count, imports);  // no reload

    // ConfigureImporter is given no time, so the host's time is moved to frame 1 as well; the
    // reload below then brings back the mesh at index 1.
    GetCOREInterface()->SetTime(GetTicksPerFrame(), false);
    k.ObjectValidity(GetTicksPerFrame());
    EXPECT_EQ(FakeImports::lastOptions, L"configured");
    Access::State(k).SetImporterOptions(L"PLY", L"");
    // Two records exist, so 7 is taken as 1, the PLY importer. This time the current file belongs
    // to it, so the whole cache is emptied and the shown frame imported again.
    k.ConfigureImporter(7);  // past the end: the last record, now the current file's
    EXPECT_EQ(k.CachedCount(), 1);  // reloaded: emptied, then the current frame again
    EXPECT_NE(Access::State(k).CachedMesh(1), nullptr);
    // These options outlive the object, so they are cleared to keep them from later tests.
    LastImporterOptions().clear();
}

TEST_F(UpdateTest, ReloadOfTheCurrentFrameImportsOnlyItsFilesAgain) {
    const std::wstring first = Write("a0001.obj", 3);
    Write("a0002.obj", 4);
    Write("a0003.obj", 5);
    Korvane& k = Link(first);
    k.ObjectValidity(GetTicksPerFrame());
    k.ObjectValidity(2 * GetTicksPerFrame());
    ASSERT_EQ(k.CachedCount(), 3);
    // The host's time and the object's last evaluated time are both put on frame 1, so that the
    // reload means the second file.
    GetCOREInterface()->SetTime(GetTicksPerFrame(), false);
    k.ObjectValidity(GetTicksPerFrame());
    Write("a0002.obj", 7);  // changed on disk; the cache still holds the old mesh
    const int imports = FakeImports::count;
    k.ReloadCurrentFrame();
    // One import more, while the cache still holds three meshes: the other two files were neither
    // dropped nor read again.
    EXPECT_EQ(FakeImports::count, imports + 1);
    EXPECT_EQ(k.mesh.getNumVerts(), 7);
    EXPECT_EQ(k.CachedCount(), 3);
    EXPECT_EQ(k.pblock2->GetFloat(kParamPlaybackEnd), 2.0f);
}

}  // namespace

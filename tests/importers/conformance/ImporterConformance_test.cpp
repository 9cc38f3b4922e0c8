// What the object relies on from every importer plug-in, run over all four plug-in files: the
// class it registers, an import of a small file, progress that rises to 100 on the calling
// thread, a cancel at any report that fails the import with "cancelled" and an empty mesh, and
// the reasons for names that are no readable file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "host/ClassId.h"
#include "tests/importers/conformance/PluginImporters.h"
#include "tests/support/ImporterTestSupport.h"

namespace fs = std::filesystem;

namespace {

// One row per format variant and not per plug-in: the PLY and STL plug-ins each have an ascii and
// a binary row, so every test here runs through both kinds of file.
struct ImporterCase {
    const char* name;
    const char* plugin;  // file name in the plug-in folder
    const wchar_t* className;
    const char* extension;  // the extension its files get here
    // A file big enough for several progress reports, and the triangles it holds.
    std::function<std::string()> bigFile;
    int bigFileFaces;
};

std::string BigObj() {
    std::string text;
    // All three corners are the same vertex. Such a triangle has no area but must still be
    // counted, which gives the 100000 faces of the table.
    for (int i = 0; i < 100000; ++i) text += "v 0.125 0.25 0.5\nf -1 -1 -1\n";
    return text;
}

std::string BigPly() {
    std::string text =
        "ply\nformat ascii 1.0\nelement vertex 90000\nproperty float x\nproperty float y\n"
        "property float z\nelement face 90000\nproperty list uchar int "
        "vertex_indices\nend_header\n";
    // A grid of 300 by 300 points: vertex 301 lies at x = 1, y = 1, and the last one, 89999, at x
    // = 299, y = 299.
    for (int i = 0; i < 90000; ++i)
        text += std::to_string(i % 300) + " " + std::to_string(i / 300) + " 0.5\n";
    // The corners wrap round, so face 89999 uses the vertices 89999, 0 and 1 and no index leaves
    // the range.
    for (int i = 0; i < 90000; ++i)
        text += "3 " + std::to_string(i) + " " + std::to_string((i + 1) % 90000) + " " +
                std::to_string((i + 2) % 90000) + "\n";
    return text;
}

// The same grid and faces as BigPly, written in binary, so both rows of the table expect 90000
// faces.
std::string BigBinaryPly() {
    std::string bytes =
        "ply\nformat binary_little_endian 1.0\nelement vertex 90000\nproperty float x\n"
        "property float y\nproperty float z\nelement face 90000\n"
        "property list uchar int vertex_indices\nend_header\n";
    for (int i = 0; i < 90000; ++i) {
        const float xyz[3] = {float(i % 300), float(i / 300), 0.5f};
        bytes.append(reinterpret_cast<const char*>(xyz), sizeof xyz);
    }
    for (int i = 0; i < 90000; ++i) {
        const int32_t corners[3] = {i, (i + 1) % 90000, (i + 2) % 90000};
        // The number of corners, a single byte as the uchar in the header demands.
        bytes += '\3';
        bytes.append(reinterpret_cast<const char*>(corners), sizeof corners);
    }
    return bytes;
}

std::string BigAsciiStl() {
    std::string text = "solid big\n";
    for (int t = 0; t < 50000; ++t) {
        const std::string x = std::to_string(t);
        // Facet 7 gets the corners (7, 0, 0), (7.5, 0, 0) and (7, 1, 0): the ".5" is joined to the
        // digits of x.
        text += "facet normal 0 0 1\nouter loop\nvertex " + x + " 0 0\nvertex " + x +
                ".5 0 0\nvertex " + x + " 1 0\nendloop\nendfacet\n";
    }
    return text + "endsolid big\n";
}

std::string BigStl() {
    const uint32_t facets = 200000;
    // 10000084 bytes in all: 84 before the first facet and 50 for each. The header stays zero, so
    // it does not start with "solid" as an ascii file does.
    std::string bytes(84 + 50 * size_t(facets), '\0');
    std::memcpy(bytes.data() + 80, &facets, 4);
    for (uint32_t t = 0; t < facets; ++t) {
        float corners[9] = {float(t), 0, 0, float(t) + 1, 0, 0, float(t), 1, 0};
        std::memcpy(bytes.data() + 84 + 50 * size_t(t) + 12, corners, sizeof corners);
    }
    return bytes;
}

// This one is read from the fixtures and not generated. If it cannot be opened the result is an
// empty string, and the import that follows has to fail.
std::string SmallDae() {
    std::ifstream in(fs::path(KORVANE_FIXTURES) / "assimp" / "nodes.dae", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first column becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores. The face counts must be changed together with the loops of the functions
// beside them.
const ImporterCase kImporters[] = {
    {"obj", "obj.dli", L"Wavefront OBJ", "obj", BigObj, 100000},
    {"ply_ascii", "ply.dli", L"Stanford PLY", "ply", BigPly, 90000},
    {"ply_binary", "ply.dli", L"Stanford PLY", "ply", BigBinaryPly, 90000},
    {"stl_binary", "stl.dli", L"Stereolithography STL", "stl", BigStl, 200000},
    {"stl_ascii", "stl.dli", L"Stereolithography STL", "stl", BigAsciiStl, 50000},
    {"dae", "assimp.dli", L"Open Asset Import Library", "dae", SmallDae, 2},
};

void PrintTo(const ImporterCase& c, std::ostream* out) {
    *out << c.name;
}

class ImporterConformance : public ScratchFolderTest,
                            public testing::WithParamInterface<ImporterCase> {
protected:
    // The base class goes first because the tests need its scratch folder. A skip in SetUp also
    // keeps the test body from running, so the bodies may take the plug-in as loaded.
    void SetUp() override {
        ScratchFolderTest::SetUp();
        file = std::string(KORVANE_PLUGIN_DIR) + "/" + GetParam().plugin;
        if (!PluginBuilt(file)) GTEST_SKIP() << "plug-in not built: " << file;
    }
    fs::path WriteBig() const {
        return Write(std::string("big.") + GetParam().extension, GetParam().bigFile());
    }

    // The path of the plug-in under test, not of the file it imports; WriteBig returns the latter.
    std::string file;
};

// Records the reports; asks to stop at the first one at or above cancelAt.
class Recorder : public ImportProgressCallback {
public:
    // The default lies above 100, the highest report expected, so a plain Recorder listens and
    // does not cancel.
    explicit Recorder(int cancelAt = 1000) : cancelAt(cancelAt) {}
    // The percentage is stored before the answer is given, so the report that cancels is itself in
    // the list. Returning true is the request to stop.
    bool Progress(int32_t percent) override {
        percents.push_back(percent);
        if (std::this_thread::get_id() != caller) otherThread = true;
        return percent >= cancelAt;
    }
    int cancelAt;
    std::vector<int32_t> percents;
    // Taken when the Recorder is built, which therefore has to happen on the thread that starts
    // the import.
    std::thread::id caller = std::this_thread::get_id();
    bool otherThread = false;
};

TEST_P(ImporterConformance, RegistersOneSceneImporterThatOffersTheExtension) {
    ClassDesc* desc = PluginClass(file);
    EXPECT_EQ(desc->SuperClassID(), SCENE_IMPORT_CLASS_ID);
    EXPECT_STREQ(desc->ClassName(), GetParam().className);
    SceneImportPtr instance = CreateImporter(file);
    // Every import in these tests goes through this interface; ImportWith reports the plug-in as
    // not loaded when the cast fails.
    ASSERT_NE(dynamic_cast<ISceneImportExt*>(instance.get()), nullptr);
    EXPECT_NE(std::wstring(instance->ShortDesc()), L"");
    // Widens the extension one character at a time, which is right for the plain ASCII extensions
    // of the table.
    const std::wstring wanted(GetParam().extension,
                              GetParam().extension + std::strlen(GetParam().extension));
    bool offered = false;
    // The comparison binds tighter than |=, and because wanted is a wstring it compares the text
    // and not the pointers.
    for (int i = 0; i < instance->ExtCount(); ++i) offered |= instance->Ext(i) == wanted;
    EXPECT_TRUE(offered);
}

TEST_P(ImporterConformance, ImportsWithProgressRisingTo100OnTheCallingThread) {
    Recorder progress;
    const PluginImport result = ImportWith(file, WriteBig(), L"up=z", &progress);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.mesh.getNumFaces(), GetParam().bigFileFaces);
    // Also guards the calls to front and back below, which need a list that is not empty.
    ASSERT_GE(progress.percents.size(), 2u);
    // The values from 0 to 100 are 101 reports; the limit leaves room for one more, so an importer
    // that reports per line or per block of data fails.
    EXPECT_LE(progress.percents.size(), 102u);
    EXPECT_EQ(progress.percents.front(), 0);
    EXPECT_EQ(progress.percents.back(), 100);
    // Repeated values pass; only a step backwards fails.
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
    EXPECT_FALSE(progress.otherThread);
}

// 100 is always reported, so every threshold is reached; the first, the second (while or just
// after the file is read), a middle and the last report are all points where the importer must
// stop.
TEST_P(ImporterConformance, CancelAtAnyReportFailsWithAnEmptyMesh) {
    const fs::path path = WriteBig();
    // An import that is not cancelled comes first, to learn which percentages this importer really
    // reports.
    Recorder whole;
    ASSERT_TRUE(ImportWith(file, path, L"up=z", &whole).ok);
    // With the reports 0, 20, 40, 60, 80, 100 the thresholds are 0, 20, 60 and 100. An importer
    // that gives only 0 and 100 is cancelled at 0 once and at 100 three times.
    for (int threshold : {0, whole.percents[1], whole.percents[whole.percents.size() / 2], 100}) {
        Recorder progress(threshold);
        const PluginImport result = ImportWith(file, path, L"up=z", &progress);
        EXPECT_FALSE(result.ok) << threshold;
        EXPECT_EQ(result.error, "cancelled") << threshold;
        EXPECT_EQ(result.warnings, "") << threshold;
        ASSERT_FALSE(progress.percents.empty());
        EXPECT_GE(progress.percents.back(), threshold);
        // The report that was answered with a stop must be the only one at or above the threshold;
        // a second would mean that the importer carried on.
        EXPECT_EQ(std::count_if(progress.percents.begin(), progress.percents.end(),
                                [&](int p) { return p >= threshold; }),
                  1)
            << "reports went on after the cancel";
        // Whatever was built before the cancel must be gone, even when it came with the last
        // report and the mesh was nearly done.
        EXPECT_EQ(result.mesh.getNumVerts(), 0) << threshold;
        EXPECT_EQ(result.mesh.getNumFaces(), 0) << threshold;
    }
}

// Names that are no readable file fail at once with the reason, and a FIFO is never opened
// (opening it for reading would wait for a writer forever).
TEST_P(ImporterConformance, NamesThatAreNoReadableFileFailWithTheReason) {
    const std::string ext = GetParam().extension;
    const fs::path fifo = folder / ("pipe." + ext);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(folder / ("folder." + ext));
    // The link gives a device the extension of the plug-in. Reading /dev/zero would never reach an
    // end, so the refusal has to come before any read.
    fs::create_symlink("/dev/zero", folder / ("device." + ext));
    // The reasons are compared as whole strings, so changing the wording in an importer means
    // changing it here too.
    const std::pair<fs::path, std::string> cases[] = {
        {folder / ("missing." + ext), "cannot open: no such file or directory"},
        {fifo, "not a regular file"},
        {folder / ("device." + ext), "not a regular file"},
        {folder / ("folder." + ext), "a folder, not a file"},
    };
    for (const auto& [path, reason] : cases) {
        const PluginImport result = ImportWith(file, path);
        EXPECT_FALSE(result.ok) << path;
        EXPECT_EQ(result.error, reason) << path;
    }
}

TEST_P(ImporterConformance, UnreadableFileSaysPermissionDenied) {
    // Permission bits do not stop root from reading, so the import would succeed and the test
    // would fail for no fault of the importer.
    if (geteuid() == 0) GTEST_SKIP() << "running as root: every file is readable";
    const fs::path path = WriteBig();
    // The permissions are taken away only after the file has been written, since writing needs
    // them.
    fs::permissions(path, fs::perms::none);
    const PluginImport result = ImportWith(file, path);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "cannot open: permission denied");
}

INSTANTIATE_TEST_SUITE_P(AllImporters, ImporterConformance, testing::ValuesIn(kImporters),
                         [](const testing::TestParamInfo<ImporterCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

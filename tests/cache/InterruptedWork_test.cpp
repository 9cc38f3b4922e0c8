// One interrupter stops every kind of long work the same way: each asks it between its steps,
// stops at the first answer that it was interrupted, asks no more, keeps what it had done, takes
// the stop for a cancel and not for damage, and ends the run it started.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cache/CachingJob.h"
#include "cache/LoadMeshCache.h"
#include "cache/SaveMeshCache.h"
#include "host/script/Interpreter.h"
#include "importers/obj/ObjImporter.h"
#include "object/Korvane.h"
#include "platform/Interrupter.h"
#include "platform/Text.h"
#include "tests/cache/TestMeshes.h"
#include "tests/support/ScratchFolder.h"

using korvane::CachingJob;
using korvane::ICachingSource;
using korvane::LoadMeshCache;
using korvane::MeshCache;
using korvane::MeshCacheLoad;
using korvane::SaveMeshCache;

namespace {

// Interrupted from its at-th question on; counts what it is told.
class InterruptAt : public platform::Interrupter {
public:
    explicit InterruptAt(int at) : at(at) {}
    void Start(const wchar_t*) override { ++starts; }
    void Progress(int64_t, int64_t) override { ++reports; }
    bool WasInterrupted() override { return ++questions >= at; }
    void End() override { ++ends; }

    const int at;
    std::atomic<int> questions{0}, reports{0}, starts{0}, ends{0};
};

// Entry i imports as a small mesh; the imports never ask, so only the job's questions count.
class Triangles : public ICachingSource {
public:
    int32_t EntryCount() const override { return 50; }
    bool MemoryAllowsCaching() const override { return true; }
    bool ImportMesh(int32_t index, Mesh& mesh, MaterialSet&, platform::Interrupter&) override {
        mesh.setNumVerts(3);
        for (int v = 0; v < 3; ++v) mesh.verts[v] = Point3(float(index), float(v), 0.0f);
        return true;
    }
};

class InterruptedWorkTest : public ::testing::Test {
protected:
    std::wstring Path(const std::string& name) const {
        return platform::Utf8ToWide((scratch.Path() / name).string());
    }
    std::vector<std::wstring> Entries(int n) const {
        std::vector<std::wstring> entries;
        for (int i = 0; i < n; ++i) entries.push_back(L".\\mesh" + std::to_wstring(i) + L".obj");
        return entries;
    }
    void Fill(MeshCache& cache, int n) {
        for (int i = 0; i < n; ++i) cache.PutMesh(uint64_t(i), MakeMesh(3 + i));
    }

    ScratchFolder scratch;
    platform::CriticalSection lock;
};

TEST_F(InterruptedWorkTest, EveryWorkStopsAtItsFirstInterruptedAnswer) {
    struct Row {
        const char* work;
        int at;
        bool startsARun;  // calls Start and End
        // Runs the work; true when it stopped as a cancel, with what it had done kept.
        std::function<bool(InterruptAt&)> run;
    };
    const Row rows[] = {
        {"saving a cache file", 3, true,
         [&](InterruptAt& stop) {
             MeshCache cache;
             Fill(cache, 5);
             // A cancelled save is no failure, and nothing appears under the name.
             return SaveMeshCache(Path("saved.kvc"), Path("list.ofl"), Entries(5), cache, lock, stop, nullptr) &&
                    !std::filesystem::exists(scratch.Path() / "saved.kvc");
         }},
        {"loading a cache file", 3, true,
         [&](InterruptAt& stop) {
             MeshCache written;
             Fill(written, 5);
             platform::Interrupter nobody;
             if (!SaveMeshCache(Path("whole.kvc"), Path("list.ofl"), Entries(5), written, lock, nobody, nullptr))
                 return false;
             MeshCache read;
             const MeshCacheLoad load = LoadMeshCache(Path("whole.kvc"), read, lock, stop, nullptr);
             // The records before the stop are kept, and a cancel is no damage.
             return load.ok && read.Count() == 2;
         }},
        {"caching a sequence", 5, true,
         [&](InterruptAt& stop) {
             MeshCache cache;
             std::atomic<int32_t> workers{0};
             Triangles source;
             CachingJob(cache, lock, workers).Run(source, stop, 1);
             return cache.Count() == 4 && workers == 0;
         }},
        {"importing an OBJ through the plug-in interface", 1, false,
         [&](InterruptAt& stop) {
             std::ofstream(scratch.Path() / "t.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
             importers::ObjImporter importer;
             ImportProgressCB callback(stop);  // the object's side of the callback
             importer.SetProgressCallback(&callback);
             Mesh mesh;
             MaterialSet materials;
             FileAxis axis;
             const bool imported = importer.Import(mesh, Path("t.obj").c_str(), &axis, materials, L"");
             return !imported && importer.ImportError() == "cancelled" && mesh.getNumVerts() == 0;
         }},
        {"running a script", 1, false,
         [&](InterruptAt& stop) {
             mxs::Interpreter interpreter;
             interpreter.SetInterrupter(&stop);
             const auto outcome = interpreter.Run(L"while true do ()");
             return !outcome.ok && outcome.error.find(L"** interrupted **") != std::wstring::npos;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.work);
        InterruptAt stop(row.at);
        EXPECT_TRUE(row.run(stop));
        EXPECT_EQ(stop.questions, row.at) << "asked again after it was interrupted";
        if (row.startsARun) {
            EXPECT_EQ(stop.starts, 1);
            EXPECT_EQ(stop.ends, 1);
        }
    }
}

}  // namespace

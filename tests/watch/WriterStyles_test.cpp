// A linked OBJ file saved by the ways real programs save, read back by the real plug-in files: the
// object reloads once per save, only once the writer has closed the file, never a partial file.
// Each save names a new MTL file beside the OBJ (as exporters do per frame), so every reload
// registers another material watch in the same folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/ChangeListener.h"
#include "host/ClassDirectory.h"
#include "host/INode.h"
#include "host/Interface.h"
#include "host/MainThread.h"
#include "host/ParamBlock2.h"
#include "host/PluginLoader.h"
#include "host/Reference.h"
#include "host/SimpleObject2.h"
#include "api/KorvaneState.h"
#include "api/ParamIds.h"
#include "tests/watch/WatchTestSupport.h"

namespace {

using namespace watchtest;
using namespace std::chrono_literals;

bool LoadPlugins() {
    static PluginLoader* loader = new PluginLoader();  // kept: the class directory outlives it
    static const bool loaded = loader->LoadFile(std::string(KORVANE_PLUGIN_DIR) + "/Korvane.dlo") &&
                               loader->LoadFile(std::string(KORVANE_PLUGIN_DIR) + "/obj.dli");
    return loaded;
}

// Frame k: a strip of quads with its own face count, its material in frame<k>.mtl.
int FacesOf(int k) {
    return 2 * (400 + 37 * k);
}

// A frame whose read lasts long enough (thousands of faces) for a writer to act during it.
constexpr int kLongRead = 100;

std::string ObjText(int k) {
    std::ostringstream out;
    out << "# frame " << k << "\nmtllib frame" << k << ".mtl\nusemtl m" << k << "\n";
    const int quads = FacesOf(k) / 2;
    for (int i = 0; i <= quads; ++i) out << "v " << i << " 0 0\nv " << i << " 1 " << k << "\n";
    for (int i = 0; i < quads; ++i)
        out << "f " << 2 * i + 1 << " " << 2 * i + 3 << " " << 2 * i + 4 << " " << 2 * i + 2
            << "\n";
    return out.str();
}

std::string MtlText(int k, float red = 0.5f) {
    std::ostringstream out;
    out << "newmtl m" << k << "\nKd " << red << " 0.2 0.2\n";
    return out.str();
}

void WriteAll(int fd, const std::string& text, size_t chunk = 65536) {
    for (size_t at = 0; at < text.size(); at += chunk) {
        const size_t n = std::min(chunk, text.size() - at);
        ASSERT_EQ(write(fd, text.data() + at, n), static_cast<ssize_t>(n));
    }
}

// The writers: the system calls that cp, mv and os.replace, touch and slow exporters make.
void CopyOver(const fs::path& file, const std::string& text) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    WriteAll(fd, text);
    close(fd);
}
void RenameOver(const fs::path& file, const std::string& text) {
    const fs::path temporary = file.string() + ".part";
    CopyOver(temporary, text);
    fs::rename(temporary, file);
}
void Touch(const fs::path& file) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK, 0644);
    ASSERT_GE(fd, 0);
    futimens(fd, nullptr);
    close(fd);
}

// A Korvane object on a node, made through its class descriptor and driven through what it
// publishes.
class LinkedObject {
public:
    LinkedObject(const fs::path& file, bool materials) {
        ClassDesc* desc = GetClassDirectory().FindClassByName(L"Korvane");
        object = static_cast<SimpleObject2*>(static_cast<Animatable*>(desc->Create(false)));
        node = GetCOREInterface()->GetScene().CreateObjectNode(object, L"Korvane");
        IParamBlock2& params = *object->GetParamBlockByID(kMainParamsBlockId);
        params.SetValue(kParamMonitorFile, 0, 1);
        params.SetValue(kParamUseSequenceMaterial, 0, materials ? 1 : 0);
        params.SetValue(kParamMonitorMaterial, 0, materials ? 1 : 0);
        params.SetValue(kParamFilename, 0, Wide(file).c_str());
        object->ObjectValidity(0);
        counter = std::make_unique<ChangeListener>(object);
    }
    ~LinkedObject() {
        counter.reset();
        GetCOREInterface()->GetScene().DeleteNode(node);
    }
    IKorvaneState& State() {
        return *static_cast<IKorvaneState*>(object->GetInterface(KORVANE_STATE_INTERFACE_ID));
    }
    // Faces of the mesh evaluated now; -1 when the linked file is missing.
    int Evaluate() {
        object->ObjectValidity(0);
        return State().FileExists() ? object->mesh.getNumFaces() : -1;
    }

    SimpleObject2* object = nullptr;
    INode* node = nullptr;
    std::unique_ptr<ChangeListener> counter;
};

class WriterStyles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!LoadPlugins())
            GTEST_SKIP() << "Korvane.dlo or obj.dli not found in " << KORVANE_PLUGIN_DIR;
        GetCOREInterface()->SetQuietMode(true);
        GetCOREInterface()->SetTime(0, false);
        folder = temp.Make("take");
    }
    void TearDown() override {
        Unlink();
        GetCOREInterface()->SetQuietMode(false);
    }
    void Unlink() {
        end.reset();
        linked.reset();
        host::RunMainThreadTasks();  // reactions still queued find their objects gone
    }

    // take.obj as frame 0 (or the list take.ofl naming it) linked, and the end marker: an object
    // linked to another file of the folder, whose reaction comes after every earlier report's.
    void Link(const fs::path& file, bool materials) {
        CopyOver(folder / "frame0.mtl", MtlText(0));
        CopyOver(folder / "take.obj", ObjText(0));
        CopyOver(folder / "take.ofl", "take.obj\n");
        CopyOver(folder / "end.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        Unlink();
        shownFaces = 0;
        linked = std::make_unique<LinkedObject>(file, materials);
        end = std::make_unique<LinkedObject>(folder / "end.obj", false);
        ASSERT_EQ(linked->Evaluate(), FacesOf(0));
        WaitForWatches(folder, 1);
    }

    // The faces after each reaction that came since the last call (-1: the file is missing).
    void TakeReloads(std::vector<int>& reloads, const std::function<void(int)>& onReload) {
        for (; linked->counter->changes != 0; --linked->counter->changes) {
            reloads.push_back(linked->Evaluate());
            shownFaces = reloads.back();
            if (onReload) onReload(reloads.back());
        }
    }
    // Saves the end marker and runs the main thread until its object has reacted: every report
    // made before then has been dispatched, and its reaction has run.
    void RunToEnd(std::vector<int>& reloads, const std::function<void(int)>& onReload = {}) {
        CopyOver(folder / "end.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 3 2\n");
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (end->counter->changes == 0 && std::chrono::steady_clock::now() < deadline) {
            host::WaitAndRunMainThreadTasks(5);
            TakeReloads(reloads, onReload);
        }
        EXPECT_NE(end->counter->changes, 0) << "the end marker's save never reached its object";
        end->counter->changes = 0;
    }
    // Runs the main thread while writer runs on a thread of its own, evaluating the object after
    // each reaction; a reaction before the writer's close would show a partial file.
    std::vector<int> Reloads(const std::function<void()>& writer,
                             const std::function<void(int)>& onReload = {}) {
        std::vector<int> reloads;
        std::atomic<bool> written{false};
        std::thread writing([&] {
            writer();
            written = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!written && std::chrono::steady_clock::now() < deadline) {
            host::WaitAndRunMainThreadTasks(5);
            TakeReloads(reloads, onReload);
        }
        writing.join();
        RunToEnd(reloads, onReload);
        return reloads;
    }
    // Every reload showed one of the frames 0 ... last whole, never a partial or empty file, and
    // the last one showed the last frame.
    void ExpectWholeFramesEndingOn(const std::vector<int>& reloads, int last) {
        std::set<int> whole;
        for (int k = 0; k <= last; ++k) whole.insert(FacesOf(k));
        ASSERT_FALSE(reloads.empty());
        for (int faces : reloads)
            EXPECT_TRUE(whole.contains(faces)) << faces << " faces: a partial or empty file";
        EXPECT_EQ(reloads.back(), FacesOf(last));
        EXPECT_EQ(WatchesOf(folder), 1);
    }
    // Lets the main thread run for a while: for writers that wait for the object meanwhile.
    static void Pause() { std::this_thread::sleep_for(150ms); }

    TempFolder temp;
    fs::path folder;
    std::unique_ptr<LinkedObject> linked, end;
    // The faces of the last reload, for writers that wait for one.
    static inline std::atomic<int> shownFaces{0};
    // Set by a row whose change is meant to come while the reload reads: the read had ended first.
    static inline std::atomic<bool> readEndedFirst{false};
};

TEST_F(WriterStyles, EachSaveReloadsOnceWhenComplete) {
    struct Row {
        const char* name;
        std::function<void(const fs::path& obj)> writer;
        std::vector<int> reloads;  // faces after each reaction; -1 for a missing file
    };
    const int saved = FacesOf(1);
    const std::vector<Row> rows = {
        {"copy over",
         [](const fs::path& obj) {
             CopyOver(obj.parent_path() / "frame1.mtl", MtlText(1));
             CopyOver(obj, ObjText(1));
         },
         {saved}},
        {"rename over",
         [](const fs::path& obj) {
             CopyOver(obj.parent_path() / "frame1.mtl", MtlText(1));
             RenameOver(obj, ObjText(1));
         },
         {saved}},
        {"rename away, then write anew (vim's backup)",
         [](const fs::path& obj) {
             CopyOver(obj.parent_path() / "frame1.mtl", MtlText(1));
             fs::rename(obj, obj.string() + "~");
             CopyOver(obj, ObjText(1));
             fs::remove(obj.string() + "~");
         },
         {saved}},
        {"write anew, rename the old away, rename the new in",
         [](const fs::path& obj) {
             CopyOver(obj.parent_path() / "frame1.mtl", MtlText(1));
             CopyOver(obj.string() + ".new", ObjText(1));
             fs::rename(obj, obj.string() + ".bak");
             fs::rename(obj.string() + ".new", obj);
         },
         {saved}},
        {"slow chunked writer with pauses",
         [](const fs::path& obj) {
             CopyOver(obj.parent_path() / "frame1.mtl", MtlText(1));
             const std::string text = ObjText(1);
             const int fd = open(obj.c_str(), O_WRONLY | O_TRUNC);
             for (size_t at = 0; at < text.size(); at += text.size() / 3 + 1) {
                 WriteAll(fd, text.substr(at, text.size() / 3 + 1));
                 Pause();
             }
             close(fd);
         },
         {saved}},
        {"truncate, then write",
         [](const fs::path& obj) {
             CopyOver(obj.parent_path() / "frame1.mtl", MtlText(1));
             const int fd = open(obj.c_str(), O_WRONLY);
             ASSERT_EQ(ftruncate(fd, 0), 0);
             Pause();
             WriteAll(fd, ObjText(1), 4096);
             close(fd);
         },
         {saved}},
        // A change that no close follows while the reload reads the save: that read is set
        // aside, and the save is read again once the file is quiet.
        {"touch while the save is read",
         [](const fs::path& obj) {
             FileUse use(obj.parent_path());
             CopyOver(obj, ObjText(kLongRead));
             ASSERT_TRUE(use.WaitFor(IN_CLOSE_WRITE, "take.obj"));
             ASSERT_TRUE(use.WaitFor(IN_OPEN, "take.obj"));  // the reload reads
             readEndedFirst = use.Came(IN_CLOSE_NOWRITE, "take.obj");
             Touch(obj);
             EXPECT_TRUE(Eventually([] { return shownFaces == FacesOf(kLongRead); }));  // read again
         },
         {FacesOf(0), FacesOf(kLongRead)}},
        {"chmod while the save is read",
         [](const fs::path& obj) {
             FileUse use(obj.parent_path());
             CopyOver(obj, ObjText(kLongRead));
             ASSERT_TRUE(use.WaitFor(IN_CLOSE_WRITE, "take.obj"));
             ASSERT_TRUE(use.WaitFor(IN_OPEN, "take.obj"));
             readEndedFirst = use.Came(IN_CLOSE_NOWRITE, "take.obj");
             fs::permissions(obj, fs::perms::owner_exec, fs::perm_options::add);
             EXPECT_TRUE(Eventually([] { return shownFaces == FacesOf(kLongRead); }));
         },
         {FacesOf(0), FacesOf(kLongRead)}},
        {"touch", [](const fs::path& obj) { Touch(obj); }, {}},
        {"open and close without writing",
         [](const fs::path& obj) { close(open(obj.c_str(), O_WRONLY)); },
         {}},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        folder = temp.Make("row" + std::to_string(i));
        Link(folder / "take.obj", false);
        readEndedFirst = false;
        const std::vector<int> reloads = Reloads([&] { row.writer(folder / "take.obj"); });
        // On a busy machine the reload may have read the save whole before the change came: then
        // the change is no cause to read it again.
        if (readEndedFirst)
            EXPECT_EQ(reloads, std::vector<int>{row.reloads.back()}) << "the read had ended before the change";
        else
            EXPECT_EQ(reloads, row.reloads);
        EXPECT_EQ(WatchesOf(folder), 1);
        Unlink();
    }
}

TEST_F(WriterStyles, DeleteThenCreateShowsTheFileGoneThenReloadsOnce) {
    Link(folder / "take.obj", false);
    std::atomic<bool> gone{false};
    const std::vector<int> reloads = Reloads(
        [&] {
            fs::remove(folder / "take.obj");
            ASSERT_TRUE(Eventually([&] { return gone.load(); }));
            CopyOver(folder / "frame1.mtl", MtlText(1));
            CopyOver(folder / "take.obj", ObjText(1));
        },
        [&](int faces) { gone = gone || faces == -1; });
    EXPECT_EQ(reloads, (std::vector<int>{-1, FacesOf(1)}));
    EXPECT_EQ(WatchesOf(folder), 1);
}

TEST_F(WriterStyles, AFileWrittenButNotClosedReloadsAtItsClose) {
    Link(folder / "take.obj", false);
    CopyOver(folder / "frame1.mtl", MtlText(1));
    const int fd = open((folder / "take.obj").c_str(), O_WRONLY | O_TRUNC);
    WriteAll(fd, ObjText(1));
    EXPECT_EQ(Reloads([] {}), std::vector<int>{});
    EXPECT_EQ(Reloads([fd] { close(fd); }), std::vector<int>{FacesOf(1)});
}

TEST_F(WriterStyles, ASaveUnderWayWhenWatchingBeginsReloadsAtItsClose) {
    Link(folder / "take.obj", false);  // the end marker's folder
    const std::string text = ObjText(1);
    // How much the writer wrote before the object linked the file and the folder was read.
    for (const size_t before : {text.size() / 2, text.size()}) {
        SCOPED_TRACE(before);
        const fs::path late = temp.Make("late" + std::to_string(before));
        CopyOver(late / "take.obj", ObjText(0));
        const int fd = open((late / "take.obj").c_str(), O_WRONLY | O_TRUNC);
        WriteAll(fd, text.substr(0, before));
        linked = std::make_unique<LinkedObject>(late / "take.obj", false);
        WaitForWatches(late, 1);
        EXPECT_EQ(Reloads([&] {
                      WriteAll(fd, text.substr(before));
                      close(fd);
                  }),
                  std::vector<int>{FacesOf(1)});
        linked.reset();
    }
}

TEST_F(WriterStyles, ABurstOfSavesEndsOnTheLastFileAndNeverShowsAPartialOne) {
    Link(folder / "take.obj", false);
    constexpr int kSaves = 100;
    // The saves come from the main thread between its reactions, so an evaluation never meets a
    // writer; the watcher's threads meanwhile carry the reports and the new material watches.
    std::vector<int> reloads;
    for (int k = 1; k <= kSaves; ++k) {
        CopyOver(folder / ("frame" + std::to_string(k) + ".mtl"), MtlText(k));
        CopyOver(folder / "take.obj", ObjText(k));
        host::RunMainThreadTasks();
        TakeReloads(reloads, {});
    }
    RunToEnd(reloads);
    EXPECT_LE(reloads.size(), static_cast<size_t>(kSaves));
    ExpectWholeFramesEndingOn(reloads, kSaves);
}

TEST_F(WriterStyles, BackToBackSavesByAnotherProgramNeverShowAPartialOrEmptyFile) {
    Link(folder / "take.obj", false);
    constexpr int kSaves = 40;
    // In place and without a pause, small writes, as `cat big.obj > take.obj` in a loop: every
    // reload but the last races the next save, while the main thread evaluates after each one.
    std::vector<std::string> texts;
    for (int k = 1; k <= kSaves; ++k) texts.push_back(ObjText(k));
    const std::vector<int> reloads = Reloads([&] {
        for (const std::string& text : texts) {
            const int fd = open((folder / "take.obj").c_str(), O_WRONLY | O_TRUNC);
            WriteAll(fd, text, 4096);
            close(fd);
        }
    });
    ExpectWholeFramesEndingOn(reloads, kSaves);
}

TEST_F(WriterStyles, ABrokenFileSavedWholeFailsWithItsReason) {
    Link(folder / "take.obj", false);
    // Complete and closed, nothing racing it: the failure is the file's, and shows as such.
    EXPECT_EQ(Reloads([&] { CopyOver(folder / "take.obj", "v 0 0\nf 1 2 3\n"); }), std::vector<int>{0});
    const ImportReport report = linked->State().LastImport(0);
    EXPECT_FALSE(report.superseded);
    EXPECT_FALSE(report.error.empty());
}

// Material files (with the sequence material used and watched) and object file lists.
TEST_F(WriterStyles, MaterialFilesAndListsReloadOncePerSave) {
    struct Row {
        const char* name;
        const char* linkedName;
        bool materials;
        std::function<void(const fs::path& folder)> writer;
        size_t reloads;
    };
    const std::vector<Row> rows = {
        {"material copied over", "take.obj", true,
         [](const fs::path& f) { CopyOver(f / "frame0.mtl", MtlText(0, 0.9f)); }, 1},
        {"material renamed over", "take.obj", true,
         [](const fs::path& f) { RenameOver(f / "frame0.mtl", MtlText(0, 0.9f)); }, 1},
        {"material touched", "take.obj", true, [](const fs::path& f) { Touch(f / "frame0.mtl"); },
         0},
        // Nothing of the materials is registered: only the folder's request for take.obj stays.
        {"material copied over, materials not monitored", "take.obj", false,
         [](const fs::path& f) { CopyOver(f / "frame0.mtl", MtlText(0, 0.9f)); }, 0},
        {"list copied over", "take.ofl", false,
         [](const fs::path& f) { CopyOver(f / "take.ofl", "take.obj\n"); }, 1},
        {"list renamed over", "take.ofl", false,
         [](const fs::path& f) { RenameOver(f / "take.ofl", "take.obj\n"); }, 1},
        {"list touched", "take.ofl", false, [](const fs::path& f) { Touch(f / "take.ofl"); }, 0},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        folder = temp.Make("row" + std::to_string(i));
        Link(folder / row.linkedName, row.materials);
        EXPECT_EQ(Reloads([&] { row.writer(folder); }), std::vector<int>(row.reloads, FacesOf(0)));
        EXPECT_EQ(WatchesOf(folder), 1);
        Unlink();
    }
}

}  // namespace

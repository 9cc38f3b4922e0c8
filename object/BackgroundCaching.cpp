// Background caching: a controller and processors - 1 workers that import every file of the
// sequence into the cache, one file per claim.
#include <tbb/task_arena.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "object/BackgroundWork.h"
#include "object/OperationProgress.h"
#include "host/Interface.h"
#include "host/MainThread.h"
#include "host/Services.h"
#include "import/ImporterRegistry.h"
#include "cache/Verbose.h"
#include "object/Korvane.h"
#include "platform/SystemInfo.h"
#include "platform/Thread.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"

namespace {

constexpr unsigned kIconQuestion = 0x20;

struct CacheWorker {
    Korvane* owner = nullptr;
    int32_t index = -1;
    Mesh* mesh = nullptr;
};

// The cache rollup follows the count; rollups live on the main thread.
void RefreshRollupsFromWorker(Korvane& object) {
    if (!object.progressDialog) return;  // quiet mode: no rollups to refresh
    host::PostToMainThread([&object] { object.RefreshRollups(GetCOREInterface()->GetTime()); });
}

// The next uncached index, claimed under cacheLock; false when the worker is to end.
bool Claim(Korvane& object, CacheWorker& w, bool& workLeft) {
    std::lock_guard lock(object.cacheLock);
    const int32_t n = object.sequence.Count();
    workLeft = object.nextCacheIndex < n && object.meshCache.Count() < n;
    if (!workLeft) return false;
    for (int32_t i = object.nextCacheIndex; i < n; ++i) {
        if (object.meshCache.FindMesh(i)) continue;
        w.index = i;
        object.nextCacheIndex = i + 1;
        return object.MemoryAllowsCaching();  // under memory pressure the index is claimed, not imported
    }
    return false;
}

void WorkerLoop(CacheWorker& w) {
    Korvane& object = *w.owner;
    // The importers parse in parallel; a worker keeps its imports to its own thread, so the run
    // uses the processors - 1 it was given and the host's main thread keeps the last one.
    tbb::task_arena ownThread(1);
    for (;;) {
        bool workLeft = false;
        const bool claimed = Claim(object, w, workLeft);
        if (workLeft) CheckEscape(object, L"Cancel Caching");
        if (!claimed) return;

        const std::wstring ext = object.sequence.ExtensionAt(w.index);
        const ImporterRecord* record = FindImporter(object.importerRecords, ext);
        if (!record) {
            object.NoteImport(w.index, nullptr, false);
            continue;
        }
        ImporterInstance instance(*record);
        ISceneImportExt* importer = instance.Ext();
        if (!importer) {
            object.NoteImport(w.index, nullptr, false);
            continue;
        }
        if (object.cancelRequested) {
            {
                std::lock_guard lock(object.cacheLock);
                --object.cachingThreads;
            }
            UpdateProgress(object, -1);
            return;
        }

        ImportProgressCB progress(object);
        importer->SetProgressCallback(&progress);
        w.mesh = new Mesh();
        MaterialSet set;
        FileAxis axis;  // each import its own: importers may write it
        const std::wstring path = object.sequence.PathAt(w.index).value_or(L"");
        const bool ok = ownThread.execute(
            [&] { return importer->Import(*w.mesh, path.c_str(), &axis, set, object.LookupOptions(ext)); });
        ++object.importCount;
        object.NoteImport(w.index, importer, ok);
        importer->SetProgressCallback(nullptr);
        if (ok) {
            {
                std::lock_guard lock(object.cacheLock);
                object.ApplyFileCorrection(w.index, w.mesh);
                object.meshCache.PutMesh(w.index, w.mesh);
                object.meshCache.PutMaterials(w.index, set);
                object.fileAxis = axis;
            }
            UpdateProgress(object, -1);
            RefreshRollupsFromWorker(object);
        } else {
            delete w.mesh;
        }
        w.mesh = nullptr;
    }
}

}  // namespace

void RunCachingController(Korvane& object) {
    if (object.progressDialog) object.progressDialog->SetText(IDC_PROGRESS_COUNT, L"0 of 0");
    const auto started = std::chrono::steady_clock::now();
    const int workerCount = std::max(1, platform::ProcessorCount() - 1);
    {
        std::lock_guard lock(object.cacheLock);
        object.nextCacheIndex = 0;
        object.cachingThreads = workerCount;
    }

    std::vector<CacheWorker> workers(static_cast<size_t>(workerCount), CacheWorker{&object});
    std::vector<std::unique_ptr<platform::Thread>> threads;
    for (CacheWorker& w : workers) {
        auto thread = std::make_unique<platform::Thread>([&w] { WorkerLoop(w); });
        if (thread->IsStarted()) {
            threads.push_back(std::move(thread));
        } else {
            std::lock_guard lock(object.cacheLock);  // the run goes on with fewer
            --object.cachingThreads;
        }
    }
    for (auto& thread : threads) thread->Wait(platform::kInfinite);
    threads.clear();

    object.cancelRequested = false;
    object.lastRunSeconds =
        std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
    RefreshRollupsFromWorker(object);
}

void Korvane::CacheMeshes() {
    INode* self = FindNode();
    GetVerbose().Print(1, 0, self, L"%ls", GetStringObject(kStrCachingMeshSequence).c_str());
    if (sequence.Count() > 1) {
        progressMode = ProgressMode::Caching;
        if (GetCOREInterface()->GetQuietMode())
            RunCachingController(*this);
        else
            ShowProgressDialog(*this);
        progressMode = ProgressMode::Import;
    }
    GetVerbose().Print(1, 0, self, L"DONE (%.2f seconds)", lastRunSeconds);
}

void CheckEscape(Korvane& object, const wchar_t* question) {
    static std::atomic<bool> asking{false};
    if (!GetHostServices().KeyState().IsKeyDown(VK_ESCAPE)) return;
    if (!GetProgressDialogService().HostIsForeground()) return;
    if (asking.exchange(true)) return;
    const int answer = MessageBoxW(GetCOREInterface()->GetMAXHWnd(), question, L"Question", MB_YESNO | kIconQuestion);
    if (answer == IDYES) object.cancelRequested = true;
    asking = false;
}

// The object's background caching: the caching job over the object's sequence, importers,
// dialog and cancel flag, and the operation around it with its log lines.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include "cache/CachingJob.h"
#include "verbose/Verbose.h"
#include "host/Interface.h"
#include "host/MainThread.h"
#include "host/Services.h"
#include "registry/ImporterRegistry.h"
#include "object/BackgroundWork.h"
#include "object/Korvane.h"
#include "object/OperationProgress.h"
#include "platform/SystemInfo.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"

namespace {

constexpr unsigned kIconQuestion = 0x20;

}  // namespace

// The object as the caching job sees it: its sequence through its importers, its dialog and its
// cancel flag.
class ObjectCaching : public ICachingSource, public ICachingProgress, public ICancelToken {
public:
    explicit ObjectCaching(Korvane& owner) : object(owner) {}

    int32_t EntryCount() const override { return object.sequence.Count(); }
    bool MemoryAllowsCaching() const override { return object.MemoryAllowsCaching(); }
    bool ImportMesh(int32_t index, Mesh& mesh, MaterialSet& materials) override {
        const std::wstring ext = object.sequence.ExtensionAt(index);
        const ImporterRecord* record = FindImporter(object.importerRecords, ext);
        if (!record) {
            object.NoteImport(index, nullptr, false);
            return false;
        }
        ImporterInstance instance(*record);
        ISceneImportExt* importer = instance.Ext();
        if (!importer) {
            object.NoteImport(index, nullptr, false);
            return false;
        }
        ImportProgressCB progress(object);
        importer->SetProgressCallback(&progress);
        FileAxis axis;  // each import its own: importers may write it
        const std::wstring path = object.sequence.PathAt(index).value_or(L"");
        const bool ok =
            importer->Import(mesh, path.c_str(), &axis, materials, object.LookupOptions(ext));
        ++object.importCount;
        object.NoteImport(index, importer, ok);
        importer->SetProgressCallback(nullptr);
        if (!ok) return false;
        ++object.successfulImportCount;
        object.ApplyFileCorrection(index, mesh);
        std::lock_guard lock(object.cache.cacheLock);
        object.fileAxis = axis;
        return true;
    }

    void MeshCached() override {
        UpdateProgress(object, -1);
        RefreshRollupsFromWorker();
    }
    void WorkerStopped() override { UpdateProgress(object, -1); }

    bool Cancelled() override {
        CheckEscape(object, L"Cancel Caching");
        return object.cache.cancelRequested;
    }

    // The cache rollup follows the count; rollups live on the main thread.
    void RefreshRollupsFromWorker() {
        if (!object.progressDialog) return;  // quiet mode: no rollups to refresh
        Korvane& owner = object;  // the posted refresh may run after this adapter is gone
        host::PostToMainThread([&owner] { owner.rollups.RefreshAll(GetCOREInterface()->GetTime()); });
    }

private:
    Korvane& object;
};

void RunCachingController(Korvane& object) {
    if (object.progressDialog) object.progressDialog->SetText(IDC_PROGRESS_COUNT, L"0 of 0");
    const auto started = std::chrono::steady_clock::now();
    // processors - 1 workers: the host's main thread keeps the last one.
    const int workerCount = std::max(1, platform::ProcessorCount() - 1);
    ObjectCaching adapter(object);
    CachingJob(object.cache.meshCache, object.cache.cacheLock, object.cache.cachingThreads)
        .Run(adapter, adapter, adapter, workerCount);

    object.cache.cancelRequested = false;
    object.cache.lastRunSeconds =
        std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
    adapter.RefreshRollupsFromWorker();
}

void Korvane::CacheMeshes() {
    INode* self = FindNode();
    GetVerbose().Print(1, 0, self, L"%ls", GetStringObject(kStrCachingMeshSequence).c_str());
    if (sequence.Count() > 1) {
        progressMode = ProgressMode::Caching;
        if (GetCOREInterface()->GetQuietMode())
            RunCachingController(*this);
        else
            ShowProgressDialog(*this, [this] { RunCachingController(*this); });
        progressMode = ProgressMode::Import;
    }
    GetVerbose().Print(1, 0, self, L"DONE (%.2f seconds)", cache.lastRunSeconds);
}

void CheckEscape(Korvane& object, const wchar_t* question) {
    static std::atomic<bool> asking{false};
    if (!GetHostServices().KeyState().IsKeyDown(VK_ESCAPE)) return;
    if (!GetProgressDialogService().HostIsForeground()) return;
    if (asking.exchange(true)) return;
    const int answer = MessageBoxW(GetCOREInterface()->GetMAXHWnd(), question, L"Question",
                                   MB_YESNO | kIconQuestion);
    if (answer == IDYES) object.cache.cancelRequested = true;
    asking = false;
}

#pragma once
// The object's in-memory mesh cache and the operations that fill it or write it out: background
// caching of the whole sequence, and loading and saving cache files, each under the operation
// progress dialog (or on the calling thread in the host's quiet mode), with its counts and the
// time of the last run. Main thread unless a member says otherwise.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cache/MeshCache.h"
#include "platform/Interrupter.h"
#include "object/OperationProgress.h"
#include "platform/CriticalSection.h"
#include "sequence/FileSequence.h"

class INode;
struct KorvaneTestAccess;

namespace korvane {

class CacheOperations {
public:
    // What the operations read of their object and ask of it.
    class Owner {
    public:
        virtual const FileSequence& CachedSequence() const = 0;
        // Imports entry index into mesh and materials as the cache keeps them (corrected); false
        // when nothing was imported (also when stop interrupted the import). Any worker thread,
        // never under the cache lock.
        virtual bool ImportForCache(int32_t index, Mesh& mesh, MaterialSet& materials, platform::Interrupter& stop) = 0;
        // Whether free memory allows one more cached mesh. Any thread.
        virtual bool MemoryAllowsCaching() const = 0;
        // The list a cache file was written with. Main thread.
        virtual void AdoptStoredList(const std::wstring& basePath, const std::vector<std::wstring>& entries) = 0;
        // The cache changed while the caching ran: the rollups follow the count. Main thread.
        virtual void CacheCountChanged() = 0;
        // The node the log lines name, or none.
        virtual INode* LogNode() = 0;

    protected:
        ~Owner() = default;
    };

    explicit CacheOperations(Owner& owner);
    // Refreshes the caching run posted and that have not run yet do nothing.
    ~CacheOperations();
    CacheOperations(const CacheOperations&) = delete;
    CacheOperations& operator=(const CacheOperations&) = delete;

    // ---- the cache; Lock guards it while background work runs (held for map operations only)
    MeshCache& Cache() { return meshCache; }
    platform::CriticalSection& Lock() { return lock; }
    int32_t Count();
    // Empties the cache; the time of the last run goes with it.
    void Clear();
    // The file at index changed on disk: its mesh goes, and so does one that a caching run under
    // way read before the change and caches after it (when the run ends). Any thread.
    void FileChanged(int32_t index);

    // ---- the operations
    // Imports every uncached file of a sequence of two or more into the cache on worker threads.
    void CacheSequence();
    // Fills the cache from a cache file (emptied first) / writes the cache to one; false on failure
    // and after a cancel (a cancel before the work began leaves the cache and the file as they were).
    bool Load(const std::wstring& file);
    bool Save(const std::wstring& file);
    bool CachingRuns() const { return cachingThreads >= 1; }
    // The last cache files chosen.
    std::wstring& FileToLoad() { return loadFile; }
    std::wstring& FileToSave() { return saveFile; }
    // Of the last caching run or cache file; 0 after Clear.
    float LastRunSeconds() const { return lastRunSeconds; }

    // The dialog of the operations and of single imports, with the cancel flag.
    OperationProgress& Progress() { return progress; }

    // The dialog and the cancel flag as the work of an operation sees them: its start shows
    // "0 of 0", its progress the records done of the file's total (a caching run's count is the
    // cache's), and it is interrupted by the dialog's Cancel or a confirmed Escape (question:
    // "Cancel Caching" or "Cancel Loading Cache"). The work's threads.
    class OperationInterrupter : public platform::Interrupter {
    public:
        OperationInterrupter(CacheOperations& operations, const wchar_t* question)
            : operations(operations), question(question) {}
        void Start(const wchar_t* name) override;
        void Progress(int64_t done, int64_t total) override;
        bool WasInterrupted() override;
        // Whether the work was told to stop (a cancel stays until the operation ends).
        bool Stopped() const { return stopped; }

    protected:
        CacheOperations& operations;

    private:
        const wchar_t* question;
        std::atomic<bool> stopped{false};
    };

private:
    friend struct ::KorvaneTestAccess;
    class CachingAdapter;
    void RunCaching();
    bool RunFileDialog(ProgressMode mode, const std::function<bool()>& work,
                       const std::function<void()>& beforeWork = {});
    void LogEnd();
    bool ReadFile();
    bool WriteFile();
    OperationProgress::Counts CountsFor(ProgressMode mode);

    Owner& owner;
    MeshCache meshCache;
    platform::CriticalSection lock;
    std::atomic<int32_t> cachingThreads{0};  // the caching run's workers (CachingJob)
    // Under lock: a caching run is under way, and the files that changed during it.
    bool cachingRun = false;
    std::set<int32_t> changedDuringRun;
    // The records the cache-file reader or writer has done, of its total.
    std::atomic<int32_t> fileDone{0}, fileTotal{0};
    std::wstring loadFile, saveFile;
    // Written by the operation's thread, read after it ended.
    float lastRunSeconds = 0.0f;
    bool lastRunCancelled = false;  // its end is logged as cancelled, not done
    OperationProgress progress;
    // Shared with the refreshes posted to the main thread; null once the operations are gone (the
    // program quit while a caching run went on, and its object went before the refreshes ran).
    std::shared_ptr<CacheOperations*> alive = std::make_shared<CacheOperations*>(this);
};

}  // namespace korvane

#pragma once
// The directory change watcher: a reader thread reads the directories of the registered files (one
// request per folder, shared by its entries and ended with the last of them) and queues what
// changed; a dispatch thread hands each notice to the callbacks of matching entries.
//
// Callbacks run on the dispatch thread with the watcher's lock held. The lock is re-entrant, so
// callbacks may pause, resume and remove entries; a client thread's call waits until a running
// callback has returned, so no callback of a removed entry runs after RemoveFile.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "platform/CriticalSection.h"
#include "platform/DirectoryChanges.h"
#include "platform/Event.h"
#include "platform/Thread.h"
#include "watch/DirectoryChangeReader.h"
#include "watch/IFileWatch.h"
#include "watch/WatchEntry.h"

namespace korvane {

class FileWatch : public IFileWatch {
public:
    static constexpr int32_t kQueueCapacity = 1000;
    static constexpr uint32_t kNotifyFilter = platform::kFileNotifyChangeFileName |
                                              platform::kFileNotifyChangeLastWrite |
                                              platform::kFileNotifyChangeCreation;  // 0x51
    static constexpr size_t kBufferSize = 16384;
    static constexpr size_t kMaxPath = 260;

    FileWatch();

    uint64_t AddFile(const wchar_t* path, FileWatchCallback* callback) override;
    bool RemoveFile(uint64_t id) override;
    bool PauseFile(uint64_t id) override;
    bool ResumeFile(uint64_t id) override;
    std::optional<platform::FileWrites> WritesOf(uint64_t id) override;
    // Ends both threads, waiting as long as a callback runs.
    virtual ~FileWatch();

    // Tells the dispatch thread to end (it ends the reader thread as well) and waits up to
    // timeoutMs. True when it has ended, so the watcher may be destroyed at once; false while a
    // callback still runs. Never from a callback.
    bool Stop(uint32_t timeoutMs);

private:
    void DispatchThread();
    void Dispatch(uint32_t action, const std::wstring& path);
    // Delivers a modification with the entry paused meanwhile; entry is not used afterwards.
    void Modified(WatchEntry& entry, FileWatchCallback& callback);
    WatchEntry* Find(uint64_t id);
    // The first entry after id, in the order of registration, a report of action on the path with
    // this key may concern: those of the path and, for a new name, those renamed away.
    WatchEntry* NextConcerned(const std::wstring& key, uint32_t action, uint64_t after);

    platform::CriticalSection lock;  // guards the members below but the last two
    DirectoryChangeReader reader;
    bool workerRunning = false;
    std::map<uint64_t, WatchEntry> entries;  // by id: the order of registration
    // Indexes of entries, so that registering and looking up take no walk over all of them.
    std::map<std::wstring, std::set<uint64_t>> idsByKey;  // by platform::PathTextKey of the path
    std::map<std::pair<std::wstring, FileWatchCallback*>, uint64_t> idsByRegistration;
    // The entries of each folder by platform::PathTextKey: its request ends with the last of them.
    std::map<std::wstring, int32_t> entriesByFolder;
    std::set<uint64_t> renamedAway;  // the ids of entries whose renamePending is set
    uint64_t lastId = 0;
    // Made with the watcher, so that no stop can come before it exists.
    platform::Event stopEvent{platform::Event::Kind::AutoReset};
    // Its own lock: a stop must not wait for a callback, which runs under the one above.
    std::mutex threadLock;
    std::unique_ptr<platform::Thread> workerThread;
};

}  // namespace korvane

#include "watch/FileWatch.h"

#include <cwchar>
#include <mutex>
#include <string_view>

#include "platform/Path.h"
#include "watch/FileWatchCallback.h"

FileWatch::FileWatch() : reader(kQueueCapacity) {}

FileWatch::~FileWatch() {
    Stop(platform::kInfinite);
}

uint64_t FileWatch::AddFile(const wchar_t* path, FileWatchCallback* callback) {
    if (!path || !callback) return 0;
    const std::wstring_view text(path, std::wcslen(path));
    if (text.empty() || text.size() >= kMaxPath) return 0;
    size_t cut = text.rfind(L'\\');
    if (cut == std::wstring_view::npos) cut = text.rfind(L'/');
    if (cut == std::wstring_view::npos) return 0;

    std::lock_guard guard(lock);
    for (const WatchEntry& entry : entries) {
        if (entry.path == text && entry.callback == callback) return entry.id;
    }
    entries.push_back({++lastId, std::wstring(text), false, kNotifyFilter, callback, true, false});
    // The reader opens a folder once: entries that share it share its request.
    reader.AddDirectory(std::wstring(text.substr(0, cut)), false, kNotifyFilter, kBufferSize);
    if (!workerRunning && stopEvent.IsValid()) {
        std::lock_guard threadGuard(threadLock);
        workerThread = std::make_unique<platform::Thread>([this] { DispatchThread(); });
        workerRunning = workerThread->IsStarted();
    }
    return lastId;
}

bool FileWatch::RemoveFile(uint64_t id) {
    std::lock_guard guard(lock);
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (entry->id != id) continue;
        entry->callback = nullptr;
        entries.erase(entry);
        return true;
    }
    return false;
}

bool FileWatch::PauseFile(uint64_t id) {
    std::lock_guard guard(lock);
    WatchEntry* entry = Find(id);
    if (entry) entry->paused = true;
    return entry != nullptr;
}

bool FileWatch::ResumeFile(uint64_t id) {
    std::lock_guard guard(lock);
    WatchEntry* entry = Find(id);
    if (entry) entry->paused = false;
    return entry != nullptr;
}

bool FileWatch::Stop(uint32_t timeoutMs) {
    stopEvent.Set();
    std::lock_guard threadGuard(threadLock);
    return !workerThread || workerThread->Wait(timeoutMs);
}

void FileWatch::Modified(WatchEntry& entry, FileWatchCallback& callback) {
    const uint64_t id = entry.id;
    entry.paused = true;
    callback.FileModified(id);
    if (WatchEntry* still = Find(id)) still->paused = false;
}

WatchEntry* FileWatch::Find(uint64_t id) {
    for (WatchEntry& entry : entries) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

void FileWatch::DispatchThread() {
    ChangeQueue& queue = reader.Queue();
    platform::Waitable* objects[] = {&stopEvent, &queue.Semaphore()};
    for (;;) {
        // The stop comes first, so nothing is dispatched once it was asked for.
        const int woken = platform::WaitAny(objects, platform::kInfinite);
        if (woken == 0) {
            std::lock_guard guard(lock);
            reader.Terminate();
            workerRunning = false;
            return;
        }
        if (woken != 1) continue;
        if (queue.Overflowed()) continue;  // changes were lost: everything queued is dropped
        uint32_t action = 0;
        std::wstring path;
        if (!queue.Pop(action, path)) continue;
        Dispatch(action, path);
    }
}

void FileWatch::Dispatch(uint32_t action, const std::wstring& path) {
    // Callbacks may add, remove, pause or resume entries: the array is read afresh at every step.
    for (size_t index = 0;;) {
        std::lock_guard guard(lock);
        if (index >= entries.size()) return;
        WatchEntry& entry = entries[index];
        if (entry.paused) {
            ++index;
            continue;
        }
        // Reports join folder and name with `\`; an entry registered with `/` matches them.
        const bool named = platform::SamePathText(path, entry.path);
        // A rename completes the entry renamed away, whatever its new name; a rename onto the
        // entry's name replaces its file.
        const bool renamedAway =
            action == platform::kFileActionRenamedNewName && entry.renamePending;
        if (!named && !renamedAway) {
            ++index;
            continue;
        }
        FileWatchCallback* callback = entry.callback;
        const uint64_t id = entry.id;
        if (!callback) {
            ++index;
            continue;
        }
        // entry is not used past a callback: the callback may have moved it.
        switch (action) {
            // The platform reports a new file once, when it is complete: each report is delivered,
            // and the parity of modification pairs stays as it is.
            case platform::kFileActionAdded:
                callback->FileAdded(id, path);
                break;
            case platform::kFileActionRemoved:
                if (!callback->FileRemoved(id)) {
                    RemoveFile(id);
                    continue;  // the same index holds the next entry now
                }
                break;
            case platform::kFileActionModified: {
                const bool deliver = !entry.parity;
                entry.parity = !entry.parity;
                if (deliver) Modified(entry, *callback);
                break;
            }
            case platform::kFileActionRenamedOldName:
                entry.renamePending = true;
                break;
            case platform::kFileActionRenamedNewName: {
                if (!renamedAway) {
                    Modified(entry, *callback);  // a save by writing elsewhere and renaming
                    break;
                }
                const bool keep = callback->FileRenamed(id, path);
                if (!keep) RemoveFile(id);
                if (WatchEntry* still = Find(id)) still->renamePending = false;
                if (!keep) continue;
                break;
            }
            default:
                break;
        }
        ++index;
    }
}

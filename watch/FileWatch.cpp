#include "watch/FileWatch.h"

#include <cwchar>
#include <mutex>
#include <string_view>

#include "platform/Path.h"
#include "watch/FileWatchCallback.h"

namespace korvane {

namespace {

// Where a registered path splits into its directory and file name: its last backslash, else its
// last forward slash; npos when it has neither.
size_t DirectoryCut(std::wstring_view path) {
    const size_t cut = path.rfind(L'\\');
    return cut != std::wstring_view::npos ? cut : path.rfind(L'/');
}

}  // namespace

FileWatch::FileWatch() : reader(kQueueCapacity) {}

FileWatch::~FileWatch() {
    Stop(platform::kInfinite);
}

uint64_t FileWatch::AddFile(const wchar_t* path, FileWatchCallback* callback) {
    if (!path || !callback) return 0;
    const std::wstring_view text(path, std::wcslen(path));
    if (text.empty() || text.size() >= kMaxPath) return 0;
    const size_t cut = DirectoryCut(text);
    if (cut == std::wstring_view::npos) return 0;

    std::lock_guard guard(lock);
    const std::wstring directory(text.substr(0, cut));
    auto [registration, added] =
        idsByRegistration.try_emplace({std::wstring(text), callback}, lastId + 1);
    if (!added) {
        // Its folder's request may have ended (changes were lost): the reader reads it again, or
        // drops the request when it reads it still.
        reader.AddDirectory(directory, false, kNotifyFilter, kBufferSize);
        return registration->second;
    }
    ++lastId;
    entries.emplace(lastId, WatchEntry{lastId, std::wstring(text), false, kNotifyFilter, callback,
                                       true, false});
    idsByKey[platform::PathTextKey(text)].insert(lastId);
    ++entriesByFolder[platform::PathTextKey(directory)];
    // The reader opens a folder once: entries that share it share its request.
    reader.AddDirectory(directory, false, kNotifyFilter, kBufferSize);
    if (!workerRunning && stopEvent.IsValid()) {
        std::lock_guard threadGuard(threadLock);
        workerThread = std::make_unique<platform::Thread>([this] { DispatchThread(); });
        workerRunning = workerThread->IsStarted();
    }
    return lastId;
}

bool FileWatch::RemoveFile(uint64_t id) {
    std::lock_guard guard(lock);
    const auto found = entries.find(id);
    if (found == entries.end()) return false;
    WatchEntry& entry = found->second;
    const auto named = idsByKey.find(platform::PathTextKey(entry.path));
    named->second.erase(id);
    if (named->second.empty()) idsByKey.erase(named);
    idsByRegistration.erase({entry.path, entry.callback});
    renamedAway.erase(id);
    const std::wstring folder = entry.path.substr(0, DirectoryCut(entry.path));
    entries.erase(found);
    // A folder that no entry needs is no longer read: a relinked object leaves no watch behind.
    const auto counted = entriesByFolder.find(platform::PathTextKey(folder));
    if (--counted->second == 0) {
        entriesByFolder.erase(counted);
        reader.RemoveDirectory(folder);
    }
    return true;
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

std::optional<platform::FileWrites> FileWatch::WritesOf(uint64_t id) {
    std::lock_guard guard(lock);  // the reader stays as it is meanwhile
    const WatchEntry* entry = Find(id);
    if (!entry) return std::nullopt;
    const size_t cut = DirectoryCut(entry->path);
    return reader.WritesOf(entry->path.substr(0, cut), entry->path.substr(cut + 1));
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
    const auto found = entries.find(id);
    return found == entries.end() ? nullptr : &found->second;
}

WatchEntry* FileWatch::NextConcerned(const std::wstring& key, uint32_t action, uint64_t after) {
    uint64_t next = 0;
    if (const auto named = idsByKey.find(key); named != idsByKey.end()) {
        if (const auto id = named->second.upper_bound(after); id != named->second.end()) next = *id;
    }
    if (action == platform::kFileActionRenamedNewName) {
        if (const auto id = renamedAway.upper_bound(after);
            id != renamedAway.end() && (!next || *id < next))
            next = *id;
    }
    return next ? Find(next) : nullptr;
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
    // Reports join folder and name with `\`; an entry registered with `/` matches them.
    const std::wstring key = platform::PathTextKey(path);
    // Callbacks may add, remove, pause or resume entries: the next one is looked up afresh at
    // every step, after the last one visited.
    for (uint64_t after = 0;;) {
        std::lock_guard guard(lock);
        WatchEntry* concerned = NextConcerned(key, action, after);
        if (!concerned) return;
        WatchEntry& entry = *concerned;
        const uint64_t id = entry.id;
        after = id;
        if (entry.paused) continue;
        FileWatchCallback* callback = entry.callback;
        // A rename completes the entry renamed away, whatever its new name; a rename onto the
        // entry's name replaces its file.
        const bool renamedAwayNow =
            action == platform::kFileActionRenamedNewName && entry.renamePending;
        // entry is not used past a callback: the callback may have removed it.
        switch (action) {
            // The platform reports a new file once, when it is complete: each report is delivered,
            // and the parity of modification pairs stays as it is.
            case platform::kFileActionAdded:
                callback->FileAdded(id, path);
                break;
            case platform::kFileActionRemoved:
                if (!callback->FileRemoved(id)) RemoveFile(id);
                break;
            case platform::kFileActionModified: {
                const bool deliver = !entry.parity;
                entry.parity = !entry.parity;
                if (deliver) Modified(entry, *callback);
                break;
            }
            case platform::kFileActionRenamedOldName:
                entry.renamePending = true;
                renamedAway.insert(id);
                break;
            case platform::kFileActionRenamedNewName: {
                if (!renamedAwayNow) {
                    Modified(entry, *callback);  // a save by writing elsewhere and renaming
                    break;
                }
                const bool keep = callback->FileRenamed(id, path);
                if (!keep) {
                    RemoveFile(id);
                } else if (WatchEntry* still = Find(id)) {
                    still->renamePending = false;
                    renamedAway.erase(id);
                }
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace korvane

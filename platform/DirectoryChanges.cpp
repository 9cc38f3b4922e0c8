#include "platform/DirectoryChanges.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <set>

#include "platform/Path.h"
#include "platform/Text.h"

namespace platform {
namespace {

constexpr size_t kEventBytes = 16384;
// The kernel queues the two halves of a rename one after the other, not at once; a read that
// ends on the first half waits this long for the second before calling it a move out.
constexpr int kRenamePairWaitMs = 50;

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                IN_CLOSE_WRITE | IN_ONLYDIR | IN_EXCL_UNLINK;

struct Change {
    uint32_t action;
    std::u16string name;
    // Two equal records that go into one read together: a save's first write and its close.
    bool pair = false;
};

size_t RecordSize(const Change& change) {
    return (sizeof(FileNotifyInformation) + change.name.size() * sizeof(char16_t) + 3) & ~size_t{3};
}

// A name that appears as a link to a file that exists (ln, ln -s) has no writer to wait for.
bool IsLink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && (S_ISLNK(info.st_mode) || info.st_nlink > 1);
}

}  // namespace

struct DirectoryChanges::State {
    State(ApcQueue& completions, int descriptor, int watch, std::string folder,
          const struct stat& info)
        : completions(completions),
          descriptor(descriptor),
          watch(watch),
          folder(std::move(folder)),
          device(info.st_dev),
          inode(info.st_ino) {}
    ~State() { close(descriptor); }

    void OnReady();
    size_t ReadEvents();
    void Translate(size_t bytes);
    void Complete();
    uint32_t Fill();
    void Report(uint32_t action, uint32_t filterBit, const char* name, bool pair = false);
    void Forget(const std::string& name);

    ApcQueue& completions;
    const int descriptor;
    const int watch;           // the folder's watch on descriptor
    const std::string folder;  // native path
    const dev_t device;
    const ino_t inode;
    alignas(inotify_event) char events[2 * kEventBytes];
    std::deque<Change> pending;  // translated, not yet handed to a read
    // Writes whose report waits for the writer's close: files written since their last close,
    // and files created since then (a new file reports as added once it is complete).
    std::set<std::string> written;
    std::set<std::string> created;
    bool lost = false;   // the kernel dropped events: the next read reports 0 bytes
    bool ended = false;  // the directory's watch is gone

    // The read in flight.
    std::span<std::byte> buffer;
    uint32_t filter = 0;
    ReadCompletion completion;
};

DirectoryChanges DirectoryChanges::Open(const std::wstring& directory, ApcQueue& completions) {
    DirectoryChanges changes;
    const std::optional<std::string> native = ResolvePath(directory);
    if (!native) return changes;
    struct stat info {};
    if (stat(native->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return changes;
    const int descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) return changes;
    const int watch = inotify_add_watch(descriptor, native->c_str(), kWatchMask);
    if (watch < 0) {
        close(descriptor);
        return changes;
    }
    changes.state = std::make_shared<State>(completions, descriptor, watch, *native, info);
    return changes;
}

bool DirectoryChanges::Reads(const std::wstring& directory) const {
    if (!state) return false;
    const std::optional<std::string> native = ResolvePath(directory);
    struct stat info {};
    if (!native || stat(native->c_str(), &info) != 0 || info.st_dev != state->device ||
        info.st_ino != state->inode)
        return false;
    // A folder removed and made again may get the old inode number; only the kernel knows whether
    // our watch still holds this very folder: adding it again is refused exactly then.
    const int watch =
        inotify_add_watch(state->descriptor, native->c_str(), kWatchMask | IN_MASK_CREATE);
    if (watch < 0) return errno == EEXIST;
    inotify_rm_watch(state->descriptor, watch);
    return false;
}

DirectoryChanges& DirectoryChanges::operator=(DirectoryChanges&& other) noexcept {
    if (this != &other) {
        Close();
        state = std::move(other.state);
    }
    return *this;
}

bool DirectoryChanges::Read(std::span<std::byte> buffer, bool watchSubtree, uint32_t notifyFilter,
                            ReadCompletion completion) {
    if (!state || state->completion || watchSubtree || !completion) return false;
    state->buffer = buffer;
    state->filter = notifyFilter;
    state->completion = std::move(completion);
    if (!state->pending.empty() || state->lost || state->ended) {
        // There is something to report already; the completion still runs in a later wait.
        const bool queued = state->completions.Queue([weak = std::weak_ptr(state)] {
            if (auto current = weak.lock(); current && current->completion) current->Complete();
        });
        if (!queued) state->completion = nullptr;
        return queued;
    }
    state->completions.AddSource(state->descriptor, [raw = state.get()] { raw->OnReady(); });
    return true;
}

void DirectoryChanges::Close() {
    if (!state) return;
    state->completions.RemoveSource(state->descriptor);
    if (state->completion) {
        state->completions.Queue(
            [done = std::move(state->completion)] { done(kErrorOperationAborted, 0); });
    }
    state.reset();
}

void DirectoryChanges::State::OnReady() {
    const size_t bytes = ReadEvents();
    if (bytes == 0) return;
    Translate(bytes);
    if (pending.empty() && !lost && !ended) return;  // nothing this read is interested in
    Complete();
}

size_t DirectoryChanges::State::ReadEvents() {
    const ssize_t got = read(descriptor, events, kEventBytes);
    if (got <= 0) return 0;
    size_t bytes = static_cast<size_t>(got);
    const inotify_event* last = nullptr;
    for (size_t offset = 0; offset < bytes;) {
        last = reinterpret_cast<const inotify_event*>(events + offset);
        offset += sizeof(inotify_event) + last->len;
    }
    if (last && (last->mask & IN_MOVED_FROM)) {
        pollfd fd{descriptor, POLLIN, 0};
        if (poll(&fd, 1, kRenamePairWaitMs) == 1) {
            const ssize_t more = read(descriptor, events + bytes, sizeof events - bytes);
            if (more > 0) bytes += static_cast<size_t>(more);
        }
    }
    return bytes;
}

void DirectoryChanges::State::Report(uint32_t action, uint32_t filterBit, const char* name,
                                     bool pair) {
    if (!(filter & filterBit)) return;
    pending.push_back({action, WideToUtf16(Utf8ToWide(name)), pair});
}

void DirectoryChanges::State::Forget(const std::string& name) {
    written.erase(name);
    created.erase(name);
}

void DirectoryChanges::State::Translate(size_t bytes) {
    for (size_t offset = 0; offset < bytes && !ended;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + offset);
        offset += sizeof(inotify_event) + event->len;
        if (event->mask & IN_Q_OVERFLOW) {
            pending.clear();
            written.clear();
            created.clear();
            lost = true;
            continue;
        }
        if (event->wd != watch) continue;  // a probe of Reads, removed again
        if (event->mask & IN_IGNORED) {
            ended = true;
            continue;
        }
        // Directory names are not file names; the directory itself has no name here.
        if ((event->mask & IN_ISDIR) || event->len == 0) continue;
        const std::string name = event->name;

        if (event->mask & IN_CREATE) {
            Forget(name);
            if (IsLink(folder + '/' + name))
                Report(kFileActionAdded, kFileNotifyChangeFileName, event->name);
            else
                created.insert(name);
        } else if (event->mask & IN_DELETE) {
            Forget(name);
            Report(kFileActionRemoved, kFileNotifyChangeFileName, event->name);
        } else if (event->mask & IN_MOVED_FROM) {
            const auto* next =
                offset < bytes ? reinterpret_cast<const inotify_event*>(events + offset) : nullptr;
            const bool paired = next && (next->mask & IN_MOVED_TO) &&
                                next->cookie == event->cookie && next->len != 0;
            const bool wasWritten = written.erase(name) != 0;
            const bool wasCreated = created.erase(name) != 0;
            if (!paired) {
                Report(kFileActionRemoved, kFileNotifyChangeFileName, event->name);
                continue;
            }
            offset += sizeof(inotify_event) + next->len;
            // The name renamed over is replaced; a writer still busy closes under the new name.
            Forget(next->name);
            if (wasWritten) written.insert(next->name);
            if (wasCreated) created.insert(next->name);
            Report(kFileActionRenamedOldName, kFileNotifyChangeFileName, event->name);
            Report(kFileActionRenamedNewName, kFileNotifyChangeFileName, next->name);
        } else if (event->mask & IN_MOVED_TO) {
            // Moved in from elsewhere: complete at once.
            Forget(name);
            Report(kFileActionAdded, kFileNotifyChangeFileName, event->name);
        } else if (event->mask & IN_MODIFY) {
            // Held until the close: a report now would send readers to a half-written file.
            if (!created.contains(name)) written.insert(name);
        } else if (event->mask & IN_CLOSE_WRITE) {
            // Closing a file that was not written changed nothing (touch, open and close).
            if (created.erase(name) != 0)
                Report(kFileActionAdded, kFileNotifyChangeFileName, event->name);
            else if (written.erase(name) != 0)
                Report(kFileActionModified, kFileNotifyChangeLastWrite, event->name, true);
        }
    }
}

void DirectoryChanges::State::Complete() {
    completions.RemoveSource(descriptor);
    const uint32_t bytes = lost ? 0 : Fill();
    lost = false;
    ReadCompletion done = std::move(completion);
    completion = nullptr;
    done(kErrorSuccess, bytes);
}

uint32_t DirectoryChanges::State::Fill() {
    size_t offset = 0;
    std::byte* previous = nullptr;
    while (!pending.empty()) {
        const Change& change = pending.front();
        const size_t size = RecordSize(change);
        const int copies = change.pair ? 2 : 1;
        if (offset + copies * size > buffer.size()) break;
        const FileNotifyInformation head{
            0, change.action, static_cast<uint32_t>(change.name.size() * sizeof(char16_t))};
        for (int copy = 0; copy < copies; ++copy) {
            std::byte* record = buffer.data() + offset;
            if (previous) {
                const uint32_t next = static_cast<uint32_t>(record - previous);
                std::memcpy(previous, &next, sizeof next);
            }
            std::memset(record, 0, size);
            std::memcpy(record, &head, sizeof head);
            std::memcpy(record + sizeof head, change.name.data(), head.fileNameLength);
            previous = record;
            offset += size;
        }
        pending.pop_front();
    }
    // Records larger than the whole buffer are lost, as the system loses an overfull buffer.
    if (offset == 0) pending.clear();
    return static_cast<uint32_t>(offset);
}

}  // namespace platform

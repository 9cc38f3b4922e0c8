#include "platform/DirectoryChanges.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Path.h"
#include "platform/Text.h"

namespace platform {
namespace {

constexpr size_t kEventBytes = 16384;
// The kernel queues the two halves of a rename one after the other, not at once; a read that
// holds a first half without its second waits this long for it before calling it a move out.
constexpr int kRenamePairWaitMs = 50;
// Changes a folder keeps for its next read; past that they count as lost, as the kernel's queue
// overflows, rather than growing without bound while no read comes.
constexpr size_t kMaxPending = 16384;

// Opens and closes without writing tell nothing a read reports; they say who holds a file open
// (see FileWrites): an open is reported before it truncates, its writes are reported late (a
// truncation when its blocks are freed, a copy_file_range when the copy ends).
// Added to a folder's watch, never set over it: setting a mask clears it first, and a change that
// comes meanwhile is lost.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                IN_CLOSE_WRITE | IN_OPEN | IN_CLOSE_NOWRITE | IN_MOVE_SELF |
                                IN_ONLYDIR | IN_EXCL_UNLINK;
// While a folder is gone, its nearest existing parent folder is watched for the next folder of
// its path coming (made, or moved in) or for the parent going in turn.
constexpr uint32_t kAwaitMask = IN_CREATE | IN_MOVED_TO | IN_MOVE_SELF | IN_ONLYDIR;
// Steps down a path that is being made while it is followed: each is a parent made meanwhile.
constexpr int kMaxRearmSteps = 64;

struct Change {
    uint32_t action;
    uint32_t filterBit;  // the reads that want it: their filter has this bit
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

const inotify_event* EventAt(const char* events, size_t offset) {
    return reinterpret_cast<const inotify_event*>(events + offset);
}

size_t EventSize(const inotify_event& event) {
    return sizeof(inotify_event) + event.len;
}

}  // namespace

struct DirectoryChanges::State : std::enable_shared_from_this<DirectoryChanges::State> {
    State(std::shared_ptr<DirectoryChangePort::State> port, int watch, std::string folder,
          const struct stat& info)
        : port(std::move(port)),
          watch(watch),
          folder(std::move(folder)),
          device(info.st_dev),
          inode(info.st_ino) {}

    // One event of this directory or of the parent it awaits; renamedTo is the second half of a
    // rename inside the same folder.
    void Apply(const inotify_event& event, const inotify_event* renamedTo);
    // The folder left its path (removed, renamed, unmounted): its files read as removed, and the
    // path is awaited.
    void Left();
    // Watches the folder again when it is back, its files reading as added; else awaits it
    // below its nearest existing parent. Ends the directory when nothing can be watched.
    void Rearm();
    void Await(const inotify_event& event, const inotify_event* renamedTo);
    // Makes sure the watch holds the folder on the path now, before the port has read what
    // happened to it: a folder removed or renamed and made again is another folder.
    void Follow();
    // The names of the files the folder holds now.
    std::set<std::string> Scan() const;
    void Detach();
    void Lose();
    // Whether the read in flight has something to complete with. Changes come in while no read
    // is in flight too (the port reads for every folder), so the filter applies when they go out.
    bool Ready() const {
        return completion && (lost || ended || std::any_of(pending.begin(), pending.end(), [this](const Change& c) {
                                  return (filter & c.filterBit) != 0;
                              }));
    }
    void Complete();
    uint32_t Fill();
    void Report(uint32_t action, uint32_t filterBit, const char* name, bool pair = false);
    void BeginWrite(const std::string& name, std::set<std::string>& writes);
    void Forget(const std::string& name);
    // A close of name (on disk; reported is the record's text) that reports nothing by itself.
    void Closed(const std::string& name, const char* reported);

    const std::shared_ptr<DirectoryChangePort::State> port;
    int watch;                 // the folder's watch on the port's instance; -1 while it is gone
    const std::string folder;  // native path
    dev_t device;
    ino_t inode;
    // While the folder is gone: the watch of its nearest existing parent (-1 when none), and the
    // name below that parent on the way to the folder.
    int parentWatch = -1;
    std::string awaitedName;
    // The files of the folder, so that a folder renamed away can say which of them left.
    std::set<std::string> names;
    std::deque<Change> pending;  // translated, not yet handed to a read
    // Writes whose report waits for the writer's close: files written since their last close,
    // and files created since then (a new file reports as added once it is complete).
    std::set<std::string> written;
    std::set<std::string> created;
    std::unordered_map<std::string, uint64_t> serials;  // FileWrites::serial by on-disk name
    // Opens since the file's last reported change not closed yet, by on-disk name. A count, so that
    // a reader's close (ours among them) does not hide a writer's open. The kernel merges equal
    // events in a row: a merged open is missed (its writes still show in the file's stamp), a
    // merged close leaves the file open until its next change.
    std::unordered_map<std::string, int> opens;
    // Files that WritesOf found open: when they close without a write, a report (a
    // modification) tells the asker to read them again.
    std::set<std::string> awaited;
    bool lost = false;   // the kernel dropped events: the next read reports 0 bytes
    bool ended = false;  // nothing can be watched on the folder's path any more

    // The read in flight.
    std::span<std::byte> buffer;
    uint32_t filter = 0;
    ReadCompletion completion;
};

struct DirectoryChangePort::State {
    State(ApcQueue& completions, int descriptor)
        : completions(completions), descriptor(descriptor) {}
    ~State() {
        if (listening) completions.RemoveSource(descriptor);
        if (descriptor >= 0) close(descriptor);
    }

    // Reads what the kernel has ready, hands each event to its directories, then completes the
    // reads that have something to report.
    void Drain();
    size_t ReadEvents();
    void Route(size_t bytes);
    void Forget(int watch, const DirectoryChanges::State* folder);

    ApcQueue& completions;
    const int descriptor;
    bool listening = false;  // descriptor is a source of completions' waits
    // The open directories by watch: one folder opened twice shares its watch.
    std::unordered_map<int, std::vector<std::weak_ptr<DirectoryChanges::State>>> folders;
    alignas(inotify_event) char events[2 * kEventBytes];
};

DirectoryChangePort::DirectoryChangePort(ApcQueue& completions)
    : state(std::make_shared<State>(completions, inotify_init1(IN_NONBLOCK | IN_CLOEXEC))) {}

DirectoryChangePort::~DirectoryChangePort() = default;

void DirectoryChangePort::State::Forget(int watch, const DirectoryChanges::State* folder) {
    const auto found = folders.find(watch);
    if (found == folders.end()) return;
    std::erase_if(found->second, [folder](const auto& weak) {
        const auto open = weak.lock();
        return !open || open.get() == folder;
    });
    if (!found->second.empty()) return;
    folders.erase(found);
    inotify_rm_watch(descriptor, watch);  // fails harmlessly for a folder already gone
}

size_t DirectoryChangePort::State::ReadEvents() {
    const ssize_t got = read(descriptor, events, kEventBytes);
    if (got <= 0) return 0;
    size_t bytes = static_cast<size_t>(got);
    // A first half of a rename whose second half is not here yet: wait a little for it.
    std::set<uint32_t> halves;
    for (size_t offset = 0; offset < bytes; offset += EventSize(*EventAt(events, offset))) {
        const inotify_event* event = EventAt(events, offset);
        if (event->mask & IN_MOVED_FROM) halves.insert(event->cookie);
        if (event->mask & IN_MOVED_TO) halves.erase(event->cookie);
    }
    if (!halves.empty()) {
        pollfd fd{descriptor, POLLIN, 0};
        if (poll(&fd, 1, kRenamePairWaitMs) == 1) {
            const ssize_t more = read(descriptor, events + bytes, sizeof events - bytes);
            if (more > 0) bytes += static_cast<size_t>(more);
        }
    }
    return bytes;
}

void DirectoryChangePort::State::Route(size_t bytes) {
    std::vector<std::shared_ptr<DirectoryChanges::State>> touched;
    std::set<size_t> consumed;  // second halves of renames, applied with their first
    for (size_t offset = 0; offset < bytes;) {
        const inotify_event* event = EventAt(events, offset);
        const size_t at = offset;
        offset += EventSize(*event);
        if (consumed.contains(at)) continue;
        if (event->mask & IN_Q_OVERFLOW) {
            for (const auto& [watch, open] : folders) {
                for (const auto& weak : open) {
                    if (auto folder = weak.lock()) {
                        folder->Lose();
                        touched.push_back(std::move(folder));
                    }
                }
            }
            continue;
        }
        const auto found = folders.find(event->wd);
        if (found == folders.end()) continue;  // a probe of Reads, or a folder closed meanwhile
        const inotify_event* renamedTo = nullptr;
        if (event->mask & IN_MOVED_FROM) {
            for (size_t next = offset; next < bytes; next += EventSize(*EventAt(events, next))) {
                const inotify_event* candidate = EventAt(events, next);
                if ((candidate->mask & IN_MOVED_TO) && candidate->cookie == event->cookie) {
                    // Moved to another folder of this port: that one sees it moved in.
                    if (candidate->wd == event->wd && candidate->len != 0) {
                        renamedTo = candidate;
                        consumed.insert(next);
                    }
                    break;
                }
            }
        }
        // Applying may watch or forget folders of this port: the list is a copy.
        const std::vector<std::weak_ptr<DirectoryChanges::State>> listeners = found->second;
        for (const auto& weak : listeners) {
            if (auto folder = weak.lock()) {
                folder->Apply(*event, renamedTo);
                touched.push_back(std::move(folder));
            }
        }
    }
    // Completions may open, close and read directories of this port: the list is a copy.
    for (const auto& folder : touched)
        if (folder->Ready()) folder->Complete();
}

void DirectoryChangePort::State::Drain() {
    for (;;) {
        const size_t bytes = ReadEvents();
        if (bytes == 0) return;
        Route(bytes);
    }
}

DirectoryChanges DirectoryChanges::Open(const std::wstring& directory, DirectoryChangePort& port) {
    DirectoryChanges changes;
    const std::shared_ptr<DirectoryChangePort::State>& shared = port.state;
    if (shared->descriptor < 0) return changes;
    const std::optional<std::string> native = ResolvePath(directory);
    if (!native) return changes;
    struct stat info {};
    if (stat(native->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return changes;
    const int watch = inotify_add_watch(shared->descriptor, native->c_str(), kWatchMask | IN_MASK_ADD);
    if (watch < 0) return changes;
    if (!shared->listening) {
        shared->completions.AddSource(shared->descriptor,
                                      [raw = shared.get()] { raw->Drain(); });
        shared->listening = true;
    }
    changes.state = std::make_shared<State>(shared, watch, *native, info);
    shared->folders[watch].push_back(changes.state);
    changes.state->names = changes.state->Scan();  // after the watch: no file made meanwhile is missed
    return changes;
}

bool DirectoryChanges::Reads(const std::wstring& directory) const {
    if (!state) return false;
    const std::optional<std::string> native = ResolvePath(directory);
    if (native && *native == state->folder) {
        state->Follow();
        return state->watch >= 0;
    }
    struct stat info {};
    if (!native || stat(native->c_str(), &info) != 0 || info.st_dev != state->device ||
        info.st_ino != state->inode)
        return false;
    // A folder removed and made again may get the old inode number; only the kernel knows whether
    // our watch still holds this very folder: it gives the folder's watch, made anew if need be.
    DirectoryChangePort::State& port = *state->port;
    const int watch = inotify_add_watch(port.descriptor, native->c_str(), kWatchMask | IN_MASK_ADD);
    if (watch == state->watch) return true;
    if (watch >= 0 && !port.folders.contains(watch)) inotify_rm_watch(port.descriptor, watch);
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
    if (!state->Ready()) return true;  // the port's next events complete it
    // There is something to report already; the completion still runs in a later wait.
    const bool queued = state->port->completions.Queue([weak = std::weak_ptr(state)] {
        if (auto current = weak.lock(); current && current->Ready()) current->Complete();
    });
    if (!queued) state->completion = nullptr;
    return queued;
}

void DirectoryChanges::Close() {
    if (!state) return;
    state->Detach();
    if (state->completion) {
        state->port->completions.Queue(
            [done = std::move(state->completion)] { done(kErrorOperationAborted, 0); });
    }
    state.reset();
}

bool ReadOneSave(const FileWrites& before, const FileWrites& after) {
    return before.Settled() && after.Settled() && before.serial == after.serial &&
           before.stamp == after.stamp;
}

FileWrites DirectoryChanges::WritesOf(const std::wstring& name) {
    if (!state) return {};
    const std::shared_ptr<State> keep = state;  // a completion may close this directory
    // The name as it is on disk; a name that is gone stays as given.
    const std::optional<std::string> resolved =
        ResolvePathForCreation(Utf8ToWide(keep->folder) + L"/" + name);
    std::string onDisk = resolved ? *resolved : keep->folder + '/' + WideToUtf8(name);
    FileWrites writes;
    // The state first, the reports after: a writer that changed it has opened it before.
    struct stat info {};
    if (stat(onDisk.c_str(), &info) == 0) {
        writes.stamp = {info.st_dev, info.st_ino, info.st_size,
                        int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                        int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
    }
    keep->port->Drain();
    onDisk = onDisk.substr(onDisk.find_last_of('/') + 1);
    writes.underWay = keep->written.contains(onDisk) || keep->created.contains(onDisk);
    writes.opened = keep->opens.contains(onDisk);
    if (writes.opened) keep->awaited.insert(onDisk);
    if (const auto found = keep->serials.find(onDisk); found != keep->serials.end())
        writes.serial = found->second;
    return writes;
}

void DirectoryChanges::State::Report(uint32_t action, uint32_t filterBit, const char* name,
                                     bool pair) {
    ++serials[name];
    // What is open now opened before this change: a writer busy with the file comes after it.
    opens.erase(name);
    awaited.erase(name);
    if (pending.size() >= kMaxPending) return Lose();
    pending.push_back({action, filterBit, WideToUtf16(Utf8ToWide(name)), pair});
}

void DirectoryChanges::State::BeginWrite(const std::string& name, std::set<std::string>& writes) {
    if (writes.insert(name).second) ++serials[name];
}

void DirectoryChanges::State::Forget(const std::string& name) {
    written.erase(name);
    created.erase(name);
    opens.erase(name);
    awaited.erase(name);
}

void DirectoryChanges::State::Closed(const std::string& name, const char* reported) {
    const auto open = opens.find(name);
    if (open == opens.end()) return;  // opened before the last change
    if (--open->second > 0) return;
    opens.erase(open);
    if (awaited.erase(name) != 0)
        Report(kFileActionModified, kFileNotifyChangeLastWrite, reported, true);
}

void DirectoryChanges::State::Lose() {
    pending.clear();
    written.clear();
    created.clear();
    opens.clear();
    awaited.clear();
    // Whatever happened meanwhile is unknown: no earlier serial may match a later one.
    for (auto& [name, serial] : serials) ++serial;
    if (watch >= 0) names = Scan();
    lost = true;
}

std::set<std::string> DirectoryChanges::State::Scan() const {
    std::set<std::string> found;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return found;
    while (const dirent* entry = readdir(listing)) {
        if (entry->d_type == DT_DIR) continue;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            if (fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                S_ISDIR(info.st_mode))
                continue;
        }
        found.insert(entry->d_name);
    }
    closedir(listing);
    return found;
}

void DirectoryChanges::State::Detach() {
    if (watch >= 0) port->Forget(std::exchange(watch, -1), this);
    if (parentWatch >= 0) port->Forget(std::exchange(parentWatch, -1), this);
}

void DirectoryChanges::State::Left() {
    // The linked paths hold none of these files now; what writers were doing no longer matters.
    const std::set<std::string> gone = std::exchange(names, {});
    written.clear();
    created.clear();
    opens.clear();
    awaited.clear();
    // A renamed folder keeps its watch, which would report its files under the old path.
    Detach();
    for (const std::string& name : gone) Report(kFileActionRemoved, kFileNotifyChangeFileName, name.c_str());
    Rearm();
}

void DirectoryChanges::State::Rearm() {
    for (int step = 0; step < kMaxRearmSteps; ++step) {
        struct stat info {};
        const int back = stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
                             ? inotify_add_watch(port->descriptor, folder.c_str(), kWatchMask | IN_MASK_ADD)
                             : -1;
        if (back >= 0) {
            Detach();
            watch = back;
            device = info.st_dev;
            inode = info.st_ino;
            port->folders[watch].push_back(weak_from_this());
            // After the watch: a file made meanwhile is reported twice rather than never.
            names = Scan();
            const std::set<std::string> found = names;
            for (const std::string& name : found) Report(kFileActionAdded, kFileNotifyChangeFileName, name.c_str());
            return;
        }
        // The nearest parent that exists and can be watched; the root always can be.
        std::string parent = folder;
        int parentBack = -1;
        while (parentBack < 0) {
            const size_t cut = parent.find_last_of('/');
            if (cut == std::string::npos || parent.size() <= 1) break;
            awaitedName = parent.substr(cut + 1);
            parent = cut == 0 ? "/" : parent.substr(0, cut);
            parentBack = inotify_add_watch(port->descriptor, parent.c_str(), kAwaitMask | IN_MASK_ADD);
        }
        if (parentBack < 0) {
            // No watch can be made (the user's inotify watches are used up): this directory ends.
            Detach();
            ended = true;
            return;
        }
        if (parentBack != parentWatch) {
            Detach();
            parentWatch = parentBack;
            port->folders[parentWatch].push_back(weak_from_this());
        }
        // What was made before the parent's watch began shows no event: look once more.
        const std::string next = (parent == "/" ? "" : parent) + "/" + awaitedName;
        if (stat(next.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    }
    // A path made faster than it is followed: the parent's next event looks again.
}

void DirectoryChanges::State::Await(const inotify_event& event, const inotify_event* renamedTo) {
    const bool parentLeft = (event.mask & (IN_IGNORED | IN_MOVE_SELF)) != 0;
    if (parentLeft) {
        // A moved parent's watch would follow it; one removed is gone already.
        port->Forget(std::exchange(parentWatch, -1), this);
        return Rearm();
    }
    const bool made = (event.mask & (IN_CREATE | IN_MOVED_TO)) && event.len != 0 && awaitedName == event.name;
    const bool renamedIn = renamedTo && renamedTo->len != 0 && awaitedName == renamedTo->name;
    if (made || renamedIn) Rearm();
}

void DirectoryChanges::State::Follow() {
    if (ended) return;
    if (watch < 0) {
        Rearm();
    } else {
        struct stat info {};
        const int now = stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
                            ? inotify_add_watch(port->descriptor, folder.c_str(), kWatchMask | IN_MASK_ADD)
                            : -1;
        if (now != watch) Left();  // Rearm takes the new folder's watch
    }
    if (Ready()) {
        port->completions.Queue([weak = weak_from_this()] {
            if (auto current = weak.lock(); current && current->Ready()) current->Complete();
        });
    }
}

void DirectoryChanges::State::Apply(const inotify_event& event, const inotify_event* renamedTo) {
    if (ended) return;
    if (event.wd != watch) {
        if (event.wd == parentWatch) Await(event, renamedTo);
        return;
    }
    // Removed (its files were reported as they went), renamed, or unmounted.
    if (event.mask & (IN_IGNORED | IN_MOVE_SELF)) return Left();
    // Directory names are not file names; the directory itself has no name here.
    if ((event.mask & IN_ISDIR) || event.len == 0) return;
    const std::string name = event.name;

    if (event.mask & IN_CREATE) {
        Forget(name);
        names.insert(name);
        if (IsLink(folder + '/' + name))
            Report(kFileActionAdded, kFileNotifyChangeFileName, event.name);
        else
            BeginWrite(name, created);
    } else if (event.mask & IN_DELETE) {
        Forget(name);
        names.erase(name);
        Report(kFileActionRemoved, kFileNotifyChangeFileName, event.name);
    } else if (event.mask & IN_MOVED_FROM) {
        const bool wasWritten = written.erase(name) != 0;
        const bool wasCreated = created.erase(name) != 0;
        names.erase(name);
        if (!renamedTo) {
            Report(kFileActionRemoved, kFileNotifyChangeFileName, event.name);
            return;
        }
        // The name renamed over is replaced; a writer still busy closes under the new name.
        Forget(renamedTo->name);
        names.insert(renamedTo->name);
        if (wasWritten) written.insert(renamedTo->name);
        if (wasCreated) created.insert(renamedTo->name);
        Report(kFileActionRenamedOldName, kFileNotifyChangeFileName, event.name);
        Report(kFileActionRenamedNewName, kFileNotifyChangeFileName, renamedTo->name);
    } else if (event.mask & IN_MOVED_TO) {
        // Moved in from elsewhere: complete at once.
        Forget(name);
        names.insert(name);
        Report(kFileActionAdded, kFileNotifyChangeFileName, event.name);
    } else if (event.mask & IN_MODIFY) {
        // Held until the close: a report now would send readers to a half-written file.
        if (!created.contains(name)) BeginWrite(name, written);
    } else if (event.mask & IN_CLOSE_WRITE) {
        // Closing a file that was not written changed nothing (touch, open and close).
        if (created.erase(name) != 0)
            Report(kFileActionAdded, kFileNotifyChangeFileName, event.name);
        else if (written.erase(name) != 0 || !opens.contains(name))
            // No open seen since the last change: the writer began before this folder was read,
            // so what it wrote is unknown; its close counts as a save.
            Report(kFileActionModified, kFileNotifyChangeLastWrite, event.name, true);
        else
            Closed(name, event.name);
    } else if (event.mask & IN_OPEN) {
        ++opens[name];
    } else if (event.mask & IN_CLOSE_NOWRITE) {
        Closed(name, event.name);
    }
}

void DirectoryChanges::State::Complete() {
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
        if (!(filter & change.filterBit)) {
            pending.pop_front();
            continue;
        }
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

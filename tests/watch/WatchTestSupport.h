#pragma once
// Real folders, saves and a recording callback for the watcher's tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Text.h"
#include "watch/FileWatchCallback.h"
#include "tests/support/ScratchFolder.h"

namespace watchtest {

namespace fs = std::filesystem;

class TempFolder {
public:
    fs::path Make(const std::string& name) const {
        fs::create_directories(root / name);
        return root / name;
    }
    ScratchFolder scratch;
    fs::path root = scratch.Path();
};

inline std::wstring Wide(const fs::path& path) {
    return platform::Utf8ToWide(path.string());
}

// What a report names: the folder, a backslash, the file name.
inline std::wstring Reported(const fs::path& file) {
    return Wide(file.parent_path()) + L"\\" + Wide(file.filename());
}

// One save: open, one write() per chunk, close.
inline void Save(const fs::path& path, const std::vector<std::string>& chunks) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    for (const std::string& chunk : chunks) {
        ASSERT_EQ(write(fd, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    }
    close(fd);
}

inline const std::vector<std::string> kChunks = {"v 0 0 0\n", "v 1 0 0\n", "v 0 1 0\n",
                                                 "f 1 2 3\n"};

// How many inotify watches of this process are on folder: one per live directory request.
inline int WatchesOf(const fs::path& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) return 0;
    std::ostringstream key;
    key << "ino:" << std::hex << info.st_ino << " ";
    int count = 0;
    for (const auto& fd : fs::directory_iterator("/proc/self/fdinfo")) {
        std::ifstream in(fd.path());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("inotify wd:", 0) == 0 && line.find(key.str()) != std::string::npos)
                ++count;
        }
    }
    return count;
}

// Bounded wait for a condition that another thread makes true.
inline bool Eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Requests are opened in the order they were made, so this means every earlier one is live too.
inline void WaitForWatches(const fs::path& folder, int count) {
    ASSERT_TRUE(Eventually([&] { return WatchesOf(folder) == count; }))
        << folder << " has " << WatchesOf(folder) << " watches, not " << count;
}

// Sees the opens and closes of the files of a folder as they happen, on an inotify instance of
// its own: for acting while another thread reads a file.
class FileUse {
public:
    explicit FileUse(const fs::path& folder) : descriptor(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        inotify_add_watch(descriptor, folder.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
    }
    ~FileUse() { close(descriptor); }
    FileUse(const FileUse&) = delete;
    FileUse& operator=(const FileUse&) = delete;

    // Waits (10 s at most) for the next event of mask on name, skipping others; false on time-out.
    bool WaitFor(uint32_t mask, const std::string& name) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            while (offset < bytes) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + offset);
                offset += sizeof(inotify_event) + event->len;
                if ((event->mask & mask) && event->len != 0 && name == event->name) return true;
            }
            pollfd fd{descriptor, POLLIN, 0};
            if (std::chrono::steady_clock::now() > deadline || poll(&fd, 1, 100) < 0) return false;
            const ssize_t got = read(descriptor, events, sizeof events);
            offset = 0;
            bytes = got > 0 ? static_cast<size_t>(got) : 0;
        }
    }

    // Whether an event of mask on name is among those that came so far, without waiting; the
    // events it passes over are gone for WaitFor.
    bool Came(uint32_t mask, const std::string& name) {
        for (;;) {
            while (offset < bytes) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + offset);
                offset += sizeof(inotify_event) + event->len;
                if ((event->mask & mask) && event->len != 0 && name == event->name) return true;
            }
            const ssize_t got = read(descriptor, events, sizeof events);
            offset = 0;
            bytes = got > 0 ? static_cast<size_t>(got) : 0;
            if (bytes == 0) return false;
        }
    }

private:
    int descriptor;
    alignas(inotify_event) char events[4096];
    size_t offset = 0, bytes = 0;
};

enum class Kind { Modified, Renamed, Added, Removed };

struct Call {
    Kind kind;
    uint64_t id;
    std::wstring path;
    bool operator==(const Call&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Call& call) {
    const char* names[] = {"Modified", "Renamed", "Added", "Removed"};
    return out << names[static_cast<int>(call.kind)] << "(" << call.id << ", "
               << platform::WideToUtf8(call.path) << ")";
}

class RecordingCallback : public korvane::FileWatchCallback {
public:
    void FileModified(uint64_t id) override {
        Record({Kind::Modified, id, {}});
        if (onModified) onModified(id);
    }
    bool FileRenamed(uint64_t id, const std::wstring& newPath) override {
        Record({Kind::Renamed, id, newPath});
        return keepOnRename;
    }
    void FileAdded(uint64_t id, const std::wstring& path) override {
        Record({Kind::Added, id, path});
    }
    bool FileRemoved(uint64_t id) override {
        Record({Kind::Removed, id, {}});
        return keepOnRemove;
    }

    std::vector<Call> Calls() const {
        std::lock_guard guard(mutex);
        return calls;
    }
    size_t Count(Kind kind) const {
        std::lock_guard guard(mutex);
        return std::count_if(calls.begin(), calls.end(),
                             [kind](const Call& c) { return c.kind == kind; });
    }
    bool WaitForCount(Kind kind, size_t count) const {
        return Eventually([&] { return Count(kind) >= count; });
    }
    bool WaitForCalls(size_t count) const {
        return Eventually([&] { return Calls().size() >= count; });
    }

    bool keepOnRename = true;
    bool keepOnRemove = true;
    std::function<void(uint64_t)> onModified;  // runs inside FileModified, after recording

private:
    void Record(Call call) {
        std::lock_guard guard(mutex);
        calls.push_back(std::move(call));
    }
    mutable std::mutex mutex;
    std::vector<Call> calls;
};

}  // namespace watchtest

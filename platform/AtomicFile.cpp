#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "platform/Path.h"
#include "platform/RegularFile.h"

namespace platform {

namespace {

constexpr std::string_view kTempSuffix = ".tmp";
constexpr size_t kNameMax = 255;       // bytes of one file name on Linux file systems
constexpr size_t kHostMax = 64;        // the longest host name Linux has
constexpr size_t kPidDigits = 9;       // the most a temporary name's process id may have
constexpr size_t kCounterDigits = 10;  // an unsigned counter's most
constexpr size_t kHashDigits = 16;

// This host's name up to its first dot, without the dots and slashes a file name cannot carry
// or the pattern uses.
const std::string& HostName() {
    static const std::string name = [] {
        char text[256] = {};
        if (::gethostname(text, sizeof text - 1) != 0 || !text[0]) return std::string("host");
        std::string host;
        for (const char* c = text; *c && *c != '.' && host.size() < kHostMax; ++c)
            host += *c == '/' ? '_' : *c;
        return host;
    }();
    return name;
}

// 64-bit FNV-1a: the same on every run and host, so a shortened name is found again.
unsigned long long NameHash(std::string_view text) {
    unsigned long long hash = 14695981039346656037ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

struct TempName {
    std::string_view finalName, host;
    long pid = 0;
};

// The parts of a temporary name ".FINAL.PID.HOST.N.tmp"; false when name is of no such pattern.
bool ParseTempName(std::string_view name, TempName& parts) {
    if (name.size() <= 1 + kTempSuffix.size() || name[0] != '.' ||
        name.substr(name.size() - kTempSuffix.size()) != kTempSuffix)
        return false;
    std::string_view rest = name.substr(1, name.size() - 1 - kTempSuffix.size());
    std::string_view fields[3];  // N, HOST, PID from the end
    for (std::string_view& field : fields) {
        const size_t dot = rest.rfind('.');
        if (dot == std::string_view::npos) return false;
        field = rest.substr(dot + 1);
        rest = rest.substr(0, dot);
    }
    if (!AllDigits(fields[0]) || fields[1].empty() || !AllDigits(fields[2]) || fields[2].size() > 9 || rest.empty())
        return false;
    parts.finalName = rest;
    parts.host = fields[1];
    parts.pid = std::stol(std::string(fields[2]));
    return true;
}

bool SplitFolder(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    return !name.empty();
}

// The rename itself is durable only once the folder is; a failure there leaves a complete file.
void SyncFolderOf(const std::string& file) {
    std::string folder, name;
    SplitFolder(file, folder, name);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool Failed(std::string* reason, int error) {
    if (reason) *reason = SystemErrorText(error);
    return false;
}

// One write may take only part of the bytes: 4 of 10 leaves 6 for the next round.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno, so one is supplied for the reason text.
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

}  // namespace

std::string AtomicTempStem(std::string_view finalName) {
    const size_t room = kNameMax - (1 + 1 + kPidDigits + 1 + HostName().size() + 1 +
                                    kCounterDigits + kTempSuffix.size());
    if (finalName.size() <= room) return std::string(finalName);
    // The name's start, cut before a UTF-8 character rather than inside one, and a hash of it all.
    size_t keep = room - 1 - kHashDigits;
    for (int back = 0;
         back < 3 && keep > 0 && (static_cast<unsigned char>(finalName[keep]) & 0xC0) == 0x80;
         ++back)
        --keep;
    char hash[kHashDigits + 1];
    std::snprintf(hash, sizeof hash, "%016llx", NameHash(finalName));
    return std::string(finalName.substr(0, keep)) + "~" + hash;
}

std::string SystemErrorText(int error) {
    return std::strerror(error);
}

bool IsAtomicTempName(std::string_view name, std::string_view finalName) {
    TempName parts;
    return ParseTempName(name, parts) && parts.finalName == AtomicTempStem(finalName);
}

void RemoveStaleTemporariesIn(const std::string& folder,
                              const std::vector<std::string>& finalNames) {
    std::unordered_set<std::string> stems;
    for (const std::string& name : finalNames) stems.insert(AtomicTempStem(name));
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        TempName parts;
        if (!ParseTempName(entry->d_name, parts) || parts.host != HostName() ||
            stems.count(std::string(parts.finalName)) == 0)
            continue;
        // A live owner keeps its file; so does a process of that id that we may not signal.
        if (parts.pid > 0 && (::kill(pid_t(parts.pid), 0) == 0 || errno != ESRCH)) continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

void RemoveStaleTemporaries(const std::string& finalPath) {
    std::string folder, finalName;
    if (!SplitFolder(finalPath, folder, finalName)) return;
    RemoveStaleTemporariesIn(folder, {finalName});
}

void RemoveStaleTemporaries(std::wstring_view finalPath) {
    if (const auto onDisk = ResolvePathForCreation(finalPath)) RemoveStaleTemporaries(*onDisk);
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string* reason) {
    std::string target = path;
    struct stat old {};
    bool keepMode = false;
    if (::lstat(path.c_str(), &old) == 0) {
        // A link stays a link: its target gets the new content.
        std::error_code ec;
        if (auto real = std::filesystem::canonical(target, ec); !ec) target = real.string();
        keepMode = ::stat(target.c_str(), &old) == 0;
        if (keepMode && S_ISDIR(old.st_mode)) return Failed(reason, EISDIR);
        // A link to a device or FIFO ("/dev/null") is never replaced by a file of ours.
        if (keepMode && !S_ISREG(old.st_mode)) {
            if (reason) *reason = RegularFileErrorText(kNotRegularFile);
            return false;
        }
    }
    RemoveStaleTemporaries(target);
    AtomicFile file(target);
    if (!file.IsOpen()) return Failed(reason, file.Error());
    if (!WriteAll(file.Descriptor(), bytes) || (keepMode && ::fchmod(file.Descriptor(), old.st_mode & 07777) != 0) ||
        !file.Commit())
        return Failed(reason, errno);
    return true;
}

bool ReplaceFileContents(std::wstring_view path, std::string_view bytes, std::string* reason) {
    const auto target = ResolvePathForCreation(path);
    return target ? ReplaceFileContents(*target, bytes, reason) : Failed(reason, ENOENT);
}

void WriteBackBehind(int fd, long long done, long long from, long long to) {
    // With done 0, from 8 and to 16, this waits for bytes 0 to 8 and the next call starts 8 to 16.
    // Both tests matter, since a length of zero means up to the end of the file.
    if (from > done)
        ::sync_file_range(
            fd, done, from - done,
            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    if (to > from) ::sync_file_range(fd, from, to - from, SYNC_FILE_RANGE_WRITE);
}

AtomicFile::AtomicFile(std::string path) : finalPath(std::move(path)) {
    static std::atomic<unsigned> counter{0};
    std::string folder, name;
    if (!SplitFolder(finalPath, folder, name)) {
        error = EISDIR;
        return;
    }
    // Said before anything is written, not at the rename after it. A device or FIFO at the final
    // name ("/dev/null") is never replaced by a file; a link there is replaced as a name.
    struct stat existing {};
    const bool exists = ::lstat(finalPath.c_str(), &existing) == 0;
    if (name.size() > kNameMax)
        error = ENAMETOOLONG;
    else if (exists && S_ISDIR(existing.st_mode))
        error = EISDIR;
    else if (exists && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
        error = kNotRegularFile;
    if (error != 0) return;
    const std::string stem = finalPath.substr(0, finalPath.size() - name.size()) + "." +
                             AtomicTempStem(name) + "." + std::to_string(::getpid()) + "." +
                             HostName() + ".";
    // A name taken (a planted link, a file of another run) is passed over, never opened.
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = stem + std::to_string(counter.fetch_add(1)) + std::string(kTempSuffix);
        fd = ::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) break;
    }
    if (fd < 0) {
        error = errno;
        tempPath.clear();
    }
}

AtomicFile::~AtomicFile() {
    if (!committed) Discard();
}

void AtomicFile::Discard() {
    if (fd < 0) return;
    // Only the file this object created goes: should another file have taken the name, it stays.
    struct stat mine {}, named {};
    if (::fstat(fd, &mine) == 0 && ::lstat(tempPath.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
        mine.st_ino == named.st_ino)
        ::unlink(tempPath.c_str());
    ::close(fd);
    fd = -1;
}

FILE* AtomicFile::OpenStream() const {
    if (fd < 0) {
        errno = EBADF;
        return nullptr;
    }
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return nullptr;
    // Written from the start, as a new file: the descriptor's offset is shared with the copy.
    FILE* stream = ::fdopen(copy, "wb");
    if (!stream) ::close(copy);
    return stream;
}

bool AtomicFile::Commit() {
    if (fd < 0) {
        errno = error ? error : EBADF;
        return false;
    }
    struct stat mine {}, named {};
    bool ok = ::fsync(fd) == 0 && ::fstat(fd, &mine) == 0 && ::lstat(tempPath.c_str(), &named) == 0;
    if (ok && (mine.st_dev != named.st_dev || mine.st_ino != named.st_ino)) {
        errno = ESTALE;  // another file took the name: it is not ours to publish
        ok = false;
    }
    if (ok) ok = ::rename(tempPath.c_str(), finalPath.c_str()) == 0;
    const int failure = errno;
    if (!ok) {
        Discard();
        errno = failure;
        return false;
    }
    committed = true;
    ::close(fd);
    fd = -1;
    SyncFolderOf(finalPath);
    return true;
}

}  // namespace platform

#include "KvcMerge.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "FileProblem.h"
#include "KvcLayout.h"
#include "platform/AtomicFile.h"

namespace {

// A whole file mapped read-only: parts can be far larger than memory.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO never blocks
        if (fd < 0) return;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            size = size_t(info.st_size);
            void* mapped = size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
            if (mapped != MAP_FAILED) data = static_cast<const char*>(mapped), opened = true;
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (data) ::munmap(const_cast<char*>(data), size);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    bool Opened() const { return opened; }
    std::string_view Bytes() const { return {data, size}; }

private:
    const char* data = nullptr;
    size_t size = 0;
    bool opened = false;
};

bool WriteAll(FILE* file, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool WriteInt(FILE* file, int32_t v) {
    return WriteAll(file, {reinterpret_cast<const char*>(&v), 4});
}

}  // namespace

KvcMergeResult MergeKvcFiles(const std::vector<std::string>& parts, const std::string& out) {
    KvcMergeResult result;
    if (parts.empty()) {
        result.error = "no parts to merge";
        return result;
    }
    std::vector<std::unique_ptr<MappedFile>> files;
    std::vector<KvcLayout> layouts;
    std::map<int32_t, std::pair<std::string_view, size_t>> records;  // index -> bytes, part
    for (size_t p = 0; p < parts.size(); ++p) {
        if (const std::string problem = ReadProblem(parts[p]); !problem.empty()) {
            result.error = parts[p] + ": cannot read (" + problem + ")";
            return result;
        }
        files.push_back(std::make_unique<MappedFile>(parts[p]));
        if (!files.back()->Opened()) {
            result.error = parts[p] + ": cannot read (" + std::strerror(errno) + ")";
            return result;
        }
        std::string why;
        auto layout = ParseKvcLayout(files.back()->Bytes(), why);
        if (!layout) {
            result.error = parts[p] + ": damaged: " + why;
            return result;
        }
        if (p > 0 && layout->sequence != layouts[0].sequence) {
            result.error = parts[p] + " and " + parts[0] +
                           " describe different sequences (base path or entries differ)";
            return result;
        }
        for (const auto& [index, bytes] : layout->records) {
            const auto [it, added] = records.emplace(index, std::make_pair(bytes, p));
            if (!added && it->second.first != bytes) {
                result.error = parts[p] + " and " + parts[it->second.second] +
                               " hold different records for index " + std::to_string(index);
                return result;
            }
        }
        layouts.push_back(std::move(*layout));
    }

    platform::AtomicFile file(out);
    FILE* output = std::fopen(file.TempPath().c_str(), "wb");
    if (!output) {
        result.error = out + ": " + std::strerror(errno);
        return result;
    }
    std::setvbuf(output, nullptr, _IOFBF, 1 << 20);
    bool written = WriteAll(output, kKvcMagic) && WriteInt(output, kKvcVersion) &&
                   WriteAll(output, layouts[0].sequence) && WriteInt(output, kKvcCacheChunk) &&
                   WriteInt(output, int32_t(records.size()));
    for (auto it = records.begin(); written && it != records.end(); ++it)
        written = WriteAll(output, it->second.first);
    written = written && WriteInt(output, kKvcEndOfChunk) && WriteInt(output, kKvcEndOfFile);
    const bool closed = std::fclose(output) == 0;
    if (!written || !closed || !file.Commit()) {
        result.error = out + ": write failed (" + std::strerror(errno) + ")";
        return result;
    }
    result.ok = true;
    result.records = int(records.size());
    result.entries = layouts[0].entryCount;
    return result;
}

/*
 * Merges several cache files in two passes. The first reads each part whole, checks its structure,
 * compares its sequence bytes with those of the first part, and notes for each record index only
 * the part, offset and size where the bytes lie. The second walks those places in ascending index
 * order, reads each record again and writes it to a temporary file. The parts stay open from the
 * first pass to the end, so both passes read the same file even when another is renamed over its
 * path in between. An error ends the merge with ok still false.
 */
#include "KvcMerge.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "FileProblem.h"
#include "KvcLayout.h"
#include "platform/AtomicFile.h"

namespace {

// A part read with pread, never mapped: a part cut by another process meanwhile gives a short
// read, which is refused, where a shared mapping would fault.
class PartFile {
public:
    explicit PartFile(const std::string& path) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO never blocks
        if (fd < 0) return;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) size = size_t(info.st_size), opened = true;
    }
    ~PartFile() {
        if (fd >= 0) ::close(fd);
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    bool Opened() const { return opened; }
    size_t Size() const { return size; }
    // count bytes from offset into out; false when the file ends before them or the read fails.
    bool ReadAt(size_t offset, size_t count, std::string& out) const {
        // The buffer takes its full size first and is then filled piece by piece, since pread may
        // return fewer bytes than asked: for 10 bytes, a first read of 6 is followed by one for 4
        // at offset + 6. A return of 0 before count is reached is the end of the file. After
        // false, out holds no usable record.
        out.resize(count);
        for (size_t done = 0; done < count;) {
            const ssize_t n = ::pread(fd, out.data() + done, count - done, off_t(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }

private:
    int fd = -1;
    size_t size = 0;
    bool opened = false;
};

// Where a record lies in its part.
struct RecordPlace {
    size_t part, offset, size;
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
    // One part's bytes in memory at a time; the records are read again from their parts as the
    // output is written.
    std::vector<std::unique_ptr<PartFile>> files;
    std::string sequence;
    int32_t entryCount = 0;
    std::map<int32_t, RecordPlace> records;  // ascending index
    std::string bytes, earlier;
    auto cut = [&](size_t p) { return parts[p] + ": cut short while merging"; };
    for (size_t p = 0; p < parts.size(); ++p) {
        if (const std::string problem = ReadProblem(parts[p]); !problem.empty()) {
            result.error = parts[p] + ": cannot read (" + problem + ")";
            return result;
        }
        files.push_back(std::make_unique<PartFile>(parts[p]));
        const PartFile& part = *files.back();
        if (!part.Opened()) {
            result.error = parts[p] + ": cannot read (" + std::strerror(errno) + ")";
            return result;
        }
        if (!part.ReadAt(0, part.Size(), bytes)) {
            result.error = cut(p);
            return result;
        }
        std::string why;
        auto layout = ParseKvcLayout(bytes, why);
        if (!layout) {
            result.error = parts[p] + ": damaged: " + why;
            return result;
        }
        if (p == 0) {
            // A copy, as the view points into bytes, which the next part's read overwrites.
            sequence = layout->sequence;
            entryCount = layout->entryCount;
        } else if (layout->sequence != sequence) {
            result.error = parts[p] + " and " + parts[0] +
                           " describe different sequences (base path or entries differ)";
            return result;
        }
        for (const auto& [index, record] : layout->records) {
            // The offset in the buffer is also the offset in the file, because the part was read
            // from position 0 and the record views point into bytes.
            const RecordPlace place{p, size_t(record.data() - bytes.data()), record.size()};
            const auto [it, added] = records.emplace(index, place);
            if (added) continue;
            // The first part to hold an index keeps it; a later equal copy is compared and
            // dropped. The first record is read into a buffer of its own, since bytes still backs
            // this part's views.
            const RecordPlace& first = it->second;
            if (!files[first.part]->ReadAt(first.offset, first.size, earlier)) {
                result.error = cut(first.part);
                return result;
            }
            if (earlier != record) {
                result.error = parts[p] + " and " + parts[first.part] +
                               " hold different records for index " + std::to_string(index);
                return result;
            }
        }
    }

    platform::AtomicFile file(out);
    FILE* output = std::fopen(file.TempPath().c_str(), "wb");
    if (!output) {
        result.error = out + ": " + std::strerror(errno);
        return result;
    }
    std::setvbuf(output, nullptr, _IOFBF, 1 << 20);
    // The record count stands ahead of the records, which works because the first pass has already
    // found every distinct index. Parts with indexes 0 to 4, 4 to 8 and 9 give a count of 10.
    bool written = WriteAll(output, kKvcMagic) && WriteInt(output, kKvcVersion) &&
                   WriteAll(output, sequence) && WriteInt(output, kKvcCacheChunk) &&
                   WriteInt(output, int32_t(records.size()));
    for (auto it = records.begin(); written && it != records.end(); ++it) {
        const RecordPlace& place = it->second;
        if (!files[place.part]->ReadAt(place.offset, place.size, bytes)) {
            std::fclose(output);
            result.error = cut(place.part);
            return result;
        }
        written = WriteAll(output, bytes);
    }
    written = written && WriteInt(output, kKvcEndOfChunk) && WriteInt(output, kKvcEndOfFile);
    // The close runs after a failed write too, and its result counts: up to a megabyte may still
    // sit in the buffer and reach the file only now. Commit comes last, so that it is given a
    // closed file.
    const bool closed = std::fclose(output) == 0;
    if (!written || !closed || !file.Commit()) {
        result.error = out + ": write failed (" + std::strerror(errno) + ")";
        return result;
    }
    result.ok = true;
    result.records = int(records.size());
    result.entries = entryCount;
    return result;
}

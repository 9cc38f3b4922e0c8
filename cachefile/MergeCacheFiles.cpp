/*
 * Merging runs in two passes over the parts. The first scans each part with ScanCacheFile, whose
 * record callback notes where each record's bytes lie in a map keyed by index, and compares the
 * bytes when an index turns up again. The second writes the header of the first part and copies
 * the noted bytes undecoded, in map order, to a temporary file that is committed last. The
 * callback and the loop share one error string: once it is set, the merge returns before anything
 * is written.
 */
#include "cachefile/MergeCacheFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "cachefile/CacheFileFormat.h"
#include "cachefile/CacheFileReader.h"
#include "cachefile/CacheFileWriter.h"
#include "cachefile/ScanCacheFile.h"
#include "platform/FileMapping.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/Text.h"

namespace korvane {

namespace {

// Where a record lies in its part.
struct RecordPlace {
    size_t part;
    int64_t offset, size;
};

// Limits the memory used to copy or compare a record, whatever its size: one of 2.5 MiB goes
// through as 1, 1 and 0.5 MiB.
constexpr size_t kCopyBlock = size_t(1) << 20;

// Copies the bytes of place to writer; false when the part ends before them.
bool CopyRecord(CacheFileReader& reader, const RecordPlace& place, CacheFileWriter& writer,
                std::string& block) {
    reader.Seek(place.offset);
    // The step runs after the body, so done grows by the size just copied, the shorter last block
    // included. A size of 0 copies nothing and counts as success.
    for (int64_t done = 0; done < place.size; done += int64_t(block.size())) {
        block.resize(size_t(std::min<int64_t>(int64_t(kCopyBlock), place.size - done)));
        if (!reader.ReadBytes(block.data(), block.size())) return false;
        writer.WriteBytes(block.data(), block.size());
    }
    return true;
}

}  // namespace

CacheFileMerge MergeCacheFiles(const std::vector<std::string>& parts, const std::string& out) {
    CacheFileMerge result;
    if (parts.empty()) {
        result.error = "no parts to merge";
        return result;
    }
    auto cut = [&](size_t p) { return parts[p] + ": cut short while merging"; };
    // Each part stays open to copy its records from; its meshes are dropped as they are checked.
    std::vector<std::unique_ptr<CacheFileReader>> readers;
    std::wstring basePath;
    std::vector<std::wstring> entries;
    // ScanCacheFile refuses indices that do not ascend, so the order of this map is what keeps the
    // merged file readable.
    std::map<int32_t, RecordPlace> records;  // ascending index
    std::string error;
    std::string mine, theirs;
    for (size_t p = 0; p < parts.size() && error.empty(); ++p) {
        const std::wstring path = platform::Utf8ToWide(parts[p]);
        // Opened beside the reader ScanCacheFile makes for itself, so the seeks in the callback do
        // not move the scan. It must be in the list before the scan starts, as the callback uses
        // readers[p].
        readers.push_back(std::make_unique<CacheFileReader>());
        CacheFileScanOptions options;
        options.record = [&](CacheFileRecord& record) {
            const RecordPlace place{p, record.offset, record.size};
            // emplace leaves an existing place alone, so the earliest part stays the source of a
            // shared index. The callback cannot stop the scan; after an error it only skips
            // further comparisons.
            const auto [it, added] = records.emplace(record.index, place);
            if (added || !error.empty()) return;
            // The same index in an earlier part: the same bytes, or the parts do not fit.
            const RecordPlace& first = it->second;
            // Different sizes settle the matter without reading either part.
            bool same = first.size == place.size;
            for (int64_t done = 0; same && done < place.size; done += int64_t(kCopyBlock)) {
                const int64_t n = std::min<int64_t>(int64_t(kCopyBlock), place.size - done);
                mine.resize(size_t(n));
                theirs.resize(size_t(n));
                readers[first.part]->Seek(first.offset + done);
                readers[p]->Seek(place.offset + done);
                if (!readers[first.part]->ReadBytes(theirs.data(), theirs.size()) ||
                    !readers[p]->ReadBytes(mine.data(), mine.size())) {
                    error = cut(p);
                    return;
                }
                same = mine == theirs;
            }
            if (!same)
                error = parts[p] + " and " + parts[first.part] +
                        " hold different records for index " + std::to_string(record.index);
        };
        // When Open fails the scan is a default one, which counts as Sound(); the IsOpen() test
        // below therefore has to come before the Sound() test.
        const CacheFileScan scan =
            readers.back()->Open(path) ? ScanCacheFile(path, options) : CacheFileScan{};
        // An error from the callback goes first and is not replaced by damage the scan met later.
        if (!error.empty()) break;
        if (!readers.back()->IsOpen() || scan.damage == CacheFileDamage::Unreadable) {
            error = parts[p] + ": cannot read (" +
                    (scan.reason.empty()
                         ? platform::WideToUtf8(platform::FileErrorText(platform::LastFileError()))
                         : scan.reason) +
                    ")";
        } else if (!scan.Sound()) {
            error = parts[p] + ": damaged: " + scan.reason;
        } else if (p == 0) {
            basePath = scan.basePath;
            entries = scan.entries;
        } else if (scan.basePath != basePath || scan.entries != entries) {
            error = parts[p] + " and " + parts[0] +
                    " describe different sequences (base path or entries differ)";
        }
    }
    if (!error.empty()) {
        result.error = error;
        return result;
    }

    platform::RemoveStaleTemporaries(out);
    platform::AtomicFile file(out);
    CacheFileWriter writer;
    // The mapped writer leaves its reason in the file layer, not always in errno.
    auto writeFailure = [] {
        return errno != 0 ? std::string(std::strerror(errno))
                          : platform::WideToUtf8(platform::FileErrorText(platform::LastFileError()));
    };
    // Successful calls need not reset errno, so a value left from reading the parts would
    // otherwise be reported as the reason for a failed write.
    errno = 0;
    if (!file.IsOpen() || !writer.Open(platform::Utf8ToWide(file.TempPath()))) {
        result.error = out + ": " + (file.IsOpen() ? writeFailure() : platform::RegularFileErrorText(file.Error()));
        return result;
    }
    writer.WriteHeader(basePath, entries);
    writer.WriteInt(kCacheChunk);
    // Counts distinct indices: parts holding 0, 1, 2 and 2, 3 give 4. It fits, as each index is a
    // non-negative int32_t below the entry count.
    writer.WriteInt(int32_t(records.size()));
    std::string block;
    for (const auto& [index, place] : records) {
        if (!CopyRecord(*readers[place.part], place, writer, block)) {
            writer.Close();
            result.error = cut(place.part);
            return result;
        }
    }
    writer.WriteInt(kCacheChunkEnd);
    writer.WriteInt(kCacheFileEnd);
    // Commit runs only after Close has succeeded, so a file whose last writes failed does not get
    // the output name.
    if (!writer.Close() || !file.Commit()) {
        result.error = out + ": write failed (" + writeFailure() + ")";
        return result;
    }
    result.ok = true;
    result.records = int(records.size());
    result.entries = int(entries.size());
    return result;
}

}  // namespace korvane

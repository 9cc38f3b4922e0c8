/*
 * Reads a cache file front to back with one reader, checking each value before anything relies on
 * it. The magic, version, names and mesh count come first, then the records, then the two end
 * markers. Results gather in one CacheFileScan, and the first damage returns it with all that was
 * found up to there. The callbacks run in between: listed once before the records, record after
 * each one that passed its checks.
 */
#include "cachefile/ScanCacheFile.h"

#include "cachefile/CacheFileCheck.h"
#include "cachefile/CacheFileFormat.h"
#include "cachefile/CacheFileReader.h"
#include "platform/Text.h"

namespace korvane {

namespace {

// Called only for results other than Read; those without a damage kind of their own become Record.
CacheFileDamage DamageOf(CacheFileReader::Record result) {
    switch (result) {
        case CacheFileReader::Record::NoSubmaterial:
            return CacheFileDamage::NoSubmaterial;
        case CacheFileReader::Record::UnknownProperty:
            return CacheFileDamage::UnknownProperty;
        default:
            return CacheFileDamage::Record;
    }
}

// The list's names: a name this platform cannot hold makes the list damaged.
std::string ListProblem(const std::wstring& basePath, const std::vector<std::wstring>& entries) {
    // An empty object saves an empty base path, and then no entries.
    if (basePath.empty() && !entries.empty()) return "the base path is empty";
    if (std::string problem = NameProblem(basePath); !problem.empty())
        return "the base path holds " + problem;
    for (size_t e = 0; e < entries.size(); ++e) {
        if (entries[e].empty()) return "entry " + std::to_string(e) + " is empty";
        if (std::string problem = NameProblem(entries[e]); !problem.empty())
            return "entry " + std::to_string(e) + " holds " + problem;
    }
    return {};
}

}  // namespace

CacheFileScan ScanCacheFile(const std::wstring& path, const CacheFileScanOptions& options) {
    CacheFileScan scan;
    // Returns a copy of the scan as it stands, so the names, soundRecords and lastSoundIndex
    // gathered before the damage still reach the caller.
    auto fail = [&scan](CacheFileDamage damage, std::string reason) {
        scan.damage = damage;
        scan.reason = std::move(reason);
        return scan;
    };
    CacheFileReader reader;
    if (!reader.Open(path)) {
        scan.systemError = platform::LastFileError();
        return fail(CacheFileDamage::Unreadable,
                    platform::WideToUtf8(platform::FileErrorText(scan.systemError)));
    }
    if (reader.ReadMagic() != kCacheMagic)
        return fail(CacheFileDamage::WrongHeader, "not a cache file (wrong header)");
    // Tested before ReadInt so that a file cut off here is reported as ending early and not as
    // having some odd version.
    if (reader.Remaining() < 4) return fail(CacheFileDamage::WrongVersion, "the file ends early");
    const int32_t version = reader.ReadInt();
    // The unsigned comparison refuses negative versions in the same test: -1 becomes 4294967295,
    // far above the limit.
    if (static_cast<uint32_t>(version) > static_cast<uint32_t>(kCacheVersion))
        return fail(CacheFileDamage::WrongVersion, "version " + std::to_string(version) +
                                                       " (this host reads 0 to " +
                                                       std::to_string(kCacheVersion) + ")");
    if (!reader.ReadEntries(scan.basePath, scan.entries))
        return fail(CacheFileDamage::NoCacheChunk,
                    "damaged base path or entries: " + reader.Damage());
    if (std::string problem = ListProblem(scan.basePath, scan.entries); !problem.empty())
        return fail(CacheFileDamage::NoCacheChunk, problem);
    if (reader.ReadInt() != kCacheChunk)
        return fail(CacheFileDamage::NoCacheChunk, "no cache chunk after the entries");
    // Set only after the names and the chunk marker have passed; on the earlier returns basePath
    // and entries may be filled in part and must not be used.
    scan.listRead = true;
    if (reader.Remaining() < 4) return fail(CacheFileDamage::Record, "the file ends early");
    const int32_t announced = reader.ReadInt();
    if (announced < 0)
        return fail(CacheFileDamage::Record, "negative mesh count " + std::to_string(announced));
    // A negative count returned above, so announced stays 0 or more in every scan.
    scan.announced = announced;
    if (options.listed) options.listed(scan);

    const int32_t entryCount = int32_t(scan.entries.size());
    // The count needs no check against the entries: indices must ascend and stay below entryCount,
    // so with 3 entries and 5 announced records the fourth record fails at the latest.
    for (int32_t r = 0; r < announced; ++r) {
        if (options.interrupter && options.interrupter->WasInterrupted()) {
            // A cancelled scan keeps damage None and so passes Sound(). A caller that sets an
            // interrupter has to look at cancelled too, as soundRecords may be below announced.
            scan.cancelled = true;
            return scan;
        }
        const std::string where = "record " + std::to_string(r) + ": ";
        CacheFileRecord record;
        // The start gives the index, which is checked before the body is decoded, so a misplaced
        // record costs no mesh.
        if (!reader.ReadRecordStart(record))
            return fail(CacheFileDamage::Record, where + reader.Damage());
        if (record.index < 0 || record.index >= entryCount)
            return fail(CacheFileDamage::Record, where + "index " + std::to_string(record.index) +
                                                     " is outside the " +
                                                     std::to_string(entryCount) + " entries");
        // lastSoundIndex begins at -1, which lets index 0 be first. After index 3, a second 3 or a
        // 2 is refused, while 7 passes: gaps are allowed.
        if (record.index <= scan.lastSoundIndex)
            return fail(CacheFileDamage::Record,
                        where + "index " + std::to_string(record.index) + " comes after index " +
                            std::to_string(scan.lastSoundIndex) + " (indices ascend, each once)");
        const std::string at =
            "record " + std::to_string(r) + " (index " + std::to_string(record.index) + "): ";
        if (const auto result = reader.ReadRecordBody(record);
            result != CacheFileReader::Record::Read)
            return fail(DamageOf(result), at + reader.Damage());
        if (std::string problem = RecordProblem(*record.mesh, record.materials); !problem.empty())
            return fail(CacheFileDamage::Record, at + problem);
        // Warnings leave damage alone, so a file with values that are not finite can still be
        // sound.
        if (options.warnings)
            AddNotFiniteWarnings(*record.mesh, record.materials, at, scan.warnings);
        // The counters are updated before the callback, which gets the record by mutable reference
        // and may change it.
        ++scan.soundRecords;
        scan.lastSoundIndex = record.index;
        if (options.record) options.record(record);
    }
    // Both markers are read before either is judged, so the two flags are filled even when the
    // first marker is missing.
    scan.chunkEndFound = reader.ReadInt() == kCacheChunkEnd;
    scan.fileEndFound = reader.ReadInt() == kCacheFileEnd;
    if (!scan.chunkEndFound)
        return fail(CacheFileDamage::NoChunkEnd, "no end of the cache chunk after the last record");
    if (!scan.fileEndFound) return fail(CacheFileDamage::NoFileEnd, "no end-of-file marker");
    if (const int64_t rest = reader.Remaining(); rest > 0)
        return fail(CacheFileDamage::TrailingBytes,
                    std::to_string(rest) + " bytes follow the end-of-file marker");
    return scan;
}

}  // namespace korvane

#pragma once
// A cache file read from its magic to its last byte, as every reader of the format reads it: the
// header and the list, each mesh record decoded and checked (cachefile/CacheFileCheck.h), the end
// markers, nothing after them. Reading stops at the first damage; the sound records before it are
// handed out one by one. One thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cachefile/CacheFileReader.h"
#include "platform/FileMapping.h"
#include "platform/Interrupter.h"

namespace korvane {

enum class CacheFileDamage {
    None,
    Unreadable,       // the file cannot be opened or mapped: systemError says why
    WrongHeader,      // no magic
    WrongVersion,     // a version above the one this format writes
    NoCacheChunk,     // a damaged base path or entry list, or no cache-chunk marker after it
    Record,           // a mesh record (or the mesh count) is damaged
    NoSubmaterial,    // a material record without its marker
    UnknownProperty,  // a material property code the format does not have
    NoChunkEnd,       // no end-of-chunk marker after the last record
    NoFileEnd,        // no end-of-file marker
    TrailingBytes,    // bytes after the end-of-file marker
};

struct CacheFileScan {
    CacheFileDamage damage = CacheFileDamage::None;
    std::string reason;  // the first damage, for a person: "record 2 (index 7): face count 9 is
                         // more than ..."
    platform::FileError systemError = platform::FileError::None;  // for Unreadable
    bool listRead = false;  // basePath and entries are the file's
    std::wstring basePath;
    std::vector<std::wstring> entries;
    int32_t announced = 0;  // the mesh count the file gives
    int32_t soundRecords = 0;
    int32_t lastSoundIndex = -1;
    bool cancelled = false;  // stopped by the interrupter: the rest is unread, and no damage
    bool chunkEndFound = false, fileEndFound = false;
    std::vector<std::string> warnings;  // with CacheFileScanOptions::warnings only

    bool Sound() const { return damage == CacheFileDamage::None; }
};

struct CacheFileScanOptions {
    // Look for values that are not finite numbers (one more pass over every array).
    bool warnings = false;
    // Called once the list is read and the mesh count is known.
    std::function<void(const CacheFileScan&)> listed;
    // Asked before each record (may be null): once interrupted, reading stops there (a cancel).
    platform::Interrupter* interrupter = nullptr;
    // Each sound record, in file order; it may take the mesh.
    std::function<void(CacheFileRecord&)> record;
};

CacheFileScan ScanCacheFile(const std::wstring& path, const CacheFileScanOptions& options);

}  // namespace korvane

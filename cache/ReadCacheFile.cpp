/*
 * Loads a cache file into the mesh cache in stages: magic, version, entry list, then mesh records
 * and the end markers. A failure before the records returns at once, while one among them keeps
 * the meshes already cached and clears ok. Each record is checked in full before it is put into
 * the cache under the lock. Progress and cancel requests go through the sink, between records and
 * outside that lock.
 */
#include "cache/ReadCacheFile.h"

#include <memory>
#include <mutex>

#include "cache/CacheFileFormat.h"
#include "cache/CacheFileReader.h"
#include "cache/Verbose.h"
#include "platform/FileMapping.h"

namespace {

// Read lands in the default too: a record that was read but failed SoundRecord is reported with
// the geometry text.
const wchar_t* RecordFailureText(CacheFileReader::Record result) {
    switch (result) {
        case CacheFileReader::Record::NoSubmaterial: return L"Cache-file - submaterial-chunk not found";
        case CacheFileReader::Record::UnknownProperty: return L"Cache-file - unknown material property";
        default: return L"cache-file - geometry-chunk not found";
    }
}

// A record whose index is outside the entries or out of order, or whose faces name vertices,
// normals or map vertices past their arrays, is damaged as a record without its marker is: the
// build would read past an array.
bool SoundRecord(const CacheFileReader::MeshRecord& record, int32_t entries, int32_t previousIndex) {
    // Gaps are fine, repeats are not: 0, 3, 7 passes, a second 3 fails. The first record is
    // compared with -1, so index 0 is accepted.
    if (record.index < 0 || record.index >= entries || record.index <= previousIndex) return false;
    const Mesh& mesh = *record.mesh;
    // The ids are unsigned and the limit is exclusive, so with a limit of 0 no face passes.
    auto within = [](const DWORD* ids, uint32_t limit) { return ids[0] < limit && ids[1] < limit && ids[2] < limit; };
    for (int f = 0; f < mesh.getNumFaces(); ++f)
        if (!within(mesh.faces[f].v, uint32_t(mesh.getNumVerts()))) return false;
    // Normal ids are signed, and -1 is let through as the one value outside the array.
    if (const MeshNormalSpec* normals = mesh.GetSpecifiedNormals())
        for (int f = 0; f < normals->GetNumFaces(); ++f)
            for (int id : normals->GetFaceArray()[f].n)
                if (id < -1 || id >= normals->GetNumNormals()) return false;
    for (int c = -NUM_HIDDENMAPS; c < MAX_MESHMAPS; ++c)
        if (mesh.mapSupport(c))
            for (int f = 0; f < mesh.getNumMapFaces(c); ++f)
                if (!within(mesh.mapFaces(c)[f].t, uint32_t(mesh.getNumMapVerts(c)))) return false;
    return true;
}

}  // namespace

CacheFileRead ReadCacheFile(const std::wstring& path, MeshCache& cache, platform::CriticalSection& lock,
                            ICacheFileProgress& progress, INode* node) {
    TheVerbose& log = GetVerbose();
    CacheFileRead read;
    progress.Count(0, 0);
    CacheFileReader reader;
    if (!reader.Open(path)) {
        log.Print(1, 0, node, L"%ls", platform::FileErrorText(platform::LastFileError()).c_str());
        return read;
    }
    if (reader.ReadMagic() != kCacheMagic) {
        log.Print(1, 1, node, L"Cache-file - wrong header");
        return read;
    }
    // The unsigned comparison also turns away negative versions, as -1 becomes 4294967295.
    // Versions up to the current one are accepted.
    if (static_cast<uint32_t>(reader.ReadInt()) > static_cast<uint32_t>(kCacheVersion)) {
        log.Print(1, 1, node, L"Main cache-file - wrong file version");
        return read;
    }
    // A damaged entry list ends the load as a missing cache chunk does: the list stays.
    if (!reader.ReadEntries(read.basePath, read.entries) || reader.ReadInt() != kCacheChunk) {
        log.Print(1, 1, node, L"cache-file - cache-chunk not found");
        return read;
    }
    // Set before any mesh is read, so the caller can have a usable list even when ok ends up
    // false.
    read.listRead = true;
    const int32_t meshCount = reader.ReadInt();
    log.Print(1, 1, node, L"reading %d cached meshes", meshCount);
    progress.Count(0, meshCount);

    // Limits Report to about a hundred calls: 250 meshes give 350 / 100 + 1 = 4, so every fourth
    // mesh reports. A count of 0 or more gives at least 2, so the modulo below never divides by
    // zero.
    const int32_t progressStep = (meshCount + 100) / 100 + 1;
    const int32_t entryCount = int32_t(read.entries.size());
    bool damaged = false;  // the sound records before the damage stay cached, but the load failed
    int32_t previousIndex = -1;
    int32_t loaded = 0;
    for (int32_t i = 0; i < meshCount; ++i) {
        if (progress.AskCancel()) {
            progress.Report();
            break;
        }
        CacheFileReader::MeshRecord record;
        const CacheFileReader::Record result = reader.ReadMeshRecord(record);
        // The result is tested first because SoundRecord dereferences the mesh.
        if (result != CacheFileReader::Record::Read || !SoundRecord(record, entryCount, previousIndex)) {
            log.Print(1, 1, node, RecordFailureText(result));
            reader.Close();
            damaged = true;
            break;
        }
        previousIndex = record.index;
        {
            // Taken for each record rather than for the whole load, so other users of the cache
            // wait only for the two insertions, not for file reading.
            std::lock_guard guard(lock);
            const uint64_t index = uint64_t(int64_t(record.index));
            cache.PutMesh(index, record.mesh.release());
            if (record.hasMaterials) cache.PutMaterials(index, record.materials);
        }
        progress.Count(++loaded, meshCount);
        if (loaded % progressStep == 0) progress.Report();
    }
    // A cancel leaves the reader in the middle of the records, where the end markers are not
    // expected. After stopping at 3 of 10 meshes their absence is logged, but ok stays true;
    // damage found earlier still counts.
    const bool cancelled = progress.CancelRequested();
    if (reader.ReadInt() != kCacheChunkEnd) {
        log.Print(1, 1, node, L"Cache-file - end of cache-chunk not found");
        damaged = damaged || !cancelled;
    }
    if (reader.ReadInt() != kCacheFileEnd) {
        log.Print(1, 1, node, L"Cache-file - EOF-marker not found");
        damaged = damaged || !cancelled;
    }
    reader.Close();
    read.ok = !damaged;
    return read;
}

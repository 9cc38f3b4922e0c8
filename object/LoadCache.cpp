// Loading a cache file into the cache: the reader body and the object's operation around it.
#include <chrono>
#include <mutex>

#include "object/BackgroundWork.h"
#include "cache/CacheFileFormat.h"
#include "cache/CacheFileReader.h"
#include "sequence/FindIllegalPathCharacter.h"
#include "object/OperationProgress.h"
#include "host/Interface.h"
#include "host/MainThread.h"
#include "cache/Verbose.h"
#include "object/Korvane.h"
#include "platform/FileMapping.h"
#include "api/ParamIds.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"
#include "sequence/PathText.h"

namespace {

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
    if (record.index < 0 || record.index >= entries || record.index <= previousIndex) return false;
    const Mesh& mesh = *record.mesh;
    auto within = [](const DWORD* ids, uint32_t limit) { return ids[0] < limit && ids[1] < limit && ids[2] < limit; };
    for (int f = 0; f < mesh.getNumFaces(); ++f)
        if (!within(mesh.faces[f].v, uint32_t(mesh.getNumVerts()))) return false;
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

// The object takes the file list the cache was written with.
void AdoptStoredList(Korvane& object, const std::wstring& basePath, const std::vector<std::wstring>& entries) {
    object.sequence.singleFile = object.pblock2 && object.pblock2->GetInt(kParamSingleFile, 0) != 0;
    const bool changed = object.sequence.SetRelativeList(basePath, entries);
    object.importReports.Clear();
    object.ResetPlayback(changed);
    object.UpdateMonitoring();
    if (object.pblock2) object.pblock2->GetDesc()->ParamOption(kParamFilename, kFilenameOptionSequenceName, basePath);
}

}  // namespace

bool ReadCacheFile(Korvane& object) {
    INode* node = object.node;
    TheVerbose& log = GetVerbose();
    if (object.progressDialog) object.progressDialog->SetText(IDC_PROGRESS_COUNT, L"0 of 0");
    {
        std::lock_guard lock(object.cacheLock);
        object.nextCacheIndex = 0;
    }
    object.loadedCount = 0;

    const PathParts parts = SplitPath(object.loadCacheFile);
    if (const int32_t at = FindIllegalPathCharacter(parts.folder, parts.fileName)) {
        log.Print(1, 1, node, L"Illegal characters in filename (%d)", at);
        return false;
    }
    CacheFileReader reader;
    if (!reader.Open(object.loadCacheFile)) {
        log.Print(1, 0, node, L"%ls", platform::FileErrorText(platform::LastFileError()).c_str());
        return false;
    }
    if (reader.ReadMagic() != kCacheMagic) {
        log.Print(1, 1, node, L"Cache-file - wrong header");
        return false;
    }
    if (static_cast<uint32_t>(reader.ReadInt()) > static_cast<uint32_t>(kCacheVersion)) {
        log.Print(1, 1, node, L"Main cache-file - wrong file version");
        return false;
    }
    std::wstring basePath;
    std::vector<std::wstring> entries;
    // A damaged entry list ends the load as a missing cache chunk does: the list stays.
    if (!reader.ReadEntries(basePath, entries) || reader.ReadInt() != kCacheChunk) {
        log.Print(1, 1, node, L"cache-file - cache-chunk not found");
        return false;
    }
    const int32_t meshCount = reader.ReadInt();
    log.Print(1, 1, node, L"reading %d cached meshes", meshCount);
    object.loadTotal = meshCount;

    const int32_t progressStep = (meshCount + 100) / 100 + 1;
    bool damaged = false;  // the sound records before the damage stay cached, but the load failed
    int32_t previousIndex = -1;
    for (int32_t i = 0; i < meshCount; ++i) {
        CheckEscape(object, L"Cancel Loading Cache");
        if (object.cancelRequested) {
            UpdateProgress(object, -1);
            break;
        }
        CacheFileReader::MeshRecord record;
        const CacheFileReader::Record result = reader.ReadMeshRecord(record);
        if (result != CacheFileReader::Record::Read || !SoundRecord(record, int32_t(entries.size()), previousIndex)) {
            log.Print(1, 1, node, RecordFailureText(result));
            reader.Close();
            damaged = true;
            break;
        }
        previousIndex = record.index;
        {
            std::lock_guard lock(object.cacheLock);
            const uint64_t index = uint64_t(int64_t(record.index));
            object.meshCache.PutMesh(index, record.mesh.release());
            if (record.hasMaterials) object.meshCache.PutMaterials(index, record.materials);
        }
        if (++object.loadedCount % progressStep == 0) UpdateProgress(object, -1);
    }
    const bool cancelled = object.cancelRequested;
    if (reader.ReadInt() != kCacheChunkEnd) {
        log.Print(1, 1, node, L"Cache-file - end of cache-chunk not found");
        damaged = damaged || !cancelled;
    }
    if (reader.ReadInt() != kCacheFileEnd) {
        log.Print(1, 1, node, L"Cache-file - EOF-marker not found");
        damaged = damaged || !cancelled;
    }
    reader.Close();

    // The list belongs to the main thread; the dialog's loop runs this before it returns.
    if (object.progressDialog)
        host::PostToMainThread([&object, basePath, entries] { AdoptStoredList(object, basePath, entries); });
    else
        AdoptStoredList(object, basePath, entries);
    return !damaged;
}

bool Korvane::LoadCache(const std::wstring& file) {
    if (file.empty()) return false;
    const auto started = std::chrono::steady_clock::now();
    loadCacheFile = file;
    {
        std::lock_guard lock(cacheLock);
        meshCache.Clear();
    }
    INode* self = FindNode();
    GetVerbose().Print(1, 0, self, L"%ls", GetStringObject(kStrLoadingCache).c_str());
    if (GetCOREInterface()->GetQuietMode()) return ReadCacheFile(*this);

    const bool read = RunCacheFileDialog(*this, ProgressMode::LoadingCache, started);
    Interface* core = GetCOREInterface();
    RefreshRollups(core->GetTime());
    if (pblock2) {
        const bool notifications = pblock2->NotificationsEnabled();
        pblock2->EnableNotifications(false);
        const MaxSDK::AssetManagement::AssetUser asset(sequence.Name(), MaxSDK::AssetManagement::kExternalLink);
        pblock2->SetValue(kParamFilename, 0, asset);
        fileAsset = asset;
        pblock2->EnableNotifications(notifications);
    }
    lastIndex = kNoFile;
    ivalid = NEVER;
    UpdateMesh(core->GetTime());
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    return read;  // the reader's result, not a plain true: a failed load is no success
}

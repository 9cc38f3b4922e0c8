// The object as its cache operations see it: the imports of background caching, the list a
// cache file brings, and the operations of the script interface and the rollups.
#include <mutex>

#include "api/ParamIds.h"
#include "host/Interface.h"
#include "object/Korvane.h"
#include "registry/ImporterRegistry.h"

using korvane::FileSequence;
using korvane::FindImporter;
using korvane::ImporterInstance;
using korvane::ImporterRecord;

const FileSequence& Korvane::CachedSequence() const { return sequence; }

bool Korvane::ImportForCache(int32_t index, Mesh& mesh, MaterialSet& materials, platform::Interrupter& stop) {
    const std::wstring ext = sequence.ExtensionAt(index);
    const ImporterRecord* record = FindImporter(importerRecords, ext);
    if (!record) {
        NoteImport(index, nullptr, false);
        return false;
    }
    ImporterInstance instance(*record);
    ISceneImportExt* importer = instance.Ext();
    if (!importer) {
        NoteImport(index, nullptr, false);
        return false;
    }
    ImportProgressCB progress(stop);
    importer->SetProgressCallback(&progress);
    FileAxis axis;  // each import its own: importers may write it
    const std::wstring path = sequence.PathAt(index).value_or(L"");
    const bool ok = importer->Import(mesh, path.c_str(), &axis, materials, LookupOptions(ext));
    ++importCount;
    NoteImport(index, importer, ok);
    importer->SetProgressCallback(nullptr);
    if (!ok) return false;
    ++successfulImportCount;
    ApplyFileCorrection(index, mesh);
    std::lock_guard lock(cache.Lock());
    fileAxis = axis;
    return true;
}

void Korvane::CacheCountChanged() { rollups.RefreshAll(GetCOREInterface()->GetTime()); }

void Korvane::CacheMeshes() {
    FindNode();  // the log lines name it
    cache.CacheSequence();
}

bool Korvane::SaveCache(const std::wstring& file) {
    if (file.empty()) return false;
    FindNode();
    const bool quiet = GetCOREInterface()->GetQuietMode();
    const bool written = cache.Save(file);
    if (!quiet) rollups.RefreshAll(GetCOREInterface()->GetTime());
    return written;  // the writer's result, not a plain true: a failed save is no success
}

void Korvane::ClearCache() {
    cache.Clear();
    rollups.RefreshAll(0);
}

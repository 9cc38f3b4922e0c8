// Importing one file of the sequence, and configuring importers.
#include <cwchar>

#include "host/Interface.h"
#include "import/ImporterRegistry.h"
#include "host/SceneImport.h"
#include "mesh/CorrectAxes.h"
#include "object/Korvane.h"
#include "api/ParamIds.h"
#include "resources/ResourceStrings.h"
#include "platform/SystemInfo.h"
#include "platform/Text.h"

bool ImportProgressCB::Progress(int32_t percent) {
    if (percent >= 0 && !IsCacheOperation(object.progressMode))
        object.ShowImportProgress(percent);
    return object.cancelRequested;
}

void ImportConfigCB::OnConfigChanged(const std::wstring& options) {
    if (options == object.importerOptions) return;
    object.importerOptions = options;
    object.importerOptionsByExt[key] = options;
    object.Reload(ProgressMode::Import);
    Interface* core = GetCOREInterface();
    core->RedrawViews(core->GetTime());
}

bool Korvane::IsSupportedExtension(const std::wstring& ext) const {
    return ::IsSupportedExtension(importerRecords, ext);
}

std::wstring Korvane::LookupOptions(const std::wstring& upperExt) const {
    auto it = importerOptionsByExt.find(upperExt);
    return it != importerOptionsByExt.end() ? it->second : std::wstring();
}

bool Korvane::MemoryAllowsCaching() const {
    const uint64_t availableGiB = platform::GetMemoryStatus().availablePhysical >> 30;
    return availableGiB >= static_cast<uint64_t>(static_cast<uint32_t>(ParamInt(kParamFreeMem)));
}

Mesh* Korvane::ImportFile(int index, MaterialSet& set, bool& callerOwns) {
    const bool useCacheNow = ParamInt(kParamUseCache) && !rendering;
    callerOwns = false;
    Mesh* result = nullptr;

    const std::wstring ext = sequence.ExtensionAt(index);
    const ImporterRecord* record = FindImporter(importerRecords, ext);
    if (record) {
        ImporterInstance instance(*record);
        if (ISceneImportExt* importer = instance.Ext()) {
            ImportProgressCB progress(*this);
            importer->SetProgressCallback(&progress);
            auto* imported = new Mesh();
            set.Empty();
            const std::wstring options = LookupOptions(ext);
            const std::wstring path = sequence.PathAt(index).value_or(L"");
            const bool ok = importer->Import(*imported, path.c_str(), &fileAxis, set, options);
            ++importCount;
            if (cancelRequested || !ok) {
                delete imported;
            } else {
                if (sequence.Count() == 1) {
                    if (!set.SameFiles(currentMaterials)) RegisterMaterialWatches(set);
                    currentMaterials = set;
                }
                ApplyFileCorrection(index, imported);
                if (useCacheNow && sequence.Count() > 1 && MemoryAllowsCaching()) {
                    std::lock_guard lock(cacheLock);
                    meshCache.PutMesh(index, imported);
                    meshCache.PutMaterials(index, set);
                } else {
                    callerOwns = true;
                }
                result = imported;
            }
            importer->SetProgressCallback(nullptr);
        }
    }
    if (!importDialogShown) EndProgressDialog();
    cancelRequested = false;
    return result;
}

void Korvane::ConfigureImporter(int recordIndex) {
    const std::wstring cur = lastIndex == kNoFile ? std::wstring() : sequence.ExtensionAt(lastIndex);
    if (importerRecords.empty()) return;
    if (recordIndex < 0 || recordIndex >= static_cast<int>(importerRecords.size()))
        recordIndex = static_cast<int>(importerRecords.size()) - 1;
    const ImporterRecord& record = importerRecords[recordIndex];
    ImporterInstance instance(record);
    ISceneImportExt* importer = instance.Ext();
    if (!importer || !instance.Importer()->ExtCount()) return;

    const wchar_t* first = instance.Importer()->Ext(0);
    const std::wstring key = platform::ToUpperAscii(first ? first : L"");
    importerOptions = LookupOptions(key);
    std::wstring opts = importerOptions;

    ImportConfigCB callback(*this, key);
    callback.flag = optionsFlag;
    importer->Configure(importerOptions, 1, nullptr);
    importer->Configure(opts, 2, key == cur ? &callback : nullptr);

    if (opts != importerOptions) {
        importerOptionsByExt[key] = opts;
        LastImporterOptions()[key] = opts;
        Interface* core = GetCOREInterface();
        if (RecordHasExtension(record, cur)) {
            Reload(ProgressMode::Import);
            core->RedrawViews(core->GetTime());
        } else {
            for (int i = 0; i < sequence.Count(); ++i)
                if (sequence.ExtensionAt(i) == key) meshCache.Remove(i);
            RefreshRollups(core->GetTime());
        }
    }
    optionsFlag = callback.flag;
}

void Korvane::ApplyFileCorrection(int index, Mesh* imported) {
    if (imported) CorrectAxes(*imported, sequence.QuarterTurnsAt(index), sequence.ScaleAt(index));
}

// Importing one file of the sequence, and configuring importers.
#include <algorithm>
#include <cwchar>
#include <utility>

#include "api/ParamIds.h"
#include "verbose/Verbose.h"
#include "host/Interface.h"
#include "host/SceneImport.h"
#include "registry/ImporterRegistry.h"
#include "mesh/CorrectAxes.h"
#include "object/Korvane.h"
#include "platform/SystemInfo.h"
#include "platform/Text.h"
#include "resources/ResourceStrings.h"

using korvane::CorrectAxes;
using korvane::FindImporter;
using korvane::GetVerbose;
using korvane::ImporterInstance;
using korvane::ImporterRecord;
using korvane::ImportInterrupter;
using korvane::kNoFile;
using korvane::LastImporterOptions;
using korvane::ProgressMode;
using korvane::RecordHasExtension;
using korvane::ReloadCheck;

// A negative percent leaves the displayed progress alone, but the interrupter is still asked, so a
// cancel gets through.
bool ImportProgressCB::Progress(int32_t percent) {
    if (percent >= 0) interrupter.Progress(percent, 100);
    return interrupter.WasInterrupted();
}

void ImportConfigCB::OnConfigChanged(const std::wstring& options) {
    // Unchanged options would only cost another import.
    if (options == object.importerOptions) return;
    object.importerOptions = options;
    // Stored before Reload, because imports take their options from this map through
    // LookupOptions.
    object.importerOptionsByExt[key] = options;
    object.Reload(ProgressMode::Import);
    Interface* core = GetCOREInterface();
    core->RedrawViews(core->GetTime());
}

bool Korvane::IsSupportedExtension(const std::wstring& ext) const {
    return korvane::IsSupportedExtension(importerRecords, ext);
}

std::wstring Korvane::LookupOptions(const std::wstring& upperExt) const {
    auto it = importerOptionsByExt.find(upperExt);
    return it != importerOptionsByExt.end() ? it->second : std::wstring();
}

bool Korvane::MemoryAllowsCaching() const {
    // The shift rounds down to whole GiB: 7.9 GiB free counts as 7, which passes a freeMem of 7
    // but not of 8.
    const uint64_t availableGiB = platform::GetMemoryStatus().availablePhysical >> 30;
    // The cast through uint32_t turns a negative setting into a huge one: -1 becomes 4294967295,
    // so nothing is cached. A setting of 0 lets caching through at any amount.
    return availableGiB >= static_cast<uint64_t>(static_cast<uint32_t>(ParamInt(kParamFreeMem)));
}

// Runs one import from finding the importer to deciding who keeps the mesh. The result is null
// when no importer serves the file, or when the import fails, is cancelled or is superseded by a
// change of the file. A mesh put in the cache is returned with callerOwns false, and the caller
// must not delete it.
Mesh* Korvane::ImportFile(int index, MaterialSet& set, bool& callerOwns) {
    const bool useCacheNow = ParamInt(kParamUseCache) && !rendering;
    callerOwns = false;
    Mesh* result = nullptr;

    const std::wstring ext = sequence.ExtensionAt(index);
    const ImporterRecord* record = FindImporter(importerRecords, ext);
    if (record) {
        ImporterInstance instance(*record);
        if (ISceneImportExt* importer = instance.Ext()) {
            ImportInterrupter interrupter(cache.Progress());
            ImportProgressCB progress(interrupter);
            importer->SetProgressCallback(&progress);
            auto* imported = new Mesh();
            set.Empty();
            const std::wstring options = LookupOptions(ext);
            const std::wstring path = sequence.PathAt(index).value_or(L"");
            // A reload that would race a save of the file waits for that save's close, or is
            // tried again when none follows.
            std::optional<ReloadCheck> check = watch.CheckBeforeReload(index);
            // Without a check nothing stands against reading. A check that forbids it skips the
            // import and joins the path of a read that raced a change.
            bool superseded = check && !check->MayRead();
            bool ok = false;
            std::wstring readGave;
            if (!superseded) {
                ok = importer->Import(*imported, path.c_str(), &fileAxis, set, options);
                ++importCount;
                if (!ok) readGave = platform::Utf8ToWide(importer->ImportError());
                // Asked after the import, since the file may have changed while it was being read.
                // A cancelled import is not asked about, so it is reported as cancelled.
                superseded = !cache.Progress().CancelRequested() && check && watch.ReadRacedAChange(*check);
            }
            if (superseded) {
                // The check holds a value here, because both ways of setting superseded require
                // one.
                importReports.Keep(index, watch.SetAside(path, readGave, *check, node));
            } else if (cache.Progress().CancelRequested()) {
                // What the file said before still holds; the cancel is added to it.
                ImportReport cancelled = importReports.At(index);
                cancelled.cancelled = true;
                importReports.Keep(index, std::move(cancelled));
            } else {
                NoteImport(index, importer, ok);
            }
            watch.NoteReadSetAside(superseded);
            if (cache.Progress().CancelRequested() || !ok || superseded) {
                delete imported;
            } else {
                if (sequence.Count() == 1) {
                    // Compared before the next line overwrites the old set; the watches are
                    // renewed only when the files differ.
                    const bool newFiles = !set.SameFiles(currentMaterials);
                    currentMaterials = set;
                    if (newFiles) watch.RenewMaterialWatches(MaterialsMonitored(), currentMaterials);
                }
                ++successfulImportCount;
                // Done before PutMesh, so the cache holds meshes already turned and scaled.
                ApplyFileCorrection(index, *imported);
                if (useCacheNow && sequence.Count() > 1 && MemoryAllowsCaching()) {
                    // Background imports take the same lock. Mesh and materials go in under one
                    // hold, so no other holder finds one without the other.
                    std::lock_guard lock(cache.Lock());
                    cache.Cache().PutMesh(index, imported);
                    cache.Cache().PutMaterials(index, set);
                } else {
                    // A single file, a render, caching switched off or too little free memory
                    // leads here.
                    callerOwns = true;
                }
                result = imported;
            }
            // The callback is a local that dies before the importer instance does, so the importer
            // must not keep its address.
            importer->SetProgressCallback(nullptr);
        } else {
            NoteImport(index, nullptr, false);
        }
    } else {
        NoteImport(index, nullptr, false);
    }
    // Outside the window around one import, no dialog stays attached to the import.
    if (!cache.Progress().ImportWindowOpen()) cache.Progress().CloseImportWindow();
    // Comes last because the branches above still read the cancel request; left set, it would make
    // the next import count as cancelled.
    cache.Progress().ClearCancel();
    return result;
}

void Korvane::NoteImport(int index, const ISceneImportExt* importer, bool ok) {
    if (cache.Progress().CancelRequested()) return;
    ImportReport report;
    if (!importer) {
        report.error = L"no importer reads ." +
                       platform::ToLowerAscii(sequence.ExtensionAt(index)) + L" files";
    } else if (!ok) {
        report.error = platform::Utf8ToWide(importer->ImportError());
        // A failure needs some text: with an empty error, Keep would take the report for a clean
        // import and erase the entry.
        if (report.error.empty()) report.error = L"the importer gives no reason";
    } else {
        report.warnings = platform::Utf8ToWide(importer->ImportWarnings());
    }
    if (!report.error.empty() || !report.warnings.empty()) {
        const std::wstring path = sequence.PathAt(index).value_or(L"");
        if (!report.error.empty())
            GetVerbose().Print(1, 0, node, L"%ls: %ls", path.c_str(), report.error.c_str());
        for (size_t start = 0; start < report.warnings.size();) {
            // Prints one line for each warning. For "a\nbc" the first end is 1 and prints "a"; the
            // next search finds no break, so min gives 4 and "bc" is printed. A trailing line
            // break adds no empty line.
            const size_t end = std::min(report.warnings.find(L'\n', start), report.warnings.size());
            GetVerbose().Print(2, 0, node, L"%ls: warning: %ls", path.c_str(),
                               report.warnings.substr(start, end - start).c_str());
            start = end + 1;
        }
    }
    // Clean imports get here too: their empty report makes Keep drop what an earlier import of
    // this position left.
    importReports.Keep(index, std::move(report));
}

void Korvane::ConfigureImporter(int recordIndex) {
    const std::wstring cur = position.lastIndex == kNoFile ? std::wstring() : sequence.ExtensionAt(position.lastIndex);
    if (importerRecords.empty()) return;
    // An index out of range selects the last record: with 5 records, both -1 and 7 become 4.
    if (recordIndex < 0 || recordIndex >= static_cast<int>(importerRecords.size()))
        recordIndex = static_cast<int>(importerRecords.size()) - 1;
    const ImporterRecord& record = importerRecords[recordIndex];
    ImporterInstance instance(record);
    ISceneImportExt* importer = instance.Ext();
    if (!importer || !instance.Importer()->ExtCount()) return;

    // Options are looked up and stored under the importer's first extension, in upper case.
    const wchar_t* first = instance.Importer()->Ext(0);
    const std::wstring key = platform::ToUpperAscii(first ? first : L"");
    importerOptions = LookupOptions(key);
    std::wstring opts = importerOptions;

    ImportConfigCB callback(*this, key);
    callback.flag = optionsFlag;
    importer->Configure(importerOptions, 1, nullptr);
    // The callback goes along only when the file shown has this extension, since it reloads the
    // object while the editor is open.
    importer->Configure(opts, 2, key == cur ? &callback : nullptr);

    // OnConfigChanged writes importerOptions as well, so options it has already applied compare
    // equal here and cause no second reload.
    if (opts != importerOptions) {
        importerOptionsByExt[key] = opts;
        LastImporterOptions()[key] = opts;
        Interface* core = GetCOREInterface();
        if (RecordHasExtension(record, cur)) {
            Reload(ProgressMode::Import);
            core->RedrawViews(core->GetTime());
        } else {
            // The file shown belongs to another importer, so no reload is needed; only meshes
            // cached under the old options are dropped.
            for (int i = 0; i < sequence.Count(); ++i)
                if (sequence.ExtensionAt(i) == key) cache.Cache().Remove(i);
            rollups.RefreshAll(core->GetTime());
        }
    }
    optionsFlag = callback.flag;
}

// Must run once per imported mesh: a second call with a scale of 2 would make it 4 times as large.
void Korvane::ApplyFileCorrection(int index, Mesh& imported) {
    CorrectAxes(imported, sequence.QuarterTurnsAt(index), sequence.ScaleAt(index));
}

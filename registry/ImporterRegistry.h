#pragma once
// The importers an object can use, found in the host's class directory, and the process-wide
// state they share: the file dialog's filter and the last option text per extension.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/FilterList.h"
#include "importapi/ISceneImportExt.h"
#include "values/ImporterRecord.h"

class SceneImport;

namespace korvane {

// One record per scene importer that offers ISceneImportExt, in class-directory order. The first
// call that finds an importer also fills the import filter.
std::vector<ImporterRecord> BuildImporterRegistry();
// What BuildImporterRegistry gives for the class directory as it is now, built again only when a
// class was added or removed since the last call: objects are created by the thousand, and each
// build creates every importer once. Main thread.
const std::vector<ImporterRecord>& CurrentImporterRegistry();
// Every extension of every record of CurrentImporterRegistry, records in order, duplicates kept.
std::shared_ptr<const std::vector<std::wstring>> CurrentImporterExtensions();

// The first record that has ext (without dot, ignoring case), or none.
const ImporterRecord* FindImporter(const std::vector<ImporterRecord>& records, const std::wstring& ext);
bool RecordHasExtension(const ImporterRecord& record, const std::wstring& ext);
// "ofl" or an extension some record has.
bool IsSupportedExtension(const std::vector<ImporterRecord>& records, const std::wstring& ext);

// The import file dialog's filter, built once per process.
FilterList& GetImportFilterList();
// The option text last configured for each upper-case extension; new objects start from a copy.
std::map<std::wstring, std::wstring>& LastImporterOptions();

// An importer instance created from a record for one use, deleted with this object.
class ImporterInstance {
public:
    explicit ImporterInstance(const ImporterRecord& record);
    ~ImporterInstance();
    ImporterInstance(const ImporterInstance&) = delete;
    ImporterInstance& operator=(const ImporterInstance&) = delete;

    SceneImport* Importer() const { return importer; }
    // None when the instance does not offer the interface.
    ISceneImportExt* Ext() const { return ext; }

private:
    SceneImport* importer = nullptr;
    ISceneImportExt* ext = nullptr;
};

}  // namespace korvane

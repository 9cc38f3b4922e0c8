/*
 * Asks the host's class directory for its scene importers, creates each once to read its
 * description and extensions, and deletes it again. Importers that offer ISceneImportExt and at
 * least one extension become records; the rest are dropped. Current keeps the records and a flat
 * extension list for as long as the directory's generation stays the same, and the two accessors
 * read from it. Lookups then work on a record list the caller passes in, and ImporterInstance
 * creates the importer anew for actual use.
 */
#include "registry/ImporterRegistry.h"

#include <optional>

#include "host/ClassDirectory.h"
#include "host/SceneImport.h"
#include "platform/Text.h"

namespace korvane {

namespace {

SceneImport* CreateImporter(ClassDesc* desc) {
    return desc ? static_cast<SceneImport*>(desc->Create(false)) : nullptr;
}

void DeleteImporter(SceneImport* importer) { delete importer; }

}  // namespace

ImporterInstance::ImporterInstance(const ImporterRecord& record) : importer(CreateImporter(record.classDesc)) {
    // The cast of a null importer is null too, so a record whose class creates nothing gives an
    // instance with neither pointer set.
    ext = dynamic_cast<ISceneImportExt*>(importer);
}

ImporterInstance::~ImporterInstance() { DeleteImporter(importer); }

std::vector<ImporterRecord> BuildImporterRegistry() {
    std::vector<ImporterRecord> records;
    std::vector<std::pair<std::wstring, std::wstring>> kept;  // description, patterns
    std::wstring allPatterns;

    for (ClassDesc* desc : GetClassDirectory().GetClassList(SCENE_IMPORT_CLASS_ID)) {
        SceneImport* importer = CreateImporter(desc);
        if (!importer) continue;
        const std::wstring shortDesc = importer->ShortDesc() ? importer->ShortDesc() : L"";
        if (dynamic_cast<ISceneImportExt*>(importer)) {
            std::wstring patterns;
            const int count = importer->ExtCount();
            for (int i = 0; i < count; ++i) {
                // The record is added with the first extension, so an importer that reports none
                // leaves no record, while one whose only extension is skipped below still has a
                // record, with empty description and extensions.
                if (i == 0) records.push_back({desc, L"", {}});
                const wchar_t* e = importer->Ext(i);
                const std::wstring ext = e ? e : L"";
                if (platform::EqualsNoCase(ext, L"ply-list")) continue;
                records.back().extensions.push_back(ext);
                const std::wstring pattern = L"*." + ext;
                patterns += (patterns.empty() ? L"" : L";") + pattern;
                allPatterns += (allPatterns.empty() ? L"" : L";") + pattern;
            }
            // Extensions obj and ply give patterns "*.obj;*.ply" and a description ending in "
            // (*.obj;*.ply)". Text in patterns also proves that records.back() belongs to this
            // importer and not to the one before.
            if (!patterns.empty()) {
                records.back().description = shortDesc + L" (" + patterns + L")";
                kept.emplace_back(records.back().description, patterns);
            }
        }
        DeleteImporter(importer);
    }

    FilterList& filter = GetImportFilterList();
    // A rebuild after the directory changed finds the filter filled and leaves it alone; appending
    // again would list every format twice.
    if (!kept.empty() && filter.Empty()) {
        filter.Append(L"All supported Formats", allPatterns + L";*.ofl");
        for (const auto& [description, patterns] : kept) filter.Append(description, patterns);
        filter.Append(L"Object File List (*.ofl)", L"*.ofl");
        filter.Append(L"All Files (*.*)", L"*.*");
    }
    return records;
}

namespace {

struct CurrentRegistry {
    std::vector<ImporterRecord> records;
    std::shared_ptr<const std::vector<std::wstring>> extensions;
    std::optional<uint64_t> builtAt;  // the class directory's generation
};

const CurrentRegistry& Current() {
    static CurrentRegistry current;
    const uint64_t generation = GetClassDirectory().Generation();
    // An empty optional differs from any generation, so the first call builds.
    if (current.builtAt != generation) {
        current.records = BuildImporterRegistry();
        auto extensions = std::make_shared<std::vector<std::wstring>>();
        for (const ImporterRecord& record : current.records)
            extensions->insert(extensions->end(), record.extensions.begin(),
                               record.extensions.end());
        // A new list replaces the old one instead of changing it, so objects still holding the
        // earlier pointer keep an unchanged list. The records have no such protection: a rebuild
        // ends the life of pointers that FindImporter returned into them.
        current.extensions = std::move(extensions);
        current.builtAt = generation;
    }
    return current;
}

}  // namespace

const std::vector<ImporterRecord>& CurrentImporterRegistry() {
    return Current().records;
}

std::shared_ptr<const std::vector<std::wstring>> CurrentImporterExtensions() {
    return Current().extensions;
}

bool RecordHasExtension(const ImporterRecord& record, const std::wstring& ext) {
    for (const std::wstring& e : record.extensions)
        if (platform::EqualsNoCase(e, ext)) return true;
    return false;
}

const ImporterRecord* FindImporter(const std::vector<ImporterRecord>& records, const std::wstring& ext) {
    // A null extension from an importer is recorded as empty text, which a file without extension
    // would otherwise match.
    if (ext.empty()) return nullptr;
    for (const ImporterRecord& record : records)
        if (RecordHasExtension(record, ext)) return &record;
    return nullptr;
}

bool IsSupportedExtension(const std::vector<ImporterRecord>& records, const std::wstring& ext) {
    // List files need no importer of their own, so "ofl" passes even with no records.
    return platform::EqualsNoCase(ext, L"ofl") || FindImporter(records, ext) != nullptr;
}

FilterList& GetImportFilterList() {
    static FilterList filter;
    return filter;
}

std::map<std::wstring, std::wstring>& LastImporterOptions() {
    static std::map<std::wstring, std::wstring> options;
    return options;
}

}  // namespace korvane

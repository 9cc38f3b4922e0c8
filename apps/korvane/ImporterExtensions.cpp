/*
 * Builds a list of extension and importer pairs by creating an instance of each scene-import
 * class, then answers lookups from that list without creating any more.
 */
#include "ImporterExtensions.h"

#include <memory>

#include "KorvaneLink.h"
#include "host/ClassDirectory.h"
#include "host/SceneImport.h"
#include "platform/Text.h"

std::vector<ImporterExtension> ImporterExtensions() {
    std::vector<ImporterExtension> extensions;
    for (ClassDesc* desc : GetClassDirectory().GetClassList(SCENE_IMPORT_CLASS_ID)) {
        std::unique_ptr<SceneImport> importer(static_cast<SceneImport*>(desc->Create(false)));
        // A class that creates nothing is passed over; a null description becomes "?" and a null
        // extension is left out.
        if (!importer) continue;
        const std::string name = Utf8(importer->ShortDesc() ? importer->ShortDesc() : L"?");
        for (int i = 0; i < importer->ExtCount(); ++i)
            if (importer->Ext(i)) extensions.push_back({importer->Ext(i), name});
    }
    return extensions;
}

std::string ImporterFor(const std::vector<ImporterExtension>& extensions,
                        const std::wstring& extension) {
    // The first match wins, so list order decides between two importers of one extension.
    for (const ImporterExtension& entry : extensions)
        if (platform::EqualsNoCase(entry.extension, extension)) return entry.importer;
    return "none";
}

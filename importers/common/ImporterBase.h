#pragma once
// What every importer plug-in class shares: it is a SceneImport that offers ISceneImportExt.
// Configure normalises the option text (mode 1; mode 2, the interactive editor, belongs to the
// studio and does nothing here), Import parses the options, reports the file axis, runs
// ReadFile and turns any exception into a failed import, so nothing is thrown across the
// plug-in boundary. A subclass names its extensions and defaults and implements ReadFile.
#include <string>
#include <vector>

#include "host/SceneImport.h"
#include "importapi/ISceneImportExt.h"
#include "importers/common/ImportOptions.h"
#include "importers/common/CallbackInterrupter.h"

namespace importers {

class ImporterBase : public SceneImport, public ISceneImportExt {
public:
    explicit ImporterBase(ImportOptions defaults) : defaults(std::move(defaults)) {}

    void Configure(std::wstring& options, int32_t mode, ImportConfigCallback* callback) override;
    bool Import(Mesh& mesh, const wchar_t* path, FileAxis* fileAxis, MaterialSet& materials,
                const std::wstring& options) final;
    // Formats without material files have nothing to re-read.
    void ReloadMaterials(MaterialSet& materials, const std::wstring& options) override {}
    void SetProgressCallback(ImportProgressCallback* callback) override { progressCallback = callback; }

    std::string ImportError() const override { return lastError; }
    std::string ImportWarnings() const override;

    // Why the last Import failed; empty after a successful one.
    const std::string& LastError() const { return lastError; }
    // The warnings of the last successful Import, in the order found.
    const std::vector<std::string>& LastWarnings() const { return warnings; }
    const ImportOptions& Defaults() const { return defaults; }

protected:
    // Fills mesh and materials from path. On failure returns Fail(reason).
    virtual bool ReadFile(Mesh& mesh, const std::wstring& path, MaterialSet& materials,
                          const ImportOptions& options, platform::Interrupter& progress) = 0;
    bool Fail(std::string reason);
    // Notes something the import read but doubts; the import still succeeds.
    void Warn(std::string warning) { warnings.push_back(std::move(warning)); }

private:
    bool AllVerticesFinite(const Mesh& mesh);

    ImportOptions defaults;
    ImportProgressCallback* progressCallback = nullptr;
    std::string lastError;
    std::vector<std::string> warnings;
};

}  // namespace importers

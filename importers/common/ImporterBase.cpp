#include "importers/common/ImporterBase.h"

#include <exception>
#include <new>

#include "host/Services.h"

namespace importers {

void ImporterBase::Configure(std::wstring& options, int32_t mode, ImportConfigCallback* callback) {
    auto normalise = [this](const std::wstring& t) { return ImportOptions::Parse(t, defaults).ToText(defaults); };
    if (mode == 1) {
        options = normalise(options);
        return;
    }
    // The interactive editor, where the host has one; the text it returns is normalised too.
    IOptionsEditorService* editor = mode == 2 ? GetHostServices().OptionsEditor() : nullptr;
    if (!editor) return;
    std::wstring text = normalise(options);
    const std::wstring title = std::wstring(ShortDesc() ? ShortDesc() : L"Importer") + L" Options";
    const bool confirmed = editor->EditOptions(title, text, [&](const std::wstring& applied) {
        if (callback) callback->OnConfigChanged(normalise(applied));
    });
    if (confirmed) options = normalise(text);
}

bool ImporterBase::Fail(std::string reason) {
    lastError = std::move(reason);
    return false;
}

bool ImporterBase::Import(Mesh& mesh, const wchar_t* path, FileAxis* fileAxis, MaterialSet& materials,
                          const std::wstring& options) {
    lastError.clear();
    if (!path) return Fail("no file name");
    const ImportOptions parsed = ImportOptions::Parse(options, defaults);
    ImportProgress progress(progressCallback);
    bool ok = false;
    try {
        ok = !progress.Report(0) && ReadFile(mesh, path, materials, parsed, progress);
    } catch (const std::bad_alloc&) {
        ok = Fail("out of memory");
    } catch (const std::exception& e) {
        ok = Fail(e.what());
    }
    if (ok && progress.Report(100)) ok = false;
    if (!ok && lastError.empty()) lastError = "cancelled";
    if (!ok) {
        mesh.FreeAll();
        return false;
    }
    if (fileAxis) {
        fileAxis->quarterTurns = parsed.QuarterTurns();
        fileAxis->unitScale = parsed.scale;
    }
    return true;
}

}  // namespace importers

/*
 * Runs one import from start to finish and handles the option text around it. Import resets the
 * state of the previous run, hands the parsed options to the subclass's ReadFile, then accepts the
 * mesh only if it has vertices and all of them are finite. Fail stores the reason in lastError and
 * returns false, so a failing step can record and return in one expression.
 */
#include "importers/common/ImporterBase.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

#include "host/Services.h"
#include "platform/AllocationFailure.h"

namespace importers {

void ImporterBase::Configure(std::wstring& options, int32_t mode, ImportConfigCallback* callback) {
    auto normalise = [this](const std::wstring& t) { return ImportOptions::Parse(t, defaults).ToText(defaults); };
    if (mode == 1) {
        options = normalise(options);
        return;
    }
    // The interactive editor, where the host has one; the text it returns is normalised too.
    IOptionsEditorService* editor = mode == 2 ? GetHostServices().OptionsEditor() : nullptr;
    // Any mode but 1 and 2, or a host with no editor, leaves options untouched.
    if (!editor) return;
    std::wstring text = normalise(options);
    const std::wstring title = std::wstring(ShortDesc() ? ShortDesc() : L"Importer") + L" Options";
    // The callback gets each applied text at once, while options changes only if the dialog is
    // confirmed.
    const bool confirmed = editor->EditOptions(title, text, [&](const std::wstring& applied) {
        if (callback) callback->OnConfigChanged(normalise(applied));
    });
    if (confirmed) options = normalise(text);
}

// NaN or infinite positions would poison bounds, blends and drawing, whatever format held them.
bool ImporterBase::AllVerticesFinite(const Mesh& mesh) {
    const int count = mesh.getNumVerts();
    // count stands for "none found", and taking the minimum makes the result the lowest bad index
    // however the ranges are split. With 5 vertices and a NaN in index 3, bad is 3 and the message
    // names vertex 4.
    const int bad = tbb::parallel_reduce(
        tbb::blocked_range<int>(0, count, 1 << 16), count,
        [&](const tbb::blocked_range<int>& r, int first) {
            for (int i = r.begin(); i != r.end() && i < first; ++i) {
                const Point3& p = mesh.verts[i];
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return i;
            }
            return first;
        },
        [](int a, int b) { return std::min(a, b); });
    return bad == count || Fail("vertex " + std::to_string(bad + 1) + " is not a finite point");
}

bool ImporterBase::Fail(std::string reason) {
    lastError = std::move(reason);
    return false;
}

std::string ImporterBase::ImportWarnings() const {
    std::string text;
    for (const std::string& warning : warnings) text += (text.empty() ? "" : "\n") + warning;
    return text;
}

bool ImporterBase::Import(Mesh& mesh, const wchar_t* path, FileAxis* fileAxis, MaterialSet& materials,
                          const std::wstring& options) {
    lastError.clear();
    warnings.clear();
    if (!path) return Fail("no file name");
    const ImportOptions parsed = ImportOptions::Parse(options, defaults);
    CallbackInterrupter progress(progressCallback);
    bool ok = false;
    try {
        // ReportPercent returns true when the import is to stop, so ReadFile is then never called.
        ok = !ReportPercent(progress, 0) && ReadFile(mesh, path, materials, parsed, progress);
    } catch (const std::bad_alloc&) {
        ok = Fail(platform::OutOfMemoryText());
    } catch (const std::exception& e) {
        ok = Fail(e.what());
    }
    // A file that holds nothing must not pass for an empty frame.
    if (ok && mesh.getNumVerts() == 0) ok = Fail("no vertices");
    if (ok) ok = AllVerticesFinite(mesh);
    if (ok && ReportPercent(progress, 100)) ok = false;
    // A stop leaves no reason behind, so an empty lastError is reported as a cancel.
    if (!ok && lastError.empty()) lastError = "cancelled";
    if (!ok) {
        warnings.clear();
        mesh.FreeAll();
        return false;
    }
    // Written only on success; the caller may pass null.
    if (fileAxis) {
        fileAxis->quarterTurns = parsed.QuarterTurns();
        fileAxis->unitScale = parsed.scale;
    }
    return true;
}

}  // namespace importers

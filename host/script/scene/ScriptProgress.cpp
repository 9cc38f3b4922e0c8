#include "host/script/scene/ScriptProgress.h"

#include <cmath>
#include <memory>

#include "host/ProgressDialogService.h"
#include "host/Services.h"
#include "platform/WideFormat.h"

namespace mxs {

namespace {

struct ScriptProgress {
    std::unique_ptr<IProgressDialog> window;
    bool cancelled = false;  // the window's Cancel was pressed
};

// Never freed: a window still open when the program ends belongs to a host window by then.
ScriptProgress& Progress() {
    static ScriptProgress* progress = new ScriptProgress;
    return *progress;
}

void Open(const std::wstring& title) {
    EndScriptProgress();
    ProgressDialogHandlers handlers;
    handlers.start = [title](IProgressDialog& dialog) {
        dialog.SetText(IDC_PROGRESS_TITLE, title);
        dialog.Show(IDC_PROGRESS_COUNT, false);
        dialog.Show(IDC_PROGRESS_CANCELING, false);
        dialog.SetText(IDC_PROGRESS_PERCENT, L"0%");
        dialog.SetBarPosition(0.0f);
    };
    handlers.cancel = [](IProgressDialog& dialog) {
        dialog.Show(IDC_PROGRESS_CANCEL, false);
        Progress().cancelled = true;
    };
    Progress().window = GetProgressDialogService().OpenModeless(handlers);
}

bool StopRequested() { return Progress().cancelled || GetHostServices().ProgramStop().WasInterrupted(); }

}  // namespace

void EndScriptProgress() {
    Progress().window.reset();
    Progress().cancelled = false;
}

void AddProgressFunctions(BuiltinTable& t) {
    t.push_back({L"progressStart", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     Open(TextArg(a.positional[0]));
                     return Value::Bool(true);
                 }});
    // progressUpdate percent (0 to 100): false once the user asked to stop; the script decides
    // what it finishes, until the host's own stop of the script comes.
    t.push_back({L"progressUpdate", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const double percent = NumberArg(a.positional[0]);
                     if (!std::isfinite(percent)) Interpreter::Fail(L"progressUpdate: not a finite number: " + PrintForm(a.positional[0]));
                     if (IProgressDialog* window = Progress().window.get()) {
                         const float fraction = float(percent < 0 ? 0 : percent > 100 ? 100 : percent) / 100.0f;
                         window->SetBarPosition(fraction);
                         window->SetText(IDC_PROGRESS_PERCENT, platform::FormatWide(L"%d%%", int(fraction * 100.0f)));
                     }
                     return Value::Bool(!StopRequested());
                 }});
    t.push_back({L"progressEnd", 0, 0, L"", [](Interpreter&, const CallArguments&) {
                     EndScriptProgress();
                     return Value::OkValue();
                 }});
}

}  // namespace mxs

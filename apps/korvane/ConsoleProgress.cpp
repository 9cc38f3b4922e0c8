#include "ConsoleProgress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

#include "Interrupt.h"
#include "host/ProgressDialogService.h"
#include "host/Services.h"
#include "platform/Text.h"

namespace {

// One dialog as a line on stderr: title, bar, percent, count and the cancel text.
// A modeless one (around a single import) shows only on a terminal, only once the import has
// taken a moment, and leaves no line behind.
class ConsoleDialog : public WindowlessProgressDialog {
public:
    explicit ConsoleDialog(bool modeless_)
        : terminal(::isatty(STDERR_FILENO) == 1), modeless(modeless_), opened(std::chrono::steady_clock::now()) {}
    ~ConsoleDialog() override {
        std::lock_guard lock(mutex);
        if (terminal && drawn) std::fputs(modeless ? "\r\033[K" : "\n", stderr);
    }
    void SetText(int id, const std::wstring& text) override {
        std::lock_guard lock(mutex);
        texts[id] = text;
        if (id == IDC_PROGRESS_CANCELING) Draw();
    }
    void Show(int id, bool visible) override {
        std::lock_guard lock(mutex);
        hidden[id] = !visible;
    }
    void SetBarPosition(float f) override {
        std::lock_guard lock(mutex);
        fraction = f < 0 ? 0 : f > 1 ? 1 : f;
        Draw();
    }
    void End(int result) override {
        {
            std::lock_guard lock(mutex);
            Draw();
        }
        WindowlessProgressDialog::End(result);
    }

private:
    std::string Text(int id) {
        if (hidden[id]) return {};
        auto it = texts.find(id);
        return it == texts.end() ? std::string() : platform::WideToUtf8(it->second);
    }
    void Draw() {
        if (modeless && (!terminal || std::chrono::steady_clock::now() - opened < std::chrono::milliseconds(500)))
            return;
        constexpr int kWidth = 30;
        const int filled = int(fraction * kWidth);
        std::string line = Text(IDC_PROGRESS_TITLE);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        // Appended in place: a chain of temporaries here trips GCC 12's -Wrestrict at -O3.
        if (terminal) {
            line += " [";
            line.append(size_t(filled), '#').append(size_t(kWidth - filled), '-') += ']';
        }
        line.append(" ").append(std::to_string(int(fraction * 100))) += '%';
        for (int id : {IDC_PROGRESS_COUNT, IDC_PROGRESS_CANCELING})
            if (const std::string text = Text(id); !text.empty()) line.append("  ").append(text);
        if (line == last) return;
        // In a log a line per tenth (and for a cancel) is enough; a terminal redraws at every change.
        const int tenth = int(fraction * 10);
        const std::string canceling = Text(IDC_PROGRESS_CANCELING);
        if (!terminal && tenth == lastTenth && canceling == lastCanceling) return;
        lastTenth = tenth;
        lastCanceling = canceling;
        last = line;
        drawn = true;
        if (terminal)
            std::fprintf(stderr, "\r%s\033[K", line.c_str());
        else
            std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }

    std::mutex mutex;
    const bool terminal;
    const bool modeless;
    const std::chrono::steady_clock::time_point opened;
    std::map<int, std::wstring> texts;
    std::map<int, bool> hidden;
    float fraction = 0.0f;
    std::string last;
    int lastTenth = -1;
    std::string lastCanceling;
    bool drawn = false;
};

class ConsoleProgressService : public IProgressDialogService {
public:
    int RunModal(const ProgressDialogHandlers& handlers) override {
        // Ctrl-C is the Cancel button; the flag stays set, so the caller knows the work was cancelled.
        InstallInterruptHandler();
        ConsoleDialog dialog(false);
        dialog.Show(IDC_PROGRESS_CANCELING, false);
        return dialog.RunModalLoop(handlers, &ProgramInterrupter());
    }
    std::unique_ptr<IProgressDialog> OpenModeless(const ProgressDialogHandlers& handlers) override {
        return OpenWindowlessModeless<ConsoleDialog>(handlers, true);
    }
    bool HasStatusPanel() override { return false; }
    bool StatusPanelProgressBarVisible() override { return false; }
    bool HostIsForeground() override { return true; }
};

// Quiet mode: no dialog has a Cancel button, so an interrupt is the Escape key that caching and
// the cache-file work look at between files and records.
class InterruptAsEscape : public IKeyStateService {
public:
    bool IsKeyDown(int key) override { return key == VK_ESCAPE && ProgramInterrupter().WasInterrupted(); }
};

}  // namespace

void InstallConsoleProgress(bool quiet) {
    // A signal is no button: it stops a single import too, whose window shows no Cancel.
    GetHostServices().SetProgramStop(&ProgramInterrupter());
    SetProgressDialogService(quiet ? nullptr : std::make_unique<ConsoleProgressService>());
    if (quiet) GetHostServices().SetKeyState(std::make_unique<InterruptAsEscape>());
}

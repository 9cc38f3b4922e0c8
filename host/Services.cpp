/*
 * Supplies the process-wide host services, with console implementations that serve until a program
 * installs its own. The setters turn a null argument into a fresh default, so message boxes, key
 * state and listener can be used without a null check; the options editor has no default. A setter
 * destroys the service it replaces and takes no lock, so install services before other threads use
 * them.
 */
#include "host/Services.h"

#include <cstdio>
#include <mutex>

#include "platform/Text.h"

namespace {

// Command line: "caption: text" on stderr, answered with the default button.
class StderrMessageBoxes : public IMessageBoxService {
public:
    int MessageBox(void*, const std::wstring& text, const std::wstring& caption, unsigned type) override {
        std::fprintf(stderr, "%s: %s\n", platform::WideToUtf8(caption).c_str(), platform::WideToUtf8(text).c_str());
        std::fflush(stderr);
        // The low four bits hold the buttons, the higher ones the icon: MB_YESNO | MB_ICONERROR is
        // 0x14, which masks to 0x4 and answers IDYES.
        return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
    }
};

class NoKeys : public IKeyStateService {
public:
    bool IsKeyDown(int) override { return false; }
};

class StdoutListener : public IListenerStream {
public:
    void Write(const std::wstring& text) override {
        // Keeps one text and its flush together when several threads write.
        std::lock_guard lock(mutex);
        std::fputs(platform::WideToUtf8(text).c_str(), stdout);
        std::fflush(stdout);
    }

private:
    std::mutex mutex;
};

}  // namespace

// The defaults exist from the start: workers ask for the services while the main thread may too.
HostServices::HostServices()
    : messageBoxes(std::make_unique<StderrMessageBoxes>()),
      keyState(std::make_unique<NoKeys>()),
      listener(std::make_unique<StdoutListener>()) {}

HostServices::~HostServices() = default;

void HostServices::SetMessageBoxes(std::unique_ptr<IMessageBoxService> s) {
    messageBoxes = s ? std::move(s) : std::make_unique<StderrMessageBoxes>();
}
void HostServices::SetKeyState(std::unique_ptr<IKeyStateService> s) {
    keyState = s ? std::move(s) : std::make_unique<NoKeys>();
}
void HostServices::SetListener(std::unique_ptr<IListenerStream> s) {
    listener = s ? std::move(s) : std::make_unique<StdoutListener>();
}

HostServices& GetHostServices() {
    // Built on the first call; the language runs this initialisation once even when threads race
    // to it.
    static HostServices services;
    return services;
}

int MessageBoxW(void* owner, const wchar_t* text, const wchar_t* caption, unsigned type) {
    return GetHostServices().MessageBoxes().MessageBox(owner, text ? text : L"", caption ? caption : L"", type);
}

#pragma once
// Services whose face differs per host program: each program installs its own implementation.
// The defaults are the command line's: text on stderr/stdout, no keys held.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/Interrupter.h"

// Message-box types and answers, as the host's message boxes take and give them.
constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4;
constexpr unsigned MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40, MB_ICONERROR = 0x10;
constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;

// Virtual key codes the plug-in asks about.
constexpr int VK_ESCAPE = 0x1B, VK_CONTROL = 0x11, VK_SHIFT = 0x10, VK_MENU = 0x12;

class IMessageBoxService {
public:
    virtual ~IMessageBoxService() = default;
    // owner may be null. Returns the answer (the default one where nobody can answer).
    virtual int MessageBox(void* owner, const std::wstring& text, const std::wstring& caption, unsigned type) = 0;
};

class IKeyStateService {
public:
    virtual ~IKeyStateService() = default;
    // True while the key is held (or, for Escape, was pressed since the last ask).
    virtual bool IsKeyDown(int virtualKey) = 0;
};

// The script listener's output: where log lines and print go.
class IListenerStream {
public:
    virtual ~IListenerStream() = default;
    virtual void Write(const std::wstring& text) = 0;
    // Empties what a listener window shows (clearListener); a stream has nothing to take back.
    virtual void Clear() {}
};

// An editor for an importer's option text, where the host has a user interface.
class IOptionsEditorService {
public:
    virtual ~IOptionsEditorService() = default;
    // Shows text for editing; true when the user confirmed, text then holds the new options.
    // onChange, when given, is called with the text whenever the user applies it.
    virtual bool EditOptions(const std::wstring& title, std::wstring& text,
                             const std::function<void(const std::wstring&)>& onChange) = 0;
};

class HostServices {
public:
    HostServices();
    ~HostServices();
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    IMessageBoxService& MessageBoxes() { return *messageBoxes; }
    // None where the host has no user interface (the command line).
    IOptionsEditorService* OptionsEditor() { return optionsEditor.get(); }
    void SetOptionsEditor(std::unique_ptr<IOptionsEditorService> service) { optionsEditor = std::move(service); }
    IKeyStateService& KeyState() { return *keyState; }
    IListenerStream& Listener() { return *listener; }
    // The program's own stop of work whose dialog has no Cancel of the plug-in's, a single
    // import: the command line's Ctrl-C and SIGTERM, the studio's window around the import (its
    // button, Escape). The null interrupter where the program has none. Any thread.
    platform::Interrupter& ProgramStop() {
        platform::Interrupter* stop = programStop;
        return stop ? *stop : noStop;
    }
    // Not owned; it outlives the work that asks it. None puts the null interrupter back.
    void SetProgramStop(platform::Interrupter* stop) { programStop = stop; }

    // A null service puts the default back.
    void SetMessageBoxes(std::unique_ptr<IMessageBoxService> service);
    void SetKeyState(std::unique_ptr<IKeyStateService> service);
    void SetListener(std::unique_ptr<IListenerStream> service);

private:
    std::unique_ptr<IMessageBoxService> messageBoxes;
    std::unique_ptr<IKeyStateService> keyState;
    std::unique_ptr<IListenerStream> listener;
    std::unique_ptr<IOptionsEditorService> optionsEditor;
    std::atomic<platform::Interrupter*> programStop{nullptr};
    platform::Interrupter noStop;
};

HostServices& GetHostServices();

// Shorthand for the message-box service.
int MessageBoxW(void* owner, const wchar_t* text, const wchar_t* caption, unsigned type);

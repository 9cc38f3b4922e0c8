#pragma once
// Objects for the cache tests: a temporary folder, the listener's lines, a progress face that
// records what the dialog was told, and OBJ sequences read by the real OBJ importer plug-in.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host/Interface.h"
#include "host/PluginLoader.h"
#include "host/ProgressDialogService.h"
#include "host/Services.h"
#include "verbose/Verbose.h"
#include "object/Korvane.h"
#include "platform/SystemInfo.h"
#include "platform/Text.h"
#include "api/ParamIds.h"
#include "resources/ResourceStrings.h"
#include "tests/cache/TestMeshes.h"
#include "tests/support/KorvaneTestAccess.h"
#include "tests/support/ScratchFolder.h"

class RecordingListener : public IListenerStream {
public:
    void Write(const std::wstring& text) override {
        std::lock_guard lock(mutex);
        lines.push_back(text);
    }
    // Returns a copy made under the lock, so the caller can walk it while more lines arrive.
    std::vector<std::wstring> Lines() {
        std::lock_guard lock(mutex);
        return lines;
    }
    std::mutex mutex;
    std::vector<std::wstring> lines;
};

class RecordingMessageBoxes : public IMessageBoxService {
public:
    // The low four bits of type select the buttons, and the mask keeps an icon flag from hiding a
    // yes/no box: MB_YESNO | MB_ICONQUESTION is 0x24, and 0x24 & 0xF is 4, which is MB_YESNO.
    // Other boxes get IDOK.
    int MessageBox(void*, const std::wstring& text, const std::wstring& caption, unsigned type) override {
        std::lock_guard lock(mutex);
        texts.push_back(caption + L": " + text);
        return (type & 0xF) == MB_YESNO ? answer : IDOK;
    }
    std::mutex mutex;
    std::vector<std::wstring> texts;
    int answer = IDNO;
};

// A dialog that keeps every text and visibility it is given.
class RecordingDialog : public WindowlessProgressDialog {
public:
    void SetText(int id, const std::wstring& text) override {
        std::lock_guard lock(mutex);
        texts[id].push_back(text);
    }
    // Keeps the latest state of an id, unlike SetText, which keeps the history.
    void Show(int id, bool visible) override {
        std::lock_guard lock(mutex);
        shown[id] = visible;
    }
    void SetBarColor(uint32_t c) override { color = c; }
    void SetBarPosition(float f) override {
        std::lock_guard lock(mutex);
        positions.push_back(f);
    }
    // Asking for an id that had no text adds an empty list to the map, so even this read needs the
    // lock.
    std::vector<std::wstring> Texts(int id) {
        std::lock_guard lock(mutex);
        return texts[id];
    }
    // Takes no lock itself, because Texts does and a std::mutex must not be locked twice by one
    // thread.
    std::wstring Last(int id) {
        auto all = Texts(id);
        return all.empty() ? std::wstring() : all.back();
    }
    std::mutex mutex;
    std::map<int, std::vector<std::wstring>> texts;
    std::map<int, bool> shown;
    std::vector<float> positions;
    std::atomic<uint32_t> color{0};
};

// Runs modal dialogs as RecordingDialogs; pressCancel is asked while the work runs. With
// closeAtStart, the dialog closes as soon as its work has started, as Escape or the window's close
// button ends a dialog, and is gone before the work ends. With cancelBeforeWork, Cancel is pressed
// as the dialog opens, before its timer starts the work.
class RecordingProgressService : public IProgressDialogService {
public:
    int RunModal(const ProgressDialogHandlers& handlers) override {
        ++modalRuns;
        if (closeAtStart) {
            auto closing = std::make_unique<RecordingDialog>();
            if (handlers.start) handlers.start(*closing);
            if (handlers.timer) handlers.timer(*closing);
            if (closeAtStart) closeAtStart();
            if (handlers.end) handlers.end();
            return 0;  // closing goes here, its work still running
        }
        dialog = std::make_unique<RecordingDialog>();
        if (cancelBeforeWork) {
            ProgressDialogHandlers early = handlers;
            early.start = [&handlers](IProgressDialog& shown) {
                if (handlers.start) handlers.start(shown);
                if (handlers.cancel) handlers.cancel(shown);
            };
            return dialog->RunModalLoop(early);
        }
        // The Cancel button, as the test presses it.
        struct CancelButton : platform::Interrupter {
            explicit CancelButton(RecordingProgressService& service) : service(service) {}
            bool WasInterrupted() override { return service.pressCancel && service.pressCancel(*service.dialog); }
            RecordingProgressService& service;
        } button(*this);
        return dialog->RunModalLoop(handlers, &button);
    }
    std::unique_ptr<IProgressDialog> OpenModeless(const ProgressDialogHandlers& handlers) override {
        ++modelessOpens;
        auto d = std::make_unique<RecordingDialog>();
        if (handlers.start) handlers.start(*d);
        return d;
    }
    bool HasStatusPanel() override { return false; }
    bool StatusPanelProgressBarVisible() override { return barVisible; }
    bool HostIsForeground() override { return true; }

    std::unique_ptr<RecordingDialog> dialog;
    std::function<bool(RecordingDialog&)> pressCancel;
    std::function<void()> closeAtStart;  // called just before the dialog closes
    bool cancelBeforeWork = false;
    int modalRuns = 0, modelessOpens = 0;
    bool barVisible = false;
};

// Writes a small OBJ: n vertices on a line and n - 2 triangles.
inline void WriteObj(const std::filesystem::path& path, int n, float offset = 0.0f) {
    std::ofstream out(path);
    for (int i = 0; i < n; ++i) out << "v " << i + offset << " " << i * 2 << " " << -i << "\n";
    // OBJ counts vertices from 1. For n = 4 the faces are 1 2 3 and 2 3 4; with fewer than 3
    // vertices there are none.
    for (int i = 1; i + 2 <= n; ++i) out << "f " << i << " " << i + 1 << " " << i + 2 << "\n";
}

class CacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int instance = 0;
        SetResourceInstance(&instance);
        GetCOREInterface()->SetTime(0, false);
        GetCOREInterface()->SetQuietMode(false);
        auto l = std::make_unique<RecordingListener>();
        listener = l.get();
        GetHostServices().SetListener(std::move(l));
        auto b = std::make_unique<RecordingMessageBoxes>();
        boxes = b.get();
        GetHostServices().SetMessageBoxes(std::move(b));
        auto p = std::make_unique<RecordingProgressService>();
        progress = p.get();
        SetProgressDialogService(std::move(p));
        korvane::GetVerbose().SetLevel(1);
    }
    void TearDown() override {
        if (object) object->DeleteThis();
        korvane::GetVerbose().SetLevel(0);
        SetProgressDialogService(nullptr);
        GetHostServices().SetMessageBoxes(nullptr);
        GetHostServices().SetListener(nullptr);
        GetCOREInterface()->SetQuietMode(false);
        platform::SetMemoryStatusOverride(std::nullopt);
        GetCOREInterface()->GetScene().Reset();
    }

    std::wstring Path(const std::string& name) const { return platform::Utf8ToWide((folder / name).string()); }

    // An object whose sequence lists count files (not written) and whose cache is empty.
    Korvane& ListObject(int count) {
        // Overwrites the pointer without deleting the former object; a test that calls this again
        // must delete or retire that one first.
        object = new Korvane(false);
        std::vector<std::wstring> paths;
        for (int i = 0; i < count; ++i) paths.push_back(Path("mesh" + std::to_string(i) + ".obj"));
        Access::Sequence(*object).SetList(Path("list.ofl"), paths);
        return *object;
    }

    // The lines written to the listener without the node prefix and the line end.
    std::vector<std::wstring> LogLines() {
        std::vector<std::wstring> out;
        for (std::wstring line : listener->Lines()) {
            // Removes one line end and then the leading spaces, so a line of nothing but spaces
            // becomes an empty string.
            if (!line.empty() && line.back() == L'\n') line.pop_back();
            size_t start = line.find_first_not_of(L' ');
            out.push_back(start == std::wstring::npos ? std::wstring() : line.substr(start));
        }
        return out;
    }
    // Compares whole lines, so part of a line is not enough.
    bool Logged(const std::wstring& text) {
        for (const std::wstring& line : LogLines())
            if (line == text) return true;
        return false;
    }

    ScratchFolder scratch;
    // Initialised from scratch, so it must stay declared after it.
    std::filesystem::path folder = scratch.Path();
    RecordingListener* listener = nullptr;
    RecordingMessageBoxes* boxes = nullptr;
    RecordingProgressService* progress = nullptr;
    Korvane* object = nullptr;
};

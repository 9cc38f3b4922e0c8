#pragma once
// Scripts against the built plug-in files: Korvane.dlo, loaded once for the whole program, and
// the OBJ importer unless a test asks for a host without importers. The listener's output is captured; the scene starts empty
// at time 0 and a redraw evaluates every object at the current time, as a viewport would.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "host/FPInterface.h"
#include "host/Interface.h"
#include "host/PluginLoader.h"
#include "host/Services.h"
#include "host/script/Interpreter.h"
#include "host/script/scene/ScriptEngine.h"
#include "platform/Text.h"
#include "tests/support/TestFiles.h"

class CapturedListener : public IListenerStream {
public:
    explicit CapturedListener(std::wstring& sink) : out(sink) {}
    void Write(const std::wstring& text) override { out += text; }

private:
    std::wstring& out;
};

// A triangle whose third corner is at height h, so each file of a sequence differs.
inline std::string TriangleObj(int h) {
    return "v 0 0 0\nv 1 0 0\nv 0 " + std::to_string(h) + " 0\nf 1 2 3\n";
}

class ScriptTest : public ::testing::Test {
protected:
    explicit ScriptTest(bool withImporters = true) : importers(withImporters) {}

    void SetUp() override {
        // Never unloaded: the plug-in's watcher threads may still run when the program ends.
        static PluginLoader* korvane = new PluginLoader();
        if (korvane->Loaded().empty()) {
            ASSERT_TRUE(korvane->LoadFile(std::string(KORVANE_PLUGIN_DIR) + "/Korvane.dlo"));
        }
        static std::unique_ptr<PluginLoader> obj;
        if (!importers) obj.reset();
        if (importers && !obj) {
            obj = std::make_unique<PluginLoader>();
            ASSERT_TRUE(obj->LoadFile(std::string(KORVANE_PLUGIN_DIR) + "/obj.dli"));
        }
        GetHostServices().SetListener(std::make_unique<CapturedListener>(output));
        mxs::InstallScriptEngine();
        GetCOREInterface()->SetTime(0, false);
        GetCOREInterface()->SetQuietMode(true);
        GetCOREInterface()->SetRedrawHandler([](bool) {
            Interface* core = GetCOREInterface();
            for (INode* node : core->GetScene().AllNodes())
                if (Object* o = node->GetObjectRef()) o->ObjectValidity(core->GetTime());
        });
    }

    void TearDown() override {
        GetCOREInterface()->SetRedrawHandler(nullptr);
        GetCOREInterface()->GetScene().Reset();
        GetCOREInterface()->SetQuietMode(false);
        GetHostServices().SetListener(nullptr);
    }

    // Runs script in a fresh interpreter; returns what it wrote to the listener.
    std::string Run(const std::string& script) {
        output.clear();
        mxs::Interpreter interpreter;
        lastOk = interpreter.Run(platform::Utf8ToWide(script)).ok;
        return platform::WideToUtf8(output);
    }

    // shot0001.obj ... shot<count>.obj in the temporary folder.
    void WriteSequence(int first, int count) {
        for (int i = first; i < first + count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "shot%04d.obj", i);
            folder.Write(name, TriangleObj(i));
        }
    }
    std::string Shot(int i) const {
        char name[32];
        std::snprintf(name, sizeof name, "/shot%04d.obj", i);
        return folder.Path() + name;
    }
    // Shot(i) as print writes it, in quotes.
    std::string PrintedShot(int i) const {
        std::string printed = "\"";
        printed += Shot(i);
        printed += '"';
        return printed;
    }

    bool importers;
    TempFolder folder;
    std::wstring output;
    bool lastOk = true;

};

// A row of a snippet table: a script and what it writes to the listener.
struct Snippet {
    const char* name;
    const char* script;
    const char* output;
};

inline void PrintTo(const Snippet& s, std::ostream* os) { *os << s.name; }

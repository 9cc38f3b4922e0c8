#include "ScriptCommand.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "HostSession.h"
#include "host/Interface.h"
#include "host/script/Listener.h"
#include "host/script/ScriptEngine.h"
#include "platform/Text.h"

namespace {

// A session for scripts: the plug-ins loaded, the shared interpreter as the host's script engine.
// The command line has no viewports, so a redraw evaluates every object at the current time as
// drawing it would; scripts that move the time slider then see what a viewport would show.
class ScriptSession {
public:
    ScriptSession(const std::string& pluginDir, bool quiet) : session(pluginDir, quiet) {
        mxs::InstallScriptEngine();
        GetCOREInterface()->SetRedrawHandler([](bool) {
            Interface* core = GetCOREInterface();
            for (INode* node : core->GetScene().AllNodes())
                if (Object* obj = node->GetObjectRef()) obj->ObjectValidity(core->GetTime());
        });
    }
    // The scene's objects belong to the plug-ins: they go before the plug-ins are unloaded.
    ~ScriptSession() {
        GetCOREInterface()->SetRedrawHandler(nullptr);
        GetCOREInterface()->GetScene().Reset();
    }
    ScriptSession(const ScriptSession&) = delete;
    ScriptSession& operator=(const ScriptSession&) = delete;

private:
    HostSession session;
};

int RunScriptFile(const std::string& file, const std::string& pluginDir, bool quiet) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "korvane: cannot read %s\n", file.c_str());
        return 1;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    ScriptSession session(pluginDir, quiet);
    return mxs::GetInterpreter().Run(platform::Utf8ToWide(bytes.str())).ok ? 0 : 1;
}

int RunListener(const std::string& pluginDir, bool quiet) {
    ScriptSession session(pluginDir, quiet);
    mxs::Listener listener(mxs::GetInterpreter());
    std::string line;
    while (std::getline(std::cin, line)) listener.Feed(platform::Utf8ToWide(line));
    listener.Flush();
    return 0;
}

}  // namespace

void AddScriptCommands(CLI::App& app, const std::string& pluginDir, const bool& quiet) {
    auto file = std::make_shared<std::string>();
    CLI::App* script = app.add_subcommand("script", "Run a script file (MAXScript subset); exit code 1 after an error");
    script->add_option("file", *file, "The script file (.ms)")->required();
    script->callback([file, &pluginDir, &quiet] { throw CLI::RuntimeError(RunScriptFile(*file, pluginDir, quiet)); });

    CLI::App* listener = app.add_subcommand("listener", "Interactive script listener: reads stdin line by line");
    listener->callback([&pluginDir, &quiet] { throw CLI::RuntimeError(RunListener(pluginDir, quiet)); });
}

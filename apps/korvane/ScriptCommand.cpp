#include "ScriptCommand.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

#include "HostSession.h"
#include "KorvaneLink.h"
#include "Interrupt.h"
#include "host/Interface.h"
#include "host/script/Listener.h"
#include "host/script/scene/ScriptEngine.h"
#include "host/script/scene/ScriptProgress.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"
#include "platform/Text.h"

namespace {

// A session for scripts: the plug-ins loaded, the shared interpreter as the host's script engine.
// The command line has no viewports, so a redraw evaluates the objects at the current time as
// drawing them would; scripts that move the time slider then see what a viewport would show.
// As a viewport keeps what it drew, a redraw at an unchanged time evaluates only the nodes that
// changed since the last one, so a script that builds a large scene does not evaluate it anew
// for every object it adds.
class ScriptSession {
public:
    explicit ScriptSession(const GlobalOptions& globals) : session(globals.pluginDir, globals.quiet) {
        if (globals.verbose >= 0) SetPluginLogLevel(globals.verbose);
        mxs::InstallScriptEngine();
        GetCOREInterface()->SetRedrawHandler([this](bool complete) { Redraw(complete); });
    }
    // The scene's objects belong to the plug-ins: they go before the plug-ins are unloaded.
    ~ScriptSession() {
        GetCOREInterface()->SetRedrawHandler(nullptr);
        GetCOREInterface()->GetScene().Reset();
    }
    ScriptSession(const ScriptSession&) = delete;
    ScriptSession& operator=(const ScriptSession&) = delete;

private:
    void Redraw(bool complete) {
        Interface* core = GetCOREInterface();
        Scene& scene = core->GetScene();
        const TimeValue t = core->GetTime();
        std::vector<INode*> nodes = scene.TakeChangedNodes();
        if (complete || !drawnTime || *drawnTime != t) nodes = scene.AllNodes();
        drawnTime = t;
        for (INode* node : nodes)
            if (Object* obj = node->GetObjectRef()) obj->ObjectValidity(t);
    }

    HostSession session;
    std::optional<TimeValue> drawnTime;  // none before the first redraw
};

// Ctrl-C stops the running script while this lives: the interpreter asks the program's
// interrupter every few thousand steps.
class InterruptWatch {
public:
    explicit InterruptWatch(mxs::Interpreter& in) : interpreter(in) {
        InstallInterruptHandler();
        interpreter.SetInterrupter(&ProgramInterrupter());
    }
    ~InterruptWatch() { interpreter.SetInterrupter(nullptr); }
    // Forgets an earlier Ctrl-C, before the listener runs a new line.
    void Clear() { ClearInterrupt(); }
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

private:
    mxs::Interpreter& interpreter;
};

int RunScriptFile(const std::string& file, const GlobalOptions& globals) {
    int error = 0;
    const std::optional<std::string> bytes = platform::ReadRegularFile(file, SIZE_MAX, &error);
    if (!bytes) {
        std::fprintf(stderr, "korvane: %s: %s\n", file.c_str(), platform::RegularFileErrorText(error).c_str());
        return 1;
    }
    ScriptSession session(globals);
    InterruptWatch interrupt(mxs::GetInterpreter());
    const bool ok = mxs::GetInterpreter().RunFile(platform::Utf8ToWide(*bytes), platform::AbsolutePath(platform::Utf8ToWide(file))).ok;
    mxs::EndScriptProgress();
    if (ok) return 0;
    return ProgramInterrupter().WasInterrupted() ? InterruptExitCode() : 1;
}

int RunListener(const GlobalOptions& globals) {
    ScriptSession session(globals);
    InterruptWatch interrupt(mxs::GetInterpreter());
    mxs::Listener listener(mxs::GetInterpreter());
    std::string line;
    // Ctrl-C stops the line that runs, not the listener; at the prompt it drops nothing and the
    // listener reads on. Pressed twice before anything takes it, it ends the program.
    for (;;) {
        if (!std::getline(std::cin, line)) {
            if (!ProgramInterrupter().WasInterrupted()) break;
            std::cin.clear();  // the read was interrupted, not at its end
            interrupt.Clear();
            continue;
        }
        if (!listener.Pending()) interrupt.Clear();
        listener.Feed(platform::Utf8ToWide(line));
    }
    listener.Flush();
    return 0;
}

}  // namespace

void AddScriptCommands(CLI::App& app, const GlobalOptions& globals) {
    auto file = std::make_shared<std::string>();
    CLI::App* script = app.add_subcommand("script", "Run a script file (MAXScript subset); exit code 1 after an error");
    script->add_option("file", *file, "The script file (.ms)")->required();
    script->callback([file, &globals] { throw CLI::RuntimeError(RunScriptFile(*file, globals)); });

    CLI::App* listener = app.add_subcommand("listener", "Interactive script listener: reads stdin line by line");
    listener->callback([&globals] { throw CLI::RuntimeError(RunListener(globals)); });
}

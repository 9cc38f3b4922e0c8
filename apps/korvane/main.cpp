// korvane: the command-line host of the Korvane plug-in.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "AssetsCommand.h"
#include "BakeCommand.h"
#include "CacheCommand.h"
#include "KvcCommand.h"
#include "GlobalOptions.h"
#include "InfoCommand.h"
#include "MapCommand.h"
#include "OflCommand.h"
#include "PluginsCommand.h"
#include "PreviewCommand.h"
#include "WatchCommand.h"
#include "ScriptCommand.h"
#include "ThreadBudget.h"
#include "platform/AllocationFailure.h"

namespace {

// The file a command was given first (its first positional value), for the line that names it;
// the command's name when it takes none.
std::string CommandFile(const CLI::App& app) {
    const CLI::App* command = &app;
    while (!command->get_subcommands().empty()) command = command->get_subcommands().front();
    for (const CLI::Option* option : command->get_options())
        if (option->get_positional() && !option->results().empty()) return option->results().front();
    return command->get_name();
}

// The command's exit code, unless what it printed could not all be written (stdout redirected to a
// full disk): a cut table or JSON is no success.
int AfterOutput(int code) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
    std::fprintf(stderr, "korvane: standard output: %s\n", std::strerror(errno));
    return code == kExitOk ? kExitFailure : code;
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit (ulimit -f) makes a write fail with "File too large", said by the writer
    // like a full disk, instead of killing the program half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    const ThreadBudget threads;
    CLI::App app{"korvane - link mesh files and sequences to Korvane objects, inspect, retime, cache and bake them"};
    app.require_subcommand(1);
    // Subcommands inherit it: the global options may also follow the subcommand's own.
    app.fallthrough();
    app.footer("The options above go before or after the subcommand; SUBCOMMAND --help lists its own.");
    GlobalOptions globals;
    globals.AddTo(app);
    AddPluginsCommand(app, globals);
    AddAssetsCommand(app, globals.pluginDir, globals.quiet);
    AddInfoCommand(app, globals);
    AddMapCommand(app, globals);
    AddOflCommand(app, globals);
    AddBakeCommand(app, globals);
    AddCacheCommands(app, globals);
    AddKvcCommands(app);
    AddPreviewCommand(app, globals);
    AddWatchCommand(app, globals);
    AddScriptCommands(app, globals);
    try {
        app.parse(argc, argv);
    } catch (const CLI::RuntimeError& result) {
        return AfterOutput(result.get_exit_code());
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? kExitOk : kExitUsage;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "korvane: %s: %s\n", CommandFile(app).c_str(), platform::OutOfMemoryText().c_str());
        return kExitFailure;
    } catch (const std::filesystem::filesystem_error& error) {
        // A relative name in a working folder that was removed, or a file gone meanwhile.
        const std::string name = error.path1().empty() ? CommandFile(app) : error.path1().string();
        char folder[PATH_MAX];
        std::fprintf(stderr, "korvane: %s: %s%s\n", name.c_str(), error.code().message().c_str(),
                     ::getcwd(folder, sizeof folder) ? "" : " (the working folder was removed)");
        return kExitFailure;
    } catch (const std::system_error& error) {
        // A thread that cannot start for want of memory.
        if (error.code() != std::errc::resource_unavailable_try_again) throw;
        std::fprintf(stderr, "korvane: %s: out of memory (a thread could not start)\n", CommandFile(app).c_str());
        return kExitFailure;
    }
    return AfterOutput(kExitOk);
}

// korvane: the command-line host of the Korvane plug-in.
#include <CLI/CLI.hpp>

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

int main(int argc, char** argv) {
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
        return result.get_exit_code();
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? kExitOk : kExitUsage;
    }
    return kExitOk;
}

// korvane: the command-line host of the Korvane plug-in.
#include <CLI/CLI.hpp>

#include "PluginsCommand.h"

int main(int argc, char** argv) {
    CLI::App app{"korvane - link mesh files and sequences to Korvane objects, inspect, retime, cache and bake them"};
    app.require_subcommand(1);
    std::string pluginDir;
    bool quiet = false;
    app.add_option("--plugins", pluginDir, "Folder of plug-in files (default: 'plugins' beside the program)");
    app.add_flag("--quiet", quiet, "Run without dialogs or progress output");
    AddPluginsCommand(app, pluginDir, quiet);
    try {
        app.parse(argc, argv);
    } catch (const CLI::RuntimeError& result) {
        return result.get_exit_code();
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : 2;
    }
    return 0;
}

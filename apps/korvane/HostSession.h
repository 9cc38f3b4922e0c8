#pragma once
// One run of the command-line host: the plug-ins loaded from a folder, the services of a
// terminal program installed. Everything a subcommand does goes through the loaded plug-ins.
#include <string>

#include "host/PluginLoader.h"

class HostSession {
public:
    // pluginDir empty: the folder "plugins" beside the program.
    explicit HostSession(const std::string& pluginDir, bool quiet);

    const PluginLoader& Plugins() const { return loader; }
    const std::string& PluginDir() const { return dir; }

private:
    std::string dir;
    PluginLoader loader;
};

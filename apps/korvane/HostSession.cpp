/*
 * Sets quiet mode and the progress output before loading, so both are in place when plug-ins load.
 */
#include "HostSession.h"

#include "ConsoleProgress.h"
#include "host/Interface.h"

HostSession::HostSession(const std::string& pluginDir, bool quiet) : dir(PluginFolder(pluginDir)) {
    GetCOREInterface()->SetQuietMode(quiet);
    InstallConsoleProgress(quiet);
    loader.LoadFolder(dir);
}

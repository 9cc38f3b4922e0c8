#include "HostSession.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "ConsoleProgress.h"
#include "host/Interface.h"

namespace {

std::string ProgramFolder() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

}  // namespace

std::string PluginFolder(const std::string& pluginDir) {
    return pluginDir.empty() ? ProgramFolder() + "/plugins" : pluginDir;
}

void PrintLoadFailures(const PluginLoader& loader) {
    for (const PluginLoadFailure& failure : loader.Failures())
        std::fprintf(stderr, "korvane: %s refused: %s\n", failure.path.c_str(), failure.reason.c_str());
}

HostSession::HostSession(const std::string& pluginDir, bool quiet) : dir(PluginFolder(pluginDir)) {
    GetCOREInterface()->SetQuietMode(quiet);
    InstallConsoleProgress(quiet);
    loader.LoadFolder(dir);
}

#include "HostSession.h"

#include <unistd.h>

#include <filesystem>

#include "ConsoleProgress.h"
#include "host/Interface.h"

std::string ProgramFolder() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

HostSession::HostSession(const std::string& pluginDir, bool quiet)
    : dir(pluginDir.empty() ? ProgramFolder() + "/plugins" : pluginDir) {
    GetCOREInterface()->SetQuietMode(quiet);
    InstallConsoleProgress(quiet);
    loader.LoadFolder(dir);
}

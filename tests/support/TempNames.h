#pragma once
// The temporary files writers leave beside a final file (platform/AtomicFile.h), for tests that
// kill writers or plant what a killed one left.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"

// The temporary files in folder that writers of finalName made.
inline std::vector<std::string> TemporariesOf(const std::filesystem::path& folder, const std::string& finalName) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (platform::IsAtomicTempName(entry.path().filename().string(), finalName))
            names.push_back(entry.path().filename().string());
    return names;
}

// The temporary name a writer of finalName on this host that has ended would have left.
inline std::string LeftByAnEndedRun(const std::string& finalName) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const std::string hostName(host);
    return "." + platform::AtomicTempStem(finalName) + "." + std::to_string(child) + "." +
           hostName.substr(0, hostName.find('.')) + ".0.tmp";
}

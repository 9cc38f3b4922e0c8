#pragma once
// Runs the korvane-studio program as a user would, under its own X server or, with display
// false, with none at all; gives its exit code and what it printed.
#include <sys/wait.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct StudioRun {
    int exitCode = -1;
    std::string out, err;
};

inline bool HaveXvfb() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

// arguments are given to the shell as they are (quote paths). A run that hangs is ended after
// two minutes (exit code 124).
inline StudioRun RunStudio(const std::string& arguments, bool display = true) {
    const std::filesystem::path tmp = std::filesystem::temp_directory_path();
    const std::string id = std::to_string(::getpid());
    const std::filesystem::path errFile = tmp / ("korvane_studio_err_" + id);
    // An authority file of our own: xvfb-run's temporary folder for one is sometimes not
    // removable when it ends, and it then exits with 5 whatever the program did.
    const std::filesystem::path authFile = tmp / ("korvane_studio_xauth_" + id);
    // The test itself runs offscreen. Under the sanitizers, leaks of the X, D-Bus and GL
    // libraries the real window loads (and unloads) are not ours to judge here.
    const std::string command =
        std::string("env -u QT_QPA_PLATFORM ") + (display ? "" : "-u DISPLAY -u WAYLAND_DISPLAY ") +
        "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" timeout 120 " +
        (display ? "xvfb-run -a -f '" + authFile.string() + "' -s '-screen 0 1600x1000x24' "
                 : std::string()) +
        "'" KORVANE_STUDIO_EXE "' " + arguments + " 2>'" + errFile.string() + "'";
    StudioRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ostringstream err;
    err << std::ifstream(errFile).rdbuf();
    run.err = err.str();
    std::filesystem::remove(errFile);
    std::filesystem::remove(authFile);
    return run;
}

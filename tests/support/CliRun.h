#pragma once
// The built korvane program run as a user runs it: to its end, or started and killed.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

struct CliResult {
    int code = -1;
    std::string out, err;
};

// Runs the program with args (shell words, quoted by the caller where needed), after the shell
// words of launcher when given ("exec taskset -c 0-3").
// The whole content of a file as bytes (empty when it cannot be read).
std::string ReadWholeFile(const std::filesystem::path& path);

// path as one shell word, in single quotes (a quote in it as '\'').
std::string ShellWord(const std::filesystem::path& path);

CliResult RunKorvane(const std::string& args, const std::string& launcher = {});

// Runs the program with args (argument words, no shell) in folder under the "C" locale, as a
// farm node runs it; stdout and stderr are kept apart.
CliResult RunKorvaneIn(const std::string& folder, const std::vector<std::string>& args);

// Starts the program with the given arguments (no shell), its output discarded.
pid_t StartKorvane(const std::vector<std::string>& args);
// Kills a started program with SIGKILL (when still running) and reaps it.
void KillKorvane(pid_t pid);
// Whether the started program has ended (reaped when it has).
bool KorvaneEnded(pid_t pid);

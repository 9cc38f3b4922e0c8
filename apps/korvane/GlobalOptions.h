#pragma once
// Options every subcommand shares, and what they do to a session and an object.
#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostSession.h"
#include "KorvaneLink.h"

struct PlaybackOptions;

// A session with an object linked to a name, its playback options applied.
struct LinkedObject {
    std::unique_ptr<HostSession> session;
    std::unique_ptr<KorvaneLink> link;
};

struct GlobalOptions {
    std::string pluginDir;
    bool quiet = false;
    int verbose = -1;                             // -1: leave the log level alone
    std::vector<std::string> importerOptions;     // EXT:TEXT

    void AddTo(CLI::App& app);
    // Loads the plug-ins; prints why and returns none when the Korvane plug-in is missing.
    std::unique_ptr<HostSession> OpenSession() const;
    // A new object with the importer options and log level applied.
    std::unique_ptr<KorvaneLink> CreateObject() const;
    // Loads the plug-ins and links name; none after printing why, with the exit code in code.
    std::optional<LinkedObject> OpenLinked(const std::string& name, const PlaybackOptions& playback, int& code) const;
};

// Prints "korvane: <message>" on stderr and returns code.
int Fail(int code, const std::string& message);

constexpr int kExitOk = 0, kExitFailure = 1, kExitUsage = 2;
// cache: the free-memory rule stopped caching part-way; the .kvc holds the files cached.
constexpr int kExitPartialCache = 3;

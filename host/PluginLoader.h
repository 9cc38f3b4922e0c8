#pragma once
// Loads plug-in files (*.dlo, *.dli) from folders and registers their classes, as the host does at
// start-up. A plug-in whose version stamp differs, or whose LibInitialize fails, is refused.
#include <memory>
#include <string>
#include <vector>

#include "host/ClassDesc.h"
#include "platform/Module.h"

struct LoadedPlugin {
    std::string path;
    std::wstring description;
    unsigned long version = 0;
    std::vector<ClassDesc*> classes;
};

struct PluginLoadFailure {
    std::string path;
    std::string reason;
};

class PluginLoader {
public:
    PluginLoader() = default;
    ~PluginLoader();  // shuts the plug-ins down and unloads them, last loaded first
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    // Loads every *.dlo and *.dli of folder in name order; returns how many loaded.
    int LoadFolder(const std::string& folder);
    // Loads one plug-in file; false (with a failure recorded) when it is refused.
    bool LoadFile(const std::string& path);

    const std::vector<LoadedPlugin>& Loaded() const { return loaded; }
    const std::vector<PluginLoadFailure>& Failures() const { return failures; }

private:
    struct Entry {
        platform::Module module;
        LoadedPlugin info;
    };
    bool Refuse(const std::string& path, std::string reason);

    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<LoadedPlugin> loaded;
    std::vector<PluginLoadFailure> failures;
};

// The plug-in folder a host loads: chosen, or when empty the folder "plugins" beside the program.
std::string PluginFolder(const std::string& chosen = {});

// One "<program>: <path> refused: <reason>" line on stderr per plug-in file that did not load.
void PrintLoadFailures(const PluginLoader& loader, const char* program);

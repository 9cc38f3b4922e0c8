/*
 * Turns shared libraries into registered plug-in classes. LoadFolder picks the candidates and
 * hands each to LoadFile, which resolves the exported entry points by name, checks them and adds
 * the class descriptors to the class directory. A rejected file goes through Refuse, which keeps
 * the path and reason that PrintLoadFailures prints later. The destructor uses the stored entries
 * to undo the registration while the modules are still loaded.
 */
#include "host/PluginLoader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "host/ClassDirectory.h"
#include "host/PluginApi.h"

// Descriptors come from the plug-in's own code, so they leave the directory before LibShutdown
// runs and before the module goes.
PluginLoader::~PluginLoader() {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        for (ClassDesc* desc : (*it)->info.classes) GetClassDirectory().Remove(desc);
        if (auto shutdown = reinterpret_cast<LibShutdownProc>((*it)->module.Symbol("LibShutdown"))) shutdown();
    }
    // Cleared after the loop, so no module is released while a LibShutdown is still to run.
    entries.clear();
}

int PluginLoader::LoadFolder(const std::string& folder) {
    std::error_code ec;
    std::vector<std::string> files;
    // With ec, a folder that cannot be opened gives an empty range: the result is 0 and no failure
    // is recorded.
    for (const auto& item : std::filesystem::directory_iterator(folder, ec)) {
        const std::string ext = item.path().extension().string();
        if (item.is_regular_file(ec) && (ext == ".dlo" || ext == ".dli")) files.push_back(item.path().string());
    }
    // Directory iteration has no defined order; sorting makes the load order repeatable.
    std::sort(files.begin(), files.end());
    int count = 0;
    for (const std::string& file : files) count += LoadFile(file) ? 1 : 0;
    return count;
}

bool PluginLoader::Refuse(const std::string& path, std::string reason) {
    failures.push_back({path, std::move(reason)});
    return false;
}

bool PluginLoader::LoadFile(const std::string& path) {
    // Until it is pushed at the end, this local is the sole owner, so every refusal below also
    // destroys the module.
    auto entry = std::make_unique<Entry>();
    entry->module = platform::Module::Load(path);
    if (!entry->module.IsLoaded()) return Refuse(path, entry->module.Error());

    const platform::Module& m = entry->module;
    auto description = reinterpret_cast<LibDescriptionProc>(m.Symbol("LibDescription"));
    auto numberClasses = reinterpret_cast<LibNumberClassesProc>(m.Symbol("LibNumberClasses"));
    auto classDesc = reinterpret_cast<LibClassDescProc>(m.Symbol("LibClassDesc"));
    auto version = reinterpret_cast<LibVersionProc>(m.Symbol("LibVersion"));
    auto initialize = reinterpret_cast<LibInitializeProc>(m.Symbol("LibInitialize"));
    if (!description || !numberClasses || !classDesc || !version)
        return Refuse(path, "not a plug-in file (missing entry points)");

    entry->info.path = path;
    entry->info.version = version();
    // No other entry point is called until the version matches.
    if (entry->info.version != kHostApiVersion) {
        std::ostringstream reason;
        reason << "built for another host version (0x" << std::hex << entry->info.version << ")";
        return Refuse(path, reason.str());
    }
    if (initialize && !initialize()) return Refuse(path, "LibInitialize failed");
    if (const wchar_t* text = description()) entry->info.description = text;

    const int count = numberClasses();
    for (int i = 0; i < count; ++i) {
        // A null descriptor is skipped, so classes can hold fewer than count entries.
        if (ClassDesc* desc = classDesc(i)) {
            entry->info.classes.push_back(desc);
            GetClassDirectory().Add(desc);
        }
    }
    loaded.push_back(entry->info);
    entries.push_back(std::move(entry));
    return true;
}

std::string PluginFolder(const std::string& chosen) {
    if (!chosen.empty()) return chosen;
    std::error_code ec;
    // For a program at /opt/app/host this gives /opt/app/plugins; if the link cannot be read,
    // ./plugins under the working directory.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::string(".") : self.parent_path().string()) + "/plugins";
}

void PrintLoadFailures(const PluginLoader& loader, const char* program) {
    for (const PluginLoadFailure& failure : loader.Failures())
        std::fprintf(stderr, "%s: %s refused: %s\n", program, failure.path.c_str(),
                     failure.reason.c_str());
}

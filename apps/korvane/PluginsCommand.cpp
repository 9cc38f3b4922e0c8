/*
 * Loads the plug-ins through a HostSession and prints what came of it: the folder, the memory
 * figures, then each loaded file with its classes. Failures to load are reported after the list,
 * but only a list with no plug-in at all makes the exit code 1. AddPluginsCommand passes that code
 * on by throwing it from the callback.
 */
#include "PluginsCommand.h"

#include <cstdio>
#include <filesystem>

#include "GlobalOptions.h"
#include "HostSession.h"
#include "KorvaneLink.h"
#include "TableOutput.h"
#include "host/SceneImport.h"
#include "platform/SystemInfo.h"

namespace {

// A plug-in may leave a name null.
std::wstring_view Name(const wchar_t* text) { return text ? text : L""; }

const char* SuperClassName(SClass_ID id) {
    switch (id) {
        case GEOMOBJECT_CLASS_ID: return "geometry";
        case SCENE_IMPORT_CLASS_ID: return "importer";
        default: return "other";
    }
}

// Dividing as double keeps the fraction: 1610612736 bytes are 1.5 GiB.
std::string GiBText(uint64_t bytes) { return FormatFloat(double(bytes) / (1ull << 30), 1) + " GiB"; }

// What the cache's free-memory rule sees, and whose limit it is: a farm job's memory cgroup or
// ulimit -v can leave less than the machine has.
void PrintMemory() {
    // One reading serves the whole line. Available and total memory each name their own limit,
    // since the two can come from different ones.
    const platform::MemoryStatus memory = platform::GetMemoryStatus();
    std::printf("memory: %s available (%s), %s in all (%s)\n", GiBText(memory.availablePhysical).c_str(),
                platform::MemoryLimitName(memory.availableFrom).c_str(), GiBText(memory.totalPhysical).c_str(),
                platform::MemoryLimitName(memory.totalFrom).c_str());
}

int ListPlugins(const GlobalOptions& globals) {
    // The session must outlive the loop, which calls into the classes of its plug-ins.
    HostSession session(globals.pluginDir, globals.quiet);
    const PluginLoader& loader = session.Plugins();
    std::printf("plug-in folder: %s\n", session.PluginDir().c_str());
    PrintMemory();
    for (const LoadedPlugin& plugin : loader.Loaded()) {
        std::printf("%s  \"%s\"  version 0x%lx\n",
                    std::filesystem::path(plugin.path).filename().c_str(),
                    Utf8(plugin.description).c_str(), plugin.version);
        for (ClassDesc* desc : plugin.classes) {
            std::printf("  %-8s %s", SuperClassName(desc->SuperClassID()),
                        Utf8(Name(desc->ClassName())).c_str());
            if (desc->SuperClassID() == GEOMOBJECT_CLASS_ID)
                std::printf("  (script name %s, category %s)",
                            Utf8(Name(desc->InternalName())).c_str(),
                            Utf8(Name(desc->Category())).c_str());
            if (desc->SuperClassID() == SCENE_IMPORT_CLASS_ID) {
                // The extensions can only be asked of an instance, so one is created and deleted
                // again here. The test of the superclass is what makes the cast valid. If Create
                // gives null, the line simply ends after the class name.
                auto* importer = static_cast<SceneImport*>(desc->Create(false));
                if (importer) {
                    std::printf("  extensions:");
                    for (int i = 0; i < importer->ExtCount(); ++i)
                        std::printf(" %s", Utf8(Name(importer->Ext(i))).c_str());
                    delete importer;
                }
            }
            std::printf("\n");
        }
    }
    PrintLoadFailures(loader, "korvane");
    if (loader.Loaded().empty()) {
        std::fprintf(stderr, "korvane: no plug-ins found in %s\n", session.PluginDir().c_str());
        return 1;
    }
    return 0;
}

}  // namespace

void AddPluginsCommand(CLI::App& app, const GlobalOptions& globals) {
    CLI::App* cmd = app.add_subcommand("plugins", "List the plug-in files that load and the classes they offer, and the memory caching may use");
    // globals is captured by reference, so the command sees the values it holds when the callback
    // runs.
    cmd->callback([&globals] { throw CLI::RuntimeError(ListPlugins(globals)); });
}

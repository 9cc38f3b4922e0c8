#pragma once
// One background caching run in this process, as a child of a benchmark that chose its
// processors: the OBJ importer plug-in from the build, a Korvane linked to the first file of a
// numbered sequence, CacheMeshes in quiet mode. Prints "seconds S meshes N processors P" and
// returns the exit code.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "host/Interface.h"
#include "host/PluginLoader.h"
#include "object/Korvane.h"
#include "platform/SystemInfo.h"
#include "platform/Text.h"
#include "api/ParamIds.h"
#include "resources/ResourceStrings.h"

inline int CachingRun(const std::filesystem::path& firstFile, int expectedMeshes) {
    static int instance = 0;
    SetResourceInstance(&instance);
    // Kept to the end of the process: the class directory refers to the plug-in's classes.
    auto* loader = new PluginLoader();
    if (!loader->LoadFile(std::string(KORVANE_PLUGIN_DIR) + "/obj.dli")) {
        std::fprintf(stderr, "obj.dli not loaded from %s\n", KORVANE_PLUGIN_DIR);
        return 1;
    }
    GetCOREInterface()->SetQuietMode(true);
    auto* k = new Korvane(false);
    k->pblock2->SetValue(kParamFreeMem, 0, 0);
    k->pblock2->SetValue(kParamFilename, 0, platform::Utf8ToWide(firstFile.string()).c_str());
    k->ClearCache();
    const auto start = std::chrono::steady_clock::now();
    k->CacheMeshes();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("seconds %.6f meshes %d processors %d\n", seconds, k->CachedCount(), platform::ProcessorCount());
    return k->CachedCount() == expectedMeshes ? 0 : 1;
}

#pragma once
// The importer plug-in files loaded once per test program, as the host loads them, and imports
// through ISceneImportExt alone: what a test sees is what the object sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/PluginLoader.h"
#include "host/SceneImport.h"
#include "importapi/ISceneImportExt.h"

// The plug-in file of an extension: obj, ply and stl have their own, every other one is Assimp's.
inline std::string PluginFileFor(const std::string& extension) {
    const std::string name = extension == "obj" || extension == "mtl" ? "obj.dli"
                             : extension == "ply"                     ? "ply.dli"
                             : extension == "stl"                     ? "stl.dli"
                                                                      : "assimp.dli";
    return std::string(KORVANE_PLUGIN_DIR) + "/" + name;
}

// The one class descriptor of a plug-in file, loaded on first use; null when it is not built.
inline ClassDesc* PluginClass(const std::string& file) {
    // Never unloaded: the host's class directory, which unloading updates, may be gone at exit.
    static PluginLoader& loader = *new PluginLoader;
    for (const LoadedPlugin& plugin : loader.Loaded())
        if (plugin.path == file) return plugin.classes.empty() ? nullptr : plugin.classes[0];
    if (!std::filesystem::exists(file) || !loader.LoadFile(file)) return nullptr;
    const LoadedPlugin& plugin = loader.Loaded().back();
    return plugin.classes.empty() ? nullptr : plugin.classes[0];
}

struct DeleteSceneImport {
    void operator()(SceneImport* p) const { delete p; }
};
using SceneImportPtr = std::unique_ptr<SceneImport, DeleteSceneImport>;

struct PluginImport {
    bool ok = false;
    Mesh mesh;
    MaterialSet materials;
    FileAxis axis;
    std::string error, warnings;
};

// A fresh instance of the plug-in's importer (null when the plug-in is not built).
inline SceneImportPtr CreateImporter(const std::string& file) {
    ClassDesc* desc = PluginClass(file);
    return SceneImportPtr(desc ? static_cast<SceneImport*>(desc->Create(false)) : nullptr);
}

// Imports path with the importer of the plug-in file, as the object does.
inline PluginImport ImportWith(const std::string& file, const std::filesystem::path& path,
                               const std::wstring& options = L"up=z",
                               ImportProgressCallback* progress = nullptr) {
    PluginImport result;
    SceneImportPtr instance = CreateImporter(file);
    auto* ext = dynamic_cast<ISceneImportExt*>(instance.get());
    if (!ext) {
        result.error = "plug-in not loaded: " + file;
        return result;
    }
    ext->SetProgressCallback(progress);
    result.ok =
        ext->Import(result.mesh, path.wstring().c_str(), &result.axis, result.materials, options);
    result.error = ext->ImportError();
    result.warnings = ext->ImportWarnings();
    return result;
}

inline bool PluginBuilt(const std::string& file) {
    return PluginClass(file) != nullptr;
}

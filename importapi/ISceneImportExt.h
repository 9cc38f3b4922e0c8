#pragma once
// The interface an importer plug-in offers beside SceneImport so that Korvane objects can read a
// file into a mesh. Importer plug-ins include this header (and host headers), nothing else.
#include <cstdint>
#include <string>

#include "host/Mesh.h"
#include "values/MaterialSet.h"

// Axis information of an imported file: quarter turns about X and the file's unit scale.
struct FileAxis {
    int32_t quarterTurns = 0;
    float unitScale = 1.0f;
};

class ImportProgressCallback {
public:
    virtual ~ImportProgressCallback() = default;
    // percent 0 ... 100; true asks the importer to stop (Import then returns false).
    virtual bool Progress(int32_t percent) = 0;
};

class ImportConfigCallback {
public:
    virtual ~ImportConfigCallback() = default;
    // The importer may read and change this switch during Configure.
    bool flag = false;
    // The option text changed while the configuration editor is open.
    virtual void OnConfigChanged(const std::wstring& options) = 0;
};

class ISceneImportExt {
public:
    virtual ~ISceneImportExt() = default;
    // mode 1: normalise the option text; mode 2: the interactive editor where the host has one.
    virtual void Configure(std::wstring& options, int32_t mode, ImportConfigCallback* callback) = 0;
    // Reads path into mesh (empty, owned by the caller) and materials. False on failure or cancel.
    virtual bool Import(Mesh& mesh, const wchar_t* path, FileAxis* fileAxis, MaterialSet& materials,
                        const std::wstring& options) = 0;
    // Re-reads the material files of materials in place.
    virtual void ReloadMaterials(MaterialSet& materials, const std::wstring& options) = 0;
    // Called before every Import; the callback stays valid until Import returns.
    virtual void SetProgressCallback(ImportProgressCallback* callback) = 0;
    // Why the last Import returned false ("line 3: face index 99999999 out of range (1 vertex)",
    // "cancelled"); empty after a successful one. UTF-8. Importers that keep no reason give none.
    virtual std::string ImportError() const { return {}; }
    // What the last successful Import read but doubts (one warning per line, no final line end),
    // such as a binary STL whose count is lower than its data; empty when there is nothing.
    virtual std::string ImportWarnings() const { return {}; }
};

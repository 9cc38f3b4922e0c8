/*
 * Runs one OBJ import per call and returns everything it produced by value. Text is first written
 * to a file in a temporary folder, then imported from its path by a new importer, so no state
 * passes from one call to the next. The result owns its mesh, materials and messages and stays
 * usable after the importer and the folder are gone.
 */
#pragma once
// Files written into a fresh temporary folder, and one-call imports of OBJ text.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "importers/obj/ObjImporter.h"
#include "tests/support/ScratchFolder.h"

class ObjTempFolder {
public:
    std::wstring Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path path = folder / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned. An existing file of that name is overwritten.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.wstring();
    }
    std::wstring Path(const std::string& name) const { return (folder / name).wstring(); }

private:
    // Must stay above folder, since members are initialised in order of declaration and folder
    // takes its path from here.
    ScratchFolder scratch;
    std::filesystem::path folder = scratch.Path();
};

struct ObjImportResult {
    bool ok = false;
    Mesh mesh;
    MaterialSet materials;
    FileAxis axis;
    std::string error, warnings;
};

inline ObjImportResult ImportObjFile(const std::wstring& path, const std::wstring& options = L"up=z",
                                     ImportProgressCallback* progress = nullptr) {
    ObjImportResult result;
    importers::ObjImporter importer;
    importer.SetProgressCallback(progress);
    result.ok = importer.Import(result.mesh, path.c_str(), &result.axis, result.materials, options);
    result.error = importer.ImportError();
    result.warnings = importer.ImportWarnings();
    return result;
}

inline ObjImportResult ImportObjText(const std::string& text, const std::wstring& options = L"up=z") {
    // Lives until the import has returned. It holds only model.obj, so a relative mtllib in the
    // text finds no file.
    ObjTempFolder folder;
    return ImportObjFile(folder.Write("model.obj", text), options);
}

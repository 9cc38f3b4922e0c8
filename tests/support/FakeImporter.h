#pragma once
// Importers registered straight into the class directory, so the registry and the object's import
// can be tested without any file format: a file holds its vertex count as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/ClassDirectory.h"
#include "host/Interface.h"
#include "host/SceneImport.h"
#include "importapi/ISceneImportExt.h"
#include "object/Korvane.h"
#include "api/ParamIds.h"
#include "resources/ResourceStrings.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "tests/support/ScratchFolder.h"

// Import adds to count and stores lastOptions before it opens the file, so failed attempts show up
// here too.
struct FakeImports {
    static inline int count = 0;
    static inline std::wstring lastOptions;
    // Runs inside each import once the file is read (on the importing thread).
    static inline std::function<void(const std::wstring& path)> whileImporting;
};

class FakeImporter : public SceneImport, public ISceneImportExt {
public:
    explicit FakeImporter(std::vector<std::wstring> e) : exts(std::move(e)) {}
    int ExtCount() override { return static_cast<int>(exts.size()); }
    const wchar_t* Ext(int n) override { return exts[n].c_str(); }
    const wchar_t* ShortDesc() override { return L"Fake"; }

    void Configure(std::wstring& options, int32_t mode, ImportConfigCallback*) override {
        // Other modes leave the caller's options as they were, so a test can tell from the string
        // whether mode 2 was used.
        if (mode == 2) options = L"configured";
    }
    bool Import(Mesh& mesh, const wchar_t* path, FileAxis*, MaterialSet& materials, const std::wstring& options) override {
        ++FakeImports::count;
        FakeImports::lastOptions = options;
        const auto onDisk = platform::ResolvePath(path);  // paths arrive with backslashes
        if (!onDisk) return false;
        std::ifstream in(*onDisk);
        int n = -1;
        // Zero is accepted and gives an empty mesh, while text or a negative number fails. A file
        // written with -1 is thus a simple way to make an import fail.
        if (!(in >> n) || n < 0) {
            error = "not a vertex count";
            return false;
        }
        error.clear();
        if (FakeImports::whileImporting) FakeImports::whileImporting(path);
        mesh.setNumVerts(n);
        // Vertex i lies at (i, i, i), so a count of 3 gives (0,0,0), (1,1,1) and (2,2,2).
        for (int i = 0; i < n; ++i) mesh.verts[i] = Point3(float(i), float(i), float(i));
        // The name is appended to the whole path, so a.obj lists a.obj.mtl. Nothing here creates
        // that file.
        materials.materialFiles.push_back(std::wstring(path) + L".mtl");
        materials.monitorable = true;
        return true;
    }
    void ReloadMaterials(MaterialSet&, const std::wstring&) override {}
    void SetProgressCallback(ImportProgressCallback*) override {}
    std::string ImportError() const override { return error; }

private:
    std::vector<std::wstring> exts;
    std::string error;
};

// A scene importer without the extension interface.
class PlainImporter : public SceneImport {
public:
    int ExtCount() override { return 1; }
    const wchar_t* Ext(int) override { return L"obj"; }
    const wchar_t* ShortDesc() override { return L"Plain"; }
};

class FakeImporterDesc : public ClassDesc2 {
public:
    FakeImporterDesc(std::vector<std::wstring> e, bool offersExt = true, uint32_t id = 1)
        : exts(std::move(e)), ext(offersExt), classId(0xFA4E, id) {}
    int IsPublic() override { return 1; }
    void* Create(bool) override {
        // The cast to SceneImport comes before the conversion to void*, because FakeImporter has
        // two bases and a void* keeps no type from which the right one could be found later.
        return ext ? static_cast<SceneImport*>(new FakeImporter(exts)) : static_cast<SceneImport*>(new PlainImporter);
    }
    const wchar_t* ClassName() override { return L"Fake"; }
    SClass_ID SuperClassID() override { return SCENE_IMPORT_CLASS_ID; }
    Class_ID ClassID() override { return classId; }
    const wchar_t* Category() override { return L""; }

private:
    std::vector<std::wstring> exts;
    bool ext;
    Class_ID classId;
};

// Registers importers for the test's lifetime and gives it a temporary folder.
class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, so that the address handed over stays valid after SetUp returns.
        static int instance = 0;
        SetResourceInstance(&instance);
        GetCOREInterface()->SetTime(0, false);
        GetCOREInterface()->SetQuietMode(true);
        FakeImports::count = 0;
    }
    void TearDown() override {
        // The scene is reset while the descriptors are still registered and alive; they are
        // destroyed only with the fixture.
        GetCOREInterface()->GetScene().Reset();
        for (auto& desc : descs) GetClassDirectory().Remove(desc.get());
        GetCOREInterface()->SetQuietMode(false);
    }
    FakeImporterDesc& AddImporter(std::vector<std::wstring> exts, bool offersExt = true) {
        // The id follows the position in the list, 1 for the first importer and 2 for the second,
        // which keeps class ids distinct within a test. Holding each descriptor by pointer keeps
        // its address fixed for the directory when the vector grows.
        descs.push_back(std::make_unique<FakeImporterDesc>(std::move(exts), offersExt, uint32_t(descs.size() + 1)));
        GetClassDirectory().Add(descs.back().get());
        return *descs.back();
    }
    std::wstring Write(const std::string& name, int vertexCount) {
        std::ofstream(folder / name) << vertexCount << "\n";
        return platform::Utf8ToWide((folder / name).string());
    }
    // Must stay above folder, whose initialiser reads it.
    ScratchFolder scratch;
    std::filesystem::path folder = scratch.Path();
    std::vector<std::unique_ptr<FakeImporterDesc>> descs;
};

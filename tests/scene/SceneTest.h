#pragma once
// A scene with the Korvane class and an importer of "obj" files that hold their vertex count.
#include <filesystem>
#include <fstream>
#include <string>

#include "host/SceneFile.h"
#include "host/Services.h"
#include "object/KorvaneClassDesc.h"
#include "tests/support/FakeImporter.h"

// Message boxes answered with their default and kept for the test to read.
class RecordedMessages : public IMessageBoxService {
public:
    int MessageBox(void*, const std::wstring& text, const std::wstring& caption, unsigned) override {
        texts.push_back(caption + L": " + text);
        return IDOK;
    }
    static inline std::vector<std::wstring> texts;
};

class SceneTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        ResetScene();
        GetClassDirectory().Add(&GetKorvaneClassDesc());
        AddImporter({L"obj"});
        RecordedMessages::texts.clear();
        GetHostServices().SetMessageBoxes(std::make_unique<RecordedMessages>());
    }
    void TearDown() override {
        ResetScene();
        GetClassDirectory().Remove(&GetKorvaneClassDesc());
        ImportTest::TearDown();
    }

    // A mesh file below the test folder holding its vertex count; returns its full path.
    std::wstring WriteMesh(const std::string& relative, int vertexCount) {
        const std::filesystem::path path = folder / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << vertexCount << "\n";
        return platform::Utf8ToWide(path.string());
    }
    std::wstring PathOf(const std::string& relative) const { return platform::Utf8ToWide((folder / relative).string()); }

    // A Korvane on a new node of the scene ("Korvane001", ...), linked to name unless it is empty.
    static Korvane* AddKorvane(const std::wstring& name) {
        auto* obj = new Korvane(false);
        GetCOREInterface()->GetScene().CreateObjectNode(obj, L"Korvane");
        if (!name.empty()) obj->pblock2->SetValue(kParamFilename, 0, name.c_str());
        return obj;
    }
    static Korvane* KorvaneOf(const wchar_t* nodeName) {
        INode* node = GetCOREInterface()->GetINodeByName(nodeName);
        return node ? dynamic_cast<Korvane*>(node->GetObjectRef()) : nullptr;
    }
    // The vertex count of the object's mesh at a frame.
    static int VertsAtFrame(Korvane* obj, int frame) {
        const TimeValue t = frame * GetTicksPerFrame();
        GetCOREInterface()->SetTime(t, false);
        View view;
        bool needDelete = false;
        Mesh* mesh = obj->GetRenderMesh(t, nullptr, view, needDelete);
        return mesh ? mesh->getNumVerts() : -1;
    }
};

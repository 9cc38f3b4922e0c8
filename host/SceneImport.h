#pragma once
// The base of importer plug-in classes (super class SCENE_IMPORT_CLASS_ID).
#include <string>

class SceneImport {
public:
    virtual ~SceneImport() = default;
    virtual int ExtCount() = 0;
    virtual const wchar_t* Ext(int n) = 0;  // without the dot
    virtual const wchar_t* LongDesc() { return ShortDesc(); }
    virtual const wchar_t* ShortDesc() = 0;
    virtual const wchar_t* AuthorName() { return L""; }
    virtual unsigned int Version() { return 100; }
    // The interactive whole-scene import; the hosts here import through ISceneImportExt only.
    virtual int DoImport(const wchar_t* name) { return 0; }
};

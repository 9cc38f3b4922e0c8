#pragma once
// What a Korvane object tells tools about itself beyond its parameters and script functions:
// its file list, the sequence position of a time, and what its cache holds. Host programs read
// it through GetInterface; it is a pure interface, so they link nothing of the plug-in.
#include <cstdint>
#include <string>
#include <vector>

#include "host/BaseInterface.h"
#include "host/Mesh.h"
#include "host/Time.h"
#include "values/MaterialSet.h"
#include "values/BlendResult.h"
#include "values/SequencePosition.h"

constexpr Interface_ID KORVANE_STATE_INTERFACE_ID(0x4b565354, 0x0001);

enum class SequenceKind { None, SingleFile, Numbered, ObjectFileList };

// What the last import of a file said: why it failed, or what a successful one doubted (one
// warning per line). Both empty after a clean import, and before the file's first one.
struct ImportReport {
    std::wstring error;
    std::wstring warnings;
    // The import was a reload that raced a change of the file (error may say how it failed): its
    // result was set aside and the mesh shown stays.
    bool superseded = false;
    // The person cancelled the import (Esc or the loading bar's Cancel): no mesh, no reason.
    bool cancelled = false;
    // What comes after a reload set aside: the close of the save under way reloads; or, for a
    // change that no close follows (a touch, a mode change, an open whose close was not seen), the
    // object reads the file again once it is quiet, a few times at most before it gives up.
    enum class Next { SaveCloses, ReadAgain, GaveUp };
    Next next = Next::SaveCloses;
};

class IKorvaneState : public BaseInterface {
public:
    Interface_ID GetID() override { return KORVANE_STATE_INTERFACE_ID; }

    virtual SequenceKind Kind() = 0;
    virtual std::wstring SequenceName() = 0;
    virtual int32_t FileCount() = 0;
    virtual std::wstring FilePath(int32_t index) = 0;  // empty for an index outside the list
    virtual int32_t QuarterTurns(int32_t index) = 0;
    virtual float FileScale(int32_t index) = 0;

    // Where time t falls in the sequence with the current parameters.
    virtual korvane::SequencePosition PositionAt(TimeValue t) = 0;
    // Of the last build: whether a wanted blend was made, and whether the file asked for exists.
    virtual bool InterpolationOk() = 0;
    // How the last build's blend treated the normals; Blended when it made no blend.
    virtual korvane::BlendResult LastBlend() = 0;
    // Why the last build's meshes refused the blend it wanted ("faces differ from face 17");
    // empty when they did not.
    virtual std::wstring BlendRefusal() = 0;
    virtual bool FileExists() = 0;
    // Imports run since the object was created, and of them those that gave a mesh.
    virtual int32_t ImportCount() = 0;
    virtual int32_t SuccessfulImportCount() = 0;
    // Of the file at index, since the list was made (a new list starts with none).
    virtual ImportReport LastImport(int32_t index) = 0;

    // The cache: its indices in ascending order, a mesh (owned by the cache) and its materials.
    virtual std::vector<int32_t> CachedIndices() = 0;
    virtual const Mesh* CachedMesh(int32_t index) = 0;
    virtual MaterialSet CachedMaterials(int32_t index) = 0;
    virtual float LastRunSeconds() = 0;

    // The file a change on disk last made the object read again (the linked file, or the frame of
    // a sequence on screen), and how many such reloads there were since it was created; empty and
    // 0 before the first.
    virtual std::wstring ReloadedFile() = 0;
    virtual int32_t ReloadCount() = 0;

    // The option text of the importer for an extension (upper case, no dot), as configuring sets it.
    virtual void SetImporterOptions(const std::wstring& extension, const std::wstring& options) = 0;
};

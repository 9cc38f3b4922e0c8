/*
 * Gives a host program a view of one Korvane through an abstract interface, so the caller needs no
 * knowledge of the object's class. The only member is a reference to that object, and the methods
 * answer from it.
 */
#pragma once
// The object's answers to IKorvaneState, the inspection interface of host programs.
#include "api/KorvaneState.h"

// A declaration is enough here because the header only holds a reference; the methods' bodies need
// the full class.
class Korvane;

class PublishedState : public IKorvaneState {
public:
    explicit PublishedState(Korvane& owner) : k(owner) {}

    SequenceKind Kind() override;
    std::wstring SequenceName() override;
    int32_t FileCount() override;
    std::wstring FilePath(int32_t index) override;
    int32_t QuarterTurns(int32_t index) override;
    float FileScale(int32_t index) override;
    korvane::SequencePosition PositionAt(TimeValue t) override;
    bool InterpolationOk() override;
    korvane::BlendResult LastBlend() override;
    std::wstring BlendRefusal() override;
    bool FileExists() override;
    int32_t ImportCount() override;
    int32_t SuccessfulImportCount() override;
    ImportReport LastImport(int32_t index) override;
    std::vector<int32_t> CachedIndices() override;
    const Mesh* CachedMesh(int32_t index) override;
    MaterialSet CachedMaterials(int32_t index) override;
    float LastRunSeconds() override;
    std::wstring ReloadedFile() override;
    int32_t ReloadCount() override;
    void SetImporterOptions(const std::wstring& extension, const std::wstring& options) override;

private:
    // Not owned: the object must outlive this view of it.
    Korvane& k;
};

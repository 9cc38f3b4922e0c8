#pragma once
// Inside a Korvane object, for the object-level tests and benchmarks that set it up without files
// or an importer, or that read what it publishes nowhere. What the object publishes (IKorvaneState,
// IKorvanePanel, KorvaneInterface, its host references) is read through that instead.
#include "api/KorvaneState.h"
#include "object/Korvane.h"

struct KorvaneTestAccess {
    // ---- the published state interface
    static IKorvaneState& State(Korvane& k) {
        return *static_cast<IKorvaneState*>(k.GetInterface(KORVANE_STATE_INTERFACE_ID));
    }

    // ---- the file list and the cache, set up without files
    static korvane::FileSequence& Sequence(Korvane& k) { return k.sequence; }
    static korvane::MeshCache& Cache(Korvane& k) { return k.cache.Cache(); }
    static std::vector<korvane::ImporterRecord>& Importers(Korvane& k) { return k.importerRecords; }

    // ---- the sequence position and what the mesh was built from
    static int32_t& IndexA(Korvane& k) { return k.position.mapped.indexA; }
    static int32_t& IndexB(Korvane& k) { return k.position.mapped.indexB; }
    static float& Fraction(Korvane& k) { return k.position.mapped.fraction; }
    static bool& BeforeRange(Korvane& k) { return k.position.mapped.beforeRange; }
    static bool& AfterRange(Korvane& k) { return k.position.mapped.afterRange; }
    static int32_t LastIndex(const Korvane& k) { return k.position.lastIndex; }

    // ---- what the build and the icon read besides the position
    static bool& FileExists(Korvane& k) { return k.fileExists; }
    static bool& InterpolationOk(Korvane& k) { return k.interpolationOk; }
    static korvane::BlendResult& LastBlend(Korvane& k) { return k.lastBlend; }
    static FileAxis& Axis(Korvane& k) { return k.fileAxis; }
    static bool& Rendering(Korvane& k) { return k.rendering; }
    static uint32_t NodeHandle(const Korvane& k) { return k.nodeHandle; }
    static const MaterialSet& CurrentMaterials(const Korvane& k) { return k.currentMaterials; }
    static const std::vector<std::wstring>& StoredList(const Korvane& k) { return k.storedList; }
    static std::map<std::wstring, std::wstring>& ImporterOptions(Korvane& k) { return k.importerOptionsByExt; }

    // ---- the cache operations and their progress
    static korvane::CacheOperations& CacheOps(Korvane& k) { return k.cache; }
    static korvane::OperationProgress& Progress(Korvane& k) { return k.cache.Progress(); }
    static std::atomic<int32_t>& CachingThreads(Korvane& k) { return k.cache.cachingThreads; }
    static float& LastRunSeconds(Korvane& k) { return k.cache.lastRunSeconds; }
    static bool MemoryAllowsCaching(const Korvane& k) { return k.MemoryAllowsCaching(); }

    // ---- the material references 1 to 3, as the host reads them
    static Mtl* SeqMaterial(Korvane& k) { return static_cast<Mtl*>(k.GetReference(1)); }
    static Mtl* SeqMultiMaterial(Korvane& k) { return static_cast<Mtl*>(k.GetReference(2)); }
    static Mtl* UserMaterial(Korvane& k) { return static_cast<Mtl*>(k.GetReference(3)); }

    // ---- the object's own work, driven one step at a time
    static INode* FindNode(Korvane& k) { return k.FindNode(); }
    static bool IsNodeHidden(INode* node) { return Korvane::IsNodeHidden(node); }
    static Mesh* ImportFile(Korvane& k, int index, MaterialSet& set, bool& callerOwns) {
        return k.ImportFile(index, set, callerOwns);
    }
    static Mesh* AcquireMesh(Korvane& k, int index, MaterialSet& set, bool& callerOwns) {
        return k.AcquireMesh(index, set, callerOwns);
    }
    static bool Interpolate(Korvane& k, const Mesh& a, const Mesh& b) { return k.Interpolate(a, b); }
    static void ApplyFileCorrection(Korvane& k, int index, Mesh& imported) { k.ApplyFileCorrection(index, imported); }
    static std::wstring LookupOptions(const Korvane& k, const std::wstring& upperExt) { return k.LookupOptions(upperExt); }
    static void DrawIcon(Korvane& k, TimeValue t, INode* node, ViewExp* vpt) { k.DrawIcon(t, node, vpt); }

    // ---- the collaborators
    static korvane::LinkedFileWatch& Watch(Korvane& k) { return k.watch; }
    static korvane::RollupPresenter& Rollups(Korvane& k) { return k.rollups; }
    static korvane::SequenceMaterials& Materials(Korvane& k) { return k.materials; }
};

using Access = KorvaneTestAccess;

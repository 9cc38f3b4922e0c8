#pragma once
// The link object: a procedural geometry object that holds no geometry of its own and hands the
// host, at every evaluation, the mesh of the linked file that belongs to the scene time.
// Everything here runs on the host's main thread unless a member says otherwise.
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/INode.h"
#include "platform/Interrupter.h"
#include "host/Notify.h"
#include "host/SimpleObject2.h"
#include "importapi/ISceneImportExt.h"
#include "values/ImporterRecord.h"
#include "values/MaterialSet.h"
#include "values/BlendResult.h"
#include "mesh/BlendPair.h"
#include "api/IKorvanePanel.h"
#include "object/ImportReports.h"
#include "object/CacheOperations.h"
#include "object/LinkedFileWatch.h"
#include "object/PublishedState.h"
#include "object/RollupPresenter.h"
#include "object/SequenceMaterials.h"
#include "object/ProgressMode.h"
#include "object/FileSequenceView.h"
#include "sequence/FileSequence.h"

class Interface;

// The host's animatable flag bits this object uses.
constexpr DWORD kFlagBuildSuppressed = 0x4000;      // the host asks that the object does not build
constexpr DWORD kFlagModifierDisabled = 0x20;       // on modifiers: switched off
constexpr DWORD kFlagModifierActive = 0x400000;     // on the cache modifier: it plays a cache

// The cache modifier whose presence stops builds.
constexpr Class_ID CACHE_MODIFIER_CLASS_ID(0x70305809, 0x63c127e3);

class Korvane;

// Hands an importer's percent to the interrupter of its import and the interrupter's answer
// back: on true the importer stops.
class ImportProgressCB : public ImportProgressCallback {
public:
    explicit ImportProgressCB(platform::Interrupter& interrupter) : interrupter(interrupter) {}
    bool Progress(int32_t percent) override;
    platform::Interrupter& interrupter;
};

// Lets an importer's configuration editor apply new options while it is open.
class ImportConfigCB : public ImportConfigCallback {
public:
    ImportConfigCB(Korvane& owner, std::wstring extensionKey) : object(owner), key(std::move(extensionKey)) {}
    void OnConfigChanged(const std::wstring& options) override;
    Korvane& object;
    std::wstring key;
};

class Korvane : public SimpleObject2,
                public IKorvanePanel,
                private korvane::LinkedFileWatch::Owner,
                private korvane::SequenceMaterials::Owner,
                private korvane::CacheOperations::Owner {
public:
    explicit Korvane(bool loading);
    ~Korvane() override;
    Korvane(const Korvane&) = delete;
    Korvane& operator=(const Korvane&) = delete;

    // ---- host object protocol
    void DeleteThis() override { delete this; }
    BaseInterface* GetInterface(const Interface_ID& id) override;
    void GetClassName(std::wstring& name) override;
    Class_ID ClassID() override;
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }

    int NumSubs() override { return 4; }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    std::wstring SubAnimName(int i) override;
    int NumRefs() override { return 4; }
    RefTargetHandle GetReference(int i) override;
    IParamBlock2* GetParamBlockByID(short id) override;

    void BeginEditParams(Interface* ip, unsigned long flags, Animatable* prev) override;
    void EndEditParams(Interface* ip, unsigned long flags, Animatable* next) override;

    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, bool propagate) override;

    // ---- scene files and assets
    // Chunk 1000 (importer options) and chunk 2000 (the files, stored relative to the name).
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    // The linked file as one accessor; nothing else is reported.
    void EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

    int RenderBegin(TimeValue t, unsigned long flags = 0) override;
    int RenderEnd(TimeValue t) override;
    Interval ObjectValidity(TimeValue t) override;
    Mesh* GetRenderMesh(TimeValue t, INode* inode, View& view, bool& needDelete) override;
    void BuildMesh(TimeValue t) override;
    bool HasUVW() override { return mesh.getNumTVerts() != 0; }
    void SetGenUVW(bool) override {}
    void InvalidateUI() override;

    // ---- viewport display, bounds and creation
    unsigned long GetObjectDisplayRequirement() const override { return 1; }
    bool PrepareDisplay(const MaxSDK::Graphics::UpdateDisplayContext& displayContext) override;
    bool UpdatePerNodeItems(const MaxSDK::Graphics::UpdateDisplayContext& displayContext,
                            MaxSDK::Graphics::UpdateNodeContext& nodeContext,
                            MaxSDK::Graphics::IRenderItemContainer& targetRenderItemContainer) override;
    int Display(TimeValue t, INode* inode, ViewExp* vpt, int flags) override;
    int HitTest(TimeValue t, INode* inode, int type, int crossing, int flags, IPoint2* p, ViewExp* vpt) override;
    void GetLocalBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) override;
    void GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) override;
    CreateMouseCallBack* GetCreateMouseCallBack() override;

    // String id of the interpolation status text.
    int InterpolationStatusText() const override;

    // ---- importing
    bool IsSupportedExtension(const std::wstring& ext) const override;
    void ConfigureImporter(int recordIndex) override;
    void ClearCache() override;

    // ---- background work and cache files
    // Imports every file of the sequence into the cache on worker threads.
    void CacheMeshes() override;
    // Fills the cache from a cache file / writes the cache to one; false on failure.
    bool LoadCache(const std::wstring& file) override;
    bool SaveCache(const std::wstring& file) override;

    // ---- script functions (KorvaneInterface); CacheMeshes, ClearCache, LoadCache and SaveCache serve it too
    FPInterfaceDesc* GetDesc() override;
    const wchar_t* GetCurrentFile() override;
    void Reload() override;
    int GetNumSequenceFiles() override;
    int GetCacheSize() override;
    void Verbose(int level) override;

    // ---- what the rollups read and keep (IKorvanePanel)
    bool HasNode() override { return FindNode() != nullptr; }
    const SequenceView& Sequence() const override { return sequenceView; }
    const std::vector<korvane::ImporterRecord>& Importers() const override {
        return importerRecords;
    }
    int CachedCount() override { return cache.Count(); }
    int64_t CachedSizeMB() override;
    bool CachingRuns() override { return cache.CachingRuns(); }
    bool MaterialFilesWatchable() const override {
        return materials.Applied().monitorable && !currentMaterials.materialFiles.empty();
    }
    int ShownIndex(TimeValue t) override;
    // A reload set aside for a save under way is no failure of the file shown.
    std::wstring ImportError(int index) override {
        const ImportReport report = importReports.At(index);
        return report.superseded ? std::wstring() : report.error;
    }
    bool TooltipsShown() const override { return panel.tooltipsShown; }
    void SetTooltipsShown(bool shown) override { panel.tooltipsShown = shown; }
    bool ShowUsedMemory() const override { return panel.showUsedMemory; }
    void SetShowUsedMemory(bool used) override { panel.showUsedMemory = used; }
    std::wstring& CacheFileToLoad() override { return cache.FileToLoad(); }
    std::wstring& CacheFileToSave() override { return cache.FileToSave(); }

    // Imports the files at the current position again (the Reload button with Ctrl).
    void ReloadCurrentFrame() override;

protected:
    void SetReference(int i, RefTargetHandle target) override;
    // The mesh of a sequence index: held by the cache (callerOwns false) or the caller's.
    virtual Mesh* AcquireMesh(int index, MaterialSet& set, bool& callerOwns);

private:
    // The object's own parts in object/: the importer's callbacks, its state interface and the
    // filename accessor reach its state.
    friend class ImportConfigCB;
    friend class PublishedState;
    friend class FilenameAccessor;
    friend class KorvaneLoadCallback;
    // Tests that set the object up from inside (tests/support/KorvaneTestAccess.h).
    friend struct KorvaneTestAccess;

    // Where the last time mapping put the object in its sequence, and what the current mesh was
    // built from.
    struct Position {
        korvane::SequencePosition mapped;
        // The index the mesh was built from; kNoFile builds again.
        int32_t lastIndex = korvane::kNoFile;
        float lastFraction = -1.0f;
        float lastScale = 1.0f;
        bool lastScaleStale = false;  // the mesh holds baseVerts without the scale
    };

    // What the rollups keep for the object between openings.
    struct PanelPreferences {
        bool showUsedMemory = true;
        bool tooltipsShown = true;
    };

    // ---- the object's own work
    const wchar_t* GetObjectName();
    int SubNumToRefNum(int subNum) { return subNum; }
    // After the whole scene is read: material marks again, no texture maps, the stored list.
    void PostLoad();
    // The viewport icon in the object's space: monogram, out-of-range pictogram, tripod, status.
    void DrawIcon(TimeValue t, INode* inode, ViewExp* vpt);
    // The node that shows this object (also kept in node), or none.
    INode* FindNode();
    static bool IsNodeHidden(INode* node);
    // True when a cache modifier plays a cache over this object shown by node.
    static bool CacheModifierActive(INode* node);
    // Moves position.mapped to where t falls in the sequence; its index (indexA or kNoFile).
    int UpdatePosition(TimeValue t);
    // Whether the file AcquireMesh was asked for last exists. An import that succeeded has just
    // read it; otherwise the path is looked up at the first read after the acquisition, so that
    // builds from cached meshes make no file-system call.
    bool FileExists();
    // Blends A towards B at fraction into mesh (lastBlend says how); false when their vertices do
    // not correspond (blendPair says why, and the log at level 2).
    bool Interpolate(const Mesh& a, const Mesh& b);
    // Turns a freshly imported mesh by the entry's quarter turns and scales it by its factor.
    void ApplyFileCorrection(int index, Mesh& imported);
    std::wstring LookupOptions(const std::wstring& upperExt) const;
    // A new mesh of the entry at index, or none; callerOwns tells whether the cache kept it.
    Mesh* ImportFile(int index, MaterialSet& set, bool& callerOwns);
    // After an import of index that returned ok (importer none: no importer reads the file):
    // keeps the importer's reason or warnings for the position and logs them. Any thread; a
    // cancelled import tells nothing about the file and keeps nothing.
    void NoteImport(int index, const ISceneImportExt* importer, bool ok);
    // Where Update takes the file list from.
    enum class ListSource { Filename, StoredList };
    // Turns the filename parameter (with StoredList: the list a scene stored) into the sequence,
    // watches it (a reload may find another list, or a folder made again) and starts over at the
    // current time.
    void Update(ListSource source);
    void Reload(korvane::ProgressMode mode);
    // After a new list: the playback parameters start over when it changed.
    void ResetPlayback(bool changed);

    // ---- what the watch reads of the object and tells it (LinkedFileWatch::Owner)
    const korvane::FileSequence& WatchedSequence() const override { return sequence; }
    std::wstring LinkedFileName() const override;
    bool MonitorFile() const override;
    bool Gone() const override;
    void LinkedFileChanged() override;
    void MaterialFilesChanged() override;
    // The saved file's cached mesh goes; the frame on screen is built again at once.
    void SequenceFileChanged(int32_t index) override;
    // A change on disk made the object read path again: the state tells it, the views redraw.
    void ShowReload(const std::wstring& path);
    // Whether the material files are to be watched: monitorMaterial and useSequenceMaterial on,
    // one file of an importer that offers it.
    bool MaterialsMonitored() const;

    // ---- what the materials read of the object and ask of it (SequenceMaterials::Owner)
    INode* MaterialNode() override { return FindNode(); }
    bool UseSequenceMaterial() const override;
    IParamBlock2* TexmapBlock() override { return pblock2; }
    void ReplaceMaterialReference(int ref, Mtl* m) override { ReplaceReference(ref, m); }
    void MarkAssigningMaterial(bool assigning) override;

    // ---- what the cache operations read of the object and ask of it (CacheOperations::Owner)
    const korvane::FileSequence& CachedSequence() const override;
    bool ImportForCache(int32_t index, Mesh& mesh, MaterialSet& materials, platform::Interrupter& stop) override;
    // Whether free physical memory, in whole GiB, is at least freeMem.
    bool MemoryAllowsCaching() const override;
    // The object takes the file list a cache file was written with.
    void AdoptStoredList(const std::wstring& basePath, const std::vector<std::wstring>& entries) override;
    void CacheCountChanged() override;
    // After a load: the filename parameter names the loaded list and the mesh is built from the cache.
    void ShowLoadedCache();
    INode* LogNode() override { return node; }

    static void OnNodeNotification(void* param, NotifyInfo* info);
    static void OnRestyleNotification(void* param, NotifyInfo* info);
    // Reads a parameter at time 0, as most of the object does.
    int ParamInt(ParamID id) const { return pblock2 ? pblock2->GetInt(id, 0) : 0; }
    float ParamFloat(ParamID id, TimeValue t) const { return pblock2 ? pblock2->GetFloat(id, t) : 0.0f; }
    RefResult PlaybackChanged();
    // Of the two files a blend mixes, the nearer one: the file shown.
    int32_t NearerIndex() const;
    // BuildMesh, given the index ObjectValidity has just mapped t to after it found no cache
    // modifier over the object: the mapping and the check run once per evaluation.
    void BuildMesh(TimeValue t, std::optional<int> mapped);
    void RebuildFromAcquired();

    // ---- state (names as the rest of the plug-in uses them)
    Position position;
    korvane::CacheOperations cache{*this};
    std::vector<korvane::ImporterRecord> importerRecords;
    uint32_t nodeHandle = 0;
    bool rendering = false;
    bool interpolationOk = true;
    // How the last build's blend treated the normals; Blended when the build made no blend.
    korvane::BlendResult lastBlend = korvane::BlendResult::Blended;
    korvane::BlendPair blendPair;  // the matches of the pairs blended last
    bool fileExists = true;
    std::optional<std::wstring> fileExistsUnchecked;  // the path FileExists looks up, once
    bool forceBuild = false;
    MeshArray<Point3> baseVerts;
    MaterialSet currentMaterials;
    FileAxis fileAxis;
    INode* node = nullptr;
    MaxSDK::AssetManagement::AssetUser fileAsset;
    std::wstring importerOptions;
    bool optionsFlag = false;
    std::map<std::wstring, std::wstring> importerOptionsByExt;
    korvane::FileSequence sequence;
    korvane::FileSequenceView sequenceView{sequence};
    std::vector<std::wstring> storedList;
    std::atomic<int32_t> importCount{0};  // imports run since creation (for tools)
    std::atomic<int32_t> successfulImportCount{0};  // of them, those that gave a mesh
    ImportReports importReports;          // emptied with every new list
    std::wstring reloadedFile;            // what a change on disk made the object read last
    int32_t reloadCount = 0;              // of such reloads since creation
    PublishedState state{*this};

    korvane::SequenceMaterials materials{*this};  // references 1 to 3

    PanelPreferences panel;
    korvane::LinkedFileWatch watch{*this};
    korvane::RollupPresenter rollups;
};

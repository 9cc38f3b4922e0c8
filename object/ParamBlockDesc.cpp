/*
 * Describes the object's parameters to the host: script name, type, flags, label, default and,
 * where needed, a range. Small helpers assemble the entries, Describe adds them to the block, and
 * GetMainParamsDesc owns the single descriptor and fills it once. The static reference at the end
 * triggers this while the library loads, which also creates the class descriptor the block belongs
 * to.
 */
#include "object/ParamBlockDesc.h"

#include "object/FilenameAccessor.h"
#include "object/KorvaneClassDesc.h"
#include "resources/StringIds.h"

namespace {

// Sets the fields common to all entries. Range, reference number, accessor and table size keep
// their ParamDef defaults unless set afterwards.
ParamDef Param(ParamID id, const wchar_t* name, int type, int flags, int labelId, PB2Value def) {
    ParamDef p;
    p.id = id;
    p.internalName = name;
    p.type = type;
    p.flags = flags;
    p.localNameId = labelId;
    p.def = std::move(def);
    return p;
}

// Takes and returns the entry by value, so it can wrap a Param call directly inside AddParam.
ParamDef Ranged(ParamDef p, double low, double high) {
    p.range = std::make_pair(low, high);
    return p;
}

// Describes a material that the object itself holds as a reference; the block only gives access to
// it. The script name is empty and there is no default. refNo must agree with the numbers used in
// ReplaceReference.
ParamDef OwnersRef(ParamID id, int type, int labelId, int refNo, int subAnimOrder) {
    ParamDef p = Param(id, L"", type, P_OWNERS_REF, labelId, {});
    p.refNo = refNo;
    p.subAnimOrder = subAnimOrder;
    return p;
}

// Booleans are stored as the integers 1 and 0, which is why readers fetch them with GetInt or
// ParamInt and compare with 0.
PB2Value B(bool v) { return PB2Value::Int(v ? 1 : 0); }
PB2Value I(int v) { return PB2Value::Int(v); }
PB2Value F(float v) { return PB2Value::Float(v); }

void Describe(ParamBlockDesc2& d) {
    constexpr double kPlaybackLimit = 1e23;
    // Widened from a float, so the upper limit is exactly a value that a float parameter can hold.
    const double kHuge = static_cast<double>(1e30f);
    d.AddParam(Param(kParamImporters, L"importers", TYPE_INT, 0, kStrSupportedImporters, I(1)));
    d.AddParam(Param(kParamEnabled, L"enabled", TYPE_BOOL, P_RESET_DEFAULT, kStrEnabled, B(true)));
    d.AddParam(Param(kParamShowTooltips, L"showTooltips", TYPE_BOOL, 0, kStrShowTooltips, B(true)));
    ParamDef filename = Param(kParamFilename, L"filename", TYPE_FILENAME, P_RESET_DEFAULT, kStrFilename, PB2Value::String(L""));
    // The same asset type that LoadCache uses when it writes the filename back. Type and accessor
    // are set before the entry is moved into the descriptor.
    filename.assetType = MaxSDK::AssetManagement::kExternalLink;
    filename.accessor = &GetFilenameAccessor();
    d.AddParam(std::move(filename));
    d.AddParam(Param(kParamSingleFile, L"singleFile", TYPE_BOOL, 0, kStrSingleFile, B(false)));
    d.AddParam(Param(kParamUseSequenceMaterial, L"useSequenceMaterial", TYPE_BOOL, 0, kStrUseSequenceMaterial, B(false)));
    d.AddParam(Param(kParamShowVertexColors, L"showVertexColors", TYPE_BOOL, P_RESET_DEFAULT, kStrShowVertexColors, B(false)));
    // The range includes zero and negative scales.
    d.AddParam(Ranged(Param(kParamScale, L"scale", TYPE_FLOAT, P_ANIMATABLE | P_RESET_DEFAULT, kStrScale, F(1.0f)),
                      -10000.0, 10000.0));
    d.AddParam(Param(kParamMonitorFile, L"monitorFile", TYPE_BOOL, 0, kStrMonitorFile, B(true)));
    d.AddParam(Param(kParamMonitorMaterial, L"monitorMaterial", TYPE_BOOL, 0, kStrMonitorMaterial, B(false)));
    d.AddParam(Param(kParamUseCache, L"useCache", TYPE_BOOL, 0, kStrUseCache, B(true)));
    d.AddParam(Ranged(Param(kParamFreeMem, L"freeMem", TYPE_INT, 0, kStrKeepMemoryFree, I(3)), 0.0, 100.0));
    // No range is declared here, and MapTime passes the stored number on as it is.
    d.AddParam(Param(kParamPlaybackType, L"playbackType", TYPE_INT, P_RESET_DEFAULT, kStrPlaybackType, I(0)));
    d.AddParam(Ranged(Param(kParamPlaybackStart, L"playbackStart", TYPE_FLOAT, P_RESET_DEFAULT, kStrPlaybackStart, F(0.0f)),
                      -kPlaybackLimit, kPlaybackLimit));
    d.AddParam(Ranged(Param(kParamPlaybackEnd, L"playbackEnd", TYPE_FLOAT, P_RESET_DEFAULT, kStrPlaybackEnd, F(100.0f)),
                      -kPlaybackLimit, kPlaybackLimit));
    d.AddParam(Ranged(Param(kParamPlaybackRate, L"playbackRate", TYPE_FLOAT, P_RESET_DEFAULT, kStrPlaybackRate, F(1.0f)),
                      -kPlaybackLimit, kPlaybackLimit));
    // Unlike start, end and rate, this one can be animated, so MapTime reads it at the requested
    // time.
    d.AddParam(Ranged(Param(kParamPlaybackFrame, L"playbackFrame", TYPE_FLOAT, P_ANIMATABLE | P_RESET_DEFAULT, kStrPlaybackFrame,
                            F(0.0f)),
                      -kPlaybackLimit, kPlaybackLimit));
    d.AddParam(Param(kParamPlaybackSnapFrames, L"playbackSnapFrames", TYPE_BOOL, P_RESET_DEFAULT, kStrPlaybackSnapFrames, B(true)));
    d.AddParam(Param(kParamOutOfRangeType, L"outOfRangeType", TYPE_INT, P_RESET_DEFAULT, kStrOutOfRangeType, I(3)));
    // Reference numbers run from 1 to 3 and sub-animation positions from 0 to 2: single material,
    // multi-material, then the user's own. Changing a reference number here means changing the
    // ReplaceReference calls too.
    d.AddParam(OwnersRef(kParamSeqMaterial, TYPE_MTL, kStrMaterial, 1, 0));
    d.AddParam(OwnersRef(kParamSeqMultiMaterial, TYPE_MTL, kStrMultiSubMaterial, 2, 1));
    d.AddParam(OwnersRef(kParamUserMaterial, TYPE_MTL, kStrUserMaterial, 3, 2));
    ParamDef texmaps = Param(kParamTexmaps, L"", TYPE_TEXMAP_TAB, P_VARIABLE_SIZE, kStrTexmaps, {});
    // The table starts empty and grows as FindOrCreateBitmap appends bitmaps, which needs the
    // variable-size flag.
    texmaps.tabSize = 0;
    d.AddParam(std::move(texmaps));
    d.AddParam(Param(kParamShowIcon, L"showIcon", TYPE_BOOL, P_RESET_DEFAULT, kStrShowIcon, B(true)));
    d.AddParam(Ranged(Param(kParamIconSize, L"iconSize", TYPE_WORLD, 0, kStrIconSize, F(20.0f)), 0.0, kHuge));
    d.AddParam(Param(kParamIconShowText, L"iconShowText", TYPE_BOOL, 0, kStrShowIconText, B(true)));
    d.AddParam(Param(kParamIconShowTripod, L"iconShowTripod", TYPE_BOOL, 0, kStrShowAxisTripod, B(false)));
    d.AddParam(Param(kParamIconShowORT, L"iconShowORT", TYPE_BOOL, 0, kStrShowOutOfRangeTypes, B(true)));
    d.AddParam(Param(kParamIconShowSeqNum, L"iconShowSeqNum", TYPE_BOOL, 0, kStrShowSequenceNumber, B(true)));
}

}  // namespace

ParamBlockDesc2& GetMainParamsDesc() {
    // Constructed in place: the descriptor registers its own address with the class descriptor.
    static ParamBlockDesc2 desc(kMainParamsBlockId, L"MainParams", 5, &GetKorvaneClassDesc(),
                                P_AUTO_CONSTRUCT | P_AUTO_UI_QT | P_MULTIMAP, 0,
                                {kMapWarning, kMapMain, kMapCache, kMapPlayback, kMapIcon});
    // A static initialiser runs once, so repeated calls do not add the parameters again. It stands
    // after desc because Describe needs the finished descriptor; the comma expression merely
    // supplies a value to store.
    static const bool described = (Describe(desc), true);
    (void)described;
    return desc;
}

// Registered while the library loads, as the host expects of static descriptors.
static ParamBlockDesc2& registeredAtLoad = GetMainParamsDesc();

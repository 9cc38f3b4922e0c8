/*
 * Makes the object's methods callable from scripts. The descriptor lists each function's id,
 * script name, result type and parameters, and _dispatch_fn turns an id back into a call on the
 * object, unpacking the argument and packing the result. The two are linked only by the ids, so a
 * new function needs both an Add line and a case. One descriptor serves all objects.
 */
#include "plugin/KorvaneInterface.h"

#include "plugin/KorvaneClassDesc.h"

namespace {

class KorvaneInterfaceDesc : public FPInterfaceDesc {
public:
    // Asking for the class descriptor here has it built before this one is finished, so at exit it
    // is destroyed after it.
    KorvaneInterfaceDesc() : FPInterfaceDesc(KORVANE_INTERFACE_ID, L"fn", 0, &GetKorvaneClassDesc(), FP_MIXIN) {
        Add(kFnGetCurrentFile, L"GetCurrentFile", TYPE_FILENAME);
        Add(kFnReload, L"Reload", TYPE_VOID);
        Add(kFnCacheMeshes, L"CacheMeshes", TYPE_VOID);
        Add(kFnClearCache, L"ClearCache", TYPE_VOID);
        Add(kFnGetNumSequenceFiles, L"GetNumSequenceFiles", TYPE_INT);
        Add(kFnGetCacheSize, L"GetCacheSize", TYPE_INT);
        Add(kFnLoadCache, L"LoadCache", TYPE_BOOL, {{L"filename", TYPE_FILENAME}});
        Add(kFnSaveCache, L"SaveCache", TYPE_BOOL, {{L"filename", TYPE_FILENAME}});
        Add(kFnVerbose, L"Verbose", TYPE_VOID, {{L"level", TYPE_INT}});
    }

private:
    // Fills in the fields that are the same for each function here; a function without parameters
    // leaves out the last argument.
    void Add(FunctionID id, const wchar_t* name, int resultType, std::vector<FPParamDef> params = {}) {
        AppendFunction({id, name, 0, 0, resultType, std::move(params)});
    }
};

// The argument of a one-parameter function: the first entry, which the caller must have passed.
FPValue& FirstArgument(FPParams* params) {
    // Stands in when the caller passes no parameter block at all.
    static FPParams none;
    return (params ? params : &none)->params[0];
}

// An argument that holds no text becomes an empty string, so LoadCache and SaveCache then receive
// an empty filename.
std::wstring TextArgument(FPParams* params) { return FirstArgument(params).s.value_or(std::wstring()); }

}  // namespace

FPInterfaceDesc& GetKorvaneInterfaceDesc() {
    // Built on the first call; later calls return the same object.
    static KorvaneInterfaceDesc desc;
    return desc;
}

FPInterfaceDesc* KorvaneInterface::GetDesc() { return &GetKorvaneInterfaceDesc(); }

FPStatus KorvaneInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* params) {
    switch (fid) {
        case kFnGetCurrentFile: {
            const wchar_t* file = GetCurrentFile();
            // No current file is reported as an absent text, which a script can tell from an empty
            // one.
            result = FPValue::Text(TYPE_FILENAME, file ? std::optional<std::wstring>(file) : std::nullopt);
            return FPS_OK;
        }
        // Functions of type TYPE_VOID leave result as the caller passed it.
        case kFnReload: Reload(); return FPS_OK;
        case kFnCacheMeshes: CacheMeshes(); return FPS_OK;
        case kFnClearCache: ClearCache(); return FPS_OK;
        case kFnGetNumSequenceFiles: result = FPValue::Int(GetNumSequenceFiles()); return FPS_OK;
        case kFnGetCacheSize: result = FPValue::Int(GetCacheSize()); return FPS_OK;
        // The returned bool tells the script whether the load worked; the status is FPS_OK either
        // way, since it only says that the function was found.
        case kFnLoadCache: result = FPValue::Bool(LoadCache(TextArgument(params))); return FPS_OK;
        case kFnSaveCache: result = FPValue::Bool(SaveCache(TextArgument(params))); return FPS_OK;
        case kFnVerbose: Verbose(FirstArgument(params).i); return FPS_OK;
        // An unknown id touches neither the object nor result.
        default: return FPS_NO_SUCH_FUNCTION;
    }
}

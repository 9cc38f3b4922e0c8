#pragma once
// The script functions every Korvane object carries: the mixin interface "fn". The object
// implements the nine operations; the dispatch maps the host's function ids onto them.
#include <string>

#include "host/FPInterface.h"

constexpr Interface_ID KORVANE_INTERFACE_ID(0x5f902e45, 0x3bd4564d);

// Function ids, in the order of the descriptor's table.
enum KorvaneFunctionId : FunctionID {
    kFnGetCurrentFile = 0,
    kFnReload = 1,
    kFnCacheMeshes = 2,
    kFnClearCache = 3,
    kFnGetNumSequenceFiles = 4,
    kFnGetCacheSize = 5,
    kFnLoadCache = 6,
    kFnSaveCache = 7,
    kFnVerbose = 8,
};

class KorvaneInterface : public FPMixinInterface {
public:
    Interface_ID GetID() override { return KORVANE_INTERFACE_ID; }

    // The file shown at the last time mapping, or none; valid until the sequence changes.
    virtual const wchar_t* GetCurrentFile() = 0;
    virtual void Reload() = 0;
    virtual void CacheMeshes() = 0;
    virtual void ClearCache() = 0;
    virtual int GetNumSequenceFiles() = 0;
    virtual int GetCacheSize() = 0;
    virtual bool LoadCache(const std::wstring& file) = 0;
    virtual bool SaveCache(const std::wstring& file) = 0;
    virtual void Verbose(int level) = 0;

protected:
    // Ids 0 to 8 call the operation and report FPS_OK; a missing argument throws the host array's
    // out-of-range exception; any other id is FPS_NO_SUCH_FUNCTION.
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* params) override;
};

namespace korvane_interface_detail {

// The argument of a one-parameter function: the first entry, which the caller must have passed.
inline FPValue& FirstArgument(FPParams* params) {
    static FPParams none;
    return (params ? params : &none)->params[0];
}

inline std::wstring TextArgument(FPParams* params) { return FirstArgument(params).s.value_or(std::wstring()); }

}  // namespace korvane_interface_detail

inline FPStatus KorvaneInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* params) {
    switch (fid) {
        case kFnGetCurrentFile: {
            const wchar_t* file = GetCurrentFile();
            result = FPValue::Text(TYPE_FILENAME, file ? std::optional<std::wstring>(file) : std::nullopt);
            return FPS_OK;
        }
        case kFnReload: Reload(); return FPS_OK;
        case kFnCacheMeshes: CacheMeshes(); return FPS_OK;
        case kFnClearCache: ClearCache(); return FPS_OK;
        case kFnGetNumSequenceFiles: result = FPValue::Int(GetNumSequenceFiles()); return FPS_OK;
        case kFnGetCacheSize: result = FPValue::Int(GetCacheSize()); return FPS_OK;
        case kFnLoadCache: result = FPValue::Bool(LoadCache(korvane_interface_detail::TextArgument(params))); return FPS_OK;
        case kFnSaveCache: result = FPValue::Bool(SaveCache(korvane_interface_detail::TextArgument(params))); return FPS_OK;
        case kFnVerbose: Verbose(korvane_interface_detail::FirstArgument(params).i); return FPS_OK;
        default: return FPS_NO_SUCH_FUNCTION;
    }
}

/*
 * Translates a function id from the host into a call of the matching operation on the object, and
 * hands any returned value back through result.
 */
#include "api/KorvaneInterface.h"


namespace {

// The argument of a one-parameter function: the first entry, which the caller must have passed.
FPValue& FirstArgument(FPParams* params) {
    // Stands in for a null params. Its entry 0 does not exist, so a call without arguments fails
    // with the same out-of-range exception as a call with an empty list.
    static FPParams none;
    return (params ? params : &none)->params[0];
}

std::wstring TextArgument(FPParams* params) { return FirstArgument(params).s.value_or(std::wstring()); }

}  // namespace

FPStatus KorvaneInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* params) {
    switch (fid) {
        case kFnGetCurrentFile: {
            const wchar_t* file = GetCurrentFile();
            // Having no current file gives a file-name value without text, which stays distinct
            // from an empty name.
            result = FPValue::Text(TYPE_FILENAME, file ? std::optional<std::wstring>(file) : std::nullopt);
            return FPS_OK;
        }
        case kFnReload: Reload(); return FPS_OK;
        case kFnCacheMeshes: CacheMeshes(); return FPS_OK;
        case kFnClearCache: ClearCache(); return FPS_OK;
        case kFnGetNumSequenceFiles: result = FPValue::Int(GetNumSequenceFiles()); return FPS_OK;
        case kFnGetCacheSize: result = FPValue::Int(GetCacheSize()); return FPS_OK;
        case kFnLoadCache: result = FPValue::Bool(LoadCache(TextArgument(params))); return FPS_OK;
        case kFnSaveCache: result = FPValue::Bool(SaveCache(TextArgument(params))); return FPS_OK;
        case kFnVerbose: Verbose(FirstArgument(params).i); return FPS_OK;
        default: return FPS_NO_SUCH_FUNCTION;
    }
}

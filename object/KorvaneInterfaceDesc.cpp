/*
 * Describes the object's script functions to the host in one descriptor, built on the first call
 * and shared afterwards. The constructor appends the functions with their ids, script names,
 * result types and parameters. It takes the address of the class descriptor, so asking for this
 * one creates that one too.
 */
#include "object/KorvaneInterfaceDesc.h"

#include "object/KorvaneClassDesc.h"

namespace {

class KorvaneInterfaceDesc : public FPInterfaceDesc {
public:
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
    // Functions without parameters leave params empty; the list is moved into the appended entry.
    void Add(FunctionID id, const wchar_t* name, int resultType, std::vector<FPParamDef> params = {}) {
        AppendFunction({id, name, 0, 0, resultType, std::move(params)});
    }
};

}  // namespace

FPInterfaceDesc& GetKorvaneInterfaceDesc() {
    static KorvaneInterfaceDesc desc;
    return desc;
}

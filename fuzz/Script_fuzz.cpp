// Script text run with the host's scene bound: files are read but never written.
#include <memory>

#include "ScriptFuzzRun.h"
#include "host/SceneFile.h"
#include "host/Services.h"
#include "host/script/scene/SceneBinding.h"

namespace {
class NullListener : public IListenerStream {
public:
    void Write(const std::wstring&) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        GetHostServices().SetListener(std::make_unique<NullListener>());
        mxs::InstallSceneBinding();
        return true;
    }();
    (void)quiet;
    ParseAndRunScript(data, size);
    ResetScene();
    return 0;
}

// Scene-file bytes: whatever they hold, the reader loads a scene or refuses the file with a
// reason and leaves the scene empty.
#include <cstddef>
#include <cstdint>

#include "host/ClassDirectory.h"
#include "host/Interface.h"
#include "host/SceneFile.h"
#include "object/KorvaneClassDesc.h"
#include "resources/ResourceStrings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        static int instance = 0;
        SetResourceInstance(&instance);
        GetClassDirectory().Add(&GetKorvaneClassDesc());
        GetCOREInterface()->SetQuietMode(true);
        return true;
    }();
    (void)ready;
    std::wstring error;
    const bool loaded = LoadSceneBytes({data, size}, L"", &error);
    if (!loaded && (error.empty() || !GetCOREInterface()->GetScene().AllNodes().empty())) __builtin_trap();
    ResetScene();
    return 0;
}

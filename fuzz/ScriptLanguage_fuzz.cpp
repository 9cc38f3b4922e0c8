// The script language alone, without the host: no scene, no file functions, output nowhere.
#include "ScriptFuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ParseAndRunScript(data, size);
    return 0;
}

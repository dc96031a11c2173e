// Any bytes as reticules.txt and as gfcm.txt: both readers end without a crash, and neither
// allocates more entries than the file holds tokens.
#include "fuzz/ToolFileFuzzSupport.h"
#include "tools/files/WeaponFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::ToolFileRun run("qv-toollist-fuzz-");
    run.Input("reticules.txt", data, size);
    run.Input("gfcm.txt", data, size);
    std::vector<NamePair> reticules;
    if (ReadReticules(run.Dir(), reticules) && reticules.size() * 2 > size)
        __builtin_trap();
    if (ReadAmmoTypes(run.Dir()).size() > size)
        __builtin_trap();
    return 0;
}

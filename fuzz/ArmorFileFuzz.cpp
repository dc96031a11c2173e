// Any bytes as an armour file: the reader gives armour or refuses without a crash, and agrees
// with the armour test; armour that read saves, reads back and saves again to the same bytes.
#include "fuzz/ToolFileFuzzSupport.h"
#include "tools/files/ArmorFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::ToolFileRun run("qv-armor-fuzz-");
    run.Input("in.eq", data, size);
    const bool armour = IsArmorFile(run.Dir() + "/in.eq");
    ArmorRecord armor;
    if (!ReadArmorFile(run.Dir(), "in.eq", armor))
        return 0;
    if (!armour || !WriteArmorFile(run.Dir(), "out1.eq", armor))
        __builtin_trap();
    ArmorRecord back;
    if (!ReadArmorFile(run.Dir(), "out1.eq", back) || !WriteArmorFile(run.Dir(), "out2.eq", back))
        __builtin_trap();
    if (run.Bytes("out1.eq") != run.Bytes("out2.eq"))
        __builtin_trap();
    return 0;
}

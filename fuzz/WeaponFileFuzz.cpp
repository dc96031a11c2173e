// Any bytes as a weapon: the reader gives a weapon or refuses without a crash or an allocation
// beyond what the file holds; a weapon that read saves, reads back and saves again to the same
// bytes. The listing filter reads the same bytes.
#include "fuzz/ToolFileFuzzSupport.h"
#include "tools/files/WeaponFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::ToolFileRun run("qv-weapon-fuzz-");
    static const std::vector<NamePair> reticules = {{"Standard", "1"}, {"Shotgun", "2"}};
    run.Input("in.wpn", data, size);
    IsListedWeaponFile(run.Dir() + "/in.wpn");
    WeaponRecord weapon;
    if (!ReadWeaponFile(run.Dir(), "in.wpn", weapon, reticules))
        return 0;
    if (!WriteWeaponFile(run.Dir(), "out1.wpn", weapon))
        return 0;
    WeaponRecord back;
    if (!ReadWeaponFile(run.Dir(), "out1.wpn", back, reticules) ||
        !WriteWeaponFile(run.Dir(), "out2.wpn", back))
        __builtin_trap();
    if (run.Bytes("out1.wpn") != run.Bytes("out2.wpn"))
        __builtin_trap();
    return 0;
}

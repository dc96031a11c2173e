// Any bytes as an actor profile: the reader gives a profile or refuses without a crash; a
// profile that read saves, reads back and saves again to the same bytes.
#include "fuzz/ToolFileFuzzSupport.h"
#include "tools/files/ActorProfileFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::ToolFileRun run("qv-actor-fuzz-");
    run.Input("in.ter", data, size);
    ActorProfile profile;
    if (!ReadActorProfile(run.Dir(), "in.ter", profile))
        return 0;
    if (!WriteActorProfile(run.Dir(), "out1.ter", profile, true))
        return 0;
    ActorProfile back;
    if (!ReadActorProfile(run.Dir(), "out1.ter", back) ||
        !WriteActorProfile(run.Dir(), "out2.ter", back, true))
        __builtin_trap();
    if (run.Bytes("out1.ter") != run.Bytes("out2.ter"))
        __builtin_trap();
    return 0;
}

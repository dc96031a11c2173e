// Any bytes as a kit: the reader gives a kit or refuses without a crash or an allocation beyond
// what the file holds; a kit that read saves, reads back and saves again to the same bytes.
#include "fuzz/ToolFileFuzzSupport.h"
#include "tools/files/KitFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::ToolFileRun run("qv-kit-fuzz-");
    run.Input("in.kit", data, size);
    KitTypeOfFile(run.Dir() + "/in.kit");
    KitRecord kit;
    if (!ReadKitFile(run.Dir(), "in.kit", kit))
        return 0;
    if (!WriteKitFile(run.Dir(), "out1.kit", kit))
        return 0;
    KitRecord back;
    if (!ReadKitFile(run.Dir(), "out1.kit", back) || !WriteKitFile(run.Dir(), "out2.kit", back))
        __builtin_trap();
    if (run.Bytes("out1.kit") != run.Bytes("out2.kit"))
        __builtin_trap();
    return 0;
}

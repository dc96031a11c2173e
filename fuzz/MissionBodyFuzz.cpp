// The mission body reader: any bytes read without a crash, an unbounded allocation or a write
// past the team and character tables; whatever reads saves to a text that reads, and from the
// second save on the text is stable (every read reverses the lists, so a save is compared with
// the one two reads later).
#include "foundation/Parser.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/MissionFuzzSupport.h"
#include "mission/MissionDetails.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

bool Read(const std::string& text, MissionDetails& details) {
    std::istringstream in(text);
    Parser parser(in);
    return details.Read("fuzz.mdf", parser);
}

std::string Write(MissionDetails& details) {
    std::ostringstream out;
    details.Write(out);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::PrepareProcess();
    fuzzsupport::FlatMissionWorld world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    MissionDetails first;
    if (!Read(text, first))
        return 0;
    std::string saves[4];
    saves[0] = Write(first);
    for (int i = 1; i < 4; ++i) {
        MissionDetails again;
        if (!Read(saves[i - 1], again))
            __builtin_trap();
        saves[i] = Write(again);
    }
    if (saves[3] != saves[1])
        __builtin_trap();
    return 0;
}

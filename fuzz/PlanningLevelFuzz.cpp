// A room's planning levels as its cache stores them: a count, then the level records.
#include "engine/sim/PlanningLevel.h"
#include "foundation/BoundedReader.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

std::string Written(PlanningLevel& level) {
    std::ostringstream out(std::ios::binary);
    if (!level.Write(out))
        std::abort();
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::PrepareProcess();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes, std::ios::binary);
    std::istringstream skipping(bytes, std::ios::binary);
    BoundedReader reader(in);
    BoundedReader skipReader(skipping);
    uint32_t count = 0;
    uint32_t unused = 0;
    if (!reader.Read(count) || !skipReader.Read(unused))
        return 0;
    // Every record takes at least nine bytes, so a lying count ends with the bytes.
    for (uint32_t i = 0; i < count; ++i) {
        PlanningLevel level;
        if (!level.Read(in))
            return 0;
        // A level that reads is one this system can store: what it writes reads back and writes
        // the very same bytes again.
        const std::string first = Written(level);
        PlanningLevel again;
        std::istringstream in2(first, std::ios::binary);
        if (!again.Read(in2) || Written(again) != first)
            std::abort();
        // Without the plan map the same record is passed over to the same place.
        PlanningLevel skipped;
        if (!skipped.Read(skipping, PlanningLevel::kGameModeWithoutPlanMap) || skipping.tellg() != in.tellg())
            std::abort();
    }
    return 0;
}

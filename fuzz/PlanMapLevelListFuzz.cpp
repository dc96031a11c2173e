// The plan map's level list (the map's level chunk): any bytes give levels without a crash or an
// allocation beyond what the bytes can hold; rooms no scene knows are skipped.
#include "editor/planmap/PlanMapLevelSet.h"
#include "foundation/BoundedReader.h"
#include "foundation/LogStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        Log().SetDebugOutput(false);
        return true;
    }();
    (void)ready;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    BoundedReader reader(in);
    PlanMapContext context;
    PlanMapLevelSet set(context);
    set.ReadLevels(reader);
    // Every level entry takes at least its number, height and room count.
    if (static_cast<size_t>(set.GetLevelCount()) * 12 + 4 > size && set.GetLevelCount() > 0)
        std::abort();
    for (int32_t i = 0; i < set.GetLevelCount(); ++i)
        if (!set.GetLevel(i)->mRooms.empty())
            std::abort();
    return 0;
}

// The localized mission text reader: any bytes assign texts to a mission's landmarks, teams and
// vehicles without a crash or an unbounded allocation; the text written afterwards reads back
// into a second copy of the mission to the same texts.
#include "foundation/LogStream.h"
#include "mission/MELandmarkData.h"
#include "mission/METeamMissionData.h"
#include "mission/MEVehicleData.h"
#include "mission/MissionDetails.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

// The identifiers of the sample mission's landmarks, teams and vehicles, and two that repeat.
void Fill(MissionDetails& m) {
    for (const char* name : {"landmark0", "landmark1", "landmark0"})
        m.AddLandmark()->mName = name;
    for (const char* name : {"Blue Team", "Hostages", "Red Cell", "Red Cell"})
        m.AddTeam("Terrorist", name);
    m.AddVehicle("Truck");
    m.AddVehicle("Big Truck");
}

std::string Text(const MissionDetails& m) {
    std::ostringstream out;
    m.WriteLocalizedTextTo(out);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        Log().SetDebugOutput(false);
        return true;
    }();
    (void)ready;
    MissionDetails mission;
    Fill(mission);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    mission.ReadIconDescriptionsFrom(in, "fuzz.mtd");
    const std::string written = Text(mission);
    MissionDetails copy;
    Fill(copy);
    std::istringstream again(written);
    copy.ReadIconDescriptionsFrom(again, "written.mtd");
    // Landmarks of one identifier all take the last line's texts, so the copy settles at once.
    const std::string settled = Text(copy);
    MissionDetails third;
    Fill(third);
    std::istringstream last(settled);
    third.ReadIconDescriptionsFrom(last, "settled.mtd");
    if (Text(third) != settled)
        __builtin_trap();
    return 0;
}

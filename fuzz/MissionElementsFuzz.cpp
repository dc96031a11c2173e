// Arbitrary bytes through the reader of every mission element block, over a plan map and a
// level that place the points over it. An element that reads (a zone or base pair only when
// complete, as the mission writes only those) is written, and its written form must read again,
// and from the second write on to itself.
#include "foundation/Parser.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/MissionFuzzSupport.h"
#include "mission/MEBasePairData.h"
#include "mission/MECharacterData.h"
#include "mission/MELandmarkData.h"
#include "mission/MEMissionObjectiveData.h"
#include "mission/MEPlanMap.h"
#include "mission/MESoundEmitterData.h"
#include "mission/METeamMissionData.h"
#include "mission/METouchplateData.h"
#include "mission/MEVehicleData.h"
#include "mission/MEZoneData.h"
#include "mission/PlanSceneServices.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fuzzsupport::PointMaker;

// One level over x and z within 10000, with a floor at 0 for x below 5000.
class Level : public PlanSceneServices {
public:
    SimLevel* FindLevelAt(const Vector3& p) override {
        return std::fabs(p.x) <= 10000.0f && std::fabs(p.z) <= 10000.0f ? reinterpret_cast<SimLevel*>(&mTag)
                                                                        : nullptr;
    }
    float GetTime() override { return 0.0f; }
    bool ProjectToFloor(SimLevel*, Vector3& p) override {
        if (!(p.x < 5000.0f))
            return false;
        p.y = 0.0f;
        return true;
    }

private:
    int mTag = 0;
};

class Characters : public MECharacterTable {
public:
    MECharacterData* GetCharacter(int32_t slot) const override {
        return slot >= 0 && static_cast<std::size_t>(slot) < mSlots.size()
                   ? mSlots[static_cast<std::size_t>(slot)].get()
                   : nullptr;
    }
    std::vector<std::unique_ptr<MECharacterData>> mSlots;
};

// The container's part of a team block around the team's own readers.
bool ReadTeam(Parser& parser, METeamMissionData& team, Characters& characters) {
    try {
        parser.ReadToken(team.mName);
        team.mOwner = &characters;
        String token;
        parser.ReadToken(token);
        team.mKind = TeamTypeFromName(token.Text());
        team.ReadFlags(parser);
        parser.ReadToken(token);
        while (token != "BeginTeamPlan") {
            if (characters.mSlots.size() >= 256)
                return false;
            characters.mSlots.push_back(std::make_unique<MECharacterData>(token.Text(), &team));
            if (!characters.mSlots.back()->Read(parser))
                return false;
            team.mMembers.Append(static_cast<int32_t>(characters.mSlots.size() - 1));
            parser.ReadToken(token);
        }
    } catch (const Parser::ReadException&) {
        return false;
    }
    return team.LoadStartLocations(parser) && team.LoadTeamPlan(parser);
}

void WriteTeam(std::ostream& out, const METeamMissionData& team) {
    team.Write(out);
    for (int32_t m = 0; m < team.mMembers.Count(); ++m)
        if (const MECharacterData* c = team.GetMember(m))
            c->Write(out);
    out << "BeginTeamPlan\n\n";
    team.SaveStartLocations(out);
    team.SaveTeamPlan(out);
    out << "EndTeamPlan\n\n";
}

// Reads the text into a new element and writes it; false when it does not read.
template <class Read>
bool Pass(const std::string& text, std::string& written, Read read) {
    std::istringstream in(text);
    Parser parser(in);
    std::ostringstream out;
    try {
        if (!read(parser, out))
            return false;
    } catch (const Parser::ReadException&) {
        return false;
    }
    written = out.str();
    return true;
}

template <class Read>
void Check(const std::string& text, Read read) {
    std::string first, second, third;
    if (!Pass(text, first, read))
        return;
    if (!Pass(first, second, read) || !Pass(second, third, read) || third != second)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::PrepareProcess();
    const std::string text(reinterpret_cast<const char*>(data), size);
    PointMaker planMap;
    Level level;
    SetPlanSceneServices(&level);

    Check(text, [](Parser& p, std::ostream& out) {
        Characters characters;
        METeamMissionData team;
        if (!ReadTeam(p, team, characters))
            return false;
        WriteTeam(out, team);
        return true;
    });
    Check(text, [](Parser& p, std::ostream& out) {
        String kind;
        p.ReadToken(kind);
        MECharacterData c(kind.Text(), nullptr);
        if (!c.Read(p))
            return false;
        c.Write(out);
        return true;
    });
    Check(text, [](Parser& p, std::ostream& out) {
        MEZoneData zone;
        // The mission leaves incomplete zones and base pairs out of its file.
        if (!zone.Read(p, 2) || !zone.IsComplete())
            return false;
        zone.Write(out);
        return true;
    });
    Check(text, [](Parser& p, std::ostream& out) {
        MEBasePairData e;
        if (!e.Read(p) || !e.IsComplete())
            return false;
        e.Write(out);
        return true;
    });
    Check(text, [](Parser& p, std::ostream& out) {
        METouchplateData e;
        if (!e.Read(p))
            return false;
        e.Write(out);
        return true;
    });
    Check(text, [](Parser& p, std::ostream& out) {
        MELandmarkData e;
        if (!e.Read(p))
            return false;
        e.Write(out);
        return true;
    });
    Check(text, [](Parser& p, std::ostream& out) {
        MESoundEmitterData e;
        if (!e.Read(p))
            return false;
        e.Write(out);
        return true;
    });
    Check(text, [](Parser& p, std::ostream& out) {
        MEMissionObjectiveData e;
        if (!e.Read(p))
            return false;
        e.Write(out);
        return true;
    });
    Check(text, [](Parser& p, std::ostream& out) {
        MEVehicleData e;
        if (!e.Read(p))
            return false;
        e.Write(out);
        return true;
    });

    SetPlanSceneServices(nullptr);
    return 0;
}

#pragma once

#include "mission/MECharacterData.h"
#include "mission/METeamMissionData.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Parser;

namespace missiontest {

// The mission's 256 character slots, filled in order as the container fills them.
class CharacterTable : public MECharacterTable {
public:
    MECharacterData* GetCharacter(int32_t slot) const override {
        return slot >= 0 && slot < 256 ? slots[static_cast<std::size_t>(slot)].get() : nullptr;
    }
    int32_t Add(std::unique_ptr<MECharacterData> character);

    std::array<std::unique_ptr<MECharacterData>, 256> slots;
};

// One team block read and written as the mission container does it around the team's own
// operations: name, kind, flags, the member characters, then the team plan.
bool ReadTeamBlock(Parser& parser, METeamMissionData& team, CharacterTable& characters);
void WriteTeamBlock(std::ostream& out, const METeamMissionData& team);

// The text with each (from, to) replaced once, in order; a from that is not found fails the
// test, so a prediction cannot silently miss.
std::string Predict(std::string text, const std::vector<std::pair<std::string, std::string>>& changes);

std::filesystem::path GoldenFile(const char* name);

// Reads text into a fresh element and writes it; the text written.
using ReadWrite = std::function<std::string(const std::string&)>;
// Golden round trip: the first write equals the predicted text, and reading the first output
// and writing again gives the first output back byte for byte, and so does a third pass.
void ExpectGoldenRoundTrip(const char* goldenName, const ReadWrite& readWrite,
                           const std::vector<std::pair<std::string, std::string>>& changes);

} // namespace missiontest

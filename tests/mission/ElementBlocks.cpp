/*
 * Provides helpers for mission element tests: a fixed-size character table, team block reading and
 * writing, and golden-file round trips. ReadTeamBlock reads the header and the member characters
 * until the BeginTeamPlan token, storing each character in the table and only its slot number in
 * the team. It then loads start locations and the plan, and WriteTeamBlock emits the same
 * sequence. ExpectGoldenRoundTrip applies Predict's edits to a golden file as the expected first
 * output, then requires each later pass to reproduce its input exactly.
 */
#include "tests/mission/ElementBlocks.h"

#include "foundation/Parser.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace missiontest {

// A linear scan puts the character in the first empty slot. When all 256 are taken it returns -1,
// and ReadTeamBlock treats that as failure.
int32_t CharacterTable::Add(std::unique_ptr<MECharacterData> character) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i]) {
            slots[i] = std::move(character);
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool ReadTeamBlock(Parser& parser, METeamMissionData& team, CharacterTable& characters) {
    try {
        parser.ReadToken(team.mName);
        team.mOwner = &characters;
        String token;
        parser.ReadToken(token);
        team.mKind = TeamTypeFromName(token.Text());
        team.ReadFlags(parser);
        parser.ReadToken(token);
        while (token != "BeginTeamPlan") {
            // The token just read is the character's name. Ownership moves into the table, while
            // the team keeps only the slot number.
            auto character = std::make_unique<MECharacterData>(token.Text(), &team);
            MECharacterData* c = character.get();
            const int32_t slot = characters.Add(std::move(character));
            // The || short-circuits, so c is never used when Add failed and the character was
            // already destroyed.
            if (slot < 0 || !c->Read(parser))
                return false;
            team.mMembers.Append(slot);
            parser.ReadToken(token);
        }
    } catch (const Parser::ReadException&) {
        return false;
    }
    return team.LoadStartLocations(parser) && team.LoadTeamPlan(parser);
}

void WriteTeamBlock(std::ostream& out, const METeamMissionData& team) {
    team.Write(out);
    // Members are written in slot order, and any slot for which GetMember gives null is skipped.
    for (int32_t m = 0; m < team.mMembers.Count(); ++m)
        if (const MECharacterData* c = team.GetMember(m))
            c->Write(out);
    out << "BeginTeamPlan\n\n";
    team.SaveStartLocations(out);
    team.SaveTeamPlan(out);
    out << "EndTeamPlan\n\n";
}

std::string Predict(std::string text, const std::vector<std::pair<std::string, std::string>>& changes) {
    std::size_t from = 0;
    for (const auto& [was, becomes] : changes) {
        // Each search starts after the previous replacement, so changes apply in order and cannot
        // match text that an earlier change inserted. For example, "abab" with a→x then a→y gives
        // "xbyb".
        const std::size_t at = text.find(was, from);
        EXPECT_NE(at, std::string::npos) << "predicted change not found: " << was;
        if (at == std::string::npos)
            continue;
        text.replace(at, was.size(), becomes);
        from = at + becomes.size();
    }
    return text;
}

std::filesystem::path GoldenFile(const char* name) {
    return qvtest::SourceDir() / "tests/mission/golden" / name;
}

void ExpectGoldenRoundTrip(const char* goldenName, const ReadWrite& readWrite,
                           const std::vector<std::pair<std::string, std::string>>& changes) {
    SCOPED_TRACE(goldenName);
    const std::string golden = qvtest::ReadFileBytes(GoldenFile(goldenName));
    ASSERT_FALSE(golden.empty());
    // The first output must match the prediction, and the second and third passes must each
    // reproduce their input. So any drift after one read-write cycle fails.
    const std::string first = readWrite(golden);
    EXPECT_EQ(first, Predict(golden, changes));
    const std::string second = readWrite(first);
    EXPECT_EQ(second, first);
    EXPECT_EQ(readWrite(second), second);
}

} // namespace missiontest

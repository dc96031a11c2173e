/*
 * Tests MECharacterData: the kind taken from the constructor's word, the text block that Write
 * produces, how Read parses a body through Parser, copy assignment, and the uniqueness check in
 * Validate. Written and ReadBody wrap the stream and Parser setup, so each test deals only in
 * strings. FakeEditorHost supplies the per-name character counts that Validate consults and
 * collects the errors it reports.
 */
#include "tests/mission/FakePlanMap.h"

#include "foundation/Parser.h"
#include "mission/MECharacterData.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>

using missiontest::FakeEditorHost;

namespace {

std::string Written(const MECharacterData& c) {
    std::ostringstream out;
    c.Write(out);
    return out.str();
}

bool ReadBody(MECharacterData& c, const std::string& text) {
    std::istringstream in(text);
    Parser parser(in);
    return c.Read(parser);
}

} // namespace

TEST(Character, KindFromItsWord) {
    struct Case {
        const char* word;
        int32_t kind;
        const char* written;
    };
    // Matching is case-sensitive: an unknown or empty word gives kind 1 and is written back as
    // Hostage.
    const Case cases[] = {{"TeamMember", 0, "TeamMember"},
                          {"Hostage", 1, "Hostage"},
                          {"Terrorist", 2, "Terrorist"},
                          {"teammember", 1, "Hostage"},
                          {"", 1, "Hostage"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        MECharacterData character(c.word, nullptr);
        EXPECT_EQ(character.mKind, c.kind);
        // Only the first tab-separated field, the quoted kind word, is compared.
        EXPECT_EQ(Written(character).substr(0, Written(character).find('\t')),
                  std::string("\"") + c.written + "\"");
    }
}

TEST(Character, NewCharacterBlock) {
    MECharacterData c("Terrorist", nullptr);
    EXPECT_EQ(Written(c), "\"Terrorist\"\t// character Type\n"
                          "\"Actor\"\t// Character Name\n"
                          "\"\"\t// Actor file\n"
                          "\"M0KST1_SMG5.kit\"\t// Kit file\n"
                          "0\t// Is Primary Objective\n"
                          "Bored\t// initial alertness state\n"
                          "None\t// Radio Type\n"
                          "Stand\t// Initial Stance\n"
                          "\n");
}

// Words are looked up exactly; one outside its table leaves the value it had.
TEST(Character, StateWords) {
    struct Case {
        const char* alertness;
        const char* radio;
        const char* stance;
        int32_t a, r, s;
    };
    const Case cases[] = {
        {"Alert", "CellPhone", "SitInChair", 2, 2, 6},
        {"Ready", "Earpiece", "Slouch", 1, 1, 7},
        {"ready", "none", "stand", 0, 0, 4},
        {"Bored", "None", "Kneel", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stance);
        MECharacterData ch("Hostage", nullptr);
        // The body is the name, actor file, kit file, primary-objective number, then the three
        // state words; 3 counts as a true primary objective.
        ASSERT_TRUE(
            ReadBody(ch, std::string("Ann a.hst k.kit 3 ") + c.alertness + " " + c.radio + " " + c.stance));
        EXPECT_EQ(ch.mInitialAlertness, c.a);
        EXPECT_EQ(ch.mRadioType, c.r);
        EXPECT_EQ(ch.mInitialStance, c.s);
        EXPECT_TRUE(ch.mPrimaryObjective);
    }
}

TEST(Character, ShortBlockFailsWithItsLogLine) {
    qvtest::LogCapture log;
    MECharacterData c("Hostage", nullptr);
    EXPECT_FALSE(ReadBody(c, "\"Dr Marsh\" marsh.hst \"M0KST1_SMG5.kit\""));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"MECharacterData: Problem parsing file\n"}));
    EXPECT_EQ(c.mName, "Dr Marsh") << "what was read stays";
}

TEST(Character, CopyKeepsAlertnessAndTeam) {
    // The pointer values only tell the two teams apart; the test only compares them.
    auto* teamA = reinterpret_cast<METeamMissionData*>(0x10);
    auto* teamB = reinterpret_cast<METeamMissionData*>(0x20);
    MECharacterData source("TeamMember", teamA);
    ASSERT_TRUE(ReadBody(source, "Ann a.ter b.kit 1 Alert Earpiece Squat"));
    MECharacterData copy("Hostage", teamB);
    copy = source;
    EXPECT_EQ(copy.mKind, 0);
    EXPECT_EQ(copy.mName, "Ann");
    EXPECT_EQ(copy.mActorFile, "a.ter");
    EXPECT_EQ(copy.mKitFile, "b.kit");
    EXPECT_EQ(copy.mRadioType, 1);
    EXPECT_EQ(copy.mInitialStance, 3);
    EXPECT_TRUE(copy.mPrimaryObjective);
    // Assignment copies the read fields but leaves the target's own alertness (0) rather than the
    // source's Alert, and it keeps the target's team.
    EXPECT_EQ(copy.mInitialAlertness, 0);
    EXPECT_EQ(copy.mTeam, teamB);
}

TEST(Character, NameMustBeUnique) {
    FakeEditorHost host;
    MECharacterData c("Hostage", nullptr);
    c.mName = "Ann";
    // Validate passes only when the host counts exactly one character of that name. Zero and two
    // both give the same single error.
    for (int32_t count : {0, 1, 2}) {
        SCOPED_TRACE(count);
        host.errors.clear();
        host.characters["Ann"] = count;
        EXPECT_EQ(c.Validate(), count == 1);
        if (count == 1)
            EXPECT_TRUE(host.errors.empty());
        else
            EXPECT_EQ(host.errors, (std::vector<std::string>{"Error: Character name, Ann is not unqiue."}));
    }
}

/*
 * Checks METeamMissionData, a team's name, kind, flags, members and plans, mostly through the text
 * block that missiontest's WriteTeamBlock and ReadTeamBlock write and read. A new team holds two
 * plans: start locations at index 0 and the default plan at 1. Trigger plans read from a block
 * follow from index 2, in file order. LoadTeamPlan reads the part after BeginTeamPlan, and its
 * failure cases pin both the log lines and which half-read trigger plans are removed. Validation
 * writes headed error lines to a FakeEditorHost, and copies must be deep while leaving members and
 * owner behind.
 */
#include "tests/mission/ElementBlocks.h"
#include "tests/mission/FakePlanMap.h"

#include "foundation/FastSqrt.h"
#include "foundation/Parser.h"
#include "mission/MEPlan.h"
#include "mission/MEPlanSteps.h"
#include "mission/RulesOfEngagement.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using missiontest::CharacterTable;
using missiontest::FakeEditorHost;
using missiontest::FakePlanMap;

namespace {

class TeamTest : public testing::Test {
protected:
    void SetUp() override { InitSqrtTables(); }
};

std::string Written(const METeamMissionData& team) {
    std::ostringstream out;
    missiontest::WriteTeamBlock(out, team);
    return out.str();
}

// Members read from the block go into the given character table.
bool ReadBlock(const std::string& text, METeamMissionData& team, CharacterTable& characters) {
    std::istringstream in(text);
    Parser parser(in);
    return missiontest::ReadTeamBlock(parser, team, characters);
}

// Feeds text straight to LoadTeamPlan, so each case starts just after the BeginTeamPlan keyword.
bool LoadTeamPlan(const std::string& text, METeamMissionData& team) {
    std::istringstream in(text);
    Parser parser(in);
    return team.LoadTeamPlan(parser);
}

} // namespace

TEST_F(TeamTest, NewTeamDefaultsAndItsBlock) {
    METeamMissionData team;
    // A new team has no name text at all, yet it is written below as an empty quoted name.
    EXPECT_EQ(team.mName.Text(), nullptr);
    EXPECT_EQ(team.mLocalizedName, "No name");
    EXPECT_EQ(team.mDescription, "No Description.");
    EXPECT_EQ(team.mKind, METeamMissionData::Terrorist);
    EXPECT_TRUE(team.mStartsActive && team.mIsLocationKnown && team.mIsIconShown);
    ASSERT_EQ(team.GetPlanCount(), 2);
    EXPECT_EQ(team.GetPlan(0)->mName, "Start Locations");
    EXPECT_TRUE(team.GetPlan(0)->mStartLocationsPlan);
    EXPECT_EQ(team.GetPlan(1)->mName, "Default");
    EXPECT_FALSE(team.GetPlan(1)->mTriggerPlan);
    EXPECT_EQ(team.mMembers.Count(), 0);

    // The initial rules written first: "Engage" (mode 0) at "Normal" speed for a plan never set.
    EXPECT_EQ(Written(team), "\"\"\t// Team Name\n"
                             "Terrorist\t// Team Type\n"
                             "1\t// Starts Active\n"
                             "1\t// Is Location Known?\n"
                             "1\t// Is Icon Shown?\n"
                             "\n"
                             "BeginTeamPlan\n"
                             "\n"
                             "0\t// Number Starting Locations\n"
                             "BeginPlan\n"
                             "ROE Engage\n"
                             "ROE Normal\n"
                             "EndPlan\n"
                             "EndTeamPlan\n"
                             "\n");
    FakePlanMap map;
    METeamMissionData back;
    CharacterTable characters;
    // Reading the written block back gives an empty name and the same two plans, with no trigger
    // plans added.
    ASSERT_TRUE(ReadBlock(Written(team), back, characters));
    EXPECT_EQ(back.mName, "");
    EXPECT_EQ(back.GetPlanCount(), 2);
}

TEST_F(TeamTest, KindWords) {
    struct Case {
        const char* word;
        int32_t kind;
        const char* written;
        const char* label;
    };
    // Only exact words match: the three kind words and the two label phrases. Lowercase and empty
    // words fall to kind 1, Hostage. Kind 0 writes TeamMember but shares the hostage label.
    const Case cases[] = {
        {"TeamMember", 0, "TeamMember", "Hostage Teams"},
        {"Hostage", 1, "Hostage", "Hostage Teams"},
        {"Hostage Teams", 1, "Hostage", "Hostage Teams"},
        {"Terrorist", 2, "Terrorist", "Terrorist Teams"},
        {"Terrorist Teams", 2, "Terrorist", "Terrorist Teams"},
        {"terrorist", 1, "Hostage", "Hostage Teams"},
        {"", 1, "Hostage", "Hostage Teams"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        METeamMissionData team;
        team.mKind = TeamTypeFromName(c.word);
        EXPECT_EQ(team.mKind, c.kind);
        EXPECT_EQ(team.GetTypeLabel(), c.label);
        std::ostringstream out;
        team.Write(out);
        // The newline in front makes the type word match as a whole line, not as the tail of
        // another line.
        EXPECT_NE(out.str().find(std::string("\n") + c.written + "\t// Team Type\n"), std::string::npos);
    }
}

TEST_F(TeamTest, DefaultRulesOfEngagementFollowTheKind) {
    for (int32_t kind : {0, 1, 2}) {
        METeamMissionData team;
        team.mKind = kind;
        // Speed is set to Blitz first to show that only the mode is reset: Investigate for kind 2,
        // Hostage for the others.
        team.GetPlan(1)->mInitialSpeed = RulesOfEngagement::Blitz;
        team.SetDefaultRulesOfEngagement();
        EXPECT_EQ(team.GetPlan(1)->mInitialMode,
                  kind == 2 ? RulesOfEngagement::Investigate : RulesOfEngagement::Hostage);
        EXPECT_EQ(team.GetPlan(1)->mInitialSpeed, RulesOfEngagement::Blitz) << "the speed is left";
    }
}

// A team block with two members, start locations, a default plan and two trigger plans, written
// by hand. Reading and writing changes only what the block's own rules change.
TEST_F(TeamTest, GoldenBlockRoundTrip) {
    FakePlanMap map;
    // Each pair gives text in the golden file and the text written in its place. By the comment
    // above, these are the only differences that reading and writing may make.
    missiontest::ExpectGoldenRoundTrip(
        "team.txt",
        [](const std::string& text) {
            METeamMissionData team;
            CharacterTable characters;
            EXPECT_TRUE(ReadBlock(text, team, characters));
            // The four plans are start locations, the default plan and two trigger plans.
            EXPECT_EQ(team.GetPlanCount(), 4);
            return Written(team);
        },
        {
            {"7\t// Is Icon Shown?", "1\t// Is Icon Shown?"}, // a flag is written as 1 or 0
            {"stand\t", "Stand\t"}, // a stance word outside the table leaves the default
            {"\t100.0 ", "\t100 "}, // floats in their shortest form
            {"250.000001", "250"},  // to six significant digits
        });
}

TEST_F(TeamTest, TriggerPlansComeBackInOrder) {
    FakePlanMap map;
    METeamMissionData team;
    CharacterTable characters;
    ASSERT_TRUE(ReadBlock(qvtest::ReadFileBytes(missiontest::GoldenFile("team.txt")), team, characters));
    ASSERT_EQ(team.GetPlanCount(), 4);
    EXPECT_EQ(team.GetPlan(2)->mName, "Alarm Plan");
    EXPECT_TRUE(team.GetPlan(2)->mTriggerPlan);
    EXPECT_EQ(team.GetPlan(3)->mName, "Second");
    EXPECT_EQ(team.GetPlan(3)->mPriority, 1);
    // The default plan's rules come from the file, not from the kind.
    EXPECT_EQ(team.GetPlan(1)->mInitialMode, RulesOfEngagement::Recon);
    EXPECT_EQ(team.GetPlan(1)->mInitialSpeed, RulesOfEngagement::Blitz);
    ASSERT_EQ(team.mMembers.Count(), 2);
    // GetMember counts from 0, so index 1 is the second member and index 2, past the end, gives
    // null.
    EXPECT_EQ(team.GetMember(1)->mName, "Ann Lee");
    EXPECT_EQ(team.GetMember(1)->mRadioType, 2);
    EXPECT_EQ(team.GetMember(2), nullptr);
    EXPECT_EQ(team.GetPlan(0)->mStartLocations.size(), 2u);
}

// Each way the plan part of a block can fail, with the log it leaves; the good control first.
TEST_F(TeamTest, TeamPlanFailuresAreReported) {
    // Each case gives the text after BeginTeamPlan, the returned flag, the exact log lines
    // (spacing included) and how many plans remain. A count of 2 means any trigger plan was taken
    // out again.
    FakePlanMap map;
    struct Case {
        const char* text;
        bool result;
        std::vector<std::string> log;
        int32_t plans;
    };
    const Case cases[] = {
        {"BeginPlan EndPlan BeginTriggerPlan Name A Priority 1 Trigger GloballyAware EndTriggers BeginPlan "
         "EndPlan EndTriggerPlan "
         "EndTeamPlan",
         true,
         {},
         3},
        {"BeginPlan EndPlan EndTeams", false, {}, 2},
        {"Plan EndPlan EndTeamPlan",
         false,
         {"METeamMissionData: Error loading default plan for team:Red\n"},
         2},
        // A trigger plan whose game plan fails is taken out again.
        {"BeginPlan EndPlan BeginTriggerPlan Name A Priority 1 Trigger GloballyAware EndTriggers Plan "
         "EndPlan",
         false,
         {"TEAMMISSIONDATA:: LoadTriggerPlan: Error loading trigger plan. \n",
          "METeamMissionData: Error loading trigger plan for team: Red\n"},
         2},
        // So is one whose header fails, without a line of its own.
        {"BeginPlan EndPlan BeginTriggerPlan Name A Priority 1 EndTriggers BeginPlan EndPlan EndTriggerPlan",
         false,
         {"METeamMissionData: Error loading trigger plan for team: Red\n"},
         2},
        {"BeginPlan EndPlan", false, {"METeamMissionData: LoadTeamPlan: Problem parsing file\n"}, 2},
        {"BeginPlan MoveTo 1 2", false, {"METeamMissionData: LoadTeamPlan: Problem parsing file\n"}, 2},
        {"BeginPlan EndPlan BeginTriggerPlan Name A Priority 1 Trigger GloballyAware EndTriggers BeginPlan "
         "EndPlan Stop",
         false,
         {"TeamMissionData: LoadTriggerPlan: End Trigger plan not found. \n",
          "METeamMissionData: Error loading trigger plan for team: Red\n"},
         3},
        // A trigger plan cut short is taken out again before the failure goes up.
        {"BeginPlan EndPlan BeginTriggerPlan Name A Priority",
         false,
         {"METeamMissionData: LoadTeamPlan: Problem parsing file\n"},
         2},
    };
    // In the "Stop" case the trigger plan reads fully but EndTriggerPlan is missing. Two lines are
    // logged and, unlike the other trigger failures, the plan stays, leaving 3. Cases that end
    // without EndTeamPlan log only the parsing line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qvtest::LogCapture log;
        METeamMissionData team;
        // The team name is set so each failure line can name the team.
        team.mName = "Red";
        EXPECT_EQ(LoadTeamPlan(c.text, team), c.result);
        EXPECT_EQ(log.Lines(), c.log);
        EXPECT_EQ(team.GetPlanCount(), c.plans);
    }
}

TEST_F(TeamTest, ValidationLinesAndHeadings) {
    FakeEditorHost host;
    CharacterTable characters;
    // A plan heading goes after the heading of the mission's section.
    host.errors = {"Team errors:"};

    METeamMissionData lonely;
    lonely.mName = "Lonely";
    // host.teams counts teams by name; a count of 1 leaves the name unique, and 2 later triggers
    // the not-unique line.
    host.teams["Lonely"] = 1;
    // A start location is added so the only error is the empty member list. It is reported under
    // the team heading, with no plan heading.
    lonely.GetPlan(0)->mStartLocations.push_back(new MEPlanMapPoint);
    EXPECT_FALSE(lonely.Validate());
    EXPECT_EQ(host.errors, (std::vector<std::string>{"Team errors:", "Errors for team: Lonely...",
                                                     "Error: No members on team."}));
    // errorsPresent is set once any error line is added.
    EXPECT_TRUE(host.errorsPresent);

    // Twice the name, no start location, two radio steps with one member without a radio.
    host.errors = {"Team errors:"};
    host.teams["Twin"] = 2;
    METeamMissionData twin;
    twin.mName = "Twin";
    twin.mOwner = &characters;
    auto quiet = std::make_unique<MECharacterData>("Terrorist", &twin);
    quiet->mName = "Quiet";
    // The table holds each member, and the team keeps the pointer that Add returns.
    twin.mMembers.Append(characters.Add(std::move(quiet)));
    auto talker = std::make_unique<MECharacterData>("Terrorist", &twin);
    talker->mName = "Talker";
    talker->mRadioType = 1;
    twin.mMembers.Append(characters.Add(std::move(talker)));
    // Two radio steps in the default plan give Quiet, whose radio type is left unset, one line per
    // step. Talker, with type 1, gives none.
    twin.GetPlan(1)->InsertStep(new MEUseRadioPlanStep, -1);
    twin.GetPlan(1)->InsertStep(new MEUseRadioPlanStep, -1);
    EXPECT_FALSE(twin.Validate());
    // Plan errors get their own "Errors in plan" heading, placed after the team heading and the
    // team's own error.
    EXPECT_EQ(host.errors, (std::vector<std::string>{
                               "Team errors:",
                               "Errors for team: Twin...",
                               "Error: Name is not unique.",
                               "Errors in plan: Start Locations...",
                               "Error: No starting locations.",
                               "Character Quiet has a radio plan step when they have to radio.",
                               "Character Quiet has a radio plan step when they have to radio.",
                           }));

    // Everyone with a radio: nothing to say.
    host.errors.clear();
    host.teams["Twin"] = 1;
    // Member 0 in the table is Quiet. Giving it a radio, adding a start location and making the
    // name count 1 remove every error, and with no errors the team heading is not written either.
    characters.GetCharacter(0)->mRadioType = 2;
    twin.GetPlan(0)->mStartLocations.push_back(new MEPlanMapPoint);
    EXPECT_TRUE(twin.Validate());
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(TeamTest, CopyIsDeepAndLeavesMembersAndOwner) {
    FakePlanMap map;
    METeamMissionData source;
    CharacterTable characters;
    ASSERT_TRUE(ReadBlock(qvtest::ReadFileBytes(missiontest::GoldenFile("team.txt")), source, characters));
    const std::string before = Written(source);

    METeamMissionData copy;
    copy = source;
    // Assignment copies plans and fields but not members or owner, so these are added back before
    // the written text is compared.
    EXPECT_EQ(copy.mMembers.Count(), 0);
    EXPECT_EQ(copy.mOwner, nullptr);
    copy.mOwner = &characters;
    for (int32_t m = 0; m < source.mMembers.Count(); ++m)
        copy.mMembers.Append(source.mMembers[m]);
    EXPECT_EQ(Written(copy), before);

    // Changing every part of the copy leaves the source as it was.
    copy.mName = "Bravo";
    copy.mKind = METeamMissionData::Hostage;
    // Start locations are held as raw pointers. The deep copy gives the copy its own point
    // objects, so moving one leaves the source's text unchanged.
    copy.GetPlan(0)->mStartLocations[0]->mPosition.x = 999.0f;
    copy.GetPlan(1)->mSteps.clear();
    copy.GetPlan(2)->mName = "Changed";
    // Deleting a plan in the copy must not reach the source's plan list.
    copy.DeletePlan(3);
    EXPECT_EQ(Written(source), before);
    EXPECT_NE(copy.GetPlan(0)->mStartLocations[0], source.GetPlan(0)->mStartLocations[0]);

    METeamMissionData& self = copy; // through a reference, so the compiler lets it stand
    // Assigning a team to itself must keep its contents, here the new name.
    copy = self;
    EXPECT_EQ(copy.mName, "Bravo");
}

TEST_F(TeamTest, HideThenRestoreBringsBackEveryPlan) {
    FakePlanMap map;
    METeamMissionData team;
    CharacterTable characters;
    ASSERT_TRUE(ReadBlock(qvtest::ReadFileBytes(missiontest::GoldenFile("team.txt")), team, characters));
    // Plan 2 is hidden first, so restoring has a mixed state to bring back.
    team.HidePlan(2);
    // Collects, plan by plan, the plan flag, then each start marker, then each path point marker.
    // A change in any single marker therefore changes the vector.
    auto markers = [&team] {
        std::vector<bool> hidden;
        for (const auto& plan : team.mPlans) {
            hidden.push_back(plan->mHidden);
            for (const MEPlanMapPoint* p : plan->mStartLocations)
                hidden.push_back(p->mMarker.mModel->mHidden);
            for (const auto& step : plan->mSteps)
                if (MEPlanMapPath* path = step->GetPoints())
                    for (const MEPlanMapPoint* p : *path)
                        hidden.push_back(p->mMarker.mModel->mHidden);
        }
        return hidden;
    };
    const std::vector<bool> before = markers();
    // Hiding sets every plan's flag. Restoring must give back the exact flag vector, keeping plan
    // 2 hidden and plan 1 shown.
    team.SaveVisibilityAndHide();
    for (const auto& plan : team.mPlans)
        EXPECT_TRUE(plan->mHidden);
    team.RestoreVisibility();
    EXPECT_EQ(markers(), before);
    EXPECT_TRUE(team.IsPlanHidden(2));
    EXPECT_FALSE(team.IsPlanHidden(1));
}

/*
 * Checks RulesOfEngagement against rules written out in the tests themselves: the mode and speed
 * word tables, the presets, parsing a word, each derived classification over all 30 mode/speed
 * pairs, cycling, and the timed alert. FakeClock stands in as the plan scene services for as long
 * as it lives, so a test can set scene time directly. With builds a value whose mode and speed are
 * set by hand while every other field keeps its default.
 */
#include "mission/RulesOfEngagement.h"
#include "mission/PlanSceneServices.h"

#include <gtest/gtest.h>

namespace {

// Registers itself in its constructor and unregisters in its destructor, so the alert test sees
// its clock only within that test's scope. GetTime returns whatever the test last put in now, and
// FindLevelAt never finds a level.
class FakeClock : public PlanSceneServices {
public:
    FakeClock() { SetPlanSceneServices(this); }
    ~FakeClock() override { SetPlanSceneServices(nullptr); }
    SimLevel* FindLevelAt(const Vector3&) override { return nullptr; }
    float GetTime() override { return now; }
    float now = 0.0f;
};

// Starts from a default-constructed value and overwrites only mode and speed, so mCounter and
// mAlert keep their defaults.
RulesOfEngagement With(int32_t mode, int32_t speed) {
    RulesOfEngagement roe;
    roe.mMode = mode;
    roe.mSpeed = speed;
    return roe;
}

} // namespace

// A word's index is its number in the file. Lookup is case-sensitive ("blitz" gives -1), and an
// index out of range in either direction gives nullptr.
TEST(RulesOfEngagement, WordTablesKeepTheFileNumbers) {
    const char* modes[] = {"Engage", "SilentEngage", "Recon",           "Escort",  "Investigate",
                           "Defend", "Advance",      "TerroristEscort", "Hostage", "HostageCaptive"};
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(RulesOfEngagement::FindModeWord(modes[i]), i);
        EXPECT_STREQ(RulesOfEngagement::ModeWord(i), modes[i]);
    }
    EXPECT_EQ(RulesOfEngagement::FindSpeedWord("Cautious"), 0);
    EXPECT_EQ(RulesOfEngagement::FindSpeedWord("Normal"), 1);
    EXPECT_EQ(RulesOfEngagement::FindSpeedWord("Blitz"), 2);
    EXPECT_EQ(RulesOfEngagement::FindSpeedWord("blitz"), -1);
    EXPECT_EQ(RulesOfEngagement::ModeWord(10), nullptr);
    EXPECT_EQ(RulesOfEngagement::SpeedWord(-1), nullptr);
}

TEST(RulesOfEngagement, PresetsGiveTheirModeAtNormalSpeed) {
    struct Case {
        int32_t preset, mode;
    };
    // Presets 0, 1 and 2 give modes 0, 4 and 8; any other preset, such as 3 or -7, falls back to
    // mode 0.
    for (const Case c : {Case{0, 0}, Case{1, 4}, Case{2, 8}, Case{3, 0}, Case{-7, 0}}) {
        SCOPED_TRACE(c.preset);
        RulesOfEngagement roe(c.preset);
        EXPECT_EQ(roe.mMode, c.mode);
        EXPECT_EQ(roe.mSpeed, 1);
        EXPECT_EQ(roe.mCounter, 0);
        EXPECT_FALSE(roe.mAlert);
    }
}

// A mode word applies only within the character's own family. Preset 1 (mode 4) takes "Defend" (5)
// but ignores "Engage", and preset 0 ignores "Investigate". Speed words apply in any family, while
// unknown, wrongly cased or empty words change nothing.
TEST(RulesOfEngagement, AWordNeverMovesACharacterIntoAnotherFamily) {
    struct Case {
        int32_t preset;
        const char* word;
        int32_t mode, speed;
    };
    const Case cases[] = {
        {1, "Engage", 4, 1},      {1, "Defend", 5, 1},         {1, "Blitz", 4, 2},  {1, "blitz", 4, 1},
        {1, "Sprint", 4, 1},      {2, "HostageCaptive", 9, 1}, {2, "Engage", 8, 1}, {0, "Recon", 2, 1},
        {0, "Investigate", 0, 1}, {0, "Cautious", 0, 0},       {0, "", 0, 1},       {2, "Cautious", 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        RulesOfEngagement roe(c.preset);
        roe.Parse(c.word);
        EXPECT_EQ(roe.mMode, c.mode);
        EXPECT_EQ(roe.mSpeed, c.speed);
    }
}

TEST(RulesOfEngagement, ClassificationsFollowModeAndSpeed) {
    // Every mode and speed, against the rules written out by hand.
    for (int32_t mode = 0; mode < 10; ++mode) {
        for (int32_t speed = 0; speed < 3; ++speed) {
            SCOPED_TRACE(testing::Message() << mode << "/" << speed);
            RulesOfEngagement roe = With(mode, speed);
            // Modes 4 to 7 form the terrorist family. For mode 2 at speed 1 the rules give Level
            // 0, quiet, hurried and SpeedLevel 2 - 1 = 1.
            const bool terrorist = mode >= 4 && mode <= 7;
            EXPECT_EQ(roe.IsEngageAtWalkingSpeed(), mode <= 1 && speed <= 1);
            EXPECT_EQ(roe.Level(), mode == 2 ? 0 : (speed == 2 || mode == 3 || terrorist) ? 1 : 2);
            EXPECT_EQ(roe.IsEscortMode(), mode == 3 || mode == 7);
            EXPECT_EQ(roe.IsQuiet(), (mode == 1 && speed == 0) || (mode == 2 && speed <= 1));
            EXPECT_EQ(roe.IsHurried(), mode != 4 && (speed == 2 || mode == 2));
            EXPECT_EQ(roe.IsNotAdvancingInBlitz(), !(mode == 6 && speed == 2));
            EXPECT_EQ(roe.SpeedLevel(), mode <= 3 ? 2 - speed : 0);
            EXPECT_EQ(roe.MayEngage(), mode == 0 || mode == 3 || terrorist);
            EXPECT_EQ(roe.MayEngageSilently(), mode == 0 || mode == 1 || mode == 3 || terrorist);
            EXPECT_EQ(roe.IsReconWithoutAlert(), mode == 2);
            EXPECT_EQ(RulesOfEngagement::IsTeamMemberMode(mode), mode <= 3);
            EXPECT_EQ(RulesOfEngagement::IsHostageMode(mode), mode >= 8);
        }
    }
}

// Mode 3 wraps to 0, and speed 2 wraps to 0 while clearing the counter (5 to 0). Going from speed
// 0 to 1 keeps it (3 stays 3), and a terrorist mode is left unchanged by the team-member cycle.
TEST(RulesOfEngagement, CyclingWrapsAndBlitzToCautiousClearsTheCounter) {
    RulesOfEngagement roe = With(3, 2);
    roe.mCounter = 5;
    roe.NextTeamMemberMode();
    EXPECT_EQ(roe.mMode, 0);
    roe.NextSpeed();
    EXPECT_EQ(roe.mSpeed, 0);
    EXPECT_EQ(roe.mCounter, 0);
    roe.mCounter = 3;
    roe.NextSpeed();
    EXPECT_EQ(roe.mSpeed, 1);
    EXPECT_EQ(roe.mCounter, 3);

    RulesOfEngagement terrorist = With(5, 1);
    terrorist.NextTeamMemberMode();
    EXPECT_EQ(terrorist.mMode, 5);
}

// Started at 100, the alert still holds at exactly 110 and is gone at 110.5, which also clears
// mAlert. Moving the clock back to 101 does not revive it, and during the alert MayEngage is true
// even for Recon.
TEST(RulesOfEngagement, AnAlertLastsTenSecondsOfSceneTimeThenClears) {
    FakeClock clock;
    RulesOfEngagement roe = With(RulesOfEngagement::Recon, 1);
    clock.now = 100.0f;
    roe.StartAlert();
    EXPECT_TRUE(roe.MayEngage());
    clock.now = 110.0f;
    EXPECT_TRUE(roe.IsRecentlyAlerted());
    clock.now = 110.5f;
    EXPECT_FALSE(roe.IsRecentlyAlerted());
    EXPECT_FALSE(roe.mAlert);
    clock.now = 101.0f;
    EXPECT_FALSE(roe.IsRecentlyAlerted()) << "cleared until the next alert";
    roe.StartAlert();
    EXPECT_TRUE(roe.IsRecentlyAlerted());
}

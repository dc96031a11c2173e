/*
 * Exercises MEPlan through its text formats and its editing calls. Small helpers wrap a string in
 * a Parser for loading, or collect a plan's saved text into a string, so a test can compare whole
 * blocks exactly. Trigger headers and start-location blocks are checked for round trips and for
 * how each malformed input ends: false, a partial result, a log line or a thrown
 * Parser::ReadException. A FakePlanMap declared in a test is reached by the plan without being
 * passed to it, and it records the calls made while points are created. Step insertion,
 * validation, deep copies and marker visibility are covered last.
 */
#include "tests/mission/FakePlanMap.h"

#include "foundation/FastSqrt.h"
#include "foundation/Parser.h"
#include "mission/MEPlan.h"
#include "mission/MEPlanSteps.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using missiontest::FakeEditorHost;
using missiontest::FakePlanMap;

namespace {

class MEPlanTest : public testing::Test {
protected:
    // Runs before every test body, so each test starts with the square-root tables set up.
    void SetUp() override { InitSqrtTables(); }
};

std::string SaveTriggers(const MEPlan& plan) {
    std::ostringstream out;
    plan.SaveTriggers(out);
    return out.str();
}

std::string SaveStart(const MEPlan& plan) {
    std::ostringstream out;
    plan.SaveStartLocations(out);
    return out.str();
}

// Gives back the plan's own success flag. A Parser::ReadException thrown on cut-short text is not
// caught here, which the truncated cases below rely on.
bool LoadTriggers(MEPlan& plan, const std::string& text) {
    std::istringstream in(text);
    Parser parser(in);
    return plan.LoadTriggers(parser);
}

bool LoadStart(MEPlan& plan, const std::string& text) {
    std::istringstream in(text);
    Parser parser(in);
    return plan.LoadStartLocations(parser);
}

} // namespace

// ---- Trigger-plan header ------------------------------------------------------------------

TEST_F(MEPlanTest, TriggerHeaderOfEveryKindRoundTrips) {
    // Has one line per trigger word, in the order the saver writes them, so saving the loaded plan
    // must reproduce this text exactly.
    const std::string header = "Name \"Alarm Plan\"\n"
                               "RemoveSamePriorityTriggers\n"
                               "Priority 3\n"
                               "Trigger GloballySuspicious\n"
                               "Trigger GloballyAware\n"
                               "Trigger SuspiciousThreat\n"
                               "Trigger DistantThreat\n"
                               "Trigger ImmediateThreat\n"
                               "Trigger DeadlyThreat\n"
                               "Trigger Time 30.5\n"
                               "Trigger ThreatInZone 4\n"
                               "Trigger Sound Environment\n"
                               "Trigger Sound Alarm\n"
                               "Trigger Sound BulletHit\n"
                               "Trigger Sound Combat\n"
                               "Trigger Sound Door\n"
                               "Trigger Sound Explosion\n"
                               "Trigger Sound Footstep\n"
                               "Trigger Sound Gunfire\n"
                               "Trigger Sound Speech\n"
                               "EndTriggers\n";
    MEPlan plan;
    ASSERT_TRUE(LoadTriggers(plan, header));
    EXPECT_EQ(plan.mName, "Alarm Plan");
    EXPECT_TRUE(plan.mRemoveSamePriorityTriggers);
    EXPECT_EQ(plan.mPriority, 3);
    // Six plain threat words, one Time line, one ThreatInZone line and nine Sound lines make 17
    // triggers.
    ASSERT_EQ(plan.mTriggers.size(), 17u);
    // Pins the fields as the loader sets them: GloballyAware loads as kind 1 with value 2, and the
    // Time trigger keeps 30.5 seconds.
    EXPECT_EQ(plan.mTriggers[1]->mKind, 1);
    EXPECT_EQ(plan.mTriggers[1]->mValue, 2);
    EXPECT_EQ(plan.mTriggers[5]->mValue, 4);
    EXPECT_EQ(plan.mTriggers[6]->mKind, 3);
    EXPECT_EQ(plan.mTriggers[6]->mSeconds, 30.5f);
    EXPECT_EQ(plan.mTriggers[7]->mValue, 4);
    EXPECT_EQ(plan.mTriggers[16]->mValue, 8);
    EXPECT_EQ(SaveTriggers(plan), header);

    MEPlan copy;
    // Assignment must clone each trigger: the copy saves the same text, and changing the copy's
    // first trigger to 2 leaves the source at 1.
    copy = plan;
    EXPECT_EQ(SaveTriggers(copy), header);
    copy.mTriggers[0]->mValue = 2;
    EXPECT_EQ(plan.mTriggers[0]->mValue, 1);

    // A plan never named saves as "Trigger". The RemoveSamePriorityTriggers line is left out while
    // the flag is false, and 30.0 seconds is written as 30.
    MEPlan plain;
    plain.mPriority = 0;
    plain.mTriggers.push_back(std::make_unique<TimeTrigger>(30.0f));
    EXPECT_EQ(SaveTriggers(plain), "Name \"Trigger\"\nPriority 0\nTrigger Time 30\nEndTriggers\n");
}

// Each case also pins what a failure leaves behind. After Name, the next word becomes the name
// even if it is a keyword, so "Name Priority 2" names the plan Priority and then fails on 2.
// Priority -1 is stored yet rejected. An unknown word after Trigger is skipped (Weather), while an
// unknown Sound word fails. A header with no triggers fails. RemoveSamePriorityTriggers placed
// before Name fails before the name is read.
TEST_F(MEPlanTest, InvalidTriggerHeadersBehaveAsWritten) {
    struct Case {
        const char* text;
        bool result;
        const char* name;
        int32_t priority;
        size_t triggers;
    };
    const Case cases[] = {
        {"Priority 2 Trigger Time 30 EndTriggers", true, "Trigger", 2, 1},
        {"Name Priority 2 Trigger Time 30 EndTriggers", false, "Priority", 0, 0},
        {"Priority 1 Trigger Sound Thunder EndTriggers", false, "Trigger", 1, 0},
        {"Priority -1 Trigger Time 30 EndTriggers", false, "Trigger", -1, 0},
        {"Priority 1 Trigger Time 5 Time 6 EndTriggers", false, "Trigger", 1, 1},
        {"Priority 1 Trigger Weather Trigger GloballyAware EndTriggers", true, "Trigger", 1, 1},
        {"Priority 1 EndTriggers", false, "Trigger", 1, 0},
        {"Name X priority 1 EndTriggers", false, "X", 0, 0},
        {"RemoveSamePriorityTriggers Name X Priority 1 EndTriggers", false, "Trigger", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MEPlan plan;
        EXPECT_EQ(LoadTriggers(plan, c.text), c.result);
        EXPECT_EQ(plan.mName, c.name);
        EXPECT_EQ(plan.mPriority, c.priority);
        EXPECT_EQ(plan.mTriggers.size(), c.triggers);
    }
    // Text that stops where a value or keyword is still needed throws out of LoadTriggers instead
    // of returning false, even for the empty string.
    for (const char* text : {"", "Name", "Priority", "Priority 1 Trigger", "Priority 1 Trigger Time",
                             "Priority 1 Trigger Sound", "Priority 1 Trigger GloballyAware"}) {
        SCOPED_TRACE(text);
        MEPlan plan;
        EXPECT_THROW(LoadTriggers(plan, text), Parser::ReadException);
    }
}

// ---- Start locations ----------------------------------------------------------------------

TEST_F(MEPlanTest, EveryStartHeadingSurvivesReadAndWrite) {
    FakePlanMap map;
    // Point h sits at (h, 0, -h) with heading h, so h = 3 is the line "\t3 0 -3 3". Identical
    // saved text shows that every heading survives being turned into a rotation and back.
    std::string block = "256\t// Number Starting Locations\n";
    for (int h = 0; h < 256; ++h)
        block += "\t" + std::to_string(h) + " 0 " + std::to_string(-h) + " " + std::to_string(h) + "\n";
    MEPlan plan;
    plan.mStartLocationsPlan = true;
    ASSERT_TRUE(LoadStart(plan, block));
    ASSERT_EQ(plan.mStartLocations.size(), 256u);
    EXPECT_EQ(SaveStart(plan), block);
    // A start-location plan comes out of loading hidden.
    EXPECT_TRUE(plan.mHidden);
    // The first three calls the plan makes on the map must come in this order.
    EXPECT_EQ(map.calls[0], "path");
    EXPECT_EQ(map.calls[1], "mode 3");
    EXPECT_EQ(map.calls[2], "start");

    // 64 faces +x: the marker turns the forward direction (0, 0, 1) onto (1, 0, 0).
    Vector3 facing;
    plan.mStartLocations[64]->mMarker.mModel->mRotation.Rotate(facing, Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(facing.x, 1.0f, 1e-5f);
    EXPECT_NEAR(facing.z, 0.0f, 1e-5f);
}

// One turn about the vertical axis covers headings 0 to 255. A quarter turn gives 64, minus a
// quarter gives 192, and 45 steps of 2π/256 give 45.
TEST_F(MEPlanTest, StartHeadingIsDefinedForEveryRotation) {
    struct Case {
        Vector3 axis;
        float angle;
        int32_t heading;
    };
    const float quarter = 1.57079632679f;
    const Case cases[] = {
        {{0, 1, 0}, 0.0f, 0},       {{0, 1, 0}, quarter, 64},
        {{0, 1, 0}, -quarter, 192}, {{0, 1, 0}, 2.0f * quarter, 128},
        {{0, 1, 0}, -0.001f, 0}, // just below a full turn rounds to 0, not 256
        {{1, 0, 0}, quarter, 0}, // forward turned straight down: no direction on the floor
        {{1, 0, 0}, -quarter, 0},   {{0, 1, 0}, 45.0f * 6.28318530718f / 256.0f, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        Quaternion q;
        q.FromAxisAngle(c.axis, c.angle);
        EXPECT_EQ(MEPlan::StartLocationHeading(q), c.heading);
    }
    // Tilted a little off the floor in every direction: still a heading in range.
    for (int i = 0; i < 1000; ++i) {
        Quaternion yaw, tilt, q;
        yaw.FromAxisAngle(Vector3(0, 1, 0), static_cast<float>(i) * 0.00628f);
        tilt.FromAxisAngle(Vector3(1, 0, 0), 1.5707f + static_cast<float>(i % 7) * 1e-5f);
        Quaternion::Multiply(q, yaw, tilt);
        const int32_t h = MEPlan::StartLocationHeading(q);
        EXPECT_GE(h, 0);
        EXPECT_LE(h, 255);
    }
}

TEST_F(MEPlanTest, StartLocationBlockEdges) {
    FakePlanMap map;
    {
        MEPlan plan;
        plan.mStartLocationsPlan = true;
        // A count of zero loads nothing, makes no map calls and saves only the count line.
        // Validate then fails with a single error.
        ASSERT_TRUE(LoadStart(plan, "0"));
        EXPECT_TRUE(plan.mStartLocations.empty());
        EXPECT_TRUE(map.calls.empty());
        EXPECT_EQ(SaveStart(plan), "0\t// Number Starting Locations\n");
        FakeEditorHost host;
        EXPECT_FALSE(plan.Validate());
        EXPECT_EQ(host.errors, (std::vector<std::string>{"Error: No starting locations."}));
    }
    {
        MEPlan plan;
        EXPECT_FALSE(LoadStart(plan, "-1 1 2 3 0"));
        EXPECT_TRUE(plan.mStartLocations.empty());
    }
    {
        // Over no level the plan map makes no point; the others still come.
        map.refused = {Vector3(4, 5, 6)};
        MEPlan plan;
        // The call still succeeds with the refused point dropped, and the saved count becomes 1.
        ASSERT_TRUE(LoadStart(plan, "2 4 5 6 0 7 8 9 64"));
        ASSERT_EQ(plan.mStartLocations.size(), 1u);
        EXPECT_EQ(SaveStart(plan), "1\t// Number Starting Locations\n\t7 8 9 64\n");
    }
    {
        qvtest::LogCapture log;
        MEPlan plan;
        // One full point is read, and the second runs out after "4 5". The call returns false with
        // one log line instead of throwing, unlike the trigger header.
        EXPECT_FALSE(LoadStart(plan, "2000000000 1 2 3 0 4 5"));
        EXPECT_EQ(plan.mStartLocations.size(), 1u) << "the points read so far stay";
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{"MEPlan: LoadStartLocations: Problem parsing file\n"}));
    }
}

// ---- Steps, validation and copies ---------------------------------------------------------

TEST_F(MEPlanTest, InsertStepPositions) {
    struct Case {
        int32_t position;
        bool taken;
        int index; // where the new step lands
    };
    // Against three existing steps: -1 appends at index 3, 0 and 2 insert at that index, and -5
    // lands at the front. Positions 3 and 9 are refused, so appending works only through -1.
    const Case cases[] = {{-1, true, 3}, {0, true, 0},   {2, true, 2},
                          {-5, true, 0}, {3, false, -1}, {9, false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        MEPlan plan;
        for (int i = 0; i < 3; ++i)
            plan.InsertStep(new MEUseRadioPlanStep, -1);
        auto* step = new MESurrenderPlanStep;
        EXPECT_EQ(plan.InsertStep(step, c.position), c.taken);
        // A refused step stays with the caller, which must delete it. A taken step is held by
        // mSteps.
        if (!c.taken) {
            EXPECT_EQ(plan.mSteps.size(), 3u);
            delete step;
            continue;
        }
        EXPECT_EQ(plan.mSteps[static_cast<size_t>(c.index)].get(), step);
        // Taking the step back out returns the plan to three steps.
        plan.RemoveStep(step);
        EXPECT_EQ(plan.mSteps.size(), 3u);
    }
    MEPlan empty;
    auto* only = new MEUseRadioPlanStep;
    EXPECT_TRUE(empty.InsertStep(only, -1));
    EXPECT_EQ(empty.mSteps.front().get(), only);
    // FindEndToken gives null until an MEEndTokenPlanStep is present, and then returns that step.
    EXPECT_EQ(empty.FindEndToken(), nullptr);
    empty.InsertStep(new MEEndTokenPlanStep, -1);
    EXPECT_EQ(empty.FindEndToken(), empty.mSteps[1].get());
}

TEST_F(MEPlanTest, ValidationRunsEveryStepInOrder) {
    FakeEditorHost host;
    MEPlan plan;
    plan.mTriggerPlan = true;
    plan.mName = "Night";
    plan.InsertStep(new MEPatrolPathPlanStep, -1);
    plan.InsertStep(new MEActivateTeamPlanStep, -1);
    // Each step reports its line in step order, and the plan-level line naming the trigger plan
    // with no triggers comes last.
    EXPECT_FALSE(plan.Validate());
    EXPECT_EQ(host.errors, (std::vector<std::string>{"Error: Path has zero points.",
                                                     "Error: Activate Team, [None] not found.",
                                                     "Error: Trigger Plan: Night has no triggers."}));
    // Names holding a quote or a line break are refused, because the name is saved between quotes
    // on a single Name line.
    EXPECT_FALSE(plan.SetName("say \"hi\""));
    EXPECT_FALSE(plan.SetName("two\nlines"));
    EXPECT_TRUE(plan.SetName("Dawn Raid"));
    EXPECT_EQ(plan.mName, "Dawn Raid");
}

TEST_F(MEPlanTest, CopyIsDeepAndVisibilityIsSavedAndRestored) {
    FakePlanMap map;
    MEPlan source;
    source.mTriggerPlan = true;
    source.mName = "Copy Me";
    source.mPriority = 4;
    source.mTriggers.push_back(std::make_unique<ZoneTrigger>(7));
    auto* guard = new MEGuardSpotPlanStep;
    guard->mDuration = 12;
    source.InsertStep(guard, -1);
    MEPlan copy;
    // Assignment clones each step: the copy holds a different object, and setting its duration to
    // 3 leaves the source guard at 12.
    copy = source;
    ASSERT_EQ(copy.mSteps.size(), 1u);
    EXPECT_NE(copy.mSteps[0].get(), guard);
    static_cast<MEGuardSpotPlanStep*>(copy.mSteps[0].get())->mDuration = 3;
    EXPECT_EQ(guard->mDuration, 12);
    EXPECT_EQ(copy.mName, "Copy Me");
    EXPECT_EQ(copy.mPriority, 4);
    EXPECT_TRUE(copy.mTriggerPlan);
    ASSERT_EQ(copy.mTriggers.size(), 1u);
    EXPECT_EQ(copy.mTriggers[0]->mKind, 4);
    EXPECT_EQ(copy.mTriggers[0]->mValue, 7);
    // CloneTrigger returns null for a trigger of kind 6.
    EXPECT_EQ(MEPlan::CloneTrigger(METrigger(6, 0)), nullptr);

    MEPlan start;
    start.mStartLocationsPlan = true;
    ASSERT_TRUE(LoadStart(start, "1 1 2 3 0"));
    EXPECT_TRUE(start.mStartLocations[0]->mMarker.mModel->mHidden);
    start.Show();
    EXPECT_FALSE(start.mStartLocations[0]->mMarker.mModel->mHidden);
    // SaveVisibilityAndHide records the shown state before hiding, so RestoreVisibility brings
    // plan and marker back to shown, not to the hidden state they had after loading.
    start.SaveVisibilityAndHide();
    EXPECT_TRUE(start.mHidden);
    EXPECT_TRUE(start.mStartLocations[0]->mMarker.mModel->mHidden);
    start.RestoreVisibility();
    EXPECT_FALSE(start.mHidden);
    EXPECT_FALSE(start.mStartLocations[0]->mMarker.mModel->mHidden);
}

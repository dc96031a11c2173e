/*
 * Tests conversion between the game's Plan elements and the editor's MEPlan steps. Read parses
 * plan text into a Plan, ImportPlan turns its elements into steps, and SavePlan writes the steps
 * back as text for comparison. Steps reduces a step list to a short string, so that tests can
 * check grouping, such as how many waypoints one path gathered or which loop flag a token has.
 * Each import runs with a FakePlanMap alive, whose recorded calls show a path drawn with green for
 * a default plan and with gold for a trigger plan.
 */
#include "tests/mission/FakePlanMap.h"

#include "foundation/Parser.h"
#include "mission/MEPlan.h"
#include "mission/MEPlanSteps.h"
#include "mission/Plan.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

using missiontest::FakeEditorHost;
using missiontest::FakePlanMap;

namespace {

std::unique_ptr<Plan> Read(const std::string& text) {
    auto plan = std::make_unique<Plan>();
    std::istringstream in(text);
    Parser parser(in);
    // A failed parse is reported through EXPECT, but the partly loaded plan is still returned to
    // the caller.
    EXPECT_TRUE(plan->Load(parser, false)) << text;
    return plan;
}

std::string Save(const MEPlan& plan, bool withInitialRules) {
    std::ostringstream out;
    plan.SavePlan(out, withInitialRules);
    return out.str();
}

// The steps in a short form: kind, then what tells steps of that kind apart.
std::string Steps(const MEPlan& plan) {
    std::string out;
    for (const auto& step : plan.mSteps) {
        if (!out.empty())
            out += ", ";
        switch (step->mType) {
        case MEPlanStepType::PatrolPath:
            // A patrol path shows its waypoint count; consecutive moves and waypoint actions fold
            // into one path step.
            out += "Path(" + std::to_string(static_cast<MEPatrolPathPlanStep&>(*step).mPoints.size()) + ")";
            break;
        case MEPlanStepType::BeginToken:
            // The loop flag tells PlanLoop (1) from PlanTrack (0), as the imports below show.
            out += "Begin(" + std::to_string(static_cast<METokenPlanStep&>(*step).mLoop) + ")";
            break;
        case MEPlanStepType::EndToken:
            out += "End(" + std::to_string(static_cast<METokenPlanStep&>(*step).mLoop) + ")";
            break;
        case MEPlanStepType::ChangeROE: {
            const auto& roe = static_cast<MEChangeROEPlanStep&>(*step);
            out += "ROE(" + std::to_string(roe.mMode) + "," + std::to_string(roe.mSpeed) + ")";
            break;
        }
        case MEPlanStepType::GuardSpot:
            out += "Guard(" + std::to_string(static_cast<MEGuardSpotPlanStep&>(*step).mDuration) + ")";
            break;
        case MEPlanStepType::BeginEscortHostage:
            out += "BeginEscort";
            break;
        case MEPlanStepType::EndEscortHostage:
            out += "EndEscort";
            break;
        default:
            // Kinds without a distinguishing field show their display name.
            out += step->GetTypeName();
            break;
        }
    }
    return out;
}

} // namespace

// Every element kind that a step stands for, in the written form: imported and saved again it
// comes back byte for byte.
TEST(MEPlanConversion, EverySupportedElementSurvivesImportAndSave) {
    const std::string text = "BeginPlan\n"
                             "ROE Recon\n"
                             "ROE Blitz\n"
                             "MoveTo 1 2 3 0\n"
                             "MoveTo 4 5 6 1\n"
                             "GrenadeRoom Flashbang -1 7 8 9 \n"
                             "GrenadeRoom Fragmentation -1 10 11 12 \n"
                             "SetBreachingCharge 13 14 15\n"
                             "Snipe 1 1 1 16 17 18 -1\n"
                             "Cover 2 2 2  19 20 21 -1\n"
                             "Defend 22 23 24  -1\n"
                             "ROE Engage\n"
                             "ROE Cautious\n"
                             "SearchAndDestroy \"Ivan Petrov\"\n"
                             "ManipulateObject \"Bomb A\" \n"
                             "ActivateTeam \"Blue Team\"\n"
                             "TargetActor \"Truck\"\n"
                             "AddZone 12\n"
                             "RadioCheckIn\n"
                             "\t2 10 20\t// Check-in start times\n"
                             "\t60\t// Check-in Interval\n"
                             "PlayAnimation TerroristHandGesture1\n"
                             "PlaySound ThisIsIt\n"
                             "KillSelf BulletToChestBack\n"
                             "GuardSpot plus 5 1\n"
                             "UseRadio\n"
                             "Surrender\n"
                             "EngageHostagesOn\n"
                             "EngageHostagesOff\n"
                             "DetonateBreachingCharge\n"
                             "ClearZones\n"
                             "PatrolZones\n"
                             "PlanLoop\n"
                             "\tMoveTo 30 0 0 0\n"
                             "EndLoop\n"
                             "PlanTrack\n"
                             "\tMoveTo 31 0 0 0\n"
                             "EndTrack\n"
                             "EscortHostage \"Dr Marsh\"\n"
                             "\tBeginPlan\n"
                             "\tMoveTo 32 0 0 0\n"
                             "\tEndPlan\n"
                             "EndPlan\n";
    FakePlanMap map;
    auto game = Read(text);
    MEPlan plan;
    plan.ImportPlan(*game, true);
    // The leading ROE Recon, ROE Blitz pair is not a step. It sets the initial mode and speed (2
    // and 2), which SavePlan writes back first because withInitialRules is true.
    EXPECT_EQ(plan.mInitialMode, 2);
    EXPECT_EQ(plan.mInitialSpeed, 2);
    // Path(8) gathers the eight elements from the first MoveTo to Defend. The later
    // Engage/Cautious pair becomes ROE(0,0). Loops, tracks and the escort's nested plan each open
    // and close with their own token steps around a one-point path.
    EXPECT_EQ(Steps(plan),
              "Path(8), ROE(0,0), Search and Destroy, Manipulate Object, Activate Team, Target Actor, "
              "Add Zone, Radio Check-in, Play Animation, Play Sound, Kill Self, Guard(5), Use Radio, "
              "Surrender, Engage Hostage On, Engage Hostage Off, Detonate Charge, Clear Zones, "
              "Patrol Zones, Begin(1), Path(1), End(1), Begin(0), Path(1), End(0), BeginEscort, "
              "Path(1), EndEscort");
    EXPECT_EQ(Save(plan, true), text);
    // A plan left with mTriggerPlan unset draws its path with the green call and never with gold.
    EXPECT_NE(std::find(map.calls.begin(), map.calls.end(), "green"), map.calls.end());
    EXPECT_EQ(std::find(map.calls.begin(), map.calls.end(), "gold"), map.calls.end());
}

// What the two vocabularies cannot share: each case is one read plan body and the body the
// editor saves from it.
TEST(MEPlanConversion, DifferencesAreExactlyTheDocumentedOnes) {
    struct Case {
        const char* read;
        const char* saved;
    };
    // Snipe, Cover, Defend and fragmentation grenades lose their final number, which is written
    // back as -1. A smoke grenade keeps only its position, as a MoveTo. Wait and the short
    // GuardSpot form become GuardSpot plus with whole seconds and crouch 0. WaitFor, Sleep,
    // BreachDoor and ScanForThreats vanish, keeping only the elements the editor knows.
    const Case cases[] = {
        {"Snipe 1 1 1 2 2 2 7", "Snipe 1 1 1 2 2 2 -1\n"},
        {"Cover 1 1 1 2 2 2 7", "Cover 1 1 1  2 2 2 -1\n"},
        {"Defend 1 2 3 9", "Defend 1 2 3  -1\n"},
        {"GrenadeRoom Fragmentation 5 1 2 3", "GrenadeRoom Fragmentation -1 1 2 3 \n"},
        {"GrenadeRoom Smoke 4 1 2 3", "MoveTo 1 2 3 0\n"},
        {"Wait 5", "GuardSpot plus 5 0\n"},
        {"GuardSpot plus 2.9 1", "GuardSpot plus 2 1\n"},
        {"GuardSpot 7", "GuardSpot plus 7 0\n"},
        {"WaitFor 3 UseRadio Sleep BreachDoor 1 2 3 4 Surrender", "UseRadio\nSurrender\n"},
        {"ScanForThreats UseRadio", "UseRadio\n"},
        {"KillSelf Drowning", "KillSelf BulletToHeadFront\n"},
        {"PlayAnimation Wave", "PlayAnimation Wave\n"},
        {"PlaySound Yodel", "PlaySound Yodel\n"},
        {"AddZone -4", "AddZone -4\n"},
        {"ROE Hostage", "ROE Hostage\nROE Normal\n"},
        {"ROE Blitz ROE Recon ROE Cautious", "ROE Recon\nROE Cautious\n"},
        {"MoveTo 1 2 3 0 MoveTo 1 2 3 1", "MoveTo 1 2 3 0\n"},
        {"RadioCheckIn 0 5", "RadioCheckIn\n\t0\t// Check-in start times\n\t5\t// Check-in Interval\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        qvtest::LogCapture log;
        FakePlanMap map;
        auto game = Read(std::string("BeginPlan ") + c.read + " EndPlan");
        MEPlan plan;
        // In a trigger plan a leading ROE run becomes a step instead of initial rules, and Save
        // omits the initial rules, so each saved body holds only what the step list gives.
        plan.mTriggerPlan = true;
        plan.ImportPlan(*game, true);
        EXPECT_EQ(Save(plan, false), std::string("BeginPlan\n") + c.saved + "EndPlan\n");
    }
}

TEST(MEPlanConversion, ImportEdgeCases) {
    struct Case {
        const char* read;
        bool trigger;
        const char* steps;
        const char* saved; // with the initial rules for a default plan
    };
    // The same leading ROE run becomes initial rules in a default plan and a step in a trigger
    // plan, yet both save the same text. A GuardSpot splits the moves into two paths. A Sleep
    // inside a track is dropped, leaving an empty token pair, and the unquoted escort name Ann is
    // written quoted.
    const Case cases[] = {
        {"ROE Recon ROE Blitz MoveTo 1 2 3 0", false, "Path(1)", "ROE Recon\nROE Blitz\nMoveTo 1 2 3 0\n"},
        {"ROE Recon ROE Blitz MoveTo 1 2 3 0", true, "ROE(2,2), Path(1)",
         "ROE Recon\nROE Blitz\nMoveTo 1 2 3 0\n"},
        {"MoveTo 1 0 0 0 MoveTo 2 0 0 0 GuardSpot 4 MoveTo 3 0 0 0", true, "Path(2), Guard(4), Path(1)",
         "MoveTo 1 0 0 0\nMoveTo 2 0 0 0\nGuardSpot plus 4 0\nMoveTo 3 0 0 0\n"},
        {"PlanLoop MoveTo 1 0 0 0 MoveTo 2 0 0 0 EndLoop", true, "Begin(1), Path(2), End(1)",
         "PlanLoop\n\tMoveTo 1 0 0 0\n\tMoveTo 2 0 0 0\nEndLoop\n"},
        {"PlanTrack Sleep EndTrack", true, "Begin(0), End(0)", "PlanTrack\nEndTrack\n"},
        {"EscortHostage Ann BeginPlan MoveTo 1 0 0 0 EndPlan", true, "BeginEscort, Path(1), EndEscort",
         "EscortHostage \"Ann\"\n\tBeginPlan\n\tMoveTo 1 0 0 0\n\tEndPlan\n"},
        // The initial rules come only from the run at the very start of a default plan.
        {"MoveTo 1 0 0 0 ROE Recon", false, "Path(1), ROE(2,1)",
         "ROE Engage\nROE Normal\nMoveTo 1 0 0 0\nROE Recon\nROE Normal\n"},
        {"PlanLoop ROE Recon EndLoop", false, "Begin(1), ROE(2,1), End(1)",
         "ROE Engage\nROE Normal\nPlanLoop\n\tROE Recon\n\tROE Normal\nEndLoop\n"},
        {"PlanLoop PlanTrack EscortHostage B BeginPlan PlanLoop Sleep EndLoop EndPlan EndTrack EndLoop", true,
         "Begin(1), Begin(0), BeginEscort, Begin(1), End(1), EndEscort, End(0), End(1)",
         "PlanLoop\n\tPlanTrack\n\tEscortHostage "
         "\"B\"\n\tBeginPlan\n\tPlanLoop\nEndLoop\n\tEndPlan\nEndTrack\nEndLoop\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        FakePlanMap map;
        auto game = Read(std::string("BeginPlan ") + c.read + " EndPlan");
        MEPlan plan;
        plan.mTriggerPlan = c.trigger;
        plan.ImportPlan(*game, true);
        EXPECT_EQ(Steps(plan), c.steps);
        // Initial rules are written only for a default plan, hence !c.trigger. In the later
        // default cases the ROE step reads as (2,1), and its speed 1 is written as ROE Normal.
        EXPECT_EQ(Save(plan, !c.trigger), std::string("BeginPlan\n") + c.saved + "EndPlan\n");
        // Only imports that produced a path are checked for its colour call.
        if (std::string(c.steps).find("Path") != std::string::npos) {
            EXPECT_NE(std::find(map.calls.begin(), map.calls.end(), c.trigger ? "gold" : "green"),
                      map.calls.end());
        }
    }
}

TEST(MEPlanConversion, StepNestingRebuildsLevels) {
    // make appends steps built by NewPlanStep in order, setting the loop flag on token steps, with
    // no import. The saved text therefore shows how SavePlan pairs begins and ends on its own.
    auto make = [](std::initializer_list<std::pair<int32_t, int32_t>> steps) {
        auto plan = std::make_unique<MEPlan>();
        for (auto [type, loop] : steps) {
            MEPlanStep* step = NewPlanStep(type);
            if (type == MEPlanStepType::BeginToken || type == MEPlanStepType::EndToken)
                static_cast<METokenPlanStep*>(step)->mLoop = loop;
            plan->InsertStep(step, -1);
        }
        return plan;
    };
    using T = std::pair<int32_t, int32_t>;
    const T guard{MEPlanStepType::GuardSpot, 0}, radio{MEPlanStepType::UseRadio, 0},
        endToken{MEPlanStepType::EndToken, 1}, loop{MEPlanStepType::BeginToken, 1},
        track{MEPlanStepType::BeginToken, 0}, escort{MEPlanStepType::BeginEscortHostage, 0},
        endEscort{MEPlanStepType::EndEscortHostage, 0};
    struct Case {
        std::unique_ptr<MEPlan> plan;
        const char* saved;
    };
    // In these cases any end step closes the innermost open block whatever its kind. An end with
    // nothing open stops the body, so the steps after it are not written. Blocks still open close
    // at the end, and an escort with no name is written as [None].
    Case cases[] = {
        {make({guard, endToken, radio}), "GuardSpot plus 0 0\n"},
        {make({loop, guard, radio}), "PlanLoop\n\tGuardSpot plus 0 0\n\tUseRadio\nEndLoop\n"},
        {make({track, radio, endEscort, guard}), "PlanTrack\n\tUseRadio\nEndTrack\nGuardSpot plus 0 0\n"},
        {make({escort, radio, endToken, guard}),
         "EscortHostage \"[None]\"\n\tBeginPlan\n\tUseRadio\n\tEndPlan\nGuardSpot plus 0 0\n"},
        {make({loop, escort, radio, endToken, endEscort, guard}),
         "PlanLoop\n\tEscortHostage \"[None]\"\n\tBeginPlan\n\tUseRadio\n\tEndPlan\nEndLoop\nGuardSpot plus "
         "0 0\n"},
        {make({loop, endToken, endToken, radio}), "PlanLoop\nEndLoop\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        EXPECT_EQ(Save(*c.plan, false), std::string("BeginPlan\n") + c.saved + "EndPlan\n");
    }
}

TEST(MEPlanConversion, WaypointActionsChooseTheirElements) {
    FakePlanMap map;
    // The Snipe element becomes the third of five waypoints, with action 4 and its aim point as
    // focus.
    auto game = Read("BeginPlan MoveTo 0 0 0 0 MoveTo 10 0 0 1 Snipe 5 5 5 20 0 0 3 MoveTo 30 0 0 0 "
                     "MoveTo 40 0 0 0 EndPlan");
    MEPlan plan;
    plan.ImportPlan(*game, false);
    auto& path = static_cast<MEPatrolPathPlanStep&>(*plan.mSteps[0]);
    ASSERT_EQ(path.mPoints.size(), 5u);
    EXPECT_EQ(path.mPoints[2]->mAction, 4);
    EXPECT_EQ(path.mPoints[2]->mFocus.x, 5.0f);
    path.mPoints[3]->mAction = 8; // "Flashbang Anywhere"
    path.mPoints[4]->mAction = 7; // "Frag Anywhere"
    // Action 6 on the first point saves it as a Defend at that point.
    path.mPoints[0]->mAction = 6;
    // Expected body: point 1 as Defend, point 2 unchanged, the snipe point with -1 as its last
    // number, and no element from the two points given actions 8 and 7.
    EXPECT_EQ(Save(plan, false),
              "BeginPlan\nDefend 0 0 0  -1\nMoveTo 10 0 0 1\nSnipe 5 5 5 20 0 0 -1\nEndPlan\n");

    // A waypoint the plan map refuses gives no point, and its action does not land on the one
    // selected before.
    FakePlanMap refusing;
    refusing.refused = {Vector3(20, 0, 0)};
    MEPlan second;
    second.ImportPlan(*game, false);
    auto& kept = static_cast<MEPatrolPathPlanStep&>(*second.mSteps[0]);
    ASSERT_EQ(kept.mPoints.size(), 4u);
    // The refused point at x 20 was the snipe point, so the point now at index 1 (x 10) keeps
    // action 0 instead of taking the snipe's 4.
    EXPECT_EQ(kept.mPoints[1]->mAction, 0);
}

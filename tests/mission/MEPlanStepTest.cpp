/*
 * Tests single MEPlanStep kinds, apart from whole-plan import. It covers the factory, the elements
 * each step exports into a Plan, how each step imports elements, the ChangeSpeed and vehicle path
 * text blocks, validation messages and path copying. LoadPlan wraps a body in BeginPlan and
 * EndPlan and parses it, so a test can import from Head. Export runs ExportElements into a fresh
 * Plan and renders it with DumpPlan, whose text puts string values in brackets. RecordingList
 * records the calls CreatePlanStep makes on a step list, and FakeEditorHost and FakePlanMap take
 * the editor's and map's calls while a test runs.
 */
#include "tests/mission/FakePlanMap.h"
#include "tests/mission/PlanDump.h"

#include "foundation/Parser.h"
#include "mission/MEPlanEditorHost.h"
#include "mission/MEPlanSteps.h"
#include "mission/Plan.h"
#include "mission/PlanElements.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

using missiontest::DumpPlan;
using missiontest::FakeEditorHost;
using missiontest::FakePlanMap;

namespace {

std::unique_ptr<Plan> LoadPlan(const std::string& body) {
    auto plan = std::make_unique<Plan>();
    std::istringstream in("BeginPlan " + body + " EndPlan");
    Parser parser(in);
    EXPECT_TRUE(plan->Load(parser, false)) << body;
    return plan;
}

std::string Export(const MEPlanStep& step) {
    Plan plan;
    step.ExportElements(plan);
    return DumpPlan(plan);
}

class RecordingList : public MEPlanStepList {
public:
    void InsertItem(int32_t position, const char* text, MEPlanStep*) override {
        calls.push_back("insert " + std::to_string(position) + " " + text);
    }
    void AppendItem(const char* text, MEPlanStep*) override {
        calls.push_back(std::string("append ") + text);
    }
    void SelectItem(int32_t position) override { calls.push_back("select " + std::to_string(position)); }
    void NotifySelectionChanged() override { calls.push_back("changed"); }
    std::vector<std::string> calls;
};

} // namespace

TEST(MEPlanStep, FactoryMakesEveryKindWithItsDisplayName) {
    const char* names[] = {
        "Guard Spot",         "Patrol Path",     "Patrol Path",    "Change ROE",     "Manipulate Object",
        "Search and Destroy", "Change Speed",    "Begin Token",    "End Token",      "Begin Escort Hostage",
        "End Escort Hostage", "Activate Team",   "Use Radio",      "Radio Check-in", "Engage Hostage On",
        "Engage Hostage Off", "Detonate Charge", "Surrender",      "Target Actor",   "Add Zone",
        "Clear Zones",        "Patrol Zones",    "Play Animation", "Play Sound",     "Kill Self"};
    // Type numbers 0 to 24 each give a step whose mType is that number and whose display name is
    // the entry at that index. Only types 1 and 2, the two patrol paths, hold points.
    for (int32_t type = 0; type < 25; ++type) {
        std::unique_ptr<MEPlanStep> step(NewPlanStep(type));
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->mType, type);
        EXPECT_STREQ(step->GetTypeName(), names[type]);
        EXPECT_EQ(step->HasPoints(), type == 1 || type == 2);
    }
    RecordingList list;
    // Out-of-range types, both 25 and -1, give null and leave the list untouched.
    EXPECT_EQ(CreatePlanStep(&list, 0, 25), nullptr);
    EXPECT_EQ(CreatePlanStep(&list, 0, -1), nullptr);
    EXPECT_TRUE(list.calls.empty());
    // A valid type is inserted at the given position and selected there, and then a
    // selection-change notice follows, in that order.
    std::unique_ptr<MEPlanStep> step(CreatePlanStep(&list, 2, 3));
    EXPECT_EQ((std::vector<std::string>{"insert 2 Change ROE", "select 2", "changed"}), list.calls);
}

TEST(MEPlanStep, DefaultsExportTheirElements) {
    struct Case {
        int32_t type;
        const char* dump;
    };
    // ChangeROE defaults to Investigate and Normal, RadioCheckIn to a start of 0 and interval 15,
    // and PlayAnimation to code 71. ChangeSpeed, VehiclePatrolPath, BeginToken and
    // EndEscortHostage export nothing through ExportElements.
    const Case cases[] = {
        {MEPlanStepType::GuardSpot, "GuardSpot 0 0\n"},
        {MEPlanStepType::ChangeROE, "ROE [Investigate]\nROE [Normal]\n"},
        {MEPlanStepType::ManipulateObject, "ManipulateObject []\n"},
        {MEPlanStepType::BeginEscortHostage, "EscortHostage [[None]]\nend\n"},
        {MEPlanStepType::ActivateTeam, "ActivateTeam [[None]]\n"},
        {MEPlanStepType::TargetActor, "TargetActor [[No Name]]\n"},
        {MEPlanStepType::RadioCheckIn, "RadioCheckIn 0 15\n"},
        {MEPlanStepType::UseRadio, "UseRadio\n"},
        {MEPlanStepType::EngageHostageOn, "EngageHostagesOn\n"},
        {MEPlanStepType::EngageHostageOff, "EngageHostagesOff\n"},
        {MEPlanStepType::DetonateCharge, "DetonateBreachingCharge\n"},
        {MEPlanStepType::Surrender, "Surrender\n"},
        {MEPlanStepType::ClearZones, "ClearZones\n"},
        {MEPlanStepType::PatrolZones, "PatrolZones\n"},
        {MEPlanStepType::PlayAnimation, "PlayAnimation 71 []\n"},
        {MEPlanStepType::PlaySound, "PlaySound 0 []\n"},
        {MEPlanStepType::KillSelf, "KillSelf 0\n"},
        {MEPlanStepType::ChangeSpeed, ""},
        {MEPlanStepType::VehiclePatrolPath, ""},
        {MEPlanStepType::BeginToken, ""},
        {MEPlanStepType::EndEscortHostage, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<MEPlanStep> step(NewPlanStep(c.type));
        EXPECT_EQ(Export(*step), c.dump);
    }
}

TEST(MEPlanStep, GuardSpotTakesWholeSecondsFromGuardSpotAndWait) {
    struct Case {
        const char* element;
        int32_t duration;
        bool crouch;
    };
    // Seconds are cut toward zero (2.9 to 2, -2.9 to -2); only the GuardSpot plus form carries a
    // crouch flag.
    const Case cases[] = {
        {"GuardSpot 2.9", 2, false},
        {"GuardSpot plus 7.5 1", 7, true},
        {"Wait 4.5", 4, false},
        {"GuardSpot -2.9", -2, false},
        // Beyond the 32-bit range: held at its end instead of an undefined conversion.
        {"Wait 1e30", std::numeric_limits<int32_t>::max(), false},
        {"GuardSpot -1e30", std::numeric_limits<int32_t>::min(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        auto plan = LoadPlan(std::string(c.element) + " Sleep");
        MEGuardSpotPlanStep step;
        // ImportElement returns the element after the one it consumed, here the Sleep at the tail.
        EXPECT_EQ(step.ImportElement(plan->Head()), plan->Tail());
        EXPECT_EQ(step.mDuration, c.duration);
        EXPECT_EQ(step.mCrouch, c.crouch);
    }
}

TEST(MEPlanStep, ChangeROETakesTheRunWithoutTheFamilyRule) {
    struct Case {
        const char* run;
        int32_t mode, speed;
    };
    // The step takes consecutive ROE elements up to the Sleep, so the trailing ROE Blitz stays out
    // of the run. A later word of the same family replaces an earlier one: Cautious then Normal
    // gives speed 1. Words with no exact match, such as blitz or Sprint, leave mode 0 and speed 1.
    const Case cases[] = {
        {"ROE Recon ROE Blitz", 2, 2},  {"ROE Blitz", 0, 2},
        {"ROE Investigate", 4, 1},      {"ROE Hostage ROE Engage", 0, 1},
        {"ROE blitz ROE Sprint", 0, 1}, {"ROE Cautious ROE Defend ROE Normal", 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        auto plan = LoadPlan(std::string(c.run) + " Sleep ROE Blitz");
        MEChangeROEPlanStep step;
        PlanElement* next = step.ImportElement(plan->Head());
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->mKind, PlanKind::Sleep);
        EXPECT_EQ(step.mMode, c.mode);
        EXPECT_EQ(step.mSpeed, c.speed);
    }
}

TEST(MEPlanStep, AddZoneCarriesTheNumberAsText) {
    auto plan = LoadPlan("AddZone 12");
    MEAddZonePlanStep step;
    step.ImportElement(plan->Head());
    // The zone number is kept as the text 12, not as a number.
    EXPECT_EQ(step.mValue, "12");
    EXPECT_EQ(Export(step), "AddZone 12\n");

    qvtest::LogCapture log;
    MEAddZonePlanStep empty;
    // An empty value exports as zone 0 and logs one line.
    EXPECT_EQ(Export(empty), "AddZone 0\n");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"MEAddZonePlanStep: Invalid zone\n"}));
}

TEST(MEPlanStep, PlayAnimationMapsIndexesAndCodes) {
    const int32_t codes[] = {71, 72, 73, 74, 76, 77, 78, 70, 84, 85, 86, 87};
    // Indexes 1 to 11 take the code at that index. Index 0, and the out-of-range -1 and 12, all
    // export 71, the entry at index 0.
    for (int32_t index = -1; index <= 12; ++index) {
        SCOPED_TRACE(index);
        MEPlayAnimationPlanStep step;
        step.mAnimation = index;
        Plan plan;
        step.ExportElements(plan);
        const int32_t code = static_cast<PlayAnimation*>(plan.Head())->mCode;
        EXPECT_EQ(code, index >= 1 && index <= 11 ? codes[index] : 71);
    }
    struct Case {
        const char* word;
        int32_t index;
        const char* written;
    };
    // Wave, which Validate later calls unknown, still imports as index 11 and is written back as
    // the word that was read.
    const Case cases[] = {
        {"TerroristHandGesture1", 7, "PlayAnimation TerroristHandGesture1\n"},
        {"ReactGunButtToBackCaptive", 0, "PlayAnimation ReactGunButtToBackCaptive\n"},
        {"Wave", 11, "PlayAnimation Wave\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        auto read = LoadPlan(std::string("PlayAnimation ") + c.word);
        MEPlayAnimationPlanStep step;
        step.ImportElement(read->Head());
        EXPECT_EQ(step.mAnimation, c.index);
        Plan written;
        step.ExportElements(written);
        std::ostringstream out;
        WritePlanElement(out, *written.Head());
        EXPECT_EQ(out.str(), c.written);
    }
}

TEST(MEPlanStep, ChangeSpeedWritesCentimetresPerSecond) {
    MEChangeSpeedPlanStep step;
    step.mSpeed = 30.0f;
    std::ostringstream out;
    step.Write(out);
    EXPECT_EQ(out.str().rfind("\tChangeSpeed 1341.12", 0), 0u) << out.str(); // 30 x 44.7041 = 1341.123
    // Each speed reads back as itself (or its neighbour where no text can), and writing what was
    // read gives the same text again, so saving a mission again changes nothing.
    for (const float speed : {30.0f, 25.0f, 10.0f, 0.0f, 5.5f, 55.1234f, 120.75f, 3.3f, 0.0001f}) {
        SCOPED_TRACE(speed);
        MEChangeSpeedPlanStep a;
        a.mSpeed = speed;
        std::ostringstream first;
        a.Write(first);
        // Strips the written prefix so that the parser sees only the number.
        std::istringstream token(first.str().substr(std::string("\tChangeSpeed ").size()));
        Parser reader(token);
        MEChangeSpeedPlanStep b;
        ASSERT_TRUE(b.Read(reader));
        // The value read back may differ from the original by no more than the gap to the next
        // float above it.
        EXPECT_LE(std::fabs(b.mSpeed - speed), std::nextafter(speed, 1e9f) - speed);
        std::ostringstream second;
        b.Write(second);
        EXPECT_EQ(second.str(), first.str());
    }
    std::istringstream in("1341.12");
    Parser parser(in);
    MEChangeSpeedPlanStep back;
    ASSERT_TRUE(back.Read(parser));
    EXPECT_NEAR(back.mSpeed, 30.0f, 1e-4f);

    qvtest::LogCapture log;
    std::istringstream none("");
    Parser empty(none);
    // An empty stream makes Read fail and log one line.
    EXPECT_FALSE(back.Read(empty));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"MECharacterData: Problem parsing plan\n"}));
}

TEST(MEPlanStep, VehiclePathReadsItsBlockAndWritesItBack) {
    FakePlanMap map;
    // A block is a mode word, a point count, then four numbers per point. Circle reads as mode 2,
    // and a last number of 1 marks the point as kept hidden.
    std::istringstream in("Circle 2\n 1 2 3 0\n 4 5 6 1\n");
    Parser parser(in);
    MEVehiclePatrolPathPlanStep step;
    ASSERT_TRUE(step.Read(parser));
    EXPECT_EQ(step.mMode, 2);
    ASSERT_EQ(step.mPoints.size(), 2u);
    EXPECT_TRUE(step.mPoints[1]->mKeepHidden);
    // Read calls the map in this order: create the path, set mode 2, set colour blue, then one
    // insert per point.
    EXPECT_EQ(map.calls, (std::vector<std::string>{"path", "mode 2", "blue", "insert", "insert"}));
    std::ostringstream out;
    step.Write(out);
    // Mode 2 is written back as Loop, not as the Circle that was read.
    EXPECT_EQ(out.str(), "\tPatrolPath Loop 2\n\t\t1 2 3 0\n\t\t4 5 6 1\n");

    for (const char* mode : {"Once", "Track"}) {
        std::istringstream once(std::string(mode) + " 0");
        Parser p(once);
        MEVehiclePatrolPathPlanStep s;
        ASSERT_TRUE(s.Read(p));
        std::ostringstream o;
        s.Write(o);
        EXPECT_EQ(o.str(), "\tPatrolPath " + std::string(mode) + " 0\n");
    }

    // A count the file does not hold: the points read stay, nothing was sized for the count.
    qvtest::LogCapture log;
    std::istringstream shortBlock("Track 2000000000 1 2 3 0 4 5");
    Parser shortParser(shortBlock);
    MEVehiclePatrolPathPlanStep damaged;
    EXPECT_FALSE(damaged.Read(shortParser));
    // Only the one complete point stays; the second, cut off after two numbers, is not added.
    EXPECT_EQ(damaged.mPoints.size(), 1u);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"MEVehiclePatrolPathPlanStep: Problem parsing plan\n"}));
}

TEST(MEPlanStep, ValidationMessagesAreExact) {
    FakeEditorHost host;
    host.characters = {{"Ivan", 1}, {"Twin", 2}};
    host.objects = {{"Bomb", 1}};
    host.teams = {{"Blue", 1}};
    host.vehicles = {{"Truck", 1}};
    host.zones = {{"12", 1}};
    struct Case {
        int32_t type;
        const char* value;
        const char* error; // null when valid
    };
    // Search and destroy needs exactly one character of that name, so Twin, counted twice, fails.
    // Target actor accepts a vehicle or a unique character, and escort takes a character.
    const Case cases[] = {
        {MEPlanStepType::SearchAndDestroy, "Ivan", nullptr},
        {MEPlanStepType::SearchAndDestroy, "Twin", "Error: Search and destroy target, Twin not found."},
        {MEPlanStepType::ManipulateObject, "Bomb", nullptr},
        {MEPlanStepType::ManipulateObject, "Box", "Error: Manipulate Object: Box not found."},
        {MEPlanStepType::BeginEscortHostage, "Ivan", nullptr},
        {MEPlanStepType::BeginEscortHostage, "[None]", "Error: Escort Hostage, [None] not found."},
        {MEPlanStepType::ActivateTeam, "Blue", nullptr},
        {MEPlanStepType::ActivateTeam, "Gold", "Error: Activate Team, Gold not found."},
        {MEPlanStepType::TargetActor, "Truck", nullptr},
        {MEPlanStepType::TargetActor, "Ivan", nullptr},
        {MEPlanStepType::TargetActor, "Twin", "Error: Target Actor, Twin not found."},
        {MEPlanStepType::AddZone, "12", nullptr},
        {MEPlanStepType::AddZone, "", "Error: Add Zone: zone,  not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        host.errors.clear();
        std::unique_ptr<MEPlanStep> step(NewPlanStep(c.type));
        // Every type here shares the MENamedPlanStep value field, so one cast sets each one's
        // name.
        static_cast<MENamedPlanStep*>(step.get())->mValue = c.value;
        EXPECT_EQ(step->Validate(), c.error == nullptr);
        if (c.error)
            EXPECT_EQ(host.errors, (std::vector<std::string>{c.error}));
        else
            EXPECT_TRUE(host.errors.empty());
    }

    host.errors.clear();
    MERadioCheckInPlanStep radio;
    // A fresh radio step has no start delays. With interval 0 it gives both errors, in this order.
    radio.mInterval = 0.0f;
    EXPECT_FALSE(radio.Validate());
    EXPECT_EQ(host.errors, (std::vector<std::string>{
                               "Error: Radio Check-in step must have at least one start delay time.",
                               "Error: Radio Check-in step check-in interval must be greater than zero."}));

    host.errors.clear();
    MEPatrolPathPlanStep path;
    // A path with no points fails Validate with one error.
    EXPECT_FALSE(path.Validate());
    EXPECT_EQ(host.errors, (std::vector<std::string>{"Error: Path has zero points."}));
}

TEST(MEPlanStep, NamesThatCannotBeSavedAreRefusedOrReported) {
    FakeEditorHost host;
    host.characters = {{"Ivan", 1}, {"ab\"c", 1}};
    MESearchAndDestroyPlanStep step;
    EXPECT_TRUE(step.SetValue("Ivan"));
    // SetValue refuses a value holding a double quote, carriage return or line feed, and keeps the
    // earlier value.
    for (const char* bad : {"a\"b", "a\rb", "a\nb", "\""}) {
        EXPECT_FALSE(step.SetValue(bad));
        EXPECT_EQ(step.mValue, "Ivan");
    }
    // A name read from a bare token may hold a quote: kept, saved bare, and reported.
    auto plan = LoadPlan("SearchAndDestroy ab\"c");
    step.ImportElement(plan->Head());
    EXPECT_EQ(step.mValue, "ab\"c");
    EXPECT_FALSE(step.Validate());
    EXPECT_EQ(host.errors, (std::vector<std::string>{
                               "Error: Search and Destroy: ab\"c holds a double quote or a line break."}));
}

TEST(MEPlanStep, UnknownWordsSurviveAndAreReported) {
    FakeEditorHost host;
    auto plan = LoadPlan("PlaySound Yodel PlayAnimation Wave KillSelf BulletToHeadBack");
    MEPlaySoundPlanStep sound;
    MEPlayAnimationPlanStep animation;
    MEKillSelfPlanStep death;
    PlanElement* e = sound.ImportElement(plan->Head());
    e = animation.ImportElement(e);
    death.ImportElement(e);
    // The unknown sound word gives cue -1, while BulletToHeadBack reads as death type 1.
    EXPECT_EQ(sound.mCue, -1);
    EXPECT_EQ(death.mDeathType, 1);
    EXPECT_FALSE(sound.Validate());
    EXPECT_FALSE(animation.Validate());
    EXPECT_TRUE(death.Validate());
    death.mDeathType = 12;
    EXPECT_FALSE(death.Validate());
    // Each failing Validate adds one error, in call order. The death step passes at type 1 and
    // fails at 12.
    EXPECT_EQ(host.errors, (std::vector<std::string>{"Error: Play Sound: unknown voice cue Yodel.",
                                                     "Error: Play Animation: unknown animation Wave.",
                                                     "Error: Kill Self: unknown death type 12."}));
    Plan written;
    sound.ExportElements(written);
    animation.ExportElements(written);
    std::ostringstream out;
    written.Save(out, false);
    // Export keeps the words as read, so the unknown sound and animation names are saved
    // unchanged.
    EXPECT_EQ(out.str(), "BeginPlan\nPlaySound Yodel\nPlayAnimation Wave\nEndPlan\n");
}

TEST(MEPlanStep, PathCopiesOwnTheirPointsWithLinksTranslated) {
    FakePlanMap map;
    auto plan = LoadPlan("MoveTo 1 0 0 0 Snipe 9 9 9 2 0 0 -1 MoveTo 3 0 0 1");
    MEPatrolPathPlanStep source;
    // AddWaypointFromElement gathers all three elements into points and returns null once the plan
    // runs out.
    EXPECT_EQ(source.AddWaypointFromElement(plan->Head(), false), nullptr);
    ASSERT_EQ(source.mPoints.size(), 3u);
    MEPatrolPathPlanStep copy;
    copy.Assign(source);
    ASSERT_EQ(copy.mPoints.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Assign gives the copy points of its own, with next and previous links that point within
        // the copy.
        EXPECT_NE(copy.mPoints[i], source.mPoints[i]);
        EXPECT_EQ(copy.mPoints[i]->mPosition.x, source.mPoints[i]->mPosition.x);
        EXPECT_EQ(copy.mPoints[i]->mAction, source.mPoints[i]->mAction);
    }
    EXPECT_EQ(copy.mPoints[0]->mNext, copy.mPoints[1]);
    EXPECT_EQ(copy.mPoints[2]->mPrevious, copy.mPoints[1]);
    EXPECT_EQ(copy.mPoints[0]->mPrevious, nullptr);
    EXPECT_EQ(Export(copy), Export(source));
    // Changing a copied point leaves the source's snipe action 4 untouched.
    copy.mPoints[1]->mAction = 6;
    EXPECT_EQ(source.mPoints[1]->mAction, 4);

    // Hide hides every marker and sets each hidden state. Show clears the states, but the last
    // point, read with a hide flag of 1, keeps its marker hidden.
    copy.Hide();
    EXPECT_TRUE(copy.mPoints[0]->mMarker.mModel->mHidden);
    EXPECT_TRUE(copy.mPoints[0]->mHiddenState);
    copy.Show();
    EXPECT_FALSE(copy.mPoints[0]->mMarker.mModel->mHidden);
    EXPECT_TRUE(copy.mPoints[2]->mMarker.mModel->mHidden) << "a hidden waypoint keeps its marker hidden";
    EXPECT_FALSE(copy.mPoints[2]->mHiddenState);
}

TEST(MEPlanStep, EmptyPatrolPathReportsAtSaveAndExportsNothing) {
    FakeEditorHost host;
    MEPatrolPathPlanStep path;
    // Exporting an empty path writes no element and sends the host one save-error message.
    EXPECT_EQ(Export(path), "");
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Save Error: Patrol path is invalid."}));
}

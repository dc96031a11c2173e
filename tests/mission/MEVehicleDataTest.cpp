/*
 * Tests reading, writing, validating and copying vehicle blocks, and then mission objective
 * objects. Each test reads text into an element through ReadText, checks the fields, and often
 * writes the element back through missiontest::Written to compare the text. The fixture's scene
 * and plan map give every path point a level and a floor. FakeEditorHost collects the save
 * messages and validation errors, and LogCapture collects the parser's log lines. Some tests set
 * global state: the mission path table or the data file index. They clear it again before they
 * end, so later tests do not look in a removed temp folder.
 */
#include "tests/mission/ElementBlocks.h"
#include "tests/mission/FakePlanMap.h"
#include "tests/mission/FakeScene.h"
#include "tests/mission/PlacedElementFixture.h"

#include "foundation/DataFile.h"
#include "foundation/FastSqrt.h"
#include "foundation/Parser.h"
#include "foundation/PathTable.h"
#include "mission/MEMarkerModels.h"
#include "mission/MEMissionObjectiveData.h"
#include "mission/MEPlanSteps.h"
#include "mission/MEVehicleData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VectorNear.h"

#include <gtest/gtest.h>

#include <sstream>

using missiontest::FakeEditorHost;
using missiontest::FakePlanMap;
using missiontest::FakeScene;

namespace {

using VehicleTest = missiontest::OneRoomTest;
using missiontest::ReadText;
using missiontest::Sequence;
// Written is named in full: a using here would reach, in a batch build, the files compiled after
// this one, whose own Written it would outrank.

// A car block up to its step count, with the given steps after it.
std::string CarWithSteps(const std::string& steps) {
    // The fields after the vehicle file are the passenger count (0, so no names follow), the
    // target word, the time delay, four start values, the SOP word and then the step count. For
    // example, CarWithSteps("1 PatrolPath ...") supplies a count of one step.
    return "car 0 0 0 \"Van\" \"van.vcl\" 0 NONE 0 0 0 0 0 NONE " + steps;
}

} // namespace

// Each pair replaces text found in the golden file with the text the write gives in its place, so
// the file has to survive a read and a write in every other byte.
TEST_F(VehicleTest, GoldenVehiclesRoundTrip) {
    FakeEditorHost host;
    missiontest::ExpectGoldenRoundTrip("vehicles.txt", Sequence<MEVehicleData>(2),
                                       {
                                           // The start is worked out from the patrol path, never read:
                                           // along +x is a quarter turn, 63 once truncated.
                                           {"999 999 999 12", "100 10 50 63"},
                                           // Along -z, a half turn: 127.
                                           {"0 0 0 0", "-100 10 -100 127"},
                                           {"-300.0 0", "-300 0"},
                                       });
    // Both golden vehicles have a patrol path, so neither one raises the save message about a
    // missing start.
    EXPECT_TRUE(host.messages.empty());
}

// The start of a path at (100, 0, 50) and the heading to its next point.
TEST_F(VehicleTest, HeadingsInTheFileUnit) {
    // The file heading is the angle times kHeadingFactor, truncated. A quarter turn, about 1.5708
    // times 40.743664, comes to just under 64 and is kept as 63. Three quarters of a turn comes to
    // just under 192 and is kept as 191.
    struct Case {
        Vector3 next;
        int32_t heading;
    };
    const Case cases[] = {
        {{100, 0, 150}, 0},
        {{200, 0, 50}, 63},
        {{100, 0, -50}, 127},
        {{0, 0, 50}, 191},
        // Straight above: no direction on the floor, so 0.
        {{100, 40, 50}, 0},
        // 37.5 along +z, where the fast square root leaves the ratio above 1.
        {{100, 0, 87.5f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        MEVehiclePatrolPathPlanStep step;
        auto* a = new MEPlanMapPoint;
        auto* b = new MEPlanMapPoint;
        a->mPosition = Vector3(100, 0, 50);
        b->mPosition = c.next;
        a->mNext = b;
        b->mPrevious = a;
        // The list order is not the path order: the start is the point without a predecessor.
        step.mPoints = {b, a};
        Vector3 start;
        // The angle starts at -1, which would give -40 rather than any expected heading, so a call
        // that left the angle untouched cannot pass.
        float angle = -1.0f;
        ASSERT_TRUE(MEVehicleData::GetStartFromPath(step.mPoints, start, angle));
        qvtest::ExpectVectorNear(start, 100, 0, 50);
        EXPECT_EQ(MEVehicleData::HeadingToFile(angle), c.heading);
    }
    MEPlanMapPath none;
    Vector3 start;
    float angle;
    // With no points there is no start to take, and the call reports this by returning false.
    EXPECT_FALSE(MEVehicleData::GetStartFromPath(none, start, angle));
    EXPECT_FLOAT_EQ(MEVehicleData::kHeadingFactor, 40.743664f);
}

TEST_F(VehicleTest, SinglePointPathFacesTheCentreOfItsLevel) {
    MEPlanMapPoint p;
    p.mPosition = Vector3(-500, 0, 0);
    Vector3 start;
    float angle;
    ASSERT_TRUE(MEVehicleData::GetStartFromPath({&p}, start, angle));
    // From (-500, 0, 0), the direction to the centre is +x. That is the quarter turn, so the
    // heading is 63, as in the path case.
    EXPECT_EQ(MEVehicleData::HeadingToFile(angle), 63); // the centre (0, 0) lies along +x
}

// No step can be made for another keyword: the read fails rather than going through the step's
// values as if they were the next keywords.
TEST_F(VehicleTest, UnknownStepKeywordFailsTheRead) {
    struct Case {
        const char* steps;
        bool result;
        std::vector<std::string> log;
        std::size_t plan;
    };
    // The steps that were read before a failure stay in mPlan, which shows in the plan column. The
    // huge count reads one ChangeSpeed and then runs out of text. The lowercase keyword fails, so
    // keywords are matched with their case.
    const Case cases[] = {
        {"2 PatrolPath Once 1 1 0 1 0 ChangeSpeed 100", true, {}, 2},
        {"2 PatrolPath Once 1 1 0 1 0 Sleep 100", false, {"MEVehicleData: Problems parsing file \n"}, 1},
        {"1 patrolpath Once 1 1 0 1 0", false, {"MEVehicleData: Problems parsing file \n"}, 0},
        {"-1", false, {"MEVehicleData: Problems parsing file \n"}, 0},
        {"2000000000 ChangeSpeed 100", false, {"MEVehicleData: Problems parsing file \n"}, 1},
        // A step that fails logs its own line, and the vehicle fails with it.
        {"1 PatrolPath Once 2 1 0 1 0", false, {"MEVehiclePatrolPathPlanStep: Problem parsing plan\n"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        qvtest::LogCapture log;
        MEVehicleData v;
        EXPECT_EQ(ReadText(v, CarWithSteps(c.steps)), c.result);
        EXPECT_EQ(log.Lines(), c.log);
        EXPECT_EQ(v.mPlan.size(), c.plan);
    }
}

TEST_F(VehicleTest, TypeWordsAndTheTargetLine) {
    qvtest::LogCapture log;
    MEVehicleData boat;
    // The unknown type word is logged, and the read returns false.
    EXPECT_FALSE(ReadText(boat, "boat 0 0 0 B b.vcl 0 NONE 0 0 0 0 0 NONE 0"));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"MISSION:\tUnknown vehicle type boat\n"}));
    EXPECT_EQ(boat.mTimeDelay, 0) << "a car's target word was read, the delay after it";

    MEVehicleData plane;
    // A plane has no target word, so the 15 straight after the passenger count is read as the time
    // delay.
    ASSERT_TRUE(ReadText(plane, "plane 0 0 0 P p.vcl 0 15 0 0 0 0 NONE 0"));
    EXPECT_EQ(plane.mTimeDelay, 15);
    EXPECT_EQ(missiontest::Written(plane).find("// Target vehicle name"), std::string::npos);
    // The target line is written for a car only, so changing the type alone makes it appear.
    plane.mType = MEVehicleData::Car;
    EXPECT_NE(missiontest::Written(plane).find("NONE\t// Target vehicle name\n"), std::string::npos);
}

TEST_F(VehicleTest, NoStepsShowsTheSaveErrorAndWritesAZeroStart) {
    FakeEditorHost host;
    // host.vehicles maps a name to how many vehicles carry it. A count of 1 keeps the uniqueness
    // error out of this test.
    host.vehicles["NoName"] = 1;
    MEVehicleData v;
    // A default vehicle has no steps, so it has no start. It writes 0 0 0 0 and raises the save
    // message instead.
    EXPECT_EQ(missiontest::Written(v), "car\n"
                                       "0\t// Is icon shown\n"
                                       "0\t// Is primary objective\n"
                                       "0\t// Does avoid humans\n"
                                       "\"NoName\"\t\"black2seater.vcl\"\n"
                                       "0\t// Number of actors passengers\n"
                                       "NONE\t// Target vehicle name\n"
                                       "0\t// Time delay\n"
                                       "0 0 0 0\n"
                                       "NONE\t//No SOP\n"
                                       "0\n");
    EXPECT_EQ(host.messages,
              (std::vector<std::string>{
                  "Save Error: NoName could not create starting location and facing from plan"}));
    EXPECT_FALSE(v.Validate());
    EXPECT_EQ(host.errors, (std::vector<std::string>{"Errors for vehicle: NoName...",
                                                     "Error: No acceptable starting location."}));
}

TEST_F(VehicleTest, PassengersNamingNoCharacterAreRemoved) {
    FakeEditorHost host;
    // Validation appends to the error list already there and does not clear it.
    host.errors = {"Vehicle errors:"};
    host.vehicles["Van"] = 2;
    host.characters = {{"Ann", 1}, {"Twin", 2}};
    MEVehicleData v;
    ASSERT_TRUE(ReadText(v, CarWithSteps("1 PatrolPath Once 1 1 0 1 0")));
    v.mPassengers.SetSize(4);
    v.mPassengers[0] = "Ghost";
    v.mPassengers[1] = "Twin";
    v.mPassengers[2] = "Ann";
    v.mPassengers[3] = "Nobody";
    // Twin is held by two characters and is removed just like names held by none. Only Ann, held
    // by one character, survives.
    EXPECT_FALSE(v.Validate());
    EXPECT_EQ(host.errors, (std::vector<std::string>{
                               "Vehicle errors:",
                               "Errors for vehicle: Van...",
                               "Error: Does not have a unique name.",
                               "Error: Passenger, Ghost not found. Deleting it now.",
                               "Error: Passenger, Twin not found. Deleting it now.",
                               "Error: Passenger, Nobody not found. Deleting it now.",
                           }));
    ASSERT_EQ(v.mPassengers.Count(), 1);
    EXPECT_EQ(v.mPassengers[0], "Ann");
    host.errors.clear();
    // With a unique name and only known passengers left, a second validation passes and adds no
    // errors.
    host.vehicles["Van"] = 1;
    EXPECT_TRUE(v.Validate());
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(VehicleTest, ReadingAgainWithNoPassengersKeepsThem) {
    MEVehicleData v;
    ASSERT_TRUE(ReadText(v, "car 0 0 0 V v.vcl 2 A B NONE 0 0 0 0 0 NONE 0"));
    // A passenger count of 0 leaves the list from the earlier read in place.
    ASSERT_TRUE(ReadText(v, "car 0 0 0 V v.vcl 0 NONE 0 0 0 0 0 NONE 0"));
    ASSERT_EQ(v.mPassengers.Count(), 2);
    EXPECT_EQ(v.mPassengers[1], "B");
}

TEST_F(VehicleTest, InsertPositions) {
    struct Case {
        int32_t position;
        int index;
    };
    // With three steps, -1 appends at index 3. Positions 0 to 2 insert at that index. Positions 3
    // and beyond land at index 2, before the last step.
    const Case cases[] = {{-1, 3}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {50, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        MEVehicleData v;
        for (int i = 0; i < 3; ++i)
            v.InsertPlanStep(MEVehicleData::CreateVehicleStep(MEPlanStepType::ChangeSpeed), -1);
        MEPlanStep* step = MEVehicleData::CreateVehicleStep(MEPlanStepType::VehiclePatrolPath);
        v.InsertPlanStep(step, c.position);
        ASSERT_EQ(v.mPlan.size(), 4u);
        EXPECT_EQ(v.mPlan[static_cast<std::size_t>(c.index)].get(), step);
    }
    MEVehicleData empty;
    MEPlanStep* only = MEVehicleData::CreateVehicleStep(MEPlanStepType::PatrolPath);
    // On an empty plan, even position 5 just gives the single step.
    empty.InsertPlanStep(only, 5);
    EXPECT_EQ(empty.mPlan.size(), 1u);
    // Asking for a generic PatrolPath gives the vehicle's own patrol path type.
    EXPECT_EQ(only->mType, MEPlanStepType::VehiclePatrolPath);
    // GuardSpot has no vehicle form, so the call returns nullptr.
    EXPECT_EQ(MEVehicleData::CreateVehicleStep(MEPlanStepType::GuardSpot), nullptr);
    empty.RemovePlanStep(only);
    EXPECT_TRUE(empty.mPlan.empty());
}

TEST_F(VehicleTest, CopyIsDeepAndKeepsItsMarker) {
    FakeEditorHost host;
    MEVehicleData source;
    const std::string golden = qvtest::ReadFileBytes(missiontest::GoldenFile("vehicles.txt"));
    ASSERT_TRUE(ReadText(source, golden));
    source.mLocalizedName = "Van";
    const std::string before = missiontest::Written(source);
    MEVehicleData copy;
    // The flag is set false before the assignment and checked again after it.
    copy.mModelOutOfDate = false;
    copy = source;
    EXPECT_EQ(missiontest::Written(copy), before);
    EXPECT_EQ(copy.mLocalizedName, "Van");
    EXPECT_FALSE(copy.mModelOutOfDate);
    // The copy's marker is left without a room.
    EXPECT_EQ(copy.mMarker.GetRoom(), nullptr);
    ASSERT_EQ(copy.mPlan.size(), 3u);
    EXPECT_NE(copy.mPlan[0].get(), source.mPlan[0].get());
    (*copy.mPlan[0]->GetPoints())[0]->mPosition = Vector3(-1, -1, -1);
    static_cast<MEChangeSpeedPlanStep&>(*copy.mPlan[1]).mSpeed = 99;
    copy.mPassengers[0] = "Changed";
    copy.DeletePlanSteps();
    EXPECT_EQ(missiontest::Written(source), before);
}

TEST_F(VehicleTest, HideThenRestoreBringsBackEveryPoint) {
    FakeEditorHost host;
    MEVehicleData v;
    ASSERT_TRUE(ReadText(v, qvtest::ReadFileBytes(missiontest::GoldenFile("vehicles.txt"))));
    // Collects the vehicle marker's hidden flag, followed by the hidden flag of every point on
    // every step that has points.
    auto hidden = [&v] {
        std::vector<bool> h{v.mMarker.mHidden != 0};
        for (const auto& step : v.mPlan)
            if (MEPlanMapPath* path = step->GetPoints())
                for (const MEPlanMapPoint* p : *path)
                    h.push_back(p->mMarker.mModel->mHidden);
        return h;
    };
    const auto before = hidden();
    v.SaveVisibilityAndHide();
    EXPECT_EQ(hidden(), std::vector<bool>(before.size(), true));
    v.RestoreVisibility();
    EXPECT_EQ(hidden(), before);
}

TEST_F(VehicleTest, MarkerStandsAtThePathStartOnTheFloor) {
    // An upward floor normal keeps the marker's rotation to the heading alone.
    scene.levels[0].normal = Vector3(0, 1, 0);
    MEVehicleData v;
    ASSERT_TRUE(ReadText(v, CarWithSteps("1 PatrolPath Once 2 100 10 50 0 200 10 50 0")));
    EXPECT_EQ(v.mMarker.GetRoom(), TheRoom());
    qvtest::ExpectVectorNear(v.mMarker.GetLocalTransform().GetPosition(), 100, 10, 50);
    Vector3 forward;
    // Local +z turned by the marker's rotation points along +x, toward the path's second point at
    // (200, 10, 50).
    v.mMarker.GetLocalTransform().GetRotation().Rotate(forward, Vector3(0, 0, 1));
    qvtest::ExpectVectorNear(forward, 1, 0, 0, 1e-4);

    // A path point over a floorless part of the level: the marker stays where it was.
    scene.levels[0].floorMaxX = 4000;
    scene.levels[0].maxX = 6000;
    MEVehicleData floorless;
    ASSERT_TRUE(ReadText(floorless, CarWithSteps("1 PatrolPath Once 1 5000 10 50 0")));
    EXPECT_EQ(floorless.mMarker.GetRoom(), nullptr);
    qvtest::ExpectVectorNear(floorless.mMarker.GetLocalTransform().GetPosition(), 0, 0, 0);

    // Over no level the plan map makes no point: the path is empty, the start is written as
    // 0 0 0 0 after the message, and validation reports it.
    FakeEditorHost host;
    host.vehicles["Van"] = 1;
    // The fake plan map refuses this position, so the path step is left with no points.
    map.refused = {Vector3(9000, 10, 50)};
    MEVehicleData far;
    ASSERT_TRUE(ReadText(far, CarWithSteps("1 PatrolPath Once 1 9000 10 50 0")));
    EXPECT_EQ(far.mMarker.GetRoom(), nullptr);
    EXPECT_NE(missiontest::Written(far).find("\n0 0 0 0\n"), std::string::npos);
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_FALSE(far.Validate());
    EXPECT_EQ(host.errors,
              (std::vector<std::string>{"Errors for vehicle: Van...", "Error: Path has zero points."}));
}

// The vehicle file is read from the actor folder: a short one fails the vehicle's read, and a
// model that is not in the data tree leaves the marker without one.
TEST_F(VehicleTest, VehicleFileFromTheActorFolder) {
    qvtest::TempDir dir;
    PathTable paths;
    paths[PathTable::ActorPath] = String(dir.Path().string().c_str());
    SetMissionPathTable(&paths);
    // The model name is the 19th token. The van.qob file itself is never written, so no model is
    // loaded.
    qvtest::WriteFileBytes(dir / "van.vcl", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 a b 17 18 van.qob rest\n");
    qvtest::WriteFileBytes(dir / "short.vcl", "1 2 3\n");
    {
        MEVehicleData v;
        ASSERT_TRUE(ReadText(v, CarWithSteps("1 PatrolPath Once 1 1 0 1 0")));
        EXPECT_FALSE(v.mModelOutOfDate);
        EXPECT_EQ(v.mMarker.GetModel(), nullptr);
        // Missing file: the flag stays.
        v.SetVehicleFile("gone.vcl");
        // Changing the vehicle file marks the model out of date.
        EXPECT_TRUE(v.mModelOutOfDate);
        v.LoadModel();
        // A missing vehicle file leaves the flag set.
        EXPECT_TRUE(v.mModelOutOfDate);
    }
    {
        qvtest::LogCapture log;
        MEVehicleData v;
        EXPECT_FALSE(
            ReadText(v, "car 0 0 0 \"Van\" \"SHORT.VCL\" 0 NONE 0 0 0 0 0 NONE 1 PatrolPath Once 1 1 0 1 0"));
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"MEVehicleData: Problems parsing file \n"}));
    }
    // The table points at the temp folder, which is removed at the end of the test, so it is
    // cleared here.
    SetMissionPathTable(nullptr);
}

// ---- Mission objective objects ------------------------------------------------------------

TEST_F(VehicleTest, NewObjectiveBlockAndTypeWords) {
    MEMissionObjectiveData o;
    // A new objective writes the type, the name, the actor file, the position, the rotation as x y
    // z w, and a dependant count of 0.
    EXPECT_EQ(missiontest::Written(o), "\"[None]\"\n\"[None]\"\n\"switch.mso\"\n0 0 0\n0 0 0 1\n0\n");
    struct Case {
        const char* word;
        int32_t type;
    };
    // Type words match exactly. A lowercase "switch" and an unknown word both give 0, which names
    // back as "[None]".
    const Case cases[] = {{"[None]", 0},           {"Deactivate Security", 1},
                          {"Download Files", 2},   {"Place Camera", 3},
                          {"Place Explosives", 4}, {"Plant Bug", 5},
                          {"Disarm Bomb", 6},      {"Switch", 7},
                          {"switch", 0},           {"Blow Up", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(ObjectiveTypeFromName(c.word), c.type);
        EXPECT_STREQ(ObjectiveTypeName(ObjectiveTypeFromName(c.word)), c.type ? c.word : "[None]");
    }
}

TEST_F(VehicleTest, GoldenObjectivesRoundTrip) {
    // The exponent form is written back as a plain 225.
    missiontest::ExpectGoldenRoundTrip("objectives.txt", Sequence<MEMissionObjectiveData>(2),
                                       {{"-10.5 35 2.25e+02", "-10.5 35 225"}});
}

TEST_F(VehicleTest, ObjectiveRoomValidationAndCopy) {
    FakeEditorHost host;
    MEMissionObjectiveData o;
    ASSERT_TRUE(ReadText(o, qvtest::ReadFileBytes(missiontest::GoldenFile("objectives.txt"))));
    EXPECT_EQ(o.mMarker.GetRoom(), TheRoom());
    EXPECT_TRUE(o.Validate());
    const std::string before = missiontest::Written(o);
    MEMissionObjectiveData copy;
    copy = o;
    EXPECT_EQ(missiontest::Written(copy), before);
    // Unlike a vehicle's marker, the objective's copied marker stays in the room.
    EXPECT_EQ(copy.mMarker.GetRoom(), TheRoom());
    copy.mDependants[0] = "Other";
    // Changing a dependant and moving the copy outside the room must leave the source's text
    // unchanged. The move alone fails the copy's validation.
    copy.SetPlacement(Vector3(5000, 0, 0), Quaternion());
    EXPECT_EQ(missiontest::Written(o), before);
    EXPECT_FALSE(copy.Validate());
    EXPECT_EQ(host.errors, (std::vector<std::string>{
                               "Error: Mission Objective Object: Bomb A, is not contained in a room."}));

    qvtest::LogCapture log;
    MEMissionObjectiveData cut;
    // The count says 3 dependants, but only two names follow, so the read fails.
    EXPECT_FALSE(ReadText(cut, "Switch S s.mso 1 2 3 0 0 0 1 3 A B"));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"MEMissionObjectiveData: Problems parsing file\n"}));
}

TEST_F(VehicleTest, ObjectiveActorFileWithOneTokenIsReported) {
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "broken.mso", "onlyone\n");
    DataFile::IndexPaths paths;
    paths.main = {String(dir.Path().string().c_str())};
    // Indexes the temp folder so the actor file can be found by name.
    DataFile::BuildIndex(String(), paths);
    {
        qvtest::LogCapture log;
        MEMissionObjectiveData o;
        // The read still succeeds. The request names Broken.MSO, and the log names the lowercase
        // file, so the index lookup matched it.
        ASSERT_TRUE(ReadText(o, "Switch S \"Broken.MSO\" 1 2 3 0 0 0 1 0"));
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"MEMissionObjectiveData: Error reading actor file " +
                                                         (dir / "broken.mso").string() + "\n"}));
        EXPECT_EQ(o.mMarker.GetModel(), nullptr);
    }
    // Clears the index so later tests do not find files in the removed temp folder.
    DataFile::ClearIndex();
}

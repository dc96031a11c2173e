/*
 * Tests for MissionDetails, the body of one difficulty's mission: its text round trip, the rule
 * that incomplete landmarks, zones and base pairs stay out of both the file and its count lines,
 * read failures from element readers and full tables, adding, looking up and removing elements,
 * and marker visibility and copying in the sample mission. Written and ReadBody move a container
 * to and from a string through Write and a Parser. Body assembles a whole body from per-section
 * strings, so a case can change one section. Level and SampleLevel build the fake scene, plan map
 * and, for SampleLevel, an editor; each test constructs one beside the containers, which are never
 * handed it.
 */
#include "mission/MissionDetails.h"
#include "foundation/Parser.h"
#include "mission/MEBasePairData.h"
#include "mission/MECharacterData.h"
#include "mission/MELandmarkData.h"
#include "mission/MEMissionObjectiveData.h"
#include "mission/MEPlan.h"
#include "mission/MESoundEmitterData.h"
#include "mission/METeamMissionData.h"
#include "mission/METouchplateData.h"
#include "mission/MEVehicleData.h"
#include "mission/MEZoneData.h"
#include "mission/MissionEditor.h"
#include "tests/mission/FakePlanMap.h"
#include "tests/mission/FakeScene.h"
#include "tests/mission/RecordingEditorUI.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using missiontest::FakeMapLoader;
using missiontest::FakePlanMap;
using missiontest::FakeScene;
using missiontest::RecordingEditorUI;

namespace {

// A floor from (0, 0) to (1000, 1000) at height 0; everything else lies over no room.
struct Level {
    // Points such as 100 0 100 or 20 0 20 lie over this floor and -500 0 -500 does not, which is
    // what separates complete from incomplete zones in the bodies below.
    Level() { scene.AddLevel(0.0f, 0.0f, 1000.0f, 1000.0f, 0.0f); }
    FakeScene scene;
    FakePlanMap planMap;
};

using missiontest::HasLine;

// Write's result is dropped here; only the text matters, and the tests compare it byte for byte.
std::string Written(MissionDetails& details) {
    std::ostringstream out;
    details.Write(out);
    return out.str();
}

// The path is only the name Read reports; a failed read logs it, as in "MissionDetails: Could not
// read file m.mdf".
bool ReadBody(MissionDetails& details, const std::string& text, const char* path = "m.mdf") {
    std::istringstream in(text);
    Parser parser(in);
    return details.Read(path, parser);
}

// The parts of an empty body around one section, so a test can fill in just that section.
struct Body {
    // Each field holds one section as a file has it, count first; "0" is an empty section, and
    // teams starts empty because its section is just the lines between BeginTeams and EndTeams.
    std::string landmarks = "0";
    std::string objects = "0";
    std::string teams;
    std::string vehicles = "0";
    std::string touchplates = "0";
    std::string emitters = "0";
    std::string insertion = "0";
    std::string extraction = "0";
    std::string adversarial = "0";
    // Sections follow in the order Read takes them: victory-conditions file, landmarks, objects,
    // teams, vehicles, touchplates, emitters, insertion zones, extraction zone and the adversarial
    // part.
    std::string Text() const {
        return "VicCondNone.txt\n" + landmarks + "\n" + objects + "\nBeginTeams\n" + teams + "EndTeams\n" +
               vehicles + "\n" + touchplates + "\n" + emitters + "\n" + insertion + "\n" + extraction + "\n" +
               adversarial + "\n";
    }
};

} // namespace

// An empty container written and read back must write the same text again, so an empty body is a
// fixed point of the round trip.
TEST(MissionDetails, EmptyContainerWritesEverySectionAndReadsBackEmpty) {
    Level level;
    MissionDetails empty;
    const std::string text = Written(empty);
    // The tabs differ by section, one before most count comments and two before the extraction and
    // adversarial flags, and each line must match exactly.
    for (const char* line :
         {"0\t// Number of landmarks\n", "BeginTeams\n", "EndTeams\n", "0\t// Number of Vehicles\n",
          "0\t// Number of Touchplates\n", "0\t// Number of Sound Emitters\n",
          "0\t// Number of Insertion Zones\n", "0\t\t// Extraction Zone Defined\n",
          "0\t\t// This is an adversarial mission?\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    MissionDetails back;
    ASSERT_TRUE(ReadBody(back, text));
    EXPECT_EQ(Written(back), text);
}

// A zone added by hand without corners and a base pair with one side sit beside complete elements
// read from the body.
TEST(MissionDetails, IncompleteZonesAndPairsStayOutOfTheFileAndItsCounts) {
    Level level;
    MissionDetails details;
    // Added before Read, so it stays first; the size check below shows Read appends to the lists
    // already there rather than replacing them.
    MEZoneData* incomplete = details.AddInsertionZone();
    incomplete->mName = "Lost";
    Body complete;
    // One insertion zone with two corners; the extraction section has two flags before its
    // corners; the adversarial part is flag 1, no spawn points, and one base pair given as a name,
    // two corners, a second name, two more corners and a last name.
    complete.insertion = "1\n100 0 100\n200 0 200";
    complete.extraction = "1 1\n300 0 300\n400 0 400";
    complete.adversarial = "1\n0\n1\n\"pair\"\n10 0 10\n20 0 20\n\"blue\"\n30 0 30\n40 0 40\n\"gold\"";
    ASSERT_TRUE(ReadBody(details, complete.Text()));
    // Since C++17 the right side of an assignment is evaluated first, so back() is still the pair
    // just read; "Half" gets its first side from it and keeps an empty second side, which leaves
    // it incomplete.
    details.AddBasePair("Half")->mSides[0] = details.mBasePairs.back()->mSides[0];
    // The "Lost" zone plus the one read from the body.
    ASSERT_EQ(details.mInsertionZones.size(), 2u);
    // The extraction zone loses its points: a corner over no room.
    details.mExtractionZone.ClearPoints();

    // Only the read zone is written, under a count of 1; the expected corners carry 10 as their
    // middle coordinate where the body had 0.
    const std::string text = Written(details);
    EXPECT_NE(text.find("1\t// Number of Insertion Zones\n\n100 10 100\n200 10 200\n\n"), std::string::npos)
        << text;
    // With no complete extraction zone the flag is written as 0, and the required flag's line is
    // left out altogether.
    EXPECT_NE(text.find("0\t\t// Extraction Zone Defined\n"), std::string::npos);
    EXPECT_EQ(text.find("Extraction Zone Required"), std::string::npos);
    // "Half" is not counted, so the count says 1 and only the complete pair follows.
    EXPECT_NE(text.find("1\t\t// Number of base pairs\n\"pair\"\n"), std::string::npos);
    // Reading the text back gives one of each, so each count line agrees with what was written
    // under it.
    MissionDetails back;
    ASSERT_TRUE(ReadBody(back, text));
    EXPECT_EQ(back.mInsertionZones.size(), 1u);
    EXPECT_FALSE(back.mExtractionZoneDefined);
    EXPECT_EQ(back.mBasePairs.size(), 1u);
}

namespace {

// Every element list of a container, one line per element, for comparing two containers.
std::string ElementLists(const MissionDetails& details) {
    // Compares structure rather than text: landmark names, positions and primary flags, vehicle
    // names, zone and pair names with their completeness, and only counts for objectives,
    // touchplates and emitters.
    std::ostringstream out;
    for (const auto& landmark : details.mLandmarks)
        out << "landmark " << landmark->mName << ' ' << landmark->mPosition.x << ' ' << landmark->mPosition.y
            << ' ' << landmark->mPosition.z << ' ' << landmark->mIsPrimaryObjective << '\n';
    out << "objectives " << details.mObjectives.size() << '\n';
    for (const auto& vehicle : details.mVehicles)
        out << "vehicle " << vehicle->mName << '\n';
    out << "touchplates " << details.mTouchplates.size() << "\nemitters " << details.mSoundEmitters.size()
        << '\n';
    for (const auto& zone : details.mInsertionZones)
        out << "insertion " << zone->mName << ' ' << zone->IsComplete() << '\n';
    out << "extraction " << details.mExtractionZoneDefined << ' ' << details.mExtractionZone.IsComplete()
        << '\n';
    for (const auto& pair : details.mBasePairs)
        out << "pair " << pair->mName << ' ' << pair->IsComplete() << '\n';
    return out.str();
}

} // namespace

// Beside a complete element of each kind, an incomplete one stays out of the file and out of its
// count line, so the file reads back with every list as the container without it would have.
TEST(MissionDetails, AnIncompleteElementOfEachKindStaysOutOfTheFileAndItsCounts) {
    Body complete;
    // Two landmarks, "Tower" with flag 1 and "Gate" with flag 0, each given as name, position and
    // flag; the vehicle line ends in a plan of one ChangeSpeed step.
    complete.landmarks = "2\n\"Tower\"\n100 0 100\n1\n\"Gate\"\n300 0 300\n0";
    complete.vehicles = "1 car 1 0 0 \"Truck\" \"truck.vcl\" 0 NONE 0 0 0 0 0 NONE 1 ChangeSpeed 3";
    complete.insertion = "1\n100 0 100\n200 0 200";
    complete.extraction = "1 1\n300 0 300\n400 0 400";
    complete.adversarial = "1\n0\n1\n\"pair\"\n10 0 10\n20 0 20\n\"blue\"\n30 0 30\n40 0 40\n\"gold\"";
    // spoil makes one element incomplete after a good read, and countLine is the count line the
    // written text must then hold.
    struct Case {
        const char* what;
        void (*spoil)(MissionDetails&);
        const char* countLine;
    };
    // The two landmark cases give different counts: a new unplaced landmark leaves both read ones,
    // so 2; clearing the first one's points leaves only "Gate", so 1.
    const Case cases[] = {
        {"an unplaced landmark", [](MissionDetails& d) { d.AddLandmark()->mName = "Lost"; },
         "2\t// Number of landmarks\n"},
        {"a landmark whose icon point went",
         [](MissionDetails& d) {
             d.mLandmarks.front()->ClearPoints();
             d.mLandmarks.front()->mName = "Lost";
         },
         "1\t// Number of landmarks\n"},
        {"an insertion zone without corners", [](MissionDetails& d) { d.AddInsertionZone()->mName = "Lost"; },
         "1\t// Number of Insertion Zones\n"},
        {"an extraction zone without corners", [](MissionDetails& d) { d.mExtractionZone.ClearPoints(); },
         "0\t\t// Extraction Zone Defined\n"},
        {"a base pair without sides", [](MissionDetails& d) { d.AddBasePair("Lost"); },
         "1\t\t// Number of base pairs\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level level;
        MissionDetails details;
        ASSERT_TRUE(ReadBody(details, complete.Text()));
        c.spoil(details);
        const std::string text = Written(details);
        EXPECT_NE(text.find(c.countLine), std::string::npos) << text;
        // No element named "Lost" may reach the file; in the extraction case nothing carries that
        // name, so only the count line shows the zone was dropped.
        EXPECT_EQ(text.find("Lost"), std::string::npos) << text;

        // What the container holds once the incomplete element is taken out again.
        MissionDetails control;
        ASSERT_TRUE(ReadBody(control, complete.Text()));
        c.spoil(control);
        // Incomplete elements are removed by hand, and the extraction flag follows the zone's
        // completeness, so controlText is what the same container writes without them.
        std::erase_if(control.mLandmarks, [](const auto& e) { return !e->IsComplete(); });
        std::erase_if(control.mInsertionZones, [](const auto& e) { return !e->IsComplete(); });
        std::erase_if(control.mBasePairs, [](const auto& e) { return !e->IsComplete(); });
        control.mExtractionZoneDefined = control.mExtractionZone.IsComplete();
        // Writing takes each landmark's position from its icon point, as the saved file has it.
        const std::string controlText = Written(control);

        MissionDetails back;
        ASSERT_TRUE(ReadBody(back, text));
        // Both the element lists and the full text of the read-back container must equal the
        // control's.
        EXPECT_EQ(ElementLists(back), ElementLists(control));
        EXPECT_EQ(Written(back), controlText);
    }
}

// Each case breaks one element's reader, and the whole Read must then fail with that reader's own
// log line.
TEST(MissionDetails, ElementReaderFailureFailsTheMission) {
    struct Case {
        const char* name;
        Body body;
        const char* logLine;
    };
    Body badStep;
    // "Reverse" is not a step the vehicle reader knows; the control at the end puts ChangeSpeed in
    // its place and reads.
    badStep.vehicles = "1 car 1 0 0 \"Truck\" \"truck.vcl\" 0 NONE 0 0 0 0 0 NONE 1 Reverse 3";
    Body lastPair;
    // The base pair is the last thing in the body: its reader fails with nothing after it.
    lastPair.adversarial = "1\n0\n1\n\"pair\"\n10 0 10\n20 0 20\n\"blue\"\n30 0 30\n40 0 40";
    Body shortPlate;
    // The touchplate line stops after a name and four numbers, short of what its reader needs.
    shortPlate.touchplates = "1 \"Plate\" 0 0 0 0";
    // The log lines are matched exactly, with their differing wording and trailing space, so a
    // change to any reader's message has to be made here too.
    const Case cases[] = {
        {"unknown vehicle step", badStep, "MEVehicleData: Problems parsing file \n"},
        {"base pair cut short at the end", lastPair, "MEZoneData: Problems parsing file \n"},
        {"touchplate cut short", shortPlate, "METouchplateData: Problem parsing file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level;
        MissionDetails details;
        qvtest::LogCapture log;
        EXPECT_FALSE(ReadBody(details, c.body.Text()));
        EXPECT_TRUE(HasLine(log.Lines(), c.logLine));
    }
    // Control: the same body with a known step reads.
    Level level;
    // Copied from badStep, so the control differs from the failing case only in the step name.
    Body good = badStep;
    good.vehicles = "1 car 1 0 0 \"Truck\" \"truck.vcl\" 0 NONE 0 0 0 0 0 NONE 1 ChangeSpeed 3";
    MissionDetails details;
    EXPECT_TRUE(ReadBody(details, good.Text()));
}

// 256 characters read and 257 fail: 200 go in the first team and the rest, 56 or 57, in the
// second; character 255 exists in both cases, so characters read before the failure stay in the
// container.
TEST(MissionDetails, FullCharacterTableFailsTheRead) {
    for (int characters : {256, 257}) {
        SCOPED_TRACE(characters);
        Level level;
        Body body;
        for (int t = 0; t < 2; ++t) {
            // A team header: quoted name, kind and three numbers, then its characters and an empty
            // team plan.
            body.teams += "\"T" + std::to_string(t) + "\" Terrorist 1 1 1\n";
            const int count = t == 0 ? 200 : characters - 200;
            for (int i = 0; i < count; ++i)
                body.teams += "Terrorist \"C\" \"a.ter\" \"k.kit\" 0 Bored None Stand\n";
            body.teams += "BeginTeamPlan 0 BeginPlan EndPlan EndTeamPlan\n";
        }
        MissionDetails details;
        qvtest::LogCapture log;
        // Read returns true only for 256, and the container's failure line is logged only for 257.
        EXPECT_EQ(ReadBody(details, body.Text()), characters == 256);
        EXPECT_EQ(HasLine(log.Lines(), "MissionDetails: Could not read file m.mdf\n"), characters == 257);
        EXPECT_NE(details.GetCharacter(255), nullptr);
    }
}

// No Level or plan map is built here; Read still succeeds, so both spawn coordinates are consumed
// without making points and the base-pair count 0 after them lines up.
TEST(MissionDetails, SpawnPointsWithoutAPlanMapTakeTheirTokensAndMakeNoPoints) {
    Body body;
    body.adversarial = "1\n2\n1 0 1\n2 0 2\n0";
    MissionDetails details;
    ASSERT_TRUE(ReadBody(details, body.Text()));
    EXPECT_TRUE(details.mSpawnPoints.empty());
    EXPECT_TRUE(details.mAdversarial);
}

// Teams take the first free slot, and characters get ids in order of addition across all teams: x
// 0, y 1, z 2, h 3.
TEST(MissionDetails, LookupsAddAndRemove) {
    Level level;
    MissionDetails details;
    METeamMissionData* a = details.AddTeam("Terrorist", "A");
    METeamMissionData* b = details.AddTeam("Hostage", "B");
    details.AddTerrorist("x", a);
    MECharacterData* y = details.AddTerrorist("y", a);
    details.AddTerrorist("z", a);
    details.AddHostage("h", b);
    EXPECT_EQ(b->mKind, METeamMissionData::Hostage);
    // The default actor file depends on the character's kind.
    EXPECT_EQ(details.GetCharacter(3)->mActorFile, "MHOST_1.hst");
    EXPECT_EQ(details.GetCharacter(0)->mActorFile, "MTER_V3.ter");
    // Each kind gets its own initial mode for plan 1; the numbers are compared as they stand.
    EXPECT_EQ(a->mPlans[1]->mInitialMode, 4);
    EXPECT_EQ(b->mPlans[1]->mInitialMode, 8);
    // Removing y leaves ids 0 and 2 on the team; the rest are not renumbered.
    details.RemoveCharacter(y);
    EXPECT_EQ(std::vector<int32_t>(a->mMembers.begin(), a->mMembers.end()), (std::vector<int32_t>{0, 2}));
    // Removing a team removes its characters too, while b keeps member 3 and its slot.
    details.RemoveTeam(a);
    EXPECT_EQ(details.GetTeam(0), nullptr);
    EXPECT_EQ(details.GetCharacter(0), nullptr);
    EXPECT_EQ(details.GetCharacter(2), nullptr);
    EXPECT_EQ(std::vector<int32_t>(b->mMembers.begin(), b->mMembers.end()), std::vector<int32_t>{3});
    // The freed slot 0 goes to the next team.
    METeamMissionData* c = details.AddTeam("Terrorist", "C");
    EXPECT_EQ(c, details.GetTeam(0));

    // Landmark names take the lowest free number.
    MELandmarkData* l0 = details.AddLandmark();
    // Names are landmark plus the lowest free number, so l0 is landmark0 and l1 landmark1.
    MELandmarkData* l1 = details.AddLandmark();
    details.AddLandmark();
    EXPECT_EQ(l1->mName, "landmark1");
    details.RemoveLandmark(l1);
    // Once l1 is gone, the next landmark takes landmark1 again.
    EXPECT_EQ(details.AddLandmark()->mName, "landmark1");
    // l0 is still last after three later additions, so each new landmark is placed ahead of it
    // rather than at the end.
    EXPECT_EQ(details.mLandmarks.back().get(), l0);

    // Vehicle names need not be unique to be added; CountVehicles and IsUniqueVehicleName report
    // the duplicate, and truck.vcl is the default vehicle file.
    details.AddVehicle("V");
    details.AddVehicle("V");
    EXPECT_EQ(details.CountVehicles("V"), 2);
    EXPECT_FALSE(details.IsUniqueVehicleName("V"));
    EXPECT_EQ(details.mVehicles.front()->mVehicleFile, "truck.vcl");
}

namespace {

// Flattens the hidden flag of every marker in one fixed walk, so two vectors are equal only when
// each marker has the same visibility: team slots in order with plan start locations and step
// points, vehicles with their plans, objectives, spawn points, base pair sides, extraction zone,
// insertion zones, landmarks, touchplates and emitters.
std::vector<bool> MarkerStates(MissionDetails& m) {
    std::vector<bool> states;
    // Plan-map points keep the flag on their marker's model as a bool; vehicles, objectives,
    // touchplates and emitters keep it on the marker itself as a number compared with 0.
    auto path = [&states](const MEPlanMapPath& points) {
        for (const MEPlanMapPoint* p : points)
            states.push_back(p->mMarker.mModel->mHidden);
    };
    // Every slot is visited and empty ones skipped, as the filled slots need not start at 0.
    for (int32_t slot = 0; slot < MissionDetails::kTeamSlots; ++slot)
        if (METeamMissionData* team = m.GetTeam(slot))
            for (const auto& plan : team->mPlans) {
                path(plan->mStartLocations);
                for (const auto& step : plan->mSteps)
                    if (MEPlanMapPath* points = step->GetPoints())
                        path(*points);
            }
    for (const auto& v : m.mVehicles) {
        states.push_back(v->mMarker.mHidden != 0);
        for (const auto& step : v->mPlan)
            if (MEPlanMapPath* points = step->GetPoints())
                path(*points);
    }
    for (const auto& o : m.mObjectives)
        states.push_back(o->mMarker.mHidden != 0);
    path(m.mSpawnPoints);
    for (const auto& bp : m.mBasePairs)
        for (const MEZoneData& side : bp->mSides)
            path(side.mPoints);
    path(m.mExtractionZone.mPoints);
    for (const auto& z : m.mInsertionZones)
        path(z->mPoints);
    for (const auto& l : m.mLandmarks)
        path(l->mPoints);
    for (const auto& t : m.mTouchplates)
        states.push_back(t->mMarker.mHidden != 0);
    for (const auto& s : m.mSoundEmitters)
        states.push_back(s->mMarker.mHidden != 0);
    return states;
}

// The level size and room names are those the sample mission needs; ui and loader are declared
// before editor, so both exist when it takes their addresses.
struct SampleLevel {
    SampleLevel() {
        scene.AddLevel(0.0f, 0.0f, 1200.0f, 400.0f, 0.0f);
        loader.rooms = {"1", "2", "4", "3"};
    }
    FakeScene scene;
    FakePlanMap planMap;
    RecordingEditorUI ui;
    FakeMapLoader loader;
    MissionEditor editor{&ui, &loader};
};

// The sample's .mis file; its three difficulty .mdf files lie beside it.
std::string SamplePath() {
    return (qvtest::SampleDataDir() / "data" / "mission" / "sample_mission.mis").string();
}

} // namespace

// RestoreVisibility must give back the states from before HideAll, including markers already
// hidden, rather than showing everything.
TEST(MissionDetails, HideAllThenRestoreVisibilityBringsBackEveryMarker) {
    SampleLevel level;
    qvtest::LogCapture log;
    ASSERT_TRUE(level.editor.LoadMission(SamplePath().c_str()));
    MissionDetails& m = *level.editor.GetMissionDetails(MissionEditor::Easy);
    // Some hidden beforehand, which must stay hidden.
    m.mLandmarks[0]->Hide();
    m.mTouchplates[1]->Hide();
    m.GetTeam(0)->HidePlan(1);
    const std::vector<bool> before = MarkerStates(m);
    // Over 40 markers, so the comparison spans many kinds of element.
    ASSERT_GT(before.size(), 40u);
    m.HideAll();
    for (bool hidden : MarkerStates(m))
        EXPECT_TRUE(hidden);
    m.RestoreVisibility();
    EXPECT_EQ(MarkerStates(m), before);
}

// After loading, only the current difficulty's markers are shown; switching to Medium hides Easy's
// and shows Medium's.
TEST(MissionDetails, DifficultySwitchShowsOnlyTheCurrentContainer) {
    SampleLevel level;
    qvtest::LogCapture log;
    ASSERT_TRUE(level.editor.LoadMission(SamplePath().c_str()));
    auto anyShown = [](MissionDetails& m) {
        for (bool hidden : MarkerStates(m))
            if (!hidden)
                return true;
        return false;
    };
    EXPECT_TRUE(anyShown(*level.editor.GetMissionDetails(MissionEditor::Easy)));
    EXPECT_FALSE(anyShown(*level.editor.GetMissionDetails(MissionEditor::Medium)));
    ASSERT_TRUE(level.editor.SetDifficulty(MissionEditor::Medium));
    EXPECT_FALSE(anyShown(*level.editor.GetMissionDetails(MissionEditor::Easy)));
    EXPECT_TRUE(anyShown(*level.editor.GetMissionDetails(MissionEditor::Medium)));
}

// Each copy is made by assigning an existing element to a new one and is then changed; since the
// written text stays the same, the copy holds its own points, plans and passengers.
TEST(MissionDetails, PastedCopiesLeaveTheirSourcesUnchanged) {
    SampleLevel level;
    qvtest::LogCapture log;
    ASSERT_TRUE(level.editor.LoadMission(SamplePath().c_str()));
    MissionDetails& m = *level.editor.GetMissionDetails(MissionEditor::Easy);
    const std::string before = Written(m);

    // The team in slot 2 is assigned over the new one; points are then moved and a plan deleted on
    // the copy only.
    METeamMissionData* team = m.AddTeam("Terrorist", "Copy");
    *team = *m.GetTeam(2);
    team->mPlans[1]->mSteps.front()->GetPoints()->front()->mPosition.x += 5.0f;
    team->mPlans[0]->mStartLocations.front()->mPosition.z += 5.0f;
    team->DeletePlan(2);

    MEZoneData* zone = m.AddInsertionZone();
    *zone = *m.mInsertionZones[1];
    zone->mPoints[0]->mPosition.x = 999.0f;

    MEVehicleData* vehicle = m.AddVehicle("Copy");
    *vehicle = *m.mVehicles[1];
    vehicle->mPlan.front()->GetPoints()->front()->mPosition.z = 3.0f;
    vehicle->mPassengers[0] = "Nobody";

    // Take the copies out again: what is left writes as before.
    m.RemoveTeam(team);
    m.RemoveInsertionZone(zone);
    m.RemoveVehicle(vehicle);
    // The text from before shows that neither the edits to the copies nor their removal touched
    // the originals.
    EXPECT_EQ(Written(m), before);
}

// The first insertion zone lies off the floor and the second on it; after loading, the plan map's
// last call must be view.
TEST(MissionDetails, LoadMissionGlidesOnlyToACompleteInsertionZone) {
    qvtest::TempDir dir;
    // Made single-difficulty with an inline body whose first insertion zone lies over no room.
    SampleLevel level;
    level.editor.LoadMap("sample.map", "");
    Body body;
    body.insertion = "2\n-500 0 -500\n-400 0 -400\n20 0 20\n120 0 120";
    std::ostringstream header;
    // The editor writes its own header, and the body follows after two newlines in the same .mis
    // file.
    level.editor.WriteHeader(header);
    qvtest::WriteFileBytes(dir / "m.mis", header.str() + "\n\n" + body.Text());
    qvtest::LogCapture log;
    // Cleared so the last recorded call comes from this load.
    level.planMap.calls.clear();
    ASSERT_TRUE(level.editor.LoadMission((dir / "m.mis").string().c_str()));
    MissionDetails& m = *level.editor.GetMissionDetails(MissionEditor::Easy);
    ASSERT_EQ(m.mInsertionZones.size(), 2u);
    EXPECT_FALSE(m.mInsertionZones[0]->IsComplete());
    EXPECT_TRUE(m.mInsertionZones[1]->IsComplete());
    EXPECT_EQ(level.planMap.calls.back(), "view");
    Vector3 position;
    float height = -1.0f;
    // For the incomplete zone the call fails and leaves height as it was, -1.
    EXPECT_FALSE(m.GetInsertionZonePoint(0, position, height));
    EXPECT_EQ(height, -1.0f);
    ASSERT_TRUE(m.GetInsertionZonePoint(1, position, height));
    // Somewhere in the complete zone, far from the one over no room.
    EXPECT_GE(position.x, 20.0f);
    EXPECT_LE(position.x, 120.0f);
    // Validation names the zone that has no points.
    level.editor.ValidateDifficulty(MissionEditor::Easy);
    // The error list is a linked StringList walked from Head.
    std::vector<std::string> lines;
    for (StringList::Iterator it = level.editor.GetErrorList().Head(); it; it = it->Next())
        lines.emplace_back(it->Text().Text());
    EXPECT_TRUE(HasLine(lines, "Error: Zone: Insertion0 is incomplete."));
}

/*
 * Tests of MissionEditor: resetting a mission, loading maps and the UI calls that go with it,
 * switching difficulty, creating, validating, saving and opening missions with one or three detail
 * files, and the rules on where map and detail files may come from. EditorFixture ties a
 * RecordingEditorUI, whose recorded calls, messages, error dialogs and continue answers the tests
 * set and compare, to a FakeMapLoader whose room names become the editor's rooms on LoadMap.
 * Validation output is read back in order through Lines over GetErrorList. The file tests work in
 * a TempDir whose sorted listing shows what was written or left behind.
 */
#include "mission/MissionEditor.h"
#include "foundation/Parser.h"
#include "foundation/PathTable.h"
#include "mission/MECharacterData.h"
#include "mission/METeamMissionData.h"
#include "mission/MissionDetails.h"
#include "tests/mission/FakePlanMap.h"
#include "tests/mission/FakeScene.h"
#include "tests/mission/RecordingEditorUI.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using missiontest::FakeMapLoader;
using missiontest::FakePlanMap;
using missiontest::RecordingEditorUI;

namespace {

// Members are built in declaration order, so ui and loader exist before editor takes their
// addresses; the three room names apply to each LoadMap unless a test changes loader.rooms first.
struct EditorFixture {
    EditorFixture() { loader.rooms = {"Hall", "Cellar", "Roof"}; }
    FakePlanMap planMap;
    RecordingEditorUI ui;
    FakeMapLoader loader;
    MissionEditor editor{&ui, &loader};
};

using missiontest::HasLine;

// Walks the list from Head through Next until the iterator is null, keeping the list's order.
std::vector<std::string> Lines(const StringList& list) {
    std::vector<std::string> lines;
    for (StringList::Iterator it = list.Head(); it; it = it->Next())
        lines.emplace_back(it->Text().Text());
    return lines;
}

// Points are 10 apart along the first coordinate, at 5 on the last, so no two coincide; they go
// into mSpawnPoints as raw pointers.
void AddSpawnPoints(MissionDetails& details, int count) {
    for (int i = 0; i < count; ++i) {
        auto* point = new MEPlanMapPoint;
        point->mPosition = Vector3(static_cast<float>(i) * 10.0f, 0.0f, 5.0f);
        details.mSpawnPoints.push_back(point);
    }
}

} // namespace

// Editor and container settings are moved off their defaults and difficulty is left at Hard, so
// CloseMission is seen to reset each one.
TEST(MissionEditor, ResetRestoresEveryDefaultButTheMissionNameAndRooms) {
    EditorFixture f;
    f.editor.LoadMap("a.map", "a");
    f.editor.mMissionName = "Kept";
    f.editor.mFogOn = true;
    f.editor.mFogStart = 1.0f;
    f.editor.mIconScale[1] = 9.0f;
    f.editor.mDifficultySettingsExist = true;
    f.editor.mFilteredKits = {1, 2};
    f.editor.mDoorStates.push_back(DoorState{"D", 1});
    // Room state that must be cleared while the room itself stays.
    f.editor.mRooms[1].mFlags = 4;
    f.editor.mRooms[1].mZoneName = "Z";
    // Every difficulty's mission data filled, so that only new empty ones can read as empty.
    for (int d = 0; d < 3; ++d) {
        MissionDetails& details = *f.editor.GetMissionDetails(d);
        details.mVictoryConditionsFile = "VicCondOther.txt";
        details.mAdversarial = true;
        METeamMissionData* team = details.AddTeam("Terrorist", "Red");
        details.AddTerrorist("Ivan", team);
        details.AddLandmark();
        details.AddInsertionZone();
        AddSpawnPoints(details, 2);
        details.mPageState[0] = 7;
    }
    // Hard is made current so the reset is seen to return to Easy.
    ASSERT_TRUE(f.editor.SetDifficulty(MissionEditor::Hard));

    f.editor.CloseMission();
    const MissionEditor& e = f.editor;
    // The mission name and the map file survive; the mission file is cleared.
    EXPECT_EQ(e.mMissionName, "Kept");
    EXPECT_EQ(e.mMapFile, "a.map");
    EXPECT_EQ(e.mMissionFile, "");
    EXPECT_EQ(e.mDefaultPlan, "NONE");
    EXPECT_EQ(e.mStartSound, "[None]");
    // Every mission info entry goes back to "[None]".
    for (const String& info : e.mMissionInfo)
        EXPECT_EQ(info, "[None]");
    EXPECT_EQ(e.mNearHardwareClip, 10.0f);
    EXPECT_EQ(e.mFarHardwareClip, 15000.0f);
    EXPECT_FALSE(e.mFogOn);
    EXPECT_EQ(e.mFogStart, 600.0f);
    EXPECT_EQ(e.mFogEnd, 6000.0f);
    EXPECT_FLOAT_EQ(e.mFogColour.r, 55.0f / 255.0f);
    EXPECT_FLOAT_EQ(e.mBackgroundColour.a, 1.0f);
    EXPECT_EQ(e.mSkyboxModel, "skybox.qob");
    EXPECT_EQ(e.mSatelliteTexture, "none.bmp");
    EXPECT_EQ(e.mWeatherDirection.y, -1.0f);
    EXPECT_EQ(e.mMaxLosDistance, 2500.0f);
    EXPECT_EQ(e.mInitialZoom, 2000.0f);
    EXPECT_EQ(e.mMinimumZoom, 500.0f);
    EXPECT_EQ(e.mMaximumZoom, 4000.0f);
    EXPECT_EQ(e.mWaypointScale[1], 2.5f);
    EXPECT_EQ(e.mConnectorScale[0], 2.5f);
    EXPECT_EQ(e.mConnectorScale[1], 6.0f);
    EXPECT_EQ(e.mIconScale[1], 2.5f);
    EXPECT_FALSE(e.mDifficultySettingsExist);
    EXPECT_EQ(e.GetCurrentDifficulty(), MissionEditor::Easy);
    EXPECT_TRUE(e.mFilteredKits.empty());
    EXPECT_TRUE(e.mDoorStates.empty());
    // Each difficulty holds what a new mission body holds: it writes as one and keeps no page state.
    MissionDetails fresh;
    std::ostringstream freshText;
    ASSERT_TRUE(fresh.Write(freshText));
    for (int d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        MissionDetails& details = *e.GetMissionDetails(d);
        std::ostringstream text;
        ASSERT_TRUE(details.Write(text));
        EXPECT_EQ(text.str(), freshText.str());
        EXPECT_EQ(details.GetTeam(0), nullptr);
        EXPECT_EQ(details.GetCharacter(0), nullptr);
        EXPECT_TRUE(details.mSpawnPoints.empty());
        EXPECT_EQ(details.mPageState, fresh.mPageState);
    }
    // Rooms keep their count and names from the loaded map, but flags, zone and EAX environment go
    // back to 0, empty and -1.
    ASSERT_EQ(e.mRooms.size(), 3u);
    EXPECT_EQ(e.mRooms[1].mRoomName, "Cellar");
    EXPECT_EQ(e.mRooms[1].mFlags, 0u);
    EXPECT_EQ(e.mRooms[1].mZoneName, "");
    EXPECT_EQ(e.mRooms[1].mEAXEnvironment, -1);
}

// The second LoadMap must make exactly this UI call sequence and replace the rooms with the
// loader's new names, dropping the EAX value set on the old first room.
TEST(MissionEditor, LoadMapShowsProgressAndTakesTheNewLevelsRooms) {
    EditorFixture f;
    f.editor.LoadMap("a.map", "a");
    f.editor.mRooms[0].mEAXEnvironment = 3;
    f.loader.rooms = {"Lobby", "Vault"};
    f.ui.calls.clear();
    f.editor.LoadMap("b.map", "b");
    // Status text set, wait cursor, details cleared, arrow cursor back, and the status emptied
    // again.
    const std::vector<std::string> expected = {"status 0 'Loading Map...'", "wait", "clear details", "arrow",
                                               "status 0 ''"};
    EXPECT_EQ(f.ui.calls, expected);
    ASSERT_EQ(f.editor.mRooms.size(), 2u);
    EXPECT_EQ(f.editor.mRooms[0].mRoomName, "Lobby");
    EXPECT_EQ(f.editor.mRooms[0].mEAXEnvironment, -1);
    EXPECT_EQ(f.editor.mMapFile, "b.map");
    EXPECT_TRUE(f.editor.mMapLoaded);
}

// With no data paths set, the loader gets the file name and the name of the folder holding it,
// joined by '|', here from a Windows-style path.
TEST(MissionEditor, OpenMapFileTakesTheLastFolderAsMapDirectory) {
    EditorFixture f;
    f.editor.OpenMapFile(R"(C:\game\data\map\harbour\harbour.map)");
    EXPECT_EQ(f.loader.loads, std::vector<std::string>{"harbour.map|harbour"});
}

// Without difficulty settings no switch happens; with them a switch needs an index from 0 to 2
// other than the current one.
TEST(MissionEditor, SetDifficultyOnlyWithDifficultySettingsAndAnotherIndex) {
    EditorFixture f;
    EXPECT_FALSE(f.editor.SetDifficulty(MissionEditor::Medium));
    f.editor.mDifficultySettingsExist = true;
    struct Case {
        int32_t index;
        bool changed;
        int32_t current;
    };
    // Cases run in order on one editor: 0 is already current, 1 changes, 1 again does not, 2
    // changes, and 3 and -1 are refused, leaving 2.
    const Case cases[] = {{0, false, 0}, {1, true, 1},  {1, false, 1},
                          {2, true, 2},  {3, false, 2}, {-1, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Reset before each call, so it shows whether this call handed a container to the UI; it
        // gets the new difficulty's container only on a change.
        f.ui.current = nullptr;
        EXPECT_EQ(f.editor.SetDifficulty(c.index), c.changed);
        EXPECT_EQ(f.editor.GetCurrentDifficulty(), c.current);
        EXPECT_EQ(f.ui.current, c.changed ? f.editor.GetMissionDetails(c.current) : nullptr);
    }
}

// Before a map is loaded there are no rooms and so no zone; afterwards the comparison is
// case-sensitive.
TEST(MissionEditor, ZoneExistsComparesExactly) {
    EditorFixture f;
    EXPECT_FALSE(f.editor.ZoneExists("Zone A"));
    f.editor.LoadMap("a.map", "a");
    f.editor.mRooms[2].mZoneName = "Zone A";
    EXPECT_TRUE(f.editor.ZoneExists("Zone A"));
    EXPECT_FALSE(f.editor.ZoneExists("zone a"));
}

// NewMission refuses without a map and makes no UI call; a cancelled dialog leaves settings alone,
// with fog still on, and an accepted one resets them and names the mission.
TEST(MissionEditor, NewMissionNeedsAMapAndAnOkFromTheDialog) {
    EditorFixture f;
    EXPECT_FALSE(f.editor.NewMission());
    EXPECT_TRUE(f.ui.calls.empty());
    f.editor.LoadMap("a.map", "a");
    f.ui.newMissionOk = false;
    f.editor.mFogOn = true;
    EXPECT_FALSE(f.editor.NewMission());
    EXPECT_TRUE(f.editor.mFogOn);
    f.ui.newMissionOk = true;
    f.ui.calls.clear();
    EXPECT_TRUE(f.editor.NewMission());
    EXPECT_EQ(f.editor.mMissionName, "M01: New");
    EXPECT_FALSE(f.editor.mFogOn);
    // Details are cleared before and after the properties dialog, and the new container is set
    // last.
    const std::vector<std::string> expected = {"new ", "clear details", "properties", "clear details",
                                               "set details"};
    EXPECT_EQ(f.ui.calls, expected);
}

// Each case gives the exact validation lines for one Easy container: headings in a fixed order,
// each problem under its heading.
TEST(MissionValidation, ContainerLinesComeInOrderUnderTheirHeadings) {
    struct Case {
        const char* name;
        bool adversarial;
        int spawnPoints;
        bool extractionRequired;
        std::vector<std::string> lines;
    };
    // Headings are six spaces followed by this text.
    const std::string h = "      --- Validating ";
    // Spawn Points and Bases headings appear only for adversarial missions, and the
    // missing-insertion-zone warning only in the single-player case; 15 spawn points fail the
    // minimum of 16.
    const Case cases[] = {
        {"single player without zones",
         false,
         0,
         false,
         {"Difficulty Setting: EASY", h + "Teams ---", h + "Characters ---", h + "Vehicles ---",
          h + "Mission Objective Objects ---", h + "Insertion Zone ---", "Warning: No insertion zone exists.",
          h + "Landmarks ---", h + "Touchplates ---", h + "Sound Emitters ---"}},
        {"adversarial with 15 spawn points and no base pair",
         true,
         15,
         false,
         {"Difficulty Setting: EASY", h + "Teams ---", h + "Characters ---", h + "Vehicles ---",
          h + "Mission Objective Objects ---", h + "Spawn Points ---",
          "Error: 15 spawns points, at least 16 is required.", h + "Bases ---",
          "Error: At least one base pair is required.", h + "Insertion Zone ---", h + "Landmarks ---",
          h + "Touchplates ---", h + "Sound Emitters ---"}},
        {"extraction required without a zone",
         true,
         16,
         true,
         {"Difficulty Setting: EASY", h + "Teams ---", h + "Characters ---", h + "Vehicles ---",
          h + "Mission Objective Objects ---", h + "Spawn Points ---", h + "Bases ---",
          "Error: At least one base pair is required.",
          "Error: Team must reach extraction zone flag is set, but no extraction zone is given.",
          h + "Insertion Zone ---", h + "Landmarks ---", h + "Touchplates ---", h + "Sound Emitters ---"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        MissionDetails& details = *f.editor.GetMissionDetails(MissionEditor::Easy);
        details.mAdversarial = c.adversarial;
        details.mExtractionZoneRequired = c.extractionRequired;
        AddSpawnPoints(details, c.spawnPoints);
        // ValidateMission returns true in each case here even with errors; the UI gets one error
        // dialog holding the same lines as the error list.
        EXPECT_TRUE(f.editor.ValidateMission());
        ASSERT_EQ(f.ui.errorDialogs.size(), 1u);
        EXPECT_EQ(f.ui.errorDialogs[0], c.lines);
        EXPECT_EQ(Lines(f.editor.GetErrorList()), c.lines);
    }
}

// Two teams named Red, one of each kind, and two terrorists named Ivan, in an adversarial
// container with enough spawn points.
TEST(MissionValidation, TeamAndCharacterLinesStandUnderTheirHeadings) {
    EditorFixture f;
    MissionDetails& details = *f.editor.GetMissionDetails(MissionEditor::Easy);
    METeamMissionData* red = details.AddTeam("Terrorist", "Red");
    details.AddTeam("Hostage", "Red");
    details.AddTerrorist("Ivan", red);
    details.AddTerrorist("Ivan", red);
    details.mAdversarial = true;
    AddSpawnPoints(details, 16);
    ASSERT_TRUE(f.editor.ValidateDifficulty(MissionEditor::Easy));
    const std::string h = "      --- Validating ";
    // Each team gets a block under its name with the duplicate name, no members for the empty
    // hostage team, and no start locations in its plan; each duplicate character gets its own
    // line.
    const std::vector<std::string> expected = {"Difficulty Setting: EASY",
                                               h + "Teams ---",
                                               "Errors for team: Red...",
                                               "Error: Name is not unique.",
                                               "Errors in plan: Start Locations...",
                                               "Error: No starting locations.",
                                               "Errors for team: Red...",
                                               "Error: Name is not unique.",
                                               "Error: No members on team.",
                                               "Errors in plan: Start Locations...",
                                               "Error: No starting locations.",
                                               h + "Characters ---",
                                               "Error: Character name, Ivan is not unqiue.",
                                               "Error: Character name, Ivan is not unqiue.",
                                               h + "Vehicles ---",
                                               h + "Mission Objective Objects ---",
                                               h + "Spawn Points ---",
                                               h + "Bases ---",
                                               "Error: At least one base pair is required.",
                                               h + "Insertion Zone ---",
                                               h + "Landmarks ---",
                                               h + "Touchplates ---",
                                               h + "Sound Emitters ---"};
    EXPECT_EQ(Lines(f.editor.GetErrorList()), expected);
}

// The scene is built first so the read corners lie over a floor, and the body is given on one
// line, so Read takes its tokens whatever the line breaks.
TEST(MissionValidation, PassingContainerShowsNoDialogAndKeepsOnlyHeadings) {
    missiontest::FakeScene scene;
    scene.AddLevel(0.0f, 0.0f, 1000.0f, 1000.0f, 0.0f);
    EditorFixture f;
    MissionDetails& details = *f.editor.GetMissionDetails(MissionEditor::Easy);
    // An adversarial body with 16 spawn points and one complete base pair.
    std::string body = "VicCondNone.txt 0 0 BeginTeams EndTeams 0 0 0 0 0 1 16\n";
    // Sixteen points from 0 to 150 along the first coordinate, then a pair count of 1 and one
    // complete pair.
    for (int i = 0; i < 16; ++i)
        body += std::to_string(i * 10) + " 0 5\n";
    body += "1 \"pair\" 10 0 10 20 0 20 \"blue\" 30 0 30 40 0 40 \"gold\"\n";
    std::istringstream in(body);
    Parser parser(in);
    ASSERT_TRUE(details.Read("m.mdf", parser));
    EXPECT_TRUE(f.editor.ValidateMission());
    // A passing container leaves only headings: no difficulty line, no error, no dialog.
    EXPECT_FALSE(f.editor.HasErrors());
    EXPECT_TRUE(f.ui.errorDialogs.empty());
    const std::string h = "      --- Validating ";
    const std::vector<std::string> headings = {h + "Teams ---",          h + "Characters ---",
                                               h + "Vehicles ---",       h + "Mission Objective Objects ---",
                                               h + "Spawn Points ---",   h + "Bases ---",
                                               h + "Insertion Zone ---", h + "Landmarks ---",
                                               h + "Touchplates ---",    h + "Sound Emitters ---"};
    EXPECT_EQ(Lines(f.editor.GetErrorList()), headings);
}

// Empty containers draw at least the missing-insertion-zone warning, so each difficulty shows a
// dialog; the answers go on after Easy and stop after Medium, so Hard is never validated.
TEST(MissionValidation, StopSaveAtMediumSkipsHardAndWritesNothing) {
    qvtest::TempDir dir;
    EditorFixture f;
    f.editor.mDifficultySettingsExist = true;
    f.editor.mMissionFile = (dir / "m01.mis").string().c_str();
    qvtest::WriteFileBytes(dir / "m01.mis", "old bytes");
    f.ui.continueAnswers = {true, false};
    EXPECT_FALSE(f.editor.SaveMission());
    ASSERT_EQ(f.ui.errorDialogs.size(), 2u);
    EXPECT_EQ(f.ui.errorDialogs[1].front(), "Difficulty Setting: MEDIUM");
    EXPECT_EQ(Lines(f.editor.GetErrorList()).front(), "Difficulty Setting: MEDIUM");
    // The old bytes remain and no detail file exists, so nothing is written before validation
    // ends.
    EXPECT_EQ(qvtest::ReadFileBytes(dir / "m01.mis"), "old bytes");
    EXPECT_FALSE(std::filesystem::exists(dir / "m01Easy.mdf"));
    EXPECT_TRUE(f.ui.messages.empty());
}

namespace {

// A mission with difficulty settings saved into dir as m01.mis with its three detail files.
void SaveDifficultyMission(const std::filesystem::path& dir, EditorFixture& f) {
    f.editor.LoadMap("a.map", "a");
    f.editor.mDifficultySettingsExist = true;
    for (int d = 0; d < 3; ++d) {
        MissionDetails& details = *f.editor.GetMissionDetails(d);
        details.mVictoryConditionsFile = ("Vic" + std::to_string(d) + ".txt").c_str();
    }
    f.editor.mMissionFile = (dir / "m01.mis").string().c_str();
    ASSERT_TRUE(f.editor.SaveMission());
}

// directory_iterator has no set order, so names are sorted before comparing.
std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Detail files are the mission name plus Easy, Med and Hard, and the mission file lists them right
// after its difficulty flag line.
TEST(MissionFiles, DifficultyMissionWritesThreeDetailFilesAndReadsThemBack) {
    qvtest::TempDir dir;
    EditorFixture f;
    SaveDifficultyMission(dir.Path(), f);
    EXPECT_EQ(FilesIn(dir.Path()),
              (std::vector<std::string>{"m01.mis", "m01Easy.mdf", "m01Hard.mdf", "m01Med.mdf"}));
    const std::string mission = qvtest::ReadFileBytes(dir / "m01.mis");
    EXPECT_NE(mission.find("1\t// Difficulty Setting Exist\nm01Easy.mdf\nm01Med.mdf\nm01Hard.mdf\n"),
              std::string::npos);
    // A successful save shows one report.
    EXPECT_EQ(f.ui.messages, std::vector<std::string>{"Report: Mission Saved"});

    EditorFixture g;
    ASSERT_TRUE(g.editor.LoadMission((dir / "m01.mis").string().c_str()));
    for (int d = 0; d < 3; ++d)
        EXPECT_EQ(g.editor.GetMissionDetails(d)->mVictoryConditionsFile,
                  ("Vic" + std::to_string(d) + ".txt").c_str());
}

// One missing detail file fails the whole open with a log line and one report naming its full
// path.
TEST(MissionFiles, UnreadableMediumFileFailsTheOpen) {
    qvtest::TempDir dir;
    EditorFixture f;
    SaveDifficultyMission(dir.Path(), f);
    std::filesystem::remove(dir / "m01Med.mdf");
    EditorFixture g;
    qvtest::LogCapture log;
    const std::string med = (dir / "m01Med.mdf").string();
    EXPECT_FALSE(g.editor.LoadMission((dir / "m01.mis").string().c_str()));
    EXPECT_TRUE(HasLine(log.Lines(), "MissionEditor: Couldn't find file " + med + "\n"));
    EXPECT_EQ(g.ui.messages, std::vector<std::string>{"Report: Couldn't load " + med});
    // The other two were still read.
    EXPECT_EQ(g.editor.GetMissionDetails(MissionEditor::Hard)->mVictoryConditionsFile, "Vic2.txt");

    // Control: with the file back the same mission opens.
    SaveDifficultyMission(dir.Path(), f);
    // A fresh editor opens the restored mission, so the failure came only from the missing file.
    EditorFixture h;
    EXPECT_TRUE(h.editor.LoadMission((dir / "m01.mis").string().c_str()));
}

// A directory in Hard's place makes that write fail; Easy and Med are still written, only Hard is
// reported, and no other file is left in the folder.
TEST(MissionFiles, UnwritableHardFileFailsTheSaveAfterTryingAllThree) {
    qvtest::TempDir dir;
    std::filesystem::create_directory(dir / "m01Hard.mdf");
    EditorFixture f;
    f.editor.LoadMap("a.map", "a");
    f.editor.mDifficultySettingsExist = true;
    f.editor.mMissionFile = (dir / "m01.mis").string().c_str();
    EXPECT_FALSE(f.editor.SaveMission());
    EXPECT_EQ(f.ui.messages,
              std::vector<std::string>{"Report: Couldn't save " + (dir / "m01Hard.mdf").string()});
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "m01Easy.mdf"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "m01Med.mdf"));
    // Nothing half written is left beside the files.
    EXPECT_EQ(FilesIn(dir.Path()),
              (std::vector<std::string>{"m01.mis", "m01Easy.mdf", "m01Hard.mdf", "m01Med.mdf"}));
}

// Detail tokens are cut to their file name and looked up beside the mission file.
TEST(MissionFiles, DetailFileTokenIsTakenByItsNamePartOnly) {
    qvtest::TempDir dir;
    std::filesystem::create_directory(dir / "missions");
    EditorFixture f;
    SaveDifficultyMission(dir / "missions", f);
    // A file of the same name outside the mission's folder, which a path token would reach.
    std::filesystem::copy_file(dir / "missions" / "m01Easy.mdf", dir / "outside.mdf");
    std::string mission = qvtest::ReadFileBytes(dir / "missions" / "m01.mis");
    // 12 and 11 are the lengths of "m01Easy.mdf\n" and "m01Med.mdf\n", so exactly those tokens and
    // their newlines are replaced.
    mission.replace(mission.find("m01Easy.mdf\n"), 12, "..\\outside.mdf\n");
    mission.replace(mission.find("m01Med.mdf\n"), 11, "../../m01Med.mdf\n");
    qvtest::WriteFileBytes(dir / "missions" / "m01.mis", mission);
    EditorFixture g;
    qvtest::LogCapture log;
    // "..\\outside.mdf" becomes outside.mdf, absent from missions, so the open fails;
    // "../../m01Med.mdf" becomes m01Med.mdf, present there, so Medium still reads Vic1.txt and
    // there is one report.
    EXPECT_FALSE(g.editor.LoadMission((dir / "missions" / "m01.mis").string().c_str()));
    // "outside.mdf" is looked for beside the mission, where it is not; "m01Med.mdf" is.
    EXPECT_TRUE(HasLine(log.Lines(), "MissionEditor: Couldn't find file " +
                                         (dir / "missions" / "outside.mdf").string() + "\n"));
    EXPECT_EQ(g.editor.GetMissionDetails(MissionEditor::Medium)->mVictoryConditionsFile, "Vic1.txt");
    EXPECT_EQ(g.ui.messages.size(), 1u);
}

// 128 teams read and 129 fail with the container's log line; team 127 exists either way, so teams
// read before the failure stay.
TEST(MissionFiles, TableOf129TeamsFailsTheReadWithTheContainersLine) {
    auto body = [](int teams) {
        std::ostringstream out;
        out << "VicCondNone.txt 0 0 BeginTeams\n";
        // Each team line is quoted name, kind, three numbers and an empty team plan; the zero
        // counts after EndTeams close an otherwise empty body.
        for (int i = 0; i < teams; ++i)
            out << "\"T" << i << "\" Terrorist 1 1 1 BeginTeamPlan 0 BeginPlan EndPlan EndTeamPlan\n";
        out << "EndTeams 0 0 0 0 0 0\n";
        return out.str();
    };
    for (int teams : {128, 129}) {
        SCOPED_TRACE(teams);
        FakePlanMap planMap;
        MissionDetails details;
        std::istringstream in(body(teams));
        Parser parser(in);
        qvtest::LogCapture log;
        const bool read = details.Read("m.mdf", parser);
        EXPECT_EQ(read, teams == 128);
        EXPECT_EQ(HasLine(log.Lines(), "MissionDetails: Could not read file m.mdf\n"), teams == 129);
        EXPECT_TRUE(details.GetTeam(127) != nullptr);
    }
}

// Saving under a differently cased name replaces the existing M01.MIS, keeping its name and
// permissions, with no other file left.
TEST(MissionFiles, SaveReplacesTheFileWithoutLeavingATemporary) {
    qvtest::TempDir dir;
    EditorFixture f;
    f.editor.LoadMap("a.map", "a");
    f.editor.mMissionFile = (dir / "M01.MIS").string().c_str();
    qvtest::WriteFileBytes(dir / "M01.MIS", "old");
    const auto before = std::filesystem::status(dir / "M01.MIS").permissions();
    // Another spelling of the same name finds the existing file, as data from Windows needs.
    ASSERT_TRUE(f.editor.SaveMissionAs((dir / "m01.mis").string().c_str()));
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"M01.MIS"});
    EXPECT_NE(qvtest::ReadFileBytes(dir / "M01.MIS"), "old");
    EXPECT_EQ(std::filesystem::status(dir / "M01.MIS").permissions(), before);
}

// Names holding a double quote are reported in a Rooms section at the end of the list, one line
// per room; the plain zone name draws no line.
TEST(MissionValidation, RoomAndZoneNamesThatCannotBeQuotedAreReported) {
    EditorFixture f;
    f.loader.rooms = {"Hall", "Bad\"Room", "Roof"};
    f.editor.LoadMap("a.map", "a");
    // The quote is in the zone, so the line names both the room and its zone.
    f.editor.mRooms[0].mZoneName = "Zone \"A\"";
    f.editor.mRooms[2].mZoneName = "Fine zone";
    MissionDetails& details = *f.editor.GetMissionDetails(MissionEditor::Easy);
    details.AddInsertionZone();
    f.editor.ValidateDifficulty(MissionEditor::Easy);
    std::vector<std::string> lines = Lines(f.editor.GetErrorList());
    ASSERT_GE(lines.size(), 3u);
    // Only the last three lines are compared, as the sections above them depend on the container.
    const std::vector<std::string> tail(lines.end() - 3, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "      --- Validating Rooms ---",
                        "Error: Room: Hall, zone Zone \"A\" holds a double quote or a line break.",
                        "Error: Room: Bad\"Room holds a double quote or a line break."}));
}

// A map opens only from the path table's map folder or a folder directly inside it; any other path
// is refused with one message and no load.
TEST(MissionEditor, OpenMapFileTakesMapsOfTheMapFolderAndRefusesOthersWithAMessage) {
    qvtest::TempDir dir;
    for (const char* folder : {"data/map/harbour", "data/map/a/b", "data/other"})
        std::filesystem::create_directories(dir / folder);
    PathTable paths;
    // The data is found whatever the case of its folder names.
    paths[PathTable::MapPath] = (dir.Path().string() + "/data\\MAP").c_str();
    EditorFixture f;
    f.editor.SetDataPaths(&paths, nullptr);
    struct Case {
        const char* path;
        const char* load;  // file|directory, or null for a refusal
        const char* shown; // the map as a refusal names it
    };
    // A map in the folder itself loads with an empty directory, ".." is resolved before the check,
    // and a map two levels down is refused like one outside.
    const Case cases[] = {
        {"data/map/harbour/harbour.map", "harbour.map|harbour", nullptr},
        {"data/map/top.map", "top.map|", nullptr},
        {"data/map/a/../harbour/dock.map", "dock.map|harbour", nullptr},
        {"data/other/harbour.map", nullptr, "data/other/harbour.map"},
        {R"(data\other\harbour.map)", nullptr, "data/other/harbour.map"},
        {"data/map/a/b/deep.map", nullptr, "data/map/a/b/deep.map"},
        {"far.map", nullptr, "far.map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        f.loader.loads.clear();
        f.ui.messages.clear();
        // OpenMapFile returns whether the map was handed to the loader.
        EXPECT_EQ(f.editor.OpenMapFile((dir.Path().string() + "/" + c.path).c_str()), c.load != nullptr);
        if (c.load != nullptr) {
            EXPECT_EQ(f.loader.loads, std::vector<std::string>{c.load});
            EXPECT_TRUE(f.ui.messages.empty());
        } else {
            // A refusal loads nothing and shows exactly one message.
            EXPECT_TRUE(f.loader.loads.empty());
            ASSERT_EQ(f.ui.messages.size(), 1u);
            // Both paths with one kind of separator, the folder as the path table spells it.
            EXPECT_EQ(f.ui.messages[0],
                      "Corvane: Mission Editor: The map " + dir.Path().string() + "/" + c.shown +
                          " is not in the map folder " + dir.Path().string() +
                          "/data/MAP or a folder directly inside it; copy it there to open it.");
        }
    }
}

/*
 * Drives the mission editor through the sample mission and checks it against values recorded for
 * it. One test opens the mission and compares the model; the other saves and reopens it three
 * times. Each test builds a SampleWorld, whose fake scene, loader, plan map and UI stand in for
 * the editor's surroundings and record what the editor asks of them. The save test chains its
 * passes, so each pass loads the mission file and the texts written by the pass before.
 */
#include "foundation/DataFile.h"
#include "foundation/LanguageList.h"
#include "foundation/PathTable.h"
#include "mission/MEBasePairData.h"
#include "mission/MECharacterData.h"
#include "mission/MELandmarkData.h"
#include "mission/MEMissionObjectiveData.h"
#include "mission/MEPlan.h"
#include "mission/MEPlanSteps.h"
#include "mission/MESoundEmitterData.h"
#include "mission/METeamMissionData.h"
#include "mission/METouchplateData.h"
#include "mission/MEVehicleData.h"
#include "mission/MEZoneData.h"
#include "mission/MissionDetails.h"
#include "mission/MissionEditor.h"
#include "tests/mission/FakePlanMap.h"
#include "tests/mission/FakeScene.h"
#include "tests/mission/RecordingEditorUI.h"
#include "tests/mission/SampleMissionExpect.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VectorNear.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using missiontest::FakeMapLoader;
using missiontest::FakePlanMap;
using missiontest::FakeScene;
using missiontest::RecordingEditorUI;
using qvtest::JsonValue;

using missiontest::ExpectMission;
using missiontest::FilesOf;
using missiontest::kSampleMission;
using missiontest::SampleMission;

namespace {

// Members are built in declaration order, so ui and loader exist before editor takes their
// addresses. The constructor body then fills the scene, the loader's room list and the data paths
// before any test loads a mission.
struct SampleWorld {
    explicit SampleWorld(const fs::path& textRoot) {
        // The ground's min and max arrays each give two numbers, which become the two corners
        // handed to AddLevel; height gives the level's height.
        const JsonValue ground = qvtest::ExpectedValues(SampleMission())["ground"];
        const std::vector<double> lo = ground["min"].Numbers();
        const std::vector<double> hi = ground["max"].Numbers();
        scene.AddLevel(static_cast<float>(lo[0]), static_cast<float>(lo[1]), static_cast<float>(hi[0]),
                       static_cast<float>(hi[1]), static_cast<float>(ground["height"].Number()));
        loader.rooms = {"1", "2", "4", "3"};
        missiontest::UseSampleTree(paths, languages, textRoot);
        editor.SetDataPaths(&paths, &languages);
    }
    // The data file index is cleared on teardown, so the next SampleWorld does not start with this
    // one's index; this matters in the save loop, where each pass builds a new one.
    ~SampleWorld() { DataFile::ClearIndex(); }

    FakeScene scene;
    FakePlanMap planMap;
    RecordingEditorUI ui;
    FakeMapLoader loader;
    PathTable paths;
    LanguageList languages;
    MissionEditor editor{&ui, &loader};
};

} // namespace

TEST(SampleMission, OpensToTheGeneratorsValues) {
    SampleWorld world(qvtest::SampleDataDir() / "data");
    qvtest::LogCapture log;
    ASSERT_TRUE(world.editor.LoadMission(SampleMission().string().c_str()));
    const JsonValue expected = qvtest::ExpectedValues(SampleMission());
    ExpectMission(world.editor, expected, false);
    // The loader records a single load request, for the sample map.
    EXPECT_EQ(world.loader.loads, std::vector<std::string>{"sample.map|"});
    // Opened with the Easy container current, the others hidden; the view glides to a zone.
    EXPECT_EQ(world.ui.current, world.editor.GetMissionDetails(MissionEditor::Easy));
    EXPECT_EQ(world.planMap.calls.back(), "view");
}

TEST(SampleMission, SavedAndReadAgainGivesTheSameModelAndStableBytes) {
    const JsonValue expected = qvtest::ExpectedValues(SampleMission());
    qvtest::TempDir dir;
    std::vector<std::string> saves;
    fs::path source = SampleMission();
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        const fs::path out = dir / ("pass" + std::to_string(pass));
        fs::create_directories(out / "text" / "mission" / "english");
        // Each pass reads the texts that the pass before it wrote.
        SampleWorld world(pass == 0 ? qvtest::SampleDataDir() / "data"
                                    : dir / ("pass" + std::to_string(pass - 1)));
        qvtest::LogCapture log;
        ASSERT_TRUE(world.editor.LoadMission(source.string().c_str()));
        // Reading keeps the written order: every pass reads the same model.
        ExpectMission(world.editor, expected, pass > 0);
        // Texts go into this pass's own folder, whose english subfolder was created above before
        // the save. The next pass reads them from there.
        world.paths[PathTable::MissionTextPath] = (out / "text" / "mission").string().c_str();
        ASSERT_TRUE(
            world.editor.SaveMissionAs((out / (std::string(kSampleMission) + ".mis")).string().c_str()));
        EXPECT_EQ(world.ui.messages.back(), "Report: Mission Saved");
        // FilesOf turns the files under the output folder into one string, so the comparisons
        // below cover texts as well as the mission file.
        saves.push_back(FilesOf(out, out));
        // The next pass loads the mission file just saved, so pass 1 reads pass 0's output and
        // pass 2 reads pass 1's.
        source = out / (std::string(kSampleMission) + ".mis");
    }
    // The second save is byte for byte the first, and so is the third.
    EXPECT_EQ(saves[1], saves[0]);
    EXPECT_EQ(saves[2], saves[0]);
}

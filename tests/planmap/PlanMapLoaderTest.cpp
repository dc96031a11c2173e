#include "editor/planmap/PlanMapLoader.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "foundation/DataFile.h"
#include "foundation/LanguageList.h"
#include "foundation/PathTable.h"
#include "mission/MEZoneData.h"
#include "mission/MissionDetails.h"
#include "mission/MissionEditor.h"
#include "tests/mission/RecordingEditorUI.h"
#include "tests/mission/SampleMissionExpect.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using missiontest::kSampleMission;
using missiontest::SampleMission;
using qvtest::JsonValue;

namespace {

// The sample tree with the real level: the map loader goes before the editor, whose points lie
// on the loader's planning levels.
struct RealWorld {
    explicit RealWorld(const fs::path& textRoot) {
        missiontest::UseSampleTree(paths, languages, textRoot);
        paths[PathTable::MapPath] = (maps.Data() / "map").string().c_str();
        editor.SetDataPaths(&paths, &languages);
    }
    ~RealWorld() { DataFile::ClearIndex(); }

    // The sample mission's level, loaded from a copy: loading writes its cache and room light
    // file beside it.
    const qvtest::SampleTreeCopy maps{"data/map/sample.map"};
    PathTable paths;
    LanguageList languages;
    missiontest::RecordingEditorUI ui;
    PlanMapLoader loader{&paths, nullptr};
    MissionEditor editor{&ui, &loader};
};

} // namespace

TEST(PlanMapLoader, TheSampleMissionOpensOverTheSampleLevelToTheGeneratorsValues) {
    RealWorld world(qvtest::SampleDataDir() / "data");
    qvtest::LogCapture log;
    ASSERT_TRUE(world.editor.LoadMission(SampleMission().string().c_str()));
    const JsonValue expected = qvtest::ExpectedValues(SampleMission());
    missiontest::ExpectMission(world.editor, expected, false);
    // The rooms of the loaded map, in map order.
    EXPECT_EQ(world.loader.GetRoomCount(), 4);
    MEPlanMapWidget* widget = world.loader.GetWidget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(CurrentPlanMap(), widget);
    // The view went to the centre of the first insertion zone.
    const MissionDetails& easy = *world.editor.GetMissionDetails(MissionEditor::Easy);
    ASSERT_FALSE(easy.mInsertionZones.empty());
    const MEPlanMapPoint* centre = easy.mInsertionZones.front()->GetCentre();
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(widget->mViewTarget.x, centre->mPosition.x);
    EXPECT_EQ(widget->mViewTarget.z, centre->mPosition.z);
}

TEST(PlanMapLoader, TheSampleMissionSavesToTheSameModelAndTheSameBytesEachTime) {
    const JsonValue expected = qvtest::ExpectedValues(SampleMission());
    qvtest::TempDir dir;
    std::vector<std::string> saves;
    fs::path source = SampleMission();
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        const fs::path out = dir / ("pass" + std::to_string(pass));
        fs::create_directories(out / "text" / "mission" / "english");
        RealWorld world(pass == 0 ? qvtest::SampleDataDir() / "data"
                                  : dir / ("pass" + std::to_string(pass - 1)));
        qvtest::LogCapture log;
        ASSERT_TRUE(world.editor.LoadMission(source.string().c_str()));
        missiontest::ExpectMission(world.editor, expected, pass > 0);
        world.paths[PathTable::MissionTextPath] = (out / "text" / "mission").string().c_str();
        ASSERT_TRUE(
            world.editor.SaveMissionAs((out / (std::string(kSampleMission) + ".mis")).string().c_str()));
        EXPECT_EQ(world.ui.messages.back(), "Report: Mission Saved");
        saves.push_back(missiontest::FilesOf(out, out));
        source = out / (std::string(kSampleMission) + ".mis");
    }
    // Reading keeps the order written and the heights settle on the first read.
    EXPECT_EQ(saves[1], saves[0]);
    EXPECT_EQ(saves[2], saves[0]);
}

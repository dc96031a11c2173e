/*
 * Exercises the touchplate, sound emitter and landmark elements that a mission places in the
 * world: their default text blocks, round trips against golden files, read failures, copies and
 * visibility. Every test runs in the one-room fixture, so a position inside ±1000 on x and z
 * resolves to TheRoom() and one outside it resolves to no room. Elements are read through a Parser
 * over a string and written to a string. Errors meant for the user are collected by a
 * FakeEditorHost, while parser problems go to the log.
 */
#include "tests/mission/ElementBlocks.h"
#include "tests/mission/FakePlanMap.h"
#include "tests/mission/FakeScene.h"
#include "tests/mission/PlacedElementFixture.h"

#include "engine/scene/LitModel.h"
#include "engine/scene/ModelManager.h"
#include "foundation/DataFile.h"
#include "foundation/Parser.h"
#include "mission/MELandmarkData.h"
#include "mission/MEMarkerModels.h"
#include "mission/MESoundEmitterData.h"
#include "mission/METouchplateData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VectorNear.h"

#include <gtest/gtest.h>

#include <sstream>

using missiontest::FakeEditorHost;
using missiontest::FakePlanMap;
using missiontest::FakeScene;

namespace {

using PlacedTest = missiontest::OneRoomTest;
using missiontest::ReadText;
using missiontest::Sequence;
using missiontest::Written;

} // namespace

// ---- Touchplates --------------------------------------------------------------------------

TEST_F(PlacedTest, NewTouchplateBlock) {
    // A fresh touchplate writes its default block: name, four flags, text file, position, size (60
    // 40 60) and the two counts of empty name lists.
    METouchplateData t;
    EXPECT_EQ(Written(t), "\"[None]\"\n"
                          "0\t// Is pressure plate\n"
                          "0\t// 1 == not triggered by hostages\n"
                          "0\t// 1 == not triggered by terrorists\n"
                          "0\t// 1 == not triggered by team members\n"
                          "\"None\"\n"
                          "0 0 0\n"
                          "60 40 60\n"
                          "0\t// Number of humans to trigger\n"
                          "0\t// Number of objects to trigger\n");
    EXPECT_EQ(t.mMarker.GetModel(), nullptr) << "no model manager, no model";
}

TEST_F(PlacedTest, GoldenTouchplatesRoundTrip) {
    // Each pair gives golden text and the form the writer gives back: a flag of 2 comes back as 1,
    // and 40.0 as 40.
    missiontest::ExpectGoldenRoundTrip(
        "touchplates.txt", Sequence<METouchplateData>(2),
        {
            {"2\t// 1 == not triggered by terrorists", "1\t// 1 == not triggered by terrorists"},
            {"60 40.0 60", "60 40 60"},
        });
}

TEST_F(PlacedTest, TouchplateListsAndRoom) {
    METouchplateData t;
    // The first touchplate in the golden file names two humans and one object, and its position
    // lies inside the room.
    ASSERT_TRUE(ReadText(t, qvtest::ReadFileBytes(missiontest::GoldenFile("touchplates.txt"))));
    ASSERT_EQ(t.mHumansToTrigger.Count(), 2);
    EXPECT_EQ(t.mHumansToTrigger[0], "Ivan Petrov");
    EXPECT_EQ(t.mHumansToTrigger[1], "Dr Marsh");
    ASSERT_EQ(t.mObjectsToTrigger.Count(), 1);
    EXPECT_EQ(t.mObjectsToTrigger[0], "Gate Switch");
    EXPECT_EQ(t.mMarker.GetRoom(), TheRoom());
    qvtest::ExpectVectorNear(t.GetPosition(), 120.5, 0, -340.25);
    qvtest::ExpectVectorNear(t.GetSize(), 60, 40, 60);

    // Two humans, no objects: the objects list stays empty.
    METouchplateData two;
    // Fields in read order: name, four flags, text file, position, size, the human count with its
    // names, and the object count. Names may be quoted or bare, and the writer quotes each one and
    // indents it with a tab.
    ASSERT_TRUE(ReadText(two, "A 0 0 0 0 None 0 0 0 1 1 1 2 \"X Y\" Z 0"));
    EXPECT_EQ(two.mObjectsToTrigger.Count(), 0);
    EXPECT_NE(Written(two).find("2\t// Number of humans to trigger\n\t\"X Y\"\n\t\"Z\"\n0\t"),
              std::string::npos);
}

// A count is believed only as far as the file holds names: a lying count ends at the end of
// input with the reader's log line, and nothing large is allocated on the way.
TEST_F(PlacedTest, TouchplateCountsAreCheckedAgainstTheFile) {
    struct Case {
        const char* counts;
        bool result;
    };
    // Each case gives the human count, the names, then the object count. A count of two billion
    // fails, as does a negative count or a missing object count, and each failure leaves exactly
    // one log line.
    const Case cases[] = {
        {"1 A 0", true}, {"2000000000 A B", false}, {"0 2000000000 A", false},
        {"-1 0", false}, {"0 -5", false},           {"1 A", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts);
        qvtest::LogCapture log;
        METouchplateData t;
        EXPECT_EQ(ReadText(t, std::string("T 0 0 0 0 None 0 0 0 1 1 1 ") + c.counts), c.result);
        if (!c.result) {
            EXPECT_EQ(log.Lines(), (std::vector<std::string>{"METouchplateData: Problem parsing file\n"}));
        }
    }
}

TEST_F(PlacedTest, OutsideEveryRoomReadsAndValidationReportsIt) {
    FakeEditorHost host;
    METouchplateData plate;
    MESoundEmitterData emitter;
    // x = 5000 lies outside the room, yet both reads succeed. Only Validate rejects the elements,
    // and it reports through the host in the order of the calls.
    ASSERT_TRUE(ReadText(plate, "Far 0 0 0 0 None 5000 0 0 1 1 1 0 0"));
    ASSERT_TRUE(ReadText(emitter, "Far 5000 0 0 0 1 0 none.wav"));
    EXPECT_EQ(plate.mMarker.GetRoom(), nullptr);
    EXPECT_EQ(emitter.mMarker.GetRoom(), nullptr);
    EXPECT_FALSE(plate.Validate());
    EXPECT_FALSE(emitter.Validate());
    EXPECT_EQ(host.errors,
              (std::vector<std::string>{"Error: Touchplate, Far, is not contained in a room.",
                                        "Error: Sound emitter, Far, is not contained in a room."}));
    host.errors.clear();
    // Moving the elements inside the room finds the room again, so validation then passes with no
    // errors.
    plate.SetPlacement(Vector3(1, 0, 1), Vector3(1, 1, 1));
    emitter.SetPosition(Vector3(1, 0, 1));
    EXPECT_TRUE(plate.Validate());
    EXPECT_TRUE(emitter.Validate());
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(PlacedTest, TouchplateCopyKeepsItsTextFileAndJoinsTheRoom) {
    METouchplateData source;
    ASSERT_TRUE(ReadText(source, qvtest::ReadFileBytes(missiontest::GoldenFile("touchplates.txt"))));
    // The source is hidden before saving, so its saved-hidden flag is true, and the copy must
    // carry that flag too.
    source.Hide();
    source.SaveVisibilityAndHide();
    const std::string before = Written(source);
    METouchplateData copy;
    // The assignment takes the text file, the room and the visibility state, and the copy owns its
    // own trigger lists: changing the copy leaves the source's written block as it was.
    copy = source;
    EXPECT_EQ(copy.mTextFile, "None");
    EXPECT_EQ(copy.mMarker.GetRoom(), TheRoom());
    EXPECT_TRUE(copy.mSavedHidden);
    copy.mHumansToTrigger[0] = "Changed";
    copy.SetPlacement(Vector3(1, 2, 3), Vector3(4, 5, 6));
    copy.mName = "Other";
    EXPECT_EQ(Written(source), before);
}

TEST_F(PlacedTest, SoundEmitterPlaybackDecidesTheIntervalLines) {
    MESoundEmitterData e;
    // Bits 0 and 2 give the written value 5.
    e.mSoundTypes = (1 << 0) | (1 << 2);
    for (int32_t type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        e.mPlaybackType = type;
        const std::string text = Written(e);
        // Only playback type 1 writes two more interval lines, eight lines instead of six.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), type == 1 ? 8 : 6);
        EXPECT_NE(text.find("\n5\t// Sound Types\n"), std::string::npos);
    }
    EXPECT_EQ(Written(e), "\"[None]\"\t// Unique Name\n"
                          "0 0 0\t// Location\n"
                          "0\t// Starts Playing\n"
                          "5\t// Sound Types\n"
                          "2\t// Playback Type\n"
                          "\"none.wav\"\t// Sound Filename\n");
    qvtest::LogCapture log;
    MESoundEmitterData cut;
    // Playback type 1 needs two interval values, but only one is given, so the read fails with one
    // log line.
    EXPECT_FALSE(ReadText(cut, "S 1 2 3 0 1 1 s.wav 2.5"));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"MESoundEmitterData: Problem parsing file\n"}));
}

TEST_F(PlacedTest, GoldenSoundEmittersRoundTrip) {
    // The writer drops the trailing zero of 2.50 and writes -1e+03 in full as -1000.
    missiontest::ExpectGoldenRoundTrip("soundemitters.txt", Sequence<MESoundEmitterData>(2),
                                       {
                                           {"2.50\t", "2.5\t"},
                                           {"-1e+03 0 0.1", "-1000 0 0.1"},
                                       });
}

TEST_F(PlacedTest, SoundEmitterCopyIsWhole) {
    MESoundEmitterData source;
    ASSERT_TRUE(ReadText(source, qvtest::ReadFileBytes(missiontest::GoldenFile("soundemitters.txt"))));
    const std::string before = Written(source);
    MESoundEmitterData copy;
    copy = source;
    EXPECT_EQ(Written(copy), before);
    EXPECT_EQ(copy.mMarker.GetRoom(), TheRoom());
    // Changes to the copy, including an interval, must not reach the source.
    copy.SetPosition(Vector3(-1, -2, -3));
    copy.mMaximumInterval = 99;
    EXPECT_EQ(Written(source), before);
}

TEST_F(PlacedTest, MarkerHideThenRestore) {
    METouchplateData shown, hidden;
    MESoundEmitterData emitterShown, emitterHidden;
    hidden.Hide();
    emitterHidden.Hide();
    // Saving visibility hides every marker, whatever its state was before.
    shown.SaveVisibilityAndHide();
    hidden.SaveVisibilityAndHide();
    emitterShown.SaveVisibilityAndHide();
    emitterHidden.SaveVisibilityAndHide();
    EXPECT_TRUE(shown.mMarker.mHidden && emitterShown.mMarker.mHidden);
    shown.RestoreVisibility();
    // Restoring returns each marker to its saved state, so markers hidden beforehand stay hidden.
    hidden.RestoreVisibility();
    emitterShown.RestoreVisibility();
    emitterHidden.RestoreVisibility();
    EXPECT_FALSE(shown.mMarker.mHidden);
    EXPECT_TRUE(hidden.mMarker.mHidden);
    EXPECT_FALSE(emitterShown.mMarker.mHidden);
    EXPECT_TRUE(emitterHidden.mMarker.mHidden);
}

// ---- Landmarks ----------------------------------------------------------------------------

TEST_F(PlacedTest, GoldenLandmarksRoundTrip) {
    // The golden file's 300.000 is written back as 300.
    missiontest::ExpectGoldenRoundTrip("landmarks.txt", Sequence<MELandmarkData>(2), {{"300.000 ", "300 "}});
}

TEST_F(PlacedTest, LandmarkOverNoRoomHasNoIcon) {
    FakeEditorHost host;
    // The fake plan map refuses a landmark point at this position, so reading leaves the landmark
    // with no icon point.
    map.refused = {Vector3(5000, 0, 0)};
    MELandmarkData lm;
    ASSERT_TRUE(ReadText(lm, "LM_Far 5000 0 0 1"));
    EXPECT_TRUE(lm.mPoints.empty());
    // Without reporting, validation fails quietly. With reporting, it adds one host error.
    EXPECT_FALSE(lm.Validate(false));
    EXPECT_TRUE(host.errors.empty());
    EXPECT_FALSE(lm.Validate(true));
    EXPECT_EQ(host.errors, (std::vector<std::string>{"Error: Landmark: LM_Far has no icon location."}));
    lm.Hide(); // without a point, only the flag
    EXPECT_TRUE(lm.mHidden);
    // With no point, the written position is the landmark's own, and the block ends with a blank
    // line.
    EXPECT_EQ(Written(lm), "\"LM_Far\"\n5000 0 0\n1\t// Is Primary Objective\n\n");

    qvtest::LogCapture log;
    MELandmarkData cut;
    // The primary objective flag is missing, so the read fails.
    EXPECT_FALSE(ReadText(cut, "LM 1 2 3"));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"MELandmarkData: Problem parsing file\n"}));
}

TEST_F(PlacedTest, LandmarkTakesItsIconPositionWhenWritten) {
    MELandmarkData lm;
    // Reading asks the plan map for one landmark point and puts the map in landmark mode.
    ASSERT_TRUE(ReadText(lm, "LM 1 2 3 0"));
    ASSERT_EQ(lm.mPoints.size(), 1u);
    EXPECT_EQ(std::count(map.calls.begin(), map.calls.end(), "landmark"), 1);
    EXPECT_EQ(map.mode, MEPlanMap::LandmarkPoints);
    lm.mPoints[0]->mPosition = Vector3(7, 8, 9);
    // Writing takes the position from the icon point and also stores it in mPosition.
    EXPECT_EQ(Written(lm), "\"LM\"\n7 8 9\n0\t// Is Primary Objective\n\n");
    qvtest::ExpectVectorNear(lm.mPosition, 7, 8, 9);
    lm.SetIconScale(Vector3(3, 3, 3));
    // The icon scale reaches the marker model of the point.
    qvtest::ExpectVectorNear(lm.mPoints[0]->mMarker.mModel->mScale, 3, 3, 3);
}

TEST_F(PlacedTest, LandmarkCopyAndVisibility) {
    MELandmarkData source;
    ASSERT_TRUE(ReadText(source, "LM 1 2 3 1"));
    source.mLocalizedName = "Gate";
    MELandmarkData copy;
    copy = source;
    EXPECT_EQ(copy.mLocalizedName, "Gate");
    ASSERT_EQ(copy.mPoints.size(), 1u);
    // The copy owns a new point, so moving it leaves the source's written position at 1 2 3.
    EXPECT_NE(copy.mPoints[0], source.mPoints[0]);
    copy.mPoints[0]->mPosition = Vector3(0, 0, 0);
    EXPECT_EQ(Written(source), "\"LM\"\n1 2 3\n1\t// Is Primary Objective\n\n");

    source.SaveVisibilityAndHide();
    // Saving and restoring visibility reach the icon point's model as well as the landmark's own
    // flag.
    EXPECT_TRUE(source.mPoints[0]->mMarker.mModel->mHidden);
    source.RestoreVisibility();
    EXPECT_FALSE(source.mPoints[0]->mMarker.mModel->mHidden);
    EXPECT_FALSE(source.mHidden);
}

// ---- Marker models ------------------------------------------------------------------------

// A model manager without the model files in the data tree (or without a renderer to find
// them): the markers stay without a model, and the elements read and write as ever.
TEST_F(PlacedTest, MissingMarkerModelsLeaveTheMarkersEmpty) {
    DataFile::IndexPaths paths;
    // The index covers only a texture folder, so no marker model file is found, even with a model
    // manager set.
    paths.main = {String((qvtest::SampleDataDir() / "data" / "texture").string().c_str())};
    DataFile::BuildIndex(String(), paths);
    ModelManager manager;
    SetMissionModelManager(&manager);
    {
        METouchplateData plate;
        MESoundEmitterData emitter;
        EXPECT_EQ(plate.mMarker.GetModel(), nullptr);
        EXPECT_EQ(emitter.mMarker.GetModel(), nullptr);
        ASSERT_TRUE(ReadText(plate, "T 0 0 0 0 None 1 2 3 4 5 6 0 0"));
        EXPECT_NE(Written(plate).find("1 2 3\n4 5 6\n"), std::string::npos);
    }
    // The model manager and the file index are global, so both are cleared for the tests that
    // follow.
    SetMissionModelManager(nullptr);
    DataFile::ClearIndex();
}

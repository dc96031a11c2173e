/*
 * Tests zone and base pair data, whose corners are placed on a floor through the plan map. A zone
 * reads two corners, and when a scene and a plan map are present it keeps three points: the two
 * corners and a centre box between them. Writing gives only the two corner lines. A base pair
 * holds a description, then two zone sides, each followed by its own description, and it reads and
 * validates through those zones. The fixture builds two levels at different floor heights, so
 * corners can land on either floor or on none.
 */
#include "tests/mission/ElementBlocks.h"
#include "tests/mission/FakePlanMap.h"
#include "tests/mission/FakeScene.h"

#include "foundation/Parser.h"
#include "mission/MEBasePairData.h"
#include "mission/MEZoneData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/VectorNear.h"

#include <gtest/gtest.h>

#include <sstream>

using missiontest::FakeEditorHost;
using missiontest::FakePlanMap;
using missiontest::FakeScene;

namespace {

// Level A: floor at 0 for x up to 450. Level B beyond it: floor at 40, but only for z up to 550.
class ZoneTest : public testing::Test {
protected:
    ZoneTest() {
        scene.AddLevel(-1000, -1000, 450, 1000, 0);
        // Level B starts just past 450, so x = 450 belongs only to level A.
        FakeScene::Level& b = scene.AddLevel(450.01f, -1000, 1000, 1000, 40);
        b.floorMaxZ = 550;
    }
    FakeScene scene;
    FakePlanMap map;
};

// Kind 2 is the default. The fake map records the kind it was given as "zone <kind>".
bool ReadZone(MEZoneData& zone, const std::string& text, int32_t kind = 2) {
    std::istringstream in(text);
    Parser parser(in);
    return zone.Read(parser, kind);
}

std::string Written(const MEZoneData& zone) {
    std::ostringstream out;
    zone.Write(out);
    return out.str();
}

std::string Written(const MEBasePairData& pair) {
    std::ostringstream out;
    pair.Write(out);
    return out.str();
}

bool ReadPair(MEBasePairData& pair, const std::string& text) {
    std::istringstream in(text);
    Parser parser(in);
    return pair.Read(parser);
}

// Gives the hidden flag of each point's marker model, in the order of the path.
std::vector<bool> MarkerHidden(const MEPlanMapPath& path) {
    std::vector<bool> hidden;
    for (const MEPlanMapPoint* p : path)
        hidden.push_back(p->mMarker.mModel->mHidden);
    return hidden;
}

} // namespace

TEST_F(ZoneTest, ZoneOverAFloorGetsThreePointsBetweenItsCorners) {
    MEZoneData zone;
    ASSERT_TRUE(ReadZone(zone, "100 0 200\n300 0 400\n"));
    ASSERT_TRUE(zone.IsComplete());
    // 10 above the floor, as every point of the plan map.
    qvtest::ExpectVectorNear(zone.GetCorner(0)->mPosition, 100, 10, 200, 1e-4);
    qvtest::ExpectVectorNear(zone.GetCorner(1)->mPosition, 300, 10, 400, 1e-4);
    const MEPlanMapModel& box = *zone.GetCentre()->mMarker.mModel;
    qvtest::ExpectVectorNear(box.mPosition, 200, 10, 300, 1e-4);
    // The box sits midway between the corners. Its x and z scale are half the 200 span, which
    // gives 100.
    qvtest::ExpectVectorNear(box.mScale, 100, 1, 100, 1e-4);
    // The centre box cannot be picked, so only the corners are edited.
    EXPECT_FALSE(zone.GetCentre()->mPickable);
    EXPECT_EQ(Written(zone), "100 10 200\n300 10 400\n");
    // The map's zone creation flag is cleared again once the read is done.
    EXPECT_FALSE(map.creatingZone);
    EXPECT_EQ(zone.GetLevelHeight(), 0.0f);
}

// Every kind, saved and opened again: each corner comes back where it was, the height not
// growing with each save.
TEST_F(ZoneTest, CornersStayPutThroughSaveAndReopen) {
    for (int32_t kind : {0, 1, 2, 3}) {
        SCOPED_TRACE(kind);
        std::string text = "100 0 200\n600 0 300\n";
        for (int pass = 0; pass < 3; ++pass) {
            MEZoneData zone;
            ASSERT_TRUE(ReadZone(zone, text, kind));
            text = Written(zone);
            // The corner at x = 600 lies over level B's floor at 40, so it is written as 50.
            // Reading 50 back projects it to 50 again, so the value stays fixed from pass to pass.
            EXPECT_EQ(text, "100 10 200\n600 50 300\n");
        }
        // Each kind reaches the plan map.
        EXPECT_NE(std::find(map.calls.begin(), map.calls.end(), "zone " + std::to_string(kind)),
                  map.calls.end());
    }
}

TEST_F(ZoneTest, GoldenZonesRoundTrip) {
    missiontest::ExpectGoldenRoundTrip(
        "zones.txt",
        [](const std::string& text) {
            std::istringstream in(text);
            Parser parser(in);
            std::ostringstream out;
            for (int i = 0; i < 3; ++i) {
                MEZoneData zone;
                EXPECT_TRUE(zone.Read(parser, 2));
                zone.Write(out);
            }
            return out.str();
        },
        {
            {"100 0 200", "100 10 200"},          // projected to the floor, 10 above it
            {"300.000 -4 400", "300 10 400"},     // the same, floats in their shortest form
            {"250 80 650.0000001", "250 10 650"}, // six significant digits
            {"-100 0 -200", "-100 10 -200"},
            {"-300 0 -400", "-300 10 -400"},
        }); // "500 37.5 600" lies over no floor triangle and keeps its height
}

TEST_F(ZoneTest, CornerOverNoLevelMakesNoZoneAndValidationSaysSo) {
    FakeEditorHost host;
    // Either corner order gives the same outcome: the corner that lies over no level is logged.
    for (const char* text : {"5000 0 0 100 0 100", "100 0 100 5000 0 0"}) {
        SCOPED_TRACE(text);
        qvtest::LogCapture log;
        MEZoneData zone;
        zone.mName = "Insertion Zone 0";
        // Failing to place a corner does not fail the read. It leaves the zone with no points.
        EXPECT_TRUE(ReadZone(zone, text));
        EXPECT_TRUE(zone.mPoints.empty());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], "MEZoneData: Corner <5000, 0, 0> not found in level.\n");
        // A zone with no points writes nothing at all, and its getters return null.
        EXPECT_EQ(Written(zone), "");
        EXPECT_EQ(zone.GetCentre(), nullptr);
        EXPECT_EQ(zone.GetCorner(0), nullptr);
        EXPECT_EQ(zone.GetLevelHeight(), 0.0f);
        host.errors.clear();
        EXPECT_FALSE(zone.Validate());
        EXPECT_EQ(host.errors, (std::vector<std::string>{"Error: Zone: Insertion Zone 0 is incomplete."}));
    }
}

TEST_F(ZoneTest, ShortZoneFailsWithItsLogLine) {
    qvtest::LogCapture log;
    MEZoneData zone;
    // Five numbers are one short of two corners.
    EXPECT_FALSE(ReadZone(zone, "1 2 3 4 5"));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"MEZoneData: Problems parsing file \n"}));
    EXPECT_TRUE(zone.mPoints.empty());
}

TEST(ZoneWithoutMap, ReadsItsNumbersAndPlacesNothing) {
    MEZoneData zone;
    // Without a map or a scene, the six numbers are read and the trailing token is left unread.
    EXPECT_TRUE(ReadZone(zone, "100 0 200 300 0 400 tail"));
    EXPECT_TRUE(zone.mPoints.empty());
    EXPECT_EQ(zone.GetLevelHeight(), 0.0f);
    {
        FakePlanMap map; // a plan map but no scene
        EXPECT_TRUE(ReadZone(zone, "100 0 200 300 0 400"));
        EXPECT_TRUE(zone.mPoints.empty());
    }
}

TEST_F(ZoneTest, CopyHasPointsOfItsOwn) {
    MEZoneData source;
    source.mName = "Extraction";
    ASSERT_TRUE(ReadZone(source, "100 0 200 300 0 400"));
    source.SaveVisibilityAndHide();
    MEZoneData copy;
    copy = source;
    EXPECT_EQ(copy.mName, "Extraction");
    // The hidden state set on the source is copied as well.
    EXPECT_TRUE(copy.mHidden);
    ASSERT_EQ(copy.mPoints.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(copy.mPoints[i], source.mPoints[i]);
    copy.mPoints[0]->mPosition = Vector3(1, 2, 3);
    copy.mName = "Other";
    copy.ClearPoints();
    EXPECT_EQ(Written(source), "100 10 200\n300 10 400\n");
    EXPECT_EQ(source.mName, "Extraction");
    MEZoneData& self = copy; // through a reference, so the compiler lets the self-assignment stand
    // Self-assignment leaves the copy as it was.
    copy = self;
    EXPECT_EQ(copy.mName, "Other");
}

TEST_F(ZoneTest, HideThenRestoreBringsBackEveryPoint) {
    MEZoneData shown, hidden;
    ASSERT_TRUE(ReadZone(shown, "100 0 200 300 0 400"));
    ASSERT_TRUE(ReadZone(hidden, "-100 0 -200 -300 0 -400"));
    // A zone hidden before the save must still be hidden after the restore.
    hidden.Hide();
    const auto shownBefore = MarkerHidden(shown.mPoints);
    for (MEZoneData* zone : {&shown, &hidden})
        zone->SaveVisibilityAndHide();
    EXPECT_EQ(MarkerHidden(shown.mPoints), (std::vector<bool>{true, true, true}));
    for (MEZoneData* zone : {&shown, &hidden})
        zone->RestoreVisibility();
    EXPECT_EQ(MarkerHidden(shown.mPoints), shownBefore);
    EXPECT_FALSE(shown.mHidden);
    EXPECT_EQ(MarkerHidden(hidden.mPoints), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(hidden.mHidden);
}

// ---- Base pairs ---------------------------------------------------------------------------

TEST_F(ZoneTest, NewBasePairBlockHasOnlyItsDescriptions) {
    MEBasePairData pair;
    // The two sides carry fixed names.
    EXPECT_EQ(pair.mSides[0].mName, "Blue Side");
    EXPECT_EQ(pair.mSides[1].mName, "Gold Side");
    // Empty sides write no corner lines, so only the three descriptions remain.
    EXPECT_EQ(Written(pair), "\"No Description.\"\n\"No Description.\"\n\"No Description.\"\n");
    EXPECT_FALSE(pair.IsComplete());
}

TEST_F(ZoneTest, GoldenBasePairRoundTrip) {
    missiontest::ExpectGoldenRoundTrip("basepair.txt",
                                       [](const std::string& text) {
                                           MEBasePairData pair;
                                           EXPECT_TRUE(ReadPair(pair, text));
                                           // Each side that was read holds two corners and a
                                           // centre.
                                           EXPECT_EQ(pair.mSides[0].mPoints.size(), 3u);
                                           EXPECT_EQ(pair.mSides[1].mPoints.size(), 3u);
                                           return Written(pair);
                                       },
                                       {
                                           {"100 0 200", "100 10 200"},
                                           {"300 0 400", "300 10 400"},
                                           {"-100 0 -200", "-100 10 -200"},
                                           {"-300 12 -400", "-300 10 -400"},
                                       });
}

TEST_F(ZoneTest, BasePairValidationHeadsItsZoneLines) {
    FakeEditorHost host;
    qvtest::LogCapture log;
    host.errors = {"Base errors:"};
    MEBasePairData pair;
    pair.mName = "Base0";
    // The Gold side's first corner is over no level, so that side gets no points.
    ASSERT_TRUE(ReadPair(pair, "\"d\" 100 0 200 300 0 400 \"b\" 5000 0 0 100 0 100 \"g\""));
    // An incomplete side is reported under the base's heading and sets errorsPresent, but Validate
    // still returns true.
    EXPECT_TRUE(pair.Validate());
    EXPECT_EQ(host.errors, (std::vector<std::string>{"Base errors:", "Errors for base: Base0...",
                                                     "Error: Zone: Gold Side is incomplete."}));
    EXPECT_TRUE(host.errorsPresent);

    host.errors.clear();
    // Reading the same pair again with two complete sides leaves no errors.
    ASSERT_TRUE(ReadPair(pair, "\"d\" 100 0 200 300 0 400 \"b\" 100 0 200 300 0 400 \"g\""));
    EXPECT_TRUE(pair.Validate());
    EXPECT_TRUE(host.errors.empty());
}

// A side that cannot be read fails the pair: reading on would take its numbers for texts.
TEST_F(ZoneTest, BasePairSideFailureFailsThePair) {
    struct Case {
        const char* text;
        std::vector<std::string> log;
    };
    // In each case the first side to fail logs the zone's line, and the pair's read returns false.
    const Case cases[] = {
        {"\"d\" 1 2 3 4", {"MEZoneData: Problems parsing file \n"}},
        {"\"d\" 1 2 3 4 5 6 \"b\" 1 2", {"MEZoneData: Problems parsing file \n"}},
        {"\"d\" 1 2 3 4 5 6", {"MEZoneData: Problems parsing file \n"}},
        {"", {"MEZoneData: Problems parsing file \n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qvtest::LogCapture log;
        MEBasePairData pair;
        EXPECT_FALSE(ReadPair(pair, c.text));
        EXPECT_EQ(log.Lines(), c.log);
    }
}

TEST_F(ZoneTest, PastedBasePairKeepsItsOwnDescriptions) {
    MEBasePairData source;
    source.mName = "Base3";
    ASSERT_TRUE(ReadPair(source, "\"d\" 100 0 200 300 0 400 \"b\" -100 0 -200 -300 0 -400 \"g\""));
    MEBasePairData copy;
    copy = source;
    EXPECT_EQ(copy.mName, "Base3");
    // The copy keeps the default descriptions rather than taking the source's "d", "b" and "g".
    EXPECT_EQ(copy.mDescription, "No Description.");
    EXPECT_EQ(copy.mSideDescriptions[0], "No Description.");
    EXPECT_EQ(copy.mSideDescriptions[1], "No Description.");
    ASSERT_TRUE(copy.IsComplete());
    // The copy's points are its own, so changing or clearing them leaves the source's text as it
    // was read.
    EXPECT_NE(copy.mSides[1].mPoints[0], source.mSides[1].mPoints[0]);
    copy.mSides[1].mPoints[0]->mPosition.x = 7;
    copy.mSides[0].ClearPoints();
    EXPECT_EQ(Written(source), "\"d\"\n100 10 200\n300 10 400\n\"b\"\n-100 10 -200\n-300 10 -400\n\"g\"\n");
}

TEST_F(ZoneTest, BasePairHideThenRestore) {
    MEBasePairData pair;
    ASSERT_TRUE(ReadPair(pair, "\"d\" 100 0 200 300 0 400 \"b\" -100 0 -200 -300 0 -400 \"g\""));
    pair.SaveVisibilityAndHide();
    EXPECT_EQ(MarkerHidden(pair.mSides[0].mPoints), (std::vector<bool>{true, true, true}));
    pair.RestoreVisibility();
    // Restoring brings both sides back to shown.
    EXPECT_EQ(MarkerHidden(pair.mSides[0].mPoints), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(MarkerHidden(pair.mSides[1].mPoints), (std::vector<bool>{false, false, false}));
}

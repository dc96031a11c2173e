// The plan map's frames in the Plan Window: the sample level's plan pass and 3D pass drawn
// through the Direct3D back end with a team's waypoint path, a zone and an action icon, compared
// with their reviewed images; and models that did not load drawing nothing.
#include <QImage>
#include <QPixmap>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "direct3d/Direct3DEnumeration.h"
#include "direct3d/Direct3DFogApplier.h"
#include "direct3d/Direct3DRenderer.h"
#include "editor/EditorWidget.h"
#include "editor/MainWindow.h"
#include "editor/PlanWindow.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapClock.h"
#include "engine/scene/LitModel.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimState.h"
#include "foundation/ColorTable.h"
#include "platform/directx/Direct3DTypes.h"
#include "renderer/RenderStateValues.h"
#include "renderer/Renderer.h"
#include "tests/direct3d/PresentedFrame.h"
#include "tests/editor/PlanMapSession.h"

namespace {

namespace fs = std::filesystem;

class FrameClock : public PlanMapClock {
public:
    uint32_t GetTickCount() override { return ticks; }
    float GetFrameSeconds() override { return 0.05f; }
    uint32_t ticks = 10000;
};

const fs::path kGoldenDir = fs::path(QVEDITOR_SOURCE_DIR) / "tests/editor/golden";

// The sample level: hall "1" (x 0..400) and kitchen "2" (x 400..800) joined by a door at x 400,
// z 150..250; the stair room "4" (x 800..1200) beside them; all on level 1 at height 0.
class PlanMapFrameTest : public ::testing::Test {
protected:
    // The level is built from its map: a simulation cache that another test left beside the
    // shared sample map is not copied along.
    explicit PlanMapFrameTest(const std::function<void(const fs::path&)>& prepareTree = {})
        : session([prepareTree](const fs::path& root) {
              for (const auto& entry : fs::directory_iterator(root / "data" / "map"))
                  if (entry.path().extension() == ".DKC")
                      fs::remove(entry.path());
              if (prepareTree)
                  prepareTree(root);
          }) {}

    void SetUp() override {
        map = session.PlanMap();
        ASSERT_NE(map, nullptr);
        map->SetClock(&clock);
        map->mUsePathFinder = false;
        plan = session.Widgets()->GetPlanWindow();
        ASSERT_NE(plan, nullptr);
    }
    void TearDown() override {
        if (map != nullptr)
            map->SetCurrentPath(nullptr);
        DeletePathPoints(team);
        DeletePathPoints(gold);
        DeletePathPoints(zone);
    }

    SimLevel* LevelAt(float x, float z) const {
        return map->GetSceneManager()->FindLevelAt(Vector3(x, 10.0f, z));
    }

    // A green team path through the hall into the kitchen whose second waypoint, beside the door,
    // flashbangs the kitchen; a gold path in the stair room; an insertion zone in the kitchen.
    void MakePoints() {
        map->SetPointMode(MEPlanMap::PathPoints);
        map->UseGreenPathIcons();
        map->SetCurrentPath(&team);
        for (const Vector3& p : {Vector3(80.0f, 10.0f, 80.0f), Vector3(330.0f, 10.0f, 200.0f),
                                 Vector3(560.0f, 10.0f, 300.0f), Vector3(720.0f, 10.0f, 120.0f)})
            ASSERT_NE(map->InsertPoint(p, 0.0f, false), nullptr);
        map->UseGoldPathIcons();
        map->SetCurrentPath(&gold);
        for (const Vector3& p : {Vector3(880.0f, 10.0f, 320.0f), Vector3(1120.0f, 10.0f, 320.0f)})
            ASSERT_NE(map->InsertPoint(p, 0.0f, false), nullptr);
        map->SetPointMode(MEPlanMap::ZonePoints);
        map->UseZoneIcon(MEPlanMap::InsertionZone);
        map->SetCurrentPath(&zone);
        map->CreateZone(Vector3(450.0f, 0.0f, 40.0f), LevelAt(450.0f, 40.0f));
        map->MoveSelectedPoint(Vector3(650.0f, 0.0f, 140.0f), LevelAt(650.0f, 140.0f));
        map->EndZoneCreation();
        map->SetPointMode(MEPlanMap::PathPoints);
        map->UseGreenPathIcons();
        map->SetCurrentPath(&team);
        map->SelectPoint(team[1]);
        map->SetSelectedPointAction(1);
        ASSERT_NE(team[1]->mActionIcon, nullptr);
    }

    // Every glide ended, the view over the middle of the level, closer than at first.
    void FixCamera() {
        map->mFollowSelected = false;
        for (int i = 0; i < 6; ++i)
            map->UpdateCamera();
        map->ResetCamera();
        map->GetView().mTarget = Vector3(600.0f, 0.0f, 200.0f);
        map->GetView().mZoomDistance = 1400.0f;
        map->PlaceCamera();
        map->ScaleWaypointModels();
        map->ScaleIconModels();
    }

    // One frame in which the selected point is shown, as the Plan Window paints it.
    QImage Frame() {
        map->Render();
        if (map->GetSelectedPoint() != nullptr && map->GetSelectedPoint()->mMarker.mModel->mHidden) {
            clock.ticks += 600;
            map->Render();
        }
        return plan->grab().toImage().convertToFormat(QImage::Format_RGB16);
    }

    // Compares with the reviewed image: at most the given share of pixels more than two 5-6-5
    // levels apart in any channel (the rasteriser's rounding may move an edge by a pixel).
    void ExpectGolden(const QImage& frame, const char* name, double share = 0.005) {
        const fs::path golden = kGoldenDir / name;
        if (const char* out = std::getenv("QVEDITOR_FRAME_OUT"))
            frame.save(QString::fromStdString((fs::path(out) / name).string()));
        if (std::getenv("QVEDITOR_UPDATE_GOLDEN") != nullptr)
            ASSERT_TRUE(frame.save(QString::fromStdString(golden.string())));
        const QImage expected(QString::fromStdString(golden.string()));
        ASSERT_FALSE(expected.isNull()) << golden;
        ASSERT_EQ(expected.size(), frame.size());
        const int limit = static_cast<int>(share * frame.width() * frame.height());
        EXPECT_LE(d3dtest::CountLevelDifferences(frame, expected, 2), limit) << name;
    }

    QPoint Screen(const Vector3& point) {
        float x = 0.0f;
        float y = 0.0f;
        EXPECT_TRUE(map->GetView().WorldToScreen(point, x, y));
        return QPoint(static_cast<int>(x), static_cast<int>(y));
    }
    // Whether a pixel within two of where the point shows has the colour of the colour table's
    // entry (within one 5-6-5 level): the thin connectors may fall a pixel beside it.
    bool ShowsColourNear(const QImage& frame, const Vector3& point, const char* colourName) {
        const Colour c = ColorTable::Instance().GetColour(colourName);
        const QRgb wanted = qRgb(static_cast<int>(c.r * 255.0f + 0.5f), static_cast<int>(c.g * 255.0f + 0.5f),
                                 static_cast<int>(c.b * 255.0f + 0.5f));
        const QPoint centre = Screen(point);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint p = centre + QPoint(dx, dy);
                if (frame.rect().contains(p) && !d3dtest::DiffersByMoreThan(frame.pixel(p), wanted, 1))
                    return true;
            }
        return false;
    }

    // Where the first connectors of the two paths and the zone's box lie, half way along.
    static Vector3 GreenConnector() { return Vector3(205.0f, 6.0f, 140.0f); }
    static Vector3 GoldConnector() { return Vector3(1000.0f, 6.0f, 320.0f); }
    static Vector3 ZoneCentre() { return Vector3(550.0f, 10.0f, 90.0f); }

    FrameClock clock;
    PlanMapSession session;
    MEPlanMapWidget* map = nullptr;
    PlanWindow* plan = nullptr;
    MEPlanMapPath team;
    MEPlanMapPath gold;
    MEPlanMapPath zone;
};

} // namespace

TEST_F(PlanMapFrameTest, ThePlanPassShowsTheLevelWithPathsZoneAndActionIcon) {
    MakePoints();
    FixCamera();
    const QImage frame = Frame();
    ExpectGolden(frame, "plan_map_plan.png");
    // Each connector and zone box in the colour of its own path or zone kind.
    EXPECT_TRUE(ShowsColourNear(frame, GreenConnector(), "QVC_PMAP_GREEN_PATH"));
    EXPECT_TRUE(ShowsColourNear(frame, GoldConnector(), "QVC_PMAP_GOLD_PATH"));
    EXPECT_FALSE(ShowsColourNear(frame, GoldConnector(), "QVC_PMAP_GREEN_PATH"));
    EXPECT_TRUE(ShowsColourNear(frame, ZoneCentre(), "QVC_PMAP_INSERTION_AREA"));
}

TEST_F(PlanMapFrameTest, The3DPassShowsTheLitRoomsWithTheSelectedPointAndObjectBox) {
    MakePoints();
    FixCamera();
    map->ToggleView();
    // The hall's crate, given a box 80 wide and 150 high where it stands (the sample's props
    // have no model files), selected: the view turns to it and its box is drawn.
    SimObject* crate = map->GetSceneManager()->FindObject("1_crate");
    ASSERT_NE(crate, nullptr);
    LitModel crateModel;
    crateModel.mVertexBox.min = Vector3(-40.0f, 0.0f, -40.0f);
    crateModel.mVertexBox.max = Vector3(40.0f, 150.0f, 40.0f);
    crate->SetModel(&crateModel);
    crate->GetLocalTransform().SetPosition(Vector3(100.0f, 0.0f, 100.0f));
    crate->InvalidateTransform();
    map->SelectObject(crate);
    const QImage frame = Frame();
    map->SelectObject(nullptr);
    crate->SetModel(nullptr);
    ExpectGolden(frame, "plan_map_3d.png");
}

TEST_F(PlanMapFrameTest, TheLevelReadBackFromItsCacheDrawsAsWhenBuiltFromTheMap) {
    FixCamera();
    const QImage fromMap = Frame();
    ASSERT_TRUE(fs::exists(fs::path("data") / "map" / "sample.DKC"));
    // The second load reads the cache the first one wrote.
    session.LoadMap("sample.map");
    map = session.PlanMap();
    ASSERT_NE(map, nullptr);
    map->SetClock(&clock);
    FixCamera();
    const QImage fromCache = Frame();
    EXPECT_EQ(d3dtest::CountLevelDifferences(fromCache, fromMap, 1), 0);
}

TEST_F(PlanMapFrameTest, SettingUpTheCameraSwitchesFogOff) {
    auto* renderer = dynamic_cast<Direct3DRenderer*>(gRenderer);
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->GetCurrentDevice(), nullptr);
    IDirect3DDevice3* device = renderer->GetCurrentDevice()->mDevice;
    ASSERT_NE(device, nullptr);
    const auto state = [device](uint32_t which) {
        uint32_t value = 0xFFFFFFFFu;
        EXPECT_EQ(device->GetRenderState(which, &value), D3D_OK);
        return value;
    };
    // Vertex fog switches fog on with or without the device's table fog.
    gRenderer->SetFog(FogMode::Vertex, 40, 50, 60, 100.0f, 900.0f, 0.5f);
    ASSERT_EQ(state(D3DRENDERSTATE_FOGENABLE), 1u);
    map->SetupCamera();
    EXPECT_EQ(state(D3DRENDERSTATE_FOGENABLE), 0u);
    EXPECT_EQ(state(D3DRENDERSTATE_FOGTABLEMODE), D3DFOG_NONE);
    const auto* fog = dynamic_cast<const Direct3DFogApplier*>(gRenderer->GetFogApplier());
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->mStart, 1.0f);
    EXPECT_EQ(fog->mEnd, 1.0f);
}

namespace {

// The connector and zone models of the tree do not load: their coloured copies are never made.
class PlanMapBrokenModelsTest : public PlanMapFrameTest {
protected:
    PlanMapBrokenModelsTest()
        : PlanMapFrameTest([](const fs::path& root) {
              for (const char* name : {"waypointConnect.qob", "zone.dob"})
                  std::ofstream(root / "data" / "model" / name, std::ios::binary) << "not a model";
          }) {}
};

} // namespace

TEST_F(PlanMapBrokenModelsTest, ConnectorsAndZonesOfModelsThatDidNotLoadDrawNothing) {
    MakePoints();
    FixCamera();
    const QImage frame = Frame();
    EXPECT_FALSE(ShowsColourNear(frame, GreenConnector(), "QVC_PMAP_GREEN_PATH"));
    EXPECT_FALSE(ShowsColourNear(frame, GoldConnector(), "QVC_PMAP_GOLD_PATH"));
    EXPECT_FALSE(ShowsColourNear(frame, ZoneCentre(), "QVC_PMAP_INSERTION_AREA"));
    // The floor shows where they would be; the markers still show.
    EXPECT_TRUE(ShowsColourNear(frame, ZoneCentre(), "QVC_PMAP_NAV_FLOOR"));
    map->ToggleView();
    Frame();
}

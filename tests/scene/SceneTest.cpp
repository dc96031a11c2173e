#include "engine/scene/Scene.h"
#include "engine/scene/Actor.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelMesh.h"
#include "engine/scene/Portal.h"
#include "engine/scene/Room.h"
#include "engine/scene/SceneLight.h"
#include "engine/scene/ViewRegion.h"
#include "foundation/Colour.h"
#include "foundation/FileName.h"
#include "renderer/RenderRecords.h"
#include "renderer/SurfaceManager.h"
#include "tests/scene/SceneRecorder.h"
#include "tests/support/render/FakeSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using scenetest::AllPlanesOn;
using scenetest::LookAlongZ;
using scenetest::Only;
using scenetest::RecordingRenderer;

namespace {

constexpr float kRoomLength = 10.0f;

// A straight line of rooms along +z. Portal k (k = 1..) is a 2 x 2 square in the plane z = 10k
// between room k-1 (its first room) and room k, with its normal towards +z. Each room holds one
// actor without a model. The scene does not own rooms or portals: the fixture does.
class RoomLine {
public:
    RoomLine(Scene& scene, int portals) {
        for (int i = 0; i <= portals; ++i) {
            rooms.push_back(std::make_unique<Room>());
            Room* room = rooms.back().get();
            room->mScene = &scene;
            scene.mRooms.Append(room);
            actors.push_back(std::make_unique<Actor>());
            actors.back()->SetRoom(room);
        }
        for (int k = 1; k <= portals; ++k)
            AddPortal(scene, *rooms[k - 1], *rooms[k], -1, 1, kRoomLength * k);
    }

    // A square opening from x0 to x1 (y from -1 to 1) in the plane z.
    Portal* AddPortal(Scene& scene, Room& first, Room& second, float x0, float x1, float z) {
        portals.push_back(std::make_unique<Portal>());
        Portal* p = portals.back().get();
        p->mFirstRoom = &first;
        p->mSecondRoom = &second;
        p->mCorners[0] = Vector3(x0, -1, z);
        p->mCorners[1] = Vector3(x0, 1, z);
        p->mCorners[2] = Vector3(x1, 1, z);
        p->mCorners[3] = Vector3(x1, -1, z);
        p->ComputeEdgePlanes();
        p->ComputeBounds();
        first.AddPortal(p);
        second.AddPortal(p);
        scene.mPortals.Append(p);
        return p;
    }

    // Actors leave their rooms before the rooms go.
    ~RoomLine() { actors.clear(); }

    std::vector<std::unique_ptr<Room>> rooms;
    std::vector<std::unique_ptr<Portal>> portals;
    std::vector<std::unique_ptr<Actor>> actors;
};

// The screen rectangle of a square of half-size h (in x; 1 in y) centred on the axis at distance
// d, by hand: a 640 x 480 viewport gives a half-width of 319.75 and a half-height of 239.75 around
// (320, 240); the view window at unit distance is 1 wide and 0.75 high on each side; the walk
// widens the projection by 2 pixels.
ScreenRect Expected(float d, float h = 1.0f) {
    const float dx = 319.75f * h / d, dy = 239.75f / (0.75f * d);
    return ScreenRect(320 - dx - 2, 320 + dx + 2, 240 - dy - 2, 240 + dy + 2);
}

void ExpectRectNear(const ScreenRect& r, const ScreenRect& e) {
    EXPECT_NEAR(r.mLeft, e.mLeft, 0.02);
    EXPECT_NEAR(r.mRight, e.mRight, 0.02);
    EXPECT_NEAR(r.mTop, e.mTop, 0.02);
    EXPECT_NEAR(r.mBottom, e.mBottom, 0.02);
}

// The camera stands in room 0 at z = 5, looking along +z down the line.
class PortalWalk : public ::testing::Test {
protected:
    void SetUp() override {
        renderer.Start();
        LookAlongZ(camera, Vector3(0, 0, 5), 1.0f, 5000.0f);
        camera.mViewport[0] = 0;
        camera.mViewport[1] = 640;
        camera.mViewport[2] = 0;
        camera.mViewport[3] = 480;
        renderer.mCamera = &camera;
    }

    std::vector<int> VisibleIndices(const RoomLine& line) const {
        std::vector<int> out;
        for (int i = 0; i < scene.VisibleCount(); ++i)
            out.push_back(IndexOf(line, scene.VisibleRoom(i)));
        return out;
    }
    std::vector<int> DrawOrder(const RoomLine& line) const {
        std::vector<int> out;
        for (int i = 0; i < scene.DrawOrderCount(); ++i)
            out.push_back(IndexOf(line, scene.DrawOrderEntry(i)->mRoom));
        return out;
    }
    static int IndexOf(const RoomLine& line, const Room* room) {
        for (size_t i = 0; i < line.rooms.size(); ++i) {
            if (line.rooms[i].get() == room)
                return static_cast<int>(i);
        }
        return -1;
    }

    RecordingRenderer renderer;
    Camera camera;
    Scene scene;
};

std::vector<int> Range(int from, int to, int step) {
    std::vector<int> out;
    for (int i = from; step > 0 ? i <= to : i >= to; i += step)
        out.push_back(i);
    return out;
}

} // namespace

TEST_F(PortalWalk, LineOfRoomsIsVisibleWithDepthsRectanglesAndDeepestFirstDrawOrder) {
    RoomLine line(scene, 5);
    camera.mRoom = line.rooms[0].get();
    scene.CollectVisibleRooms(camera);

    ASSERT_EQ(VisibleIndices(line), Range(0, 5, 1));
    ExpectRectNear(line.rooms[0]->mViewRegion.mRect, ScreenRect(0, 640, 0, 480));
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(line.rooms[k]->mViewRegion.mDepth, k);
        // Each deeper portal lies inside the one before, so the room is seen through its own.
        ExpectRectNear(line.rooms[k]->mViewRegion.mRect, Expected(kRoomLength * k - 5));
    }
    EXPECT_EQ(scene.mGreatestDepth, 5);
    EXPECT_EQ(scene.mPortalsProjected, 5);
    EXPECT_EQ(scene.mPortalsPassed, 5);
    // Every actor has no model, so each is queued with its own room.
    EXPECT_EQ(scene.mDrawnActors, 6);

    scene.SortVisibleRooms();
    EXPECT_EQ(DrawOrder(line), Range(5, 0, -1));
}

TEST_F(PortalWalk, ClosedPortalShowsTheRoomBehindButStopsTheWalk) {
    RoomLine line(scene, 5);
    line.portals[1]->mOpen = 0;
    camera.mRoom = line.rooms[0].get();
    scene.CollectVisibleRooms(camera);
    EXPECT_EQ(VisibleIndices(line), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(line.rooms[2]->mViewRegion.mDepth, 2);
}

TEST_F(PortalWalk, TwoPortalsIntoOneRoomGiveOneEntryWithTheUnionOfBoth) {
    RoomLine line(scene, 0);
    line.rooms.push_back(std::make_unique<Room>());
    Room& behind = *line.rooms.back();
    behind.mScene = &scene;
    line.AddPortal(scene, *line.rooms[0], behind, -3, -1, 10);
    line.AddPortal(scene, *line.rooms[0], behind, 1, 3, 10);
    camera.mRoom = line.rooms[0].get();
    scene.CollectVisibleRooms(camera);

    EXPECT_EQ(VisibleIndices(line), (std::vector<int>{0, 1}));
    EXPECT_EQ(behind.mViewRegion.mDepth, 1);
    // The outer edges of the two openings, three units off the axis at distance 5.
    ExpectRectNear(behind.mViewRegion.mRect, Expected(5, 3));
    EXPECT_EQ(scene.mPortalsProjected, 2);
}

TEST_F(PortalWalk, WalkingAgainInTheNextFrameGivesTheSameRoomsOnce) {
    RoomLine line(scene, 3);
    camera.mRoom = line.rooms[0].get();
    scene.CollectVisibleRooms(camera);
    scene.CollectVisibleRooms(camera);
    EXPECT_EQ(VisibleIndices(line), Range(0, 3, 1));
    EXPECT_EQ(scene.mDrawnActors, 4);
}

// More than a hundred rooms in view are all drawn, deepest first.
TEST_F(PortalWalk, DrawOrderHoldsMoreThanAHundredRooms) {
    RoomLine line(scene, 120);
    camera.mRoom = line.rooms[0].get();
    scene.CollectVisibleRooms(camera);
    ASSERT_EQ(scene.VisibleCount(), 121);
    scene.SortVisibleRooms();
    EXPECT_EQ(DrawOrder(line), Range(120, 0, -1));

    scene.Draw(camera);
    EXPECT_EQ(scene.mDrawnActors, 2 * 121);
    EXPECT_EQ(camera.mPlaneCount, Camera::kFrustumPlanes);
    EXPECT_TRUE(AllPlanesOn(camera));
}

TEST_F(PortalWalk, RoomsOfEqualDepthAreDrawnInTheOrderTheWalkReachedThem) {
    RoomLine line(scene, 4);
    scene.mFrameNumber = 7;
    const int depths[] = {0, 1, 2, 1, 2};
    for (int i = 0; i < 5; ++i)
        scene.AddVisibleRoom(line.rooms[i].get(), ScreenRect(0, 1, 0, 1), depths[i]);
    scene.SortVisibleRooms();
    EXPECT_EQ(DrawOrder(line), (std::vector<int>{2, 4, 1, 3, 0}));
}

// Draw pushes four planes per room; when the stack is already full each push is refused, the
// room is drawn without them, and the stack comes back as it was.
TEST_F(PortalWalk, DrawingWithAFullClipStackLosesNoRoomAndLeavesTheStackAsItWas) {
    RoomLine line(scene, 20);
    camera.mRoom = line.rooms[0].get();
    scene.CollectVisibleRooms(camera);
    Plane extra[Camera::kMaxPlanes - Camera::kFrustumPlanes];
    for (Plane& p : extra) {
        p = Plane(Vector3(0, 0, 1), 1000.0f);
        ASSERT_TRUE(camera.PushClipPlane(&p));
    }
    scene.Draw(camera);
    EXPECT_EQ(scene.mDrawnActors, 2 * 21);
    EXPECT_EQ(camera.mPlaneCount, Camera::kMaxPlanes);
    for (uint32_t i = Camera::kMaxPlanes; i-- > Camera::kFrustumPlanes;)
        EXPECT_EQ(camera.PopClipPlane(), &extra[i - Camera::kFrustumPlanes]);
    EXPECT_TRUE(AllPlanesOn(camera));
}

TEST_F(PortalWalk, FogOfADeeperRoomIsSetForItAloneWhenTheCameraRoomHasNone) {
    RoomLine line(scene, 2);
    Room& foggy = *line.rooms[2];
    foggy.mFog.mOn = 1;
    foggy.mFog.mMode = 3;
    foggy.mFog.mRed = 10;
    foggy.mFog.mGreen = 20;
    foggy.mFog.mBlue = 30;
    foggy.mFog.mDensity = 0.5f;
    foggy.mFog.mStart = 100;
    foggy.mFog.mEnd = 200;
    camera.mRoom = line.rooms[0].get();
    scene.CollectVisibleRooms(camera);
    renderer.mLog.clear();
    scene.Draw(camera);
    const scenetest::CallLog expected = {
        "Renderer.SetFog 0 0 0 0 0 1 1",
        "Renderer.SetFog 3 10 20 30 100 200 0.5",
        "Renderer.SetFog 0 0 0 0 0 1 1",
    };
    EXPECT_EQ(Only(renderer.mLog, {"Renderer.SetFog"}), expected);

    // With the override on, its bytes replace the room's colour.
    scene.SetFogColour(Colour(0.5f, 1.0f, 0.2f, 1.0f));
    scene.mFogOverride = 1;
    camera.mRoom = &foggy;
    scene.CollectVisibleRooms(camera);
    renderer.mLog.clear();
    scene.Draw(camera);
    EXPECT_EQ(Only(renderer.mLog, {"Renderer.SetFog"}).front(), "Renderer.SetFog 3 128 255 51 100 200 0.5");
}

TEST_F(PortalWalk, CameraWithoutARoomFindsNothingAndDrawsNothing) {
    RoomLine line(scene, 2);
    scene.CollectVisibleRooms(camera);
    EXPECT_EQ(scene.VisibleCount(), 0);
    renderer.mLog.clear();
    scene.Draw(camera);
    EXPECT_TRUE(Only(renderer.mLog, {"Renderer.SetFog"}).empty());
    EXPECT_EQ(scene.mDrawnActors, 0);
}

TEST(Scene, AmbientLightHeldAlsoByTheLightTableIsDeletedOnce) {
    auto scene = std::make_unique<Scene>();
    EXPECT_EQ(scene->mAmbientLight->mKind, Light::kAmbient);
    EXPECT_FLOAT_EQ(scene->mAmbientLight->mAmbient.r, 0.5f);
    auto* mapAmbient = new SceneLight;
    mapAmbient->mKind = Light::kAmbient;
    scene->mLights.Append(mapAmbient);
    scene->SetAmbientLight(mapAmbient);
    // Replacing it again must not delete the table's light.
    auto* other = new SceneLight;
    scene->SetAmbientLight(other);
    EXPECT_EQ(scene->mLights[0], mapAmbient);
    scene->SetAmbientLight(mapAmbient);
    scene.reset();
}

TEST(Scene, FindRoomMatchesTheGeometryNameExactly) {
    Scene scene;
    Room a, b;
    a.mGeometry = std::make_unique<LitModel>();
    a.mGeometry->SetName("12");
    b.mGeometry = std::make_unique<LitModel>();
    b.mGeometry->SetName("3");
    scene.mRooms.Append(&a);
    scene.mRooms.Append(&b);
    EXPECT_EQ(scene.FindRoom("3"), &b);
    EXPECT_EQ(scene.FindRoom("12"), &a);
    EXPECT_EQ(scene.FindRoom("1"), nullptr);
}

TEST_F(PortalWalk, StatisticsLinesShowTheWalkCounters) {
    RoomLine line(scene, 3);
    camera.mRoom = line.rooms[0].get();
    scene.mShowStatistics = 1;
    scene.CollectVisibleRooms(camera);
    scene.Draw(camera);
    const auto& lines = renderer.TextLines();
    ASSERT_GE(lines.Count(), 18);
    // Four rooms, four actors queued by the walk. Rooms 0 to 3 hold 1, 2, 2 and 1 portals, each
    // room is entered once, so six portals are examined; three of them are distinct.
    const char* expected[7] = {"Drawing 4 rooms and 4 actors",
                               "Portal counter = 6",
                               "Unique portal counter = 3",
                               "Portal depth = 3",
                               "",
                               "",
                               "Portal projected counter = 3"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(lines[11 + i].mText.Text(), expected[i]);
        EXPECT_EQ(lines[11 + i].mX, 400);
        EXPECT_EQ(lines[11 + i].mY, 50 + 20 * i);
    }
}

TEST(Scene, FlipWindingExchangesTheFirstTwoCornersOfEveryTriangleInBothIndexSets) {
    LitModel model;
    auto part = std::make_unique<ModelMesh>();
    part->mTriangleCount = 2;
    for (uint16_t k : {0, 1, 2, 0, 2, 3})
        part->mModelIndices.Append(k);
    for (uint16_t k : {4, 5, 6, 4, 6, 7})
        part->mPartIndices.Append(k);
    model.AddPart(std::move(part));
    Scene::FlipWinding(model);
    const ModelMesh& flipped = *model.GetPart(0);
    const std::vector<uint16_t> modelIndices(flipped.mModelIndices.begin(), flipped.mModelIndices.end());
    const std::vector<uint16_t> partIndices(flipped.mPartIndices.begin(), flipped.mPartIndices.end());
    EXPECT_EQ(modelIndices, (std::vector<uint16_t>{1, 0, 2, 2, 0, 3}));
    EXPECT_EQ(partIndices, (std::vector<uint16_t>{5, 4, 6, 6, 4, 7}));
}

namespace {

// The marker bitmap: remembers where it was drawn.
class BlotSurface : public FakeSurface {
public:
    BlotSurface(uint32_t width, uint32_t height) {
        SetFile(FileName("blot2.bmp"));
        mWidth = width;
        mHeight = height;
    }
    bool BlitToBackBuffer(int32_t x, int32_t y, uint32_t unused) override {
        mDrawn.emplace_back(x, y);
        EXPECT_EQ(unused, 0u);
        return true;
    }
    std::vector<std::pair<int32_t, int32_t>> mDrawn;
};

} // namespace

TEST(Scene, RegionMarkersSitCentredOnEachVisibleRoomsCornersAndStayOnTheScreen) {
    RecordingRenderer renderer;
    renderer.Start();
    auto* blot = new BlotSurface(16, 10);
    renderer.GetSurfaceManager()->AddSurface(blot);
    Scene scene;
    Room inside, overhanging;
    // Rectangles as left, right, top, bottom; the screen is 640 x 480.
    scene.AddVisibleRoom(&inside, ScreenRect(100, 300, 50, 200), 0);
    scene.AddVisibleRoom(&overhanging, ScreenRect(-3, 641.6f, 2, 480), 1);
    scene.DrawRegionMarkers();
    // Half the bitmap is 8 by 5: left-top, left-bottom, right-top, right-bottom, each kept within
    // 0..624 across and 0..470 down.
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {92, 45}, {92, 195}, {292, 45}, {292, 195}, {0, 0}, {0, 470}, {624, 0}, {624, 470},
    };
    EXPECT_EQ(blot->mDrawn, expected);
}

TEST(Scene, FinishLoadBoundsEveryRoomModelAndPortal) {
    Scene scene;
    Room room;
    room.mGeometry = std::make_unique<LitModel>();
    LitModel& model = *room.mGeometry;
    model.mVertexRecords.SetSize(3);
    model.mVertexRecords[0].mPosition = Vector3(-2, 0, 1);
    model.mVertexRecords[1].mPosition = Vector3(4, 3, -5);
    model.mVertexRecords[2].mPosition = Vector3(0, -1, 2);
    scene.mRooms.Append(&room);
    Portal portal;
    portal.mCorners[0] = Vector3(0, 0, 0);
    portal.mCorners[1] = Vector3(0, 2, 0);
    portal.mCorners[2] = Vector3(2, 2, 0);
    portal.mCorners[3] = Vector3(2, 0, 0);
    scene.mPortals.Append(&portal);
    scene.FinishLoad();
    const BoundingBox& box = model.mVertexBox;
    EXPECT_EQ((std::vector<float>{box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}),
              (std::vector<float>{-2, -1, -5, 4, 3, 2}));
    // The sphere holds the square's corners and is not much larger than the one through them.
    EXPECT_NEAR(portal.mBounds.centre.x, 1.0f, 1e-3f);
    EXPECT_NEAR(portal.mBounds.centre.y, 1.0f, 1e-3f);
    EXPECT_GE(portal.mBounds.radius, std::sqrt(2.0f) - 1e-4f);
    EXPECT_LE(portal.mBounds.radius, std::sqrt(2.0f) * 1.05f);
    scene.mRooms.SetSize(0);
}

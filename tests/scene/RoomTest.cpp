#include "engine/scene/Room.h"
#include "engine/scene/Actor.h"
#include "engine/scene/Portal.h"
#include "engine/scene/RenderObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLight.h"
#include "renderer/Camera.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<Actor*> Chain(const ViewRegion& region) {
    std::vector<Actor*> out;
    for (Actor* a = region.mFirstActor; a != nullptr; a = a->mNextInRegion) {
        out.push_back(a);
        if (a == region.mLastActor)
            break;
    }
    return out;
}

std::vector<Actor*> Members(const Room& room) {
    std::vector<Actor*> out;
    for (auto node = room.mActors.Head(); node != nullptr; node = node->Next())
        out.push_back(node->Item());
    return out;
}

} // namespace

TEST(Room, RemovingAnActorThatIsNotInTheRoomChangesNothing) {
    Room room;
    Actor a, b, stranger;
    room.AddActor(&a);
    room.AddActor(&b);
    room.RemoveActor(&stranger);
    EXPECT_EQ(Members(room), (std::vector<Actor*>{&a, &b}));
    room.RemoveActor(&a);
    EXPECT_EQ(Members(room), (std::vector<Actor*>{&b}));
    room.RemoveActor(&b);
}

TEST(Room, RemoveLightClosesTheGapAndAnswersTheCountWhenAbsent) {
    Room room;
    auto* l0 = new SceneLight;
    auto* l1 = new SceneLight;
    auto* l2 = new SceneLight;
    room.AddSceneLight(l0);
    room.AddSceneLight(l1);
    room.AddSceneLight(l2);
    SceneLight absent;
    EXPECT_EQ(room.RemoveLight(&absent), 3);
    EXPECT_EQ(room.RemoveLight(l1), 1);
    ASSERT_EQ(room.mLights.Count(), 2);
    EXPECT_EQ(room.mLights[0], l0);
    EXPECT_EQ(room.mLights[1], l2);
    delete l1;
}

TEST(Room, ViewRectangleIsSetOnANewFrameAndWidenedWithinOne) {
    Room room;
    room.ExtendViewRect(ScreenRect(10, 20, 10, 20), 4);
    room.ExtendViewRect(ScreenRect(0, 15, 12, 30), 4);
    EXPECT_EQ(room.mViewRegion.mRect, ScreenRect(0, 20, 10, 30));
    room.ExtendViewRect(ScreenRect(1, 2, 3, 4), 5);
    EXPECT_EQ(room.mViewRegion.mRect, ScreenRect(1, 2, 3, 4));
    EXPECT_EQ(room.mViewStamp, 5);
}

// The portal is a 2 x 2 square round (0, 0, 10) (sphere radius about 1.414); each actor's model
// has a unit sphere round the actor. The four planes all keep z > 0.
TEST(Room, ActorsTouchingThePortalGoWithTheCameraRoomOthersAreCulledByThePlanes) {
    Scene scene;
    scene.mFrameNumber = 3;
    Room room, cameraRoom;
    room.mScene = &scene;
    Portal portal;
    portal.mCorners[0] = Vector3(-1, -1, 10);
    portal.mCorners[1] = Vector3(-1, 1, 10);
    portal.mCorners[2] = Vector3(1, 1, 10);
    portal.mCorners[3] = Vector3(1, -1, 10);
    portal.ComputeBounds();

    RenderObject models[5];
    Actor actors[5];
    const float z[5] = {11.5f, 15.0f, -20.0f, 13.0f, 50.0f};
    for (int i = 0; i < 5; ++i) {
        models[i].mLocalSphere = BoundingSphere(Vector3(0, 0, 0), 1.0f);
        actors[i].SetModel(&models[i]);
        actors[i].GetLocalTransform().SetPosition(0, 0, z[i]);
        actors[i].InvalidateTransform();
        actors[i].SetRoom(&room);
    }
    actors[3].mHidden = 1;
    actors[4].mDrawStamp = 3;
    Plane planes[4];
    for (Plane& p : planes)
        p = Plane(Vector3(0, 0, 1), 0.0f);

    Camera camera;
    room.CollectVisibleActors(camera, &portal, planes, cameraRoom.mViewRegion);
    EXPECT_EQ(Chain(cameraRoom.mViewRegion), (std::vector<Actor*>{&actors[0]}));
    EXPECT_EQ(Chain(room.mViewRegion), (std::vector<Actor*>{&actors[1]}));
    EXPECT_EQ(scene.mDrawnActors, 2);
    EXPECT_EQ(actors[0].mDrawStamp, 3u);
    EXPECT_EQ(actors[2].mDrawStamp, Actor::kNotDrawn);
    for (Actor& a : actors)
        a.SetRoom(nullptr);
}

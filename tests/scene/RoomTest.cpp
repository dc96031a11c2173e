#include "engine/scene/Room.h"
#include "engine/scene/Actor.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelMesh.h"
#include "engine/scene/Portal.h"
#include "engine/scene/RenderObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLight.h"
#include "foundation/Colour.h"
#include "renderer/Camera.h"
#include "renderer/RenderAttribute.h"
#include "tests/scene/RegionChain.h"
#include "tests/scene/SceneRecorder.h"
#include "tests/support/render/FakeSurface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

using scenetest::Chain;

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

namespace {

// One triangle in the plane z = 0 facing +z, its colours cleared to begin with.
std::unique_ptr<LitModel> MakeTriangle() {
    auto model = std::make_unique<LitModel>();
    model->mVertexRecords.SetSize(3);
    auto part = std::make_unique<ModelMesh>();
    part->mPartVertexCount = 3;
    part->mVertexCount = 3;
    part->mColours.SetSize(3);
    part->mNormals.SetSize(3);
    const Vector3 positions[3] = {Vector3(-1, -1, 0), Vector3(1, -1, 0), Vector3(0, 1, 0)};
    for (int i = 0; i < 3; ++i) {
        model->mVertexRecords[i].mPosition = positions[i];
        part->mNormals[i] = Vector3(0, 0, 1);
    }
    part->mTriangleCount = 1;
    for (uint16_t k : {0, 1, 2}) {
        part->mModelIndices.Append(k);
        part->mPartIndices.Append(k);
    }
    model->AddPart(std::move(part));
    model->ComputeBounds();
    model->ClearColours();
    return model;
}

std::vector<float> Colours(const LitModel& model) {
    std::vector<float> out;
    const ModelMesh& part = *model.GetPart(0);
    for (int i = 0; i < 3; ++i) {
        const Colour& c = part.mColours[i];
        out.insert(out.end(), {c.r, c.g, c.b});
    }
    return out;
}

} // namespace

// The portal's centre is at the origin. Beyond it stand a door 60 units away, a door 150 units
// away and a crate 10 units away; a light of this room reaches only the near door, and only when it
// is neither ambient nor directional.
TEST(Room, RoomLightsReachOnlyDoorsStandingInAPortal) {
    Room room, beyond;
    Portal portal;
    portal.mFirstRoom = &room;
    portal.mSecondRoom = &beyond;
    portal.mCorners[0] = Vector3(-1, -1, 0);
    portal.mCorners[1] = Vector3(-1, 1, 0);
    portal.mCorners[2] = Vector3(1, 1, 0);
    portal.mCorners[3] = Vector3(1, -1, 0);
    portal.ComputeBounds();
    room.AddPortal(&portal);

    struct Placed {
        const char* name;
        float x;
    };
    const Placed placed[3] = {{"near_door", 60}, {"far_door", 150}, {"crate", 10}};
    std::unique_ptr<LitModel> models[3];
    Actor actors[3];
    for (int i = 0; i < 3; ++i) {
        models[i] = MakeTriangle();
        actors[i].SetName(placed[i].name);
        actors[i].SetModel(models[i].get());
        actors[i].GetLocalTransform().SetPosition(placed[i].x, 0, 0);
        actors[i].InvalidateTransform();
        actors[i].SetRoom(&beyond);
    }
    const std::vector<float> cleared = Colours(*models[0]);

    for (uint32_t kind : {Light::kAmbient, Light::kDirectional, Light::kPoint}) {
        SCOPED_TRACE(kind);
        SceneLight light;
        light.mKind = kind;
        light.mPosition = Vector3(60, 0, 20);
        light.mDirection = Vector3(0, 0, -1);
        light.mAmbient = Colour(0.25f, 0.25f, 0.25f, 1.0f);
        light.mRange = 1000.0f;
        for (auto& m : models)
            m->ClearColours();
        room.AddLight(light, 0);

        auto reference = MakeTriangle();
        Transform world = actors[0].GetWorldTransform();
        reference->AddLight(light, world.GetMatrix());
        ASSERT_NE(Colours(*reference), cleared);
        EXPECT_EQ(Colours(*models[0]), kind == Light::kPoint ? Colours(*reference) : cleared);
        EXPECT_EQ(Colours(*models[1]), cleared);
        EXPECT_EQ(Colours(*models[2]), cleared);
    }
    for (Actor& a : actors)
        a.SetRoom(nullptr);
}

// Two rooms joined by a portal; a door of the second room stands in the portal and the first room
// holds a point light. The scene clears every room before it adds any light, so the light that
// reaches the door from the first room survives the second room's clearing: the door ends with
// the scene's ambient light, the point light and the colour table, in that order.
TEST(Scene, ComputeLightingClearsEveryRoomBeforeAnyRoomAddsItsLights) {
    Scene scene;
    Room room, beyond;
    room.mScene = &scene;
    beyond.mScene = &scene;
    scene.mRooms.Append(&room);
    scene.mRooms.Append(&beyond);
    Portal portal;
    portal.mFirstRoom = &room;
    portal.mSecondRoom = &beyond;
    portal.mCorners[0] = Vector3(-1, -1, 0);
    portal.mCorners[1] = Vector3(-1, 1, 0);
    portal.mCorners[2] = Vector3(1, 1, 0);
    portal.mCorners[3] = Vector3(1, -1, 0);
    portal.ComputeBounds();
    room.AddPortal(&portal);
    beyond.AddPortal(&portal);

    auto* lamp = new SceneLight;
    lamp->mKind = Light::kPoint;
    lamp->mPosition = Vector3(20, 0, 20);
    lamp->mAmbient = Colour(0.25f, 0.125f, 0.0f, 1.0f);
    lamp->mRange = 1000.0f;
    room.AddSceneLight(lamp);
    scene.mAmbientLight->mAmbient = Colour(0.0f, 0.25f, 0.5f, 1.0f);

    std::unique_ptr<LitModel> model = MakeTriangle();
    Actor door;
    door.SetName("front_door");
    door.SetModel(model.get());
    door.GetLocalTransform().SetPosition(20, 0, 0);
    door.InvalidateTransform();
    door.SetRoom(&beyond);

    scene.ComputeLighting(0);

    auto reference = MakeTriangle();
    Transform world = door.GetWorldTransform();
    reference->AddLight(*scene.mAmbientLight, world.GetMatrix());
    reference->AddLight(*lamp, world.GetMatrix());
    reference->ApplyColourTable();
    auto ambientOnly = MakeTriangle();
    ambientOnly->AddLight(*scene.mAmbientLight, world.GetMatrix());
    ambientOnly->ApplyColourTable();
    ASSERT_NE(Colours(*reference), Colours(*ambientOnly));
    EXPECT_EQ(Colours(*model), Colours(*reference));

    door.SetRoom(nullptr);
    scene.mRooms.SetSize(0);
}

namespace {

// Four rooms in a row joined by three portals, each room with its geometry and one actor. Every
// model has a triangle part with two colours past its part vertices and a second part, self-lit
// where asked.
struct LightingCase {
    const char* name;
    int32_t mode;
    uint32_t ambientKind;
    // The room holding a point light, or -1.
    int32_t litRoom;
    // The last room's actor shows the model of the actor before it.
    bool sharedModel;
    // The last room belongs to no scene, so takes no ambient light.
    bool lastRoomWithoutScene;
    bool gamma;
};

class LightingScene {
public:
    LightingScene(const LightingCase& c, Surface* glow) {
        scene.mAmbientLight->mKind = c.ambientKind;
        scene.mAmbientLight->mAmbient = Colour(0.3f, -0.25f, std::numeric_limits<float>::quiet_NaN(), 0.5f);
        scene.mAmbientLight->mDirection = Vector3(0, 0, -1);
        for (int i = 0; i < kRooms; ++i) {
            Room& room = rooms[i];
            room.mScene = &scene;
            scene.mRooms.Append(&room);
            room.mGeometry = MakeModel(i == 1 ? glow : nullptr);
            models.push_back(MakeModel(i == 2 ? glow : nullptr));
        }
        for (int i = 0; i + 1 < kRooms; ++i) {
            Portal& portal = portals[i];
            portal.mFirstRoom = &rooms[i];
            portal.mSecondRoom = &rooms[i + 1];
            const float x = 40.0f * static_cast<float>(i) + 20.0f;
            portal.mCorners[0] = Vector3(x, -1, -1);
            portal.mCorners[1] = Vector3(x, 1, -1);
            portal.mCorners[2] = Vector3(x, 1, 1);
            portal.mCorners[3] = Vector3(x, -1, 1);
            portal.ComputeBounds();
            rooms[i].AddPortal(&portal);
            rooms[i + 1].AddPortal(&portal);
        }
        for (int i = 0; i < kRooms; ++i) {
            Actor& actor = actors[i];
            // Every actor is a door standing in the portal before its room.
            actor.SetName("door");
            actor.SetModel(models[static_cast<size_t>(c.sharedModel && i == kRooms - 1 ? i - 1 : i)].get());
            actor.GetLocalTransform().SetPosition(40.0f * static_cast<float>(i) - 20.0f, 0, 0);
            actor.InvalidateTransform();
            actor.SetRoom(&rooms[i]);
        }
        if (c.litRoom >= 0) {
            auto* lamp = new SceneLight;
            lamp->mKind = Light::kPoint;
            lamp->mPosition = Vector3(40.0f * static_cast<float>(c.litRoom), 0, 5);
            lamp->mDiffuse = Colour(0.5f, 0.25f, 0.125f, 1.0f);
            lamp->mRange = 1000.0f;
            rooms[c.litRoom].AddSceneLight(lamp);
        }
        if (c.lastRoomWithoutScene)
            rooms[kRooms - 1].mScene = nullptr;
    }
    ~LightingScene() {
        for (Actor& actor : actors)
            actor.SetRoom(nullptr);
        scene.mRooms.SetSize(0);
    }

    // Every colour's bits, then every change count, model by model.
    std::vector<uint32_t> State() const {
        std::vector<uint32_t> out;
        auto add = [&out](const LitModel& model) {
            out.push_back(model.mColourVersion);
            for (uint32_t p = 0; p < model.GetPartCount(); ++p) {
                const ModelMesh& part = *model.GetPart(p);
                out.push_back(part.mColourVersion);
                for (const Colour& c : part.mColours) {
                    uint32_t bits[4];
                    std::memcpy(bits, &c, sizeof(bits));
                    out.insert(out.end(), bits, bits + 4);
                }
            }
        };
        for (const Room& room : rooms)
            add(*room.mGeometry);
        for (const auto& model : models)
            add(*model);
        return out;
    }

    static constexpr int kRooms = 4;
    Scene scene;
    Room rooms[kRooms];
    Portal portals[kRooms - 1];
    std::vector<std::unique_ptr<LitModel>> models;
    Actor actors[kRooms];

private:
    static std::unique_ptr<LitModel> MakeModel(Surface* glow) {
        auto model = MakeTriangle();
        model->GetPart(0)->mColours.SetSize(5);
        auto part = std::make_unique<ModelMesh>();
        part->mPartVertexCount = 2;
        part->mColours.SetSize(3);
        part->mNormals.SetSize(3);
        if (glow != nullptr) {
            AttributeRef texture(new TextureAttribute(glow, 0, 0, 0));
            part->AddAttribute(texture.Get());
        }
        model->AddPart(std::move(part));
        return model;
    }
};

} // namespace

// The scene lights model by model where it can: the colours, to the bit, and the change counts
// must be those of the three passes over every room in turn, whether every room, some or none
// take only the ambient light, and where the model-by-model order cannot hold (a shared model, an
// ambient light of another kind).
TEST(Scene, ComputeLightingGivesWhatThePassesOverEveryRoomGive) {
    const LightingCase cases[] = {
        {"ambient alone", 1, Light::kAmbient, -1, false, false, true},
        {"ambient alone, no colour table", 1, Light::kAmbient, -1, false, false, false},
        {"ambient alone, actors only", 0, Light::kAmbient, -1, false, false, true},
        {"a light in the first room", 1, Light::kAmbient, 0, false, false, true},
        {"a light in the second room", 1, Light::kAmbient, 1, false, false, true},
        {"a room without scene", 1, Light::kAmbient, 1, false, true, true},
        {"a shared model", 1, Light::kAmbient, -1, true, false, true},
        {"a shared model and a light", 1, Light::kAmbient, 2, true, false, true},
        {"a directional ambient light", 1, Light::kDirectional, -1, false, false, true},
    };
    FakeSurface glow;
    glow.SetFlatColour(true, 0.75f);
    for (const LightingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<scenetest::RecordingRenderer> renderer;
        if (c.gamma) {
            renderer.emplace();
            renderer->SetGamma(1.6f);
        }
        LightingScene byModel(c, &glow);
        LightingScene byPass(c, &glow);
        byModel.scene.ComputeLighting(c.mode);
        byPass.scene.ClearLighting(c.mode);
        byPass.scene.AddLighting(c.mode);
        byPass.scene.ApplyColourTable(c.mode);
        EXPECT_EQ(byModel.State(), byPass.State());
        // The passes changed something: the states are not both the untouched ones.
        EXPECT_NE(byModel.State(), LightingScene(c, &glow).State());
    }
}

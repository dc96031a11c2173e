#include "engine/sim/SimScene.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/SceneLight.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimPortal.h"
#include "engine/sim/SimProp.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimState.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/FileName.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using qvtest::ByteBuilder;

SimRoom* AddRoom(SimScene& scene, const char* name) {
    auto* room = new SimRoom;
    room->mScene = &scene;
    scene.mRooms.SetSize(scene.mRooms.Count() + 1);
    scene.mRooms[scene.mRooms.Count() - 1] = room;
    EXPECT_TRUE(scene.EnterRoom(name, room));
    return room;
}

// A door portal in the plane x = 0, 100 wide and 100 high, between rooms A (x < 0) and B.
class DoorPortal : public ::testing::Test {
protected:
    void SetUp() override {
        a = AddRoom(scene, "1");
        b = AddRoom(scene, "2");
        portal = new SimPortal;
        portal->mName = "0door";
        portal->ParseNameFlags();
        const Vector3 corners[4] = {{0, 0, -50}, {0, 100, -50}, {0, 100, 50}, {0, 0, 50}};
        std::copy(corners, corners + 4, portal->mCorners);
        portal->mFirstRoom = a;
        portal->mSecondRoom = b;
        portal->ComputeCentre();
        portal->mPlane = Plane(corners[0], corners[1], corners[2]);
        portal->ComputeEdgePlanes();
        scene.mPortals.SetSize(1);
        scene.mPortals[0] = portal;
        model.mVertexBox.min = Vector3(-1, -1, -1);
        model.mVertexBox.max = Vector3(1, 1, 1);
    }
    // A prop whose model's box is centred on its position.
    SimProp* Prop(const char* name, int32_t kind, Room* room, const Vector3& at) {
        auto& prop = props.emplace_back(std::make_unique<SimProp>(name));
        prop->SetModel(&model);
        prop->SetState(new SimState);
        prop->SetKind(kind);
        prop->GetLocalTransform().SetPosition(at);
        prop->InvalidateTransform();
        prop->SetRoom(room);
        return prop.get();
    }

    SimScene scene{"Scene0"};
    SimRoom* a = nullptr;
    SimRoom* b = nullptr;
    SimPortal* portal = nullptr;
    LitModel model;
    std::vector<std::unique_ptr<SimProp>> props;
};

TEST_F(DoorPortal, DoorsWithinTenUnitsAttachFromTheQuadOnOneSideAndTheCentreOnTheOther) {
    SimProp* atTen = Prop("1_a", simkind::kDoor, a, Vector3(-10, 50, 20));
    Prop("1_b", simkind::kDoor, a, Vector3(-10.01f, 50, 20));
    Prop("1_c", 4, a, Vector3(-1, 50, 0));
    // From the second room the distance is measured to the centre (0, 50, 0): 6² + 8² = 100.
    SimProp* fromCentre = Prop("2_a", simkind::kDoor, b, Vector3(6, 58, 0));
    // Half a unit from the quad but over ten from the centre.
    Prop("2_b", simkind::kDoor, b, Vector3(0.5f, 50, 10));
    scene.AttachDoorsToPortals();
    ASSERT_EQ(portal->mDoors.Count(), 2);
    EXPECT_EQ(portal->mDoors[0], atTen);
    EXPECT_EQ(portal->mDoors[1], fromCentre);
}

TEST_F(DoorPortal, APortalWithoutTheDoorFlagTakesNoDoors) {
    portal->mDoorFlag = 0;
    Prop("1_a", simkind::kDoor, a, Vector3(-1, 50, 0));
    scene.AttachDoorsToPortals();
    EXPECT_EQ(portal->mDoors.Count(), 0);
}

TEST_F(DoorPortal, APortalIntoItsOwnRoomLooksAtThatRoomOnce) {
    portal->mSecondRoom = a;
    Prop("1_a", simkind::kDoor, a, Vector3(-1, 50, 0));
    scene.AttachDoorsToPortals();
    EXPECT_EQ(portal->mDoors.Count(), 1);
}

TEST_F(DoorPortal, PropsGoToTheRoomTheirMapNameGives) {
    SceneManager manager;
    struct Case {
        const char* name;
        const char* room;
        Room* expected;
    };
    const Case cases[] = {{"1_x", "1", a}, {"2_y", "2", b}, {"9_z", "9", nullptr}, {"w", "NONE", nullptr}};
    for (const Case& c : cases) {
        auto* prop = new SimProp(c.name);
        prop->SetRoomName(c.room);
        prop->SetRoom(b);
        ASSERT_TRUE(manager.AddObject(c.name, prop));
    }
    scene.PlaceObjectsInRooms(manager);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimObject* prop = manager.FindObject(c.name);
        EXPECT_EQ(prop->GetRoom(), c.expected);
        if (c.expected) {
            EXPECT_NE(static_cast<SimRoom*>(c.expected)->mSimObjects.FindNode(prop), nullptr);
        }
    }
    // Deleting the props takes them out of their rooms' prop lists.
    manager.Clear();
    EXPECT_TRUE(a->mSimObjects.IsEmpty());
    EXPECT_TRUE(b->mSimObjects.IsEmpty());
}

// A light's record in the dump: its name, then kind, direction, position, cone, attenuation,
// range, three colours, orientation and on flag.
ByteBuilder LightRecord(const char* name, uint32_t kind, float red) {
    return ByteBuilder()
        .Text(name)
        .U32(kind)
        .F32s({0, -1, 0, 10, 20, 30, 45, 0.5f, 0.5f, 1, 0, 0, 500})
        .F32s({red, 0.25f, 0.5f, 1, 1, 1, 1, 1, 0, 0, 0, 1})
        .F32s({0, 0, 0, 1})
        .U8(1);
}

TEST(SimSceneLightDump, TheDumpSetsTheAmbientColourAndGivesRoomsTheirLights) {
    qvtest::TempDir dir;
    const std::string dump = ByteBuilder()
                                 .U32(1)
                                 .F32s({0.2f, 0.3f, 0.4f, 1.0f})
                                 .U32(0)
                                 .U32(5)
                                 .Text("1")
                                 .Append(LightRecord("Lamp", 3, 0.9f))
                                 .Text("2")
                                 .Append(LightRecord("Sun", 0, 0.7f))
                                 .Text("2")
                                 .Append(LightRecord("Moon", 0, 0.1f))
                                 .Text("9")
                                 .Append(LightRecord("Lost", 5, 0.3f))
                                 .Text("2")
                                 .Append(LightRecord("Spot", 5, 0.6f))
                                 .Str();
    qvtest::WriteFileBytes(dir / "level.dmp", dump);
    SimScene scene("Scene0");
    SimRoom* one = AddRoom(scene, "1");
    SimRoom* two = AddRoom(scene, "2");
    scene.ReadLightDump(FileName((dir / "level.map").string().c_str()));
    // The first ambient record's colour replaces the header's; later ones are dropped.
    EXPECT_EQ(scene.mAmbientLight->mName, "lightAmbient");
    EXPECT_FLOAT_EQ(scene.mAmbientLight->mAmbient.r, 0.7f);
    ASSERT_EQ(one->mLights.Count(), 1);
    EXPECT_EQ(one->mLights[0]->mName, "Lamp");
    // Kind 3 is read as kind 2.
    EXPECT_EQ(one->mLights[0]->mKind, 2u);
    ASSERT_EQ(two->mLights.Count(), 1);
    EXPECT_EQ(two->mLights[0]->mName, "Spot");
    EXPECT_EQ(two->mLights[0]->mKind, 5u);
}

TEST(SimSceneLightDump, AMissingOrCutDumpKeepsTheDefaultsOrWhatWasRead) {
    qvtest::TempDir dir;
    SimScene scene("Scene0");
    SimRoom* one = AddRoom(scene, "1");
    scene.ReadLightDump(FileName((dir / "none.map").string().c_str()));
    EXPECT_FLOAT_EQ(scene.mAmbientLight->mAmbient.r, 0.5f);
    EXPECT_EQ(one->mLights.Count(), 0);

    // A count far beyond the file: the one whole record is kept, nothing more is tried.
    const std::string dump = ByteBuilder()
                                 .U32(1)
                                 .F32s({0.2f, 0.3f, 0.4f, 1.0f})
                                 .U32(0)
                                 .U32(0x7FFFFFFF)
                                 .Text("1")
                                 .Append(LightRecord("Lamp", 2, 0.9f))
                                 .Text("1")
                                 .Raw("cut")
                                 .Str();
    qvtest::WriteFileBytes(dir / "cut.dmp", dump);
    scene.ReadLightDump(FileName((dir / "cut.map").string().c_str()));
    EXPECT_FLOAT_EQ(scene.mAmbientLight->mAmbient.r, 0.2f);
    EXPECT_EQ(one->mLights.Count(), 1);
}

TEST(SimSceneTables, ThreeHundredRoomsAndFiveHundredPortalsFitAndTheNextIsRefused) {
    SimScene scene("Scene0");
    VarnekMAPLoader loader(nullptr, nullptr);
    for (int i = 1; i <= SimScene::kRoomSlots; ++i) {
        auto model = loader.CreateModel();
        model->SetName(std::to_string(i).c_str());
        loader.CreateRoom(scene, std::move(model));
    }
    for (int i = 0; i < SimScene::kPortalSlots; ++i)
        scene.mPortals.Append(loader.CreatePortal(scene, (std::to_string(i) + "door").c_str()));
    EXPECT_NE(scene.FindRoom("300"), nullptr);
    EXPECT_NE(scene.FindPortal("499door"), nullptr);
    EXPECT_NE(scene.FindPortal("0door"), nullptr);

    qvtest::LogCapture log;
    auto model = loader.CreateModel();
    model->SetName("301");
    Room* extra = loader.CreateRoom(scene, std::move(model));
    scene.mPortals.Append(loader.CreatePortal(scene, "500door"));
    // Both are refused by name, yet the scene holds them, so they are deleted with it.
    EXPECT_EQ(scene.FindRoom("301"), nullptr);
    EXPECT_EQ(scene.FindPortal("500door"), nullptr);
    EXPECT_EQ(scene.mRooms[scene.mRooms.Count() - 1], extra);
    const std::vector<std::string> expected = {"NameTable: all 300 slots are taken, cannot enter 301\n",
                                               "NameTable: all 500 slots are taken, cannot enter 500door\n"};
    EXPECT_EQ(log.Lines(), expected);
}

// The lookups that try the room entered at a given place first answer as the table does, for
// every name and every place: names in order or not, a name the table lacks, an empty name, and
// names entered twice (where the first holder in the table's probe order wins).
TEST(SimSceneRooms, LookupsFromAnEntryPlaceAnswerAsTheTable) {
    const std::vector<std::vector<const char*>> sceneNames = {
        {"r1", "r2", "r3", "r4"},
        {"r1", "", "r3"},
        {"twin", "r2", "twin", "r4"},
        {"r4", "r3", "r2", "r2"},
    };
    for (const auto& names : sceneNames) {
        SimScene scene("Scene0");
        for (const char* name : names)
            AddRoom(scene, name);
        for (const char* name : {"r1", "r2", "r3", "r4", "twin", "", "r", "r22"}) {
            SCOPED_TRACE(name);
            const String text(name);
            SimRoom* expected = scene.FindRoom(text);
            if (name[0] != '\0') {
                ASSERT_EQ(scene.FindRoomByText(name), expected);
            }
            for (uint32_t order = 0; order < names.size() + 2; ++order) {
                SCOPED_TRACE(order);
                uint32_t from = order;
                if (name[0] != '\0') {
                    EXPECT_EQ(scene.FindRoomByText(name, order), expected);
                    EXPECT_EQ(scene.FindRoomByTextFrom(name, from), expected);
                    uint32_t fromString = order;
                    EXPECT_EQ(scene.FindRoomFrom(text, fromString), expected);
                    EXPECT_EQ(fromString, from);
                } else {
                    EXPECT_EQ(scene.FindRoomFrom(text, from), expected);
                }
                // The place moves on only to a room of that name, at most one step.
                if (from != order) {
                    EXPECT_EQ(from, order + 1);
                    EXPECT_EQ(scene.mRooms[static_cast<int32_t>(from)], expected);
                }
            }
        }
    }
}

} // namespace

/*
 * Tests SceneManager's object table, its queued updates and removals, its clock, its listener
 * distance, building props from chunk bodies, and its room and level queries. The queries run on
 * scenes built by hand in BuiltRooms, where each room gets a box and flat rectangular floors split
 * into two triangles. Their answers are compared with BruteForce, which works from the same room
 * specs without the engine. CountingObject records its updates and its deletion through a counter
 * owned by the test, so tests can see when the manager deletes an object it owns.
 */
#include "engine/sim/SceneManager.h"
#include "engine/scene/ModelFace.h"
#include "engine/sim/FloorTriangle.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimProp.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/SimState.h"
#include "foundation/maths/Plane.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qvtest::ByteBuilder;

// An object that counts its updates and its deletion.
class CountingObject : public SimObject {
public:
    // The counter belongs to the caller and must outlive the object, since the destructor writes
    // to it.
    CountingObject(const String& name, int* deleted) : SimObject(name), mDeleted(deleted) {}
    ~CountingObject() override { ++*mDeleted; }
    // A queued update reaches the object through Activate, so this counts how many times Update
    // ran it.
    void Activate() override { ++mUpdates; }
    int mUpdates = 0;

private:
    int* mDeleted;
};

// Gives each test a fresh manager and deletion counter; Add hands objects to the manager, which
// deletes them on removal, Clear or Reset.
class Facade : public ::testing::Test {
protected:
    CountingObject* Add(const char* name) {
        auto* object = new CountingObject(name, &deleted);
        // The manager takes the heap object; the test keeps the raw pointer only to compare with
        // lookups.
        EXPECT_TRUE(manager.AddObject(name, object));
        return object;
    }
    int deleted = 0;
    SceneManager manager;
};

TEST_F(Facade, ObjectsAreKeptInOrderAndFoundByName) {
    CountingObject* a = Add("door1");
    CountingObject* b = Add("crate");
    CountingObject* c = Add("lamp");
    EXPECT_EQ(manager.GetObjectCount(), 3);
    // Objects sit at indices in the order they were added: door1 at 0, crate at 1, lamp at 2.
    EXPECT_EQ(manager.GetObject(1), b);
    EXPECT_EQ(manager.FindObject("door1"), a);
    EXPECT_EQ(manager.FindObject("missing"), nullptr);
    // Index 3, one past the end, and a negative index both give null.
    EXPECT_EQ(manager.GetObject(3), nullptr);
    EXPECT_EQ(manager.GetObject(-1), nullptr);

    // The last entry moves into the removed one's place.
    manager.RemoveObject("door1");
    // Removing door1 deletes it once; lamp, the last entry, moves from index 2 to 0, and crate
    // stays at 1.
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(manager.GetObjectCount(), 2);
    EXPECT_EQ(manager.GetObject(0), c);
    EXPECT_EQ(manager.GetObject(1), b);
    EXPECT_EQ(manager.FindObject("door1"), nullptr);

    // Removing an unknown name changes nothing and deletes nothing.
    manager.RemoveObject("nothing");
    EXPECT_EQ(manager.GetObjectCount(), 2);
    EXPECT_EQ(deleted, 1);
}

TEST_F(Facade, UpdateRunsQueuedUpdatesThenRemovals) {
    CountingObject* a = Add("a");
    CountingObject* b = Add("b");
    // a is queued twice, so Update activates it twice; b is queued for an update and then for
    // removal, and it is deleted within the same Update.
    manager.QueueUpdate(a);
    manager.QueueUpdate(b);
    manager.QueueUpdate(a);
    manager.QueueRemoval(b);
    manager.Update(16);
    EXPECT_EQ(a->mUpdates, 2);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(manager.FindObject("b"), nullptr);
    EXPECT_EQ(manager.GetObjectCount(), 1);
    // Both lists are empty afterwards.
    manager.Update(16);
    // A second Update with nothing queued adds no updates and no deletions.
    EXPECT_EQ(a->mUpdates, 2);
    EXPECT_EQ(deleted, 1);
}

TEST_F(Facade, AnObjectRemovedWhileQueuedIsNotReachedByTheNextUpdate) {
    CountingObject* a = Add("a");
    Add("b");
    manager.QueueUpdate(a);
    manager.QueueRemoval(a);
    // Removing a directly while it is queued for both update and removal must take it off both
    // queues.
    manager.RemoveObject("a");
    EXPECT_EQ(deleted, 1);
    // Under the sanitizer a dangling entry would be a use after free here.
    manager.Update(16);
    // The stale queued removal deletes nothing more, and b is left in place.
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(manager.GetObjectCount(), 1);
}

TEST_F(Facade, AFullObjectTableRefusesTheNextObjectWithALogLine) {
    // The table holds kMaxObjects entries, 1024 as the log line shows, named o0 to o1023.
    for (int i = 0; i < SceneManager::kMaxObjects; ++i) {
        const std::string name = "o" + std::to_string(i);
        ASSERT_TRUE(manager.AddObject(name.c_str(), new CountingObject(name.c_str(), &deleted)));
    }
    qvtest::LogCapture log;
    // The refused object lives on the stack and stays the test's own; its destructor bumps the
    // counter only when the test body ends, after the count checked below.
    CountingObject extra("extra", &deleted);
    EXPECT_FALSE(manager.AddObject("extra", &extra));
    EXPECT_EQ(manager.GetObjectCount(), SceneManager::kMaxObjects);
    EXPECT_EQ(manager.FindObject("extra"), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    // Exactly one log line names the limit and the refused object.
    EXPECT_EQ(log.Lines()[0], "SceneManager: all 1024 object entries are taken, cannot add extra\n");
    // Every earlier object is still found.
    EXPECT_NE(manager.FindObject("o0"), nullptr);
    EXPECT_NE(manager.FindObject("o1023"), nullptr);
    // Clear deletes each of the 1024 owned objects once.
    manager.Clear();
    EXPECT_EQ(deleted, SceneManager::kMaxObjects);
    EXPECT_EQ(manager.GetObjectCount(), 0);
}

TEST_F(Facade, ResetClearsObjectsSceneAndFlag) {
    Add("a");
    // SetScene takes the scene CreateScene returns; Reset drops it along with the objects and the
    // flag.
    manager.SetScene(SceneManager::CreateScene("Scene0"));
    manager.SetFlag();
    EXPECT_EQ(manager.GetFlag(), 1);
    manager.Reset();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(manager.GetScene(), nullptr);
    EXPECT_EQ(manager.GetFlag(), 0);
    EXPECT_EQ(manager.FindObject("a"), nullptr);
}

TEST(SceneManagerClock, FrameTimesAreScaledCappedAndAccumulatedInMilliseconds) {
    // Expected values by hand; the step limit of the game settings is 100 ms.
    struct Step {
        const char* what;
        float scale;
        uint32_t frame;
        uint32_t milliseconds;
        float time;
        float delta;
    };
    // With scale 1, frames of 16 ms then 17 ms give 33 ms. 250 ms is capped to 100, giving 133. At
    // half speed 33 ms becomes 16.5, truncated to 16, giving 149. At double speed 40 becomes 80,
    // and 60 becomes 120, capped to 100. Time is the millisecond count in seconds, and delta is
    // the change in time.
    const Step steps[] = {
        {"first frame", 1.0f, 16, 16, 0.016f, 0.016f},
        {"second frame", 1.0f, 17, 33, 0.033f, 0.017f},
        {"a long frame is capped", 1.0f, 250, 133, 0.133f, 0.100f},
        {"half speed truncates", 0.5f, 33, 149, 0.149f, 0.016f},
        {"double speed", 2.0f, 40, 229, 0.229f, 0.080f},
        {"double speed capped", 2.0f, 60, 329, 0.329f, 0.100f},
    };
    SceneManager manager;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The scale is applied before the 100 ms cap: 60 ms at double speed is 120 and gets
        // capped, which it would not be if the cap came first.
        manager.SetTimeScale(s.scale);
        manager.UpdateClock(s.frame);
        EXPECT_EQ(manager.GetMilliseconds(), s.milliseconds);
        EXPECT_NEAR(manager.GetTime(), s.time, 1e-6);
        EXPECT_NEAR(manager.GetDelta(), s.delta, 1e-6);
    }
    // Reset clears time and delta, not the millisecond count.
    manager.ResetClock();
    EXPECT_EQ(manager.GetTime(), 0.0f);
    EXPECT_EQ(manager.GetDelta(), 0.0f);
    manager.SetTimeScale(1.0f);
    manager.UpdateClock(10);
    // The count goes from 329 to 339, so time is 0.339; with the previous time reset to 0, delta
    // is the whole 0.339.
    EXPECT_NEAR(manager.GetTime(), 0.339f, 1e-6);
    EXPECT_NEAR(manager.GetDelta(), 0.339f, 1e-6);
    // Shift: time + t - delta, then delta = t.
    manager.ShiftTime(0.5f);
    // 0.339 + 0.5 - 0.339 leaves time at 0.5, and delta becomes 0.5.
    EXPECT_NEAR(manager.GetTime(), 0.5f, 1e-6);
    EXPECT_NEAR(manager.GetDelta(), 0.5f, 1e-6);
}

TEST(SceneManagerListener, DistanceIsSquaredComponentByComponent) {
    SceneManager manager;
    manager.SetListenerPosition(Vector3(1, 2, 3));
    // (4-1)² + (6-2)² + (3-3)² = 9 + 16 + 0 = 25, with no square root taken.
    EXPECT_FLOAT_EQ(manager.DistanceSquaredToListener(Vector3(4, 6, 3)), 25.0f);
    EXPECT_FLOAT_EQ(manager.DistanceSquaredToListener(Vector3(1, 2, 3)), 0.0f);
}

TEST(SceneManagerCreateObject, ChunkIdsGiveTheirKinds) {
    struct Case {
        uint32_t chunk;
        int32_t kind;
    };
    // Chunk ids with no kind of their own, such as 22, 13 and 0, give kind 0, yet a prop is still
    // created for them.
    const Case cases[] = {{14, 5},  {15, 4},  {16, 6},  {17, 9}, {18, 10}, {19, 8}, {20, 7},
                          {21, 16}, {25, 17}, {33, 18}, {22, 0}, {13, 0},  {0, 0}};
    SceneManager manager;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        const std::string name = std::to_string(index++) + "_thing";
        // Each body holds the name text NONE, twelve placement floats and Fill padding; its full
        // size is passed in as the chunk size.
        const std::string body =
            ByteBuilder().Text("NONE").F32s({1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7}).Fill(3, 0).Str();
        std::istringstream in(body);
        ASSERT_TRUE(
            manager.CreateObject(in, name.c_str(), "12", static_cast<uint32_t>(body.size()), c.chunk));
        auto* prop = dynamic_cast<SimProp*>(manager.FindObject(name.c_str()));
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->GetKind(), c.kind);
        EXPECT_EQ(SceneManager::KindForChunk(c.chunk), c.kind);
        EXPECT_EQ(prop->GetRoomName(), "12");
        EXPECT_NE(prop->GetState(), nullptr);
        // The stream must end exactly at the body's end, so CreateObject consumes the whole
        // declared size, padding included.
        EXPECT_EQ(static_cast<size_t>(in.tellg()), body.size());
    }
    EXPECT_EQ(manager.GetObjectCount(), static_cast<int32_t>(std::size(cases)));
}

TEST(SceneManagerCreateObject, ABodyShorterThanItsNameAndPlacementAddsNothing) {
    SceneManager manager;
    // The twelve floats alone take 48 bytes, more than the declared size of 20, so CreateObject
    // refuses and adds nothing.
    const std::string body = ByteBuilder().Text("NONE").F32s({1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7}).Str();
    std::istringstream in(body);
    EXPECT_FALSE(manager.CreateObject(in, "1_short", "1", 20, 14));
    EXPECT_EQ(manager.GetObjectCount(), 0);
    EXPECT_EQ(manager.FindObject("1_short"), nullptr);
}

TEST(SceneManagerQueries, WithoutASceneEveryQueryAnswersNull) {
    SceneManager manager;
    // Without a scene, every lookup returns null rather than failing.
    EXPECT_EQ(manager.FindRoomAt(Vector3(0, 0, 0)), nullptr);
    EXPECT_EQ(manager.FindLevelAt(Vector3(0, 0, 0)), nullptr);
    EXPECT_EQ(manager.FindRoomByName("1"), nullptr);
    EXPECT_EQ(manager.FindLevel("1_ground"), nullptr);
}

// Rooms built by hand: boxes and flat rectangular floors, each rectangle two triangles.
struct Floor {
    // Floors naming the same level within one room share that level.
    const char* level;
    // Rectangle from (x0, z0) to (x1, z1) at height y; BruteForce's inclusive tests find nothing
    // unless x0 ≤ x1 and z0 ≤ z1.
    float x0, z0, x1, z1, y;
};
struct RoomSpec {
    const char* name;
    Vector3 min, max;
    std::vector<Floor> floors;
};

// Builds a scene from room specs and owns the faces, corners and planes its floor triangles point
// to, so it must outlive every query made through manager.
class BuiltRooms {
public:
    // Each room gets its box and floors, is appended to the scene's room list and is entered under
    // its name, all before the scene goes to the manager.
    explicit BuiltRooms(const std::vector<RoomSpec>& specs) : mSpecs(specs) {
        auto scene = SceneManager::CreateScene("Scene0");
        for (const RoomSpec& spec : specs) {
            auto* room = new SimRoom;
            room->mBounds.min = spec.min;
            room->mBounds.max = spec.max;
            room->mScene = scene.get();
            for (const Floor& floor : spec.floors)
                AddFloor(*room, floor);
            scene->mRooms.SetSize(scene->mRooms.Count() + 1);
            scene->mRooms[scene->mRooms.Count() - 1] = room;
            scene->EnterRoom(spec.name, room);
        }
        manager.SetScene(std::move(scene));
    }

    SceneManager manager;

private:
    void AddFloor(SimRoom& room, const Floor& floor) {
        // A floor naming an existing level joins it; otherwise a new level is appended and tied to
        // its room.
        SimLevel* level = room.FindLevel(floor.level);
        if (!level) {
            room.mLevels.SetSize(room.mLevels.Count() + 1);
            level = &room.mLevels[room.mLevels.Count() - 1];
            level->mName = floor.level;
            level->mRoom = &room;
        }
        // SetSize may move the levels, so every level's surfaces pointer is set again.
        for (SimLevel& each : room.mLevels)
            each.mSurfaces = &room.mSurfaces;
        const Vector3 c[4] = {{floor.x0, floor.y, floor.z0},
                              {floor.x1, floor.y, floor.z0},
                              {floor.x1, floor.y, floor.z1},
                              {floor.x0, floor.y, floor.z1}};
        // Corners go round the rectangle: 0 (x0,z0), 1 (x1,z0), 2 (x1,z1), 3 (x0,z1). The two
        // triangles share the diagonal from 0 to 2 and together cover the rectangle.
        const int corners[2][3] = {{0, 2, 1}, {0, 3, 2}};
        for (const auto& tri : corners) {
            // Every triangle gets its own upward plane, with d set to minus the floor height.
            mPlanes.emplace_back(Vector3(0, 1, 0), -floor.y);
            ModelFace& face = mFaces.emplace_back();
            for (int i = 0; i < 3; ++i)
                face.mCorners[i] = &mPoints.emplace_back(c[tri[i]]);
            face.mPlane = &mPlanes.back();
            GrowArray<FloorTriangle>& floors = room.mSurfaces.mFloors;
            floors.SetSize(floors.Count() + 1);
            // A floor's id is its index in the room's floor array, and the level lists that same
            // index.
            floors[floors.Count() - 1].Set(&face, static_cast<uint16_t>(floors.Count() - 1));
            level->mFloors.Append(static_cast<uint16_t>(floors.Count() - 1));
        }
    }

    std::vector<RoomSpec> mSpecs;
    // Deques, not vectors: appending to a deque never moves earlier elements, so the pointers that
    // faces hold to corners and planes, and that triangles hold to faces, stay valid.
    std::deque<Vector3> mPoints;
    std::deque<Plane> mPlanes;
    std::deque<ModelFace> mFaces;
};

// The answer worked out independently: inclusive boxes, floors as rectangles in double
// precision, the floor nearest below the point (down to 5 under it) per level, the highest of
// those per room, and the room with the strictly highest floor in room order.
struct BruteAnswer {
    const char* room = nullptr;
    const char* level = nullptr;
};

// Takes the room specs in order and a point; both names stay null when no room holds a floor that
// fits.
BruteAnswer BruteForce(const std::vector<RoomSpec>& rooms, const Vector3& p) {
    BruteAnswer answer;
    double bestRoomHeight = 0.0;
    for (const RoomSpec& room : rooms) {
        const double x = p.x, y = p.y, z = p.z;
        if (x < room.min.x || x > room.max.x || y < room.min.y || y > room.max.y || z < room.min.z ||
            z > room.max.z)
            continue;
        const char* roomLevel = nullptr;
        // Any real floor height beats this starting value, so the first level with a floor becomes
        // the room's level.
        double roomHeight = -3.4e38;
        std::vector<const char*> levels;
        // Levels are kept in first-seen order; only a strictly higher floor replaces the current
        // one, so the earlier level wins on equal heights.
        for (const Floor& f : room.floors) {
            if (std::find(levels.begin(), levels.end(), std::string_view(f.level)) == levels.end())
                levels.push_back(f.level);
        }
        for (const char* level : levels) {
            bool found = false;
            double nearest = 0.0, height = 0.0;
            for (const Floor& f : room.floors) {
                if (std::string_view(f.level) != level)
                    continue;
                if (x < f.x0 || x > f.x1 || z < f.z0 || z > f.z1)
                    continue;
                // s is how far the point is above the floor; floors up to 5 above the point still
                // count, and the smallest s wins.
                const double s = y - f.y;
                if (s >= -5.0 && (!found || s < nearest)) {
                    found = true;
                    nearest = s;
                    height = f.y;
                }
            }
            if (found && height > roomHeight) {
                roomHeight = height;
                roomLevel = level;
            }
        }
        // The first room with a floor is taken outright; a later room replaces it only with a
        // strictly higher floor.
        if (roomLevel && (!answer.room || roomHeight > bestRoomHeight)) {
            answer.room = room.name;
            answer.level = roomLevel;
            bestRoomHeight = roomHeight;
        }
    }
    return answer;
}

TEST(SceneManagerQueries, RoomAndLevelAtAGridOfPointsAgreeWithABruteForceSearch) {
    // At (55, 17, 50) room 1's ground at 0 and room 3's dais at 20 both count, the dais being 3
    // above the point, so room 3 wins. At (55, 10, 50) the dais is 10 above and is skipped,
    // leaving room 1. At (30, 160, 50) room 2's 2_high at 150 beats 2_low at 100.
    const std::vector<RoomSpec> rooms = {
        {"1", {0, 0, 0}, {100, 100, 100}, {{"1_ground", 0, 0, 100, 100, 0}}},
        // Above room 1, with a mezzanine level over part of its floor.
        {"2", {0, 90, 0}, {100, 200, 100}, {{"2_low", 0, 0, 60, 100, 100}, {"2_high", 20, 0, 40, 100, 150}}},
        // A raised floor overlapping room 1.
        {"3", {50, 0, 0}, {150, 100, 100}, {{"3_dais", 50, 0, 150, 100, 20}}},
        // A floor level with room 1's where they overlap: the earlier room keeps the point.
        {"4", {-50, 0, 0}, {10, 100, 100}, {{"4_side", -50, 0, 10, 100, 0}}},
    };
    BuiltRooms built(rooms);
    SceneManager& manager = built.manager;
    int rooms_found = 0;
    int checked = 0;
    // x runs from -60 to 159 in steps of 7.3, y from -10 to 208.4 in steps of 9.1; z 104.1 lies
    // past every box, so those points must find nothing.
    for (int i = 0; i <= 30; ++i) {
        for (int j = 0; j <= 24; ++j) {
            for (float z : {13.7f, 57.3f, 104.1f}) {
                const Vector3 p(static_cast<float>(-60.0 + 7.3 * i), static_cast<float>(-10.0 + 9.1 * j), z);
                SCOPED_TRACE(testing::Message() << "<" << p.x << ", " << p.y << ", " << p.z << ">");
                const BruteAnswer expected = BruteForce(rooms, p);
                SimRoom* room = manager.FindRoomAt(p);
                SimLevel* level = manager.FindLevelAt(p);
                ++checked;
                if (!expected.room) {
                    EXPECT_EQ(room, nullptr);
                    EXPECT_EQ(level, nullptr);
                    continue;
                }
                ++rooms_found;
                ASSERT_NE(room, nullptr);
                // Results are compared as pointers with the name lookups, so each query must
                // return the very object the scene holds.
                EXPECT_EQ(room, manager.FindRoomByName(expected.room));
                ASSERT_NE(level, nullptr);
                EXPECT_EQ(level->mName, expected.level);
                EXPECT_EQ(level, manager.FindLevel(expected.level));
            }
        }
    }
    // The grid reaches every room and misses some points.
    EXPECT_GT(rooms_found, 100);
    EXPECT_LT(rooms_found, checked);
}

TEST(SceneManagerQueries, EqualFloorHeightsKeepTheFirstRoomInOrder) {
    // Two identical rooms with floors at 0: at (50, 10, 50) both floors are 10 below the point,
    // and only a strictly higher floor would replace room 7.
    const std::vector<RoomSpec> rooms = {
        {"7", {0, 0, 0}, {100, 100, 100}, {{"7_a", 0, 0, 100, 100, 0}}},
        {"8", {0, 0, 0}, {100, 100, 100}, {{"8_a", 0, 0, 100, 100, 0}}},
    };
    BuiltRooms built(rooms);
    EXPECT_EQ(built.manager.FindRoomAt(Vector3(50, 10, 50)), built.manager.FindRoomByName("7"));
}

} // namespace

/*
 * Checks the sample map's room list against values its generator recorded. It covers each room
 * record's fields, which levels BuildGeometry gives the floor triangles and walls it is fed, and
 * how reading holds up on cut or byte-flipped copies. ReadRoomList walks the list with an
 * expectation on each read and returns every room with its name and version. Each test looks up
 * that room's expected values by name in the sim_rooms table. The floor and wall tests rebuild
 * triangles and walls from those values and put them into the read room before calling
 * BuildGeometry. ReadDamagedRoomList reads without expectations and stops at the first failed
 * read.
 */
#include "engine/scene/ChunkHeader.h"
#include "engine/scene/MAPLoader.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/WallSegment.h"
#include "foundation/BoundedReader.h"
#include "foundation/String.h"
#include "tests/sim/SimFixtures.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using simtest::SampleMap;

// One entry of the room list as the file holds it.
struct RoomEntry {
    std::string name;
    // Stays 0 when the entry's header has no "Version" tag; SimRoom::Read reads the record
    // according to this value.
    int32_t version = 0;
    // Owned by the entry; the later tests fill its surfaces and build its geometry through it.
    std::unique_ptr<SimRoom> room;
};

// Finds the room list after the map's tag and header word, then reads every room entry's header
// and simulation record.
std::vector<RoomEntry> ReadRoomList(const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    BoundedReader reader(in);
    String tag;
    // The map opens with a tag string, read straight from the stream, then a 32-bit header word;
    // the chunk search starts only after both.
    ReadString(in, tag);
    uint32_t headerWord = 0;
    EXPECT_TRUE(reader.Read(headerWord));
    ChunkHeader header;
    // FindChunk leaves the reader at the start of the room list's body and fills header with the
    // body's size.
    EXPECT_TRUE(MAPLoader::FindChunk(reader, chunkid::kRoomList, &header));
    // BytesLeft counts from the current position, so subtracting the chunk size gives the bytes
    // that should remain once the whole list is read; the check before the return compares against
    // this.
    const uint64_t end = reader.BytesLeft() - header.mSize;

    std::vector<RoomEntry> entries;
    uint32_t count = 0;
    EXPECT_TRUE(reader.Read(count));
    for (uint32_t i = 0; i < count; ++i) {
        RoomEntry entry;
        uint32_t id = 0;
        String name;
        EXPECT_TRUE(reader.Read(id));
        // Every entry header in the sample begins with the word 12.
        EXPECT_EQ(id, 12u);
        ReadString(in, name);
        // An optional "Version" tag comes before the room name; when present, its version word
        // follows and the real name is read after it.
        if (name == "Version") {
            uint32_t version = 0;
            reader.Read(version);
            entry.version = static_cast<int32_t>(version);
            ReadString(in, name);
        }
        // A String with no text becomes an empty name rather than a null pointer handed to
        // std::string.
        entry.name = name.Text() != nullptr ? name.Text() : "";
        entry.room = std::make_unique<SimRoom>();
        // The room's name goes into the failure message so a bad record can be traced to its room.
        EXPECT_TRUE(entry.room->Read(reader, entry.version)) << entry.name;
        entries.push_back(std::move(entry));
    }
    // The records end exactly where the room list does.
    EXPECT_EQ(reader.BytesLeft(), end);
    return entries;
}

// Widens each float to double so a whole list compares with the JSON numbers in one vector
// equality; widening is exact, so equal values stay equal.
std::vector<double> Floats(const GrowArray<float>& values) {
    return std::vector<double>(values.begin(), values.end());
}

} // namespace

TEST(SampleSimRooms, EveryRoomRecordOfTheSampleMapReadsAsTheGeneratorWroteIt) {
    const qvtest::JsonValue expected = qvtest::ExpectedValues(SampleMap());
    // Entries come back in file order, which must match the generator's sim_room_order list name
    // by name.
    const std::vector<RoomEntry> entries = ReadRoomList(qvtest::ReadFileBytes(SampleMap()));
    const std::vector<std::string> order = expected["sim_room_order"].Texts();
    ASSERT_EQ(entries.size(), order.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const RoomEntry& entry = entries[i];
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.name, order[i]);
        const qvtest::JsonValue values = expected["sim_rooms"][entry.name];
        const SimRoom& room = *entry.room;
        EXPECT_EQ(entry.version, values["version"].Integer());
        EXPECT_EQ(room.mMapFlag0, values["flag0"].Integer());
        EXPECT_EQ(room.mMapFlag1, values["flag1"].Integer());
        EXPECT_EQ(room.mMapFlag2, values["flag2"].Integer());
        // The point pair is compared only when the flag says the record holds one.
        EXPECT_EQ(room.mHasPointPair, values["has_pair"].Integer());
        if (room.mHasPointPair != 0) {
            const std::vector<double> pair = {room.mPointA.x, room.mPointA.y, room.mPointA.z,
                                              room.mPointB.x, room.mPointB.y, room.mPointB.z};
            EXPECT_EQ(pair, values["pair"].Numbers());
        }
        const qvtest::JsonValue::List levels = values["levels"].Items();
        ASSERT_EQ(room.mLevels.Count(), static_cast<int32_t>(levels.size()));
        for (int32_t k = 0; k < room.mLevels.Count(); ++k) {
            // Levels are matched by position against the generator's list: name, planning values
            // and volume count; none of the sample's levels has a floor of its own.
            EXPECT_STREQ(room.mLevels[k].mName.Text(), levels[static_cast<size_t>(k)]["name"].Text().c_str());
            EXPECT_EQ(Floats(room.mLevels[k].mPlanningLevels),
                      levels[static_cast<size_t>(k)]["planning"].Numbers());
            EXPECT_EQ(room.mLevels[k].mVolumes.Count(),
                      levels[static_cast<size_t>(k)]["volume_count"].Integer());
            EXPECT_EQ(room.mLevels[k].mHasOwnFloor, 0);
        }
        // Planning heights are flattened into number, height pairs to match the generator's flat
        // list, so entries (1, 2.5) and (2, 5) become {1, 2.5, 2, 5}.
        std::vector<double> planning;
        for (const PlanningLevelHeight& p : room.mPlanningHeights) {
            planning.push_back(p.mNumber);
            planning.push_back(p.mHeight);
        }
        EXPECT_EQ(planning, values["planning"].Numbers());
        EXPECT_EQ(Floats(room.mHiddenLevels), values["hidden"].Numbers());
    }
}

// The generator assigns each floor triangle of a room's model to the first level whose volumes
// hold its three corners (every one to a room's only level); the room's assignment must agree,
// and each triangle's top and bottom must be its corners' highest and lowest heights.
TEST(SampleSimRooms, FloorTrianglesGoToTheLevelsTheGeneratorNamesAndOthersToNone) {
    const qvtest::JsonValue expected = qvtest::ExpectedValues(SampleMap());
    // Not const: this test writes floor triangles into each read room and builds its geometry.
    std::vector<RoomEntry> entries = ReadRoomList(qvtest::ReadFileBytes(SampleMap()));
    int checked = 0;
    for (RoomEntry& entry : entries) {
        SCOPED_TRACE(entry.name);
        SimRoom& room = *entry.room;
        const qvtest::JsonValue::List floors = expected["sim_rooms"][entry.name]["floors"].Items();
        // Each floor's nine corner numbers become three triangle corners, and FaceModel makes one
        // face per triangle in the same order, so face k belongs to floor k.
        std::vector<simtest::Triangle> triangles;
        for (const qvtest::JsonValue& floor : floors) {
            const std::vector<double> c = floor["corners"].Numbers();
            triangles.push_back({Vector3(float(c[0]), float(c[1]), float(c[2])),
                                 Vector3(float(c[3]), float(c[4]), float(c[5])),
                                 Vector3(float(c[6]), float(c[7]), float(c[8]))});
        }
        auto model = simtest::FaceModel(triangles);
        // The floor array is sized to the generator's list before each triangle is set from its
        // face and the generator's id.
        room.mSurfaces.mFloors.SetSize(static_cast<int32_t>(floors.size()));
        for (size_t k = 0; k < floors.size(); ++k) {
            FloorTriangle& triangle = room.mSurfaces.mFloors[static_cast<int32_t>(k)];
            triangle.Set(model->GetFace(static_cast<uint32_t>(k)),
                         static_cast<uint16_t>(floors[k]["id"].Integer()));
            // Set derives top and bottom from the face's corners; they are compared exactly, not
            // within a tolerance.
            EXPECT_EQ(triangle.mTop, floors[k]["top"].Number());
            EXPECT_EQ(triangle.mBottom, floors[k]["bottom"].Number());
        }
        // BuildGeometry must succeed before the level lists it fills can be checked.
        ASSERT_TRUE(room.BuildGeometry());
        for (size_t k = 0; k < floors.size(); ++k) {
            // A floor must be listed by its named level and by no other; a level value matching no
            // index means every level must leave it out.
            const int64_t level = floors[k]["level"].Integer();
            for (int32_t l = 0; l < room.mLevels.Count(); ++l) {
                const GrowArray<uint16_t>& listed = room.mLevels[l].mFloors;
                const bool holds =
                    std::find(listed.begin(), listed.end(), static_cast<uint16_t>(k)) != listed.end();
                EXPECT_EQ(holds, l == level) << "floor " << k << " level " << l;
            }
            ++checked;
        }
    }
    // Keeps an expected-values file without any floors from passing vacuously.
    EXPECT_GT(checked, 0);
}

// The generator's walls, as its consolidation leaves them (plane, box, footprint, group flags),
// offered to the levels of each room after its floors: each must be claimed by exactly the levels
// the generator names, carry the flags it gives once built, and be dropped when nobody claims it.
TEST(SampleSimRooms, WallsAreClaimedByTheLevelsTheGeneratorNamesAndUnclaimedOnesDropped) {
    const qvtest::JsonValue expected = qvtest::ExpectedValues(SampleMap());
    std::vector<RoomEntry> entries = ReadRoomList(qvtest::ReadFileBytes(SampleMap()));
    int claims = 0;
    for (RoomEntry& entry : entries) {
        SCOPED_TRACE(entry.name);
        SimRoom& room = *entry.room;
        const qvtest::JsonValue values = expected["sim_rooms"][entry.name];
        const qvtest::JsonValue::List floors = values["floors"].Items();
        std::vector<simtest::Triangle> triangles;
        for (const qvtest::JsonValue& floor : floors) {
            const std::vector<double> c = floor["corners"].Numbers();
            triangles.push_back({Vector3(float(c[0]), float(c[1]), float(c[2])),
                                 Vector3(float(c[3]), float(c[4]), float(c[5])),
                                 Vector3(float(c[6]), float(c[7]), float(c[8]))});
        }
        auto model = simtest::FaceModel(triangles);
        room.mSurfaces.mFloors.SetSize(static_cast<int32_t>(floors.size()));
        for (size_t k = 0; k < floors.size(); ++k)
            room.mSurfaces.mFloors[static_cast<int32_t>(k)].Set(
                model->GetFace(static_cast<uint32_t>(k)), static_cast<uint16_t>(floors[k]["id"].Integer()));

        // Each wall is rebuilt from the generator's values: flags, plane, an axis box carrying the
        // plane's normal, and a 2D footprint from start to end; ComputeLine is called once the
        // footprint is set.
        const qvtest::JsonValue::List walls = values["walls"].Items();
        for (const qvtest::JsonValue& w : walls) {
            const std::vector<double> n = w["normal"].Numbers();
            const std::vector<double> lo = w["min"].Numbers();
            const std::vector<double> hi = w["max"].Numbers();
            const std::vector<double> start = w["start"].Numbers();
            const std::vector<double> end = w["end"].Numbers();
            WallSegment wall;
            wall.mFlags = static_cast<uint16_t>(w["flags"].Integer());
            wall.mPlane = Plane(Vector3(float(n[0]), float(n[1]), float(n[2])), float(w["d"].Number()));
            wall.mBox.mNormal = wall.mPlane.normal;
            wall.mBox.SetFromCorners(Vector3(float(lo[0]), float(lo[1]), float(lo[2])),
                                     Vector3(float(hi[0]), float(hi[1]), float(hi[2])));
            wall.mBox.mStart = Vector2(float(start[0]), float(start[1]));
            wall.mBox.mEnd = Vector2(float(end[0]), float(end[1]));
            wall.ComputeLine();
            room.mSurfaces.mWalls.Append(wall);
        }
        // Walls are appended after the floors are in place, so BuildGeometry has both when it
        // offers the walls to the levels.
        ASSERT_TRUE(room.BuildGeometry());

        // Survivors keep their order; a wall's index after the removal counts the claimed walls
        // before it.
        int32_t survivor = 0;
        for (size_t k = 0; k < walls.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "wall " << k);
            // An empty claimed_by list marks a wall no level claims; BuildGeometry removes such a
            // wall and it takes no index.
            const std::vector<int64_t> claimedBy = walls[k]["claimed_by"].Integers();
            if (claimedBy.empty())
                continue;
            // With walls 0 and 2 claimed and wall 1 not, generator wall 2 is checked at built
            // index 1.
            ASSERT_LT(survivor, room.mSurfaces.mWalls.Count());
            // Compared with the generator's built flags, which can differ from the flags the wall
            // was given.
            EXPECT_EQ(room.mSurfaces.mWalls[survivor].mFlags, walls[k]["flags_built"].Integer());
            for (int32_t l = 0; l < room.mLevels.Count(); ++l) {
                const GrowArray<uint16_t>& listed = room.mLevels[l].mWalls;
                const bool lists =
                    std::find(listed.begin(), listed.end(), static_cast<uint16_t>(survivor)) != listed.end();
                // A level must list the wall's new index exactly when the generator names that
                // level.
                const bool claims = std::find(claimedBy.begin(), claimedBy.end(), l) != claimedBy.end();
                EXPECT_EQ(lists, claims) << "level " << l;
            }
            ++survivor;
            ++claims;
        }
        // After the loop survivor counts the claimed walls, so a built array of just that size
        // shows every unclaimed wall was dropped.
        EXPECT_EQ(room.mSurfaces.mWalls.Count(), survivor);
    }
    // Fails if the sample has no claimed wall at all.
    EXPECT_GT(claims, 0);
}

namespace {

// Reads a possibly damaged room list as far as it goes: each entry's header, then its record into
// a fresh room whose geometry is built when the record reads. Returns the rooms that read.
int ReadDamagedRoomList(const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    BoundedReader reader(in);
    String tag;
    ReadString(in, tag);
    uint32_t word = 0;
    uint32_t count = 0;
    // A failed header word, a missing room list or a missing count all give 0 rooms.
    if (!reader.Read(word) || !MAPLoader::FindChunk(reader, chunkid::kRoomList) || !reader.Read(count))
        return 0;
    int good = 0;
    // Reading stops once the reader reports a failure, so no entry is read from a stream already
    // in error.
    for (uint32_t i = 0; i < count && reader.Ok(); ++i) {
        uint32_t id = 0;
        uint32_t version = 0;
        String name;
        if (!reader.Read(id) || !ReadString(in, name).good())
            break;
        // A damaged stream can fail on the version word or on the name after it; either ends the
        // list.
        if (name == "Version" && (!reader.Read(version) || !ReadString(in, name).good()))
            break;
        // A fresh room on each pass, destroyed at the end of it.
        SimRoom room;
        if (!room.Read(reader, static_cast<int32_t>(version)))
            break;
        // Geometry is built from whatever the record read, so damaged values that still parse
        // reach BuildGeometry too; its result does not affect the count.
        room.BuildGeometry();
        ++good;
    }
    return good;
}

} // namespace

TEST(SampleSimRooms, CutsAndByteFlipsOfTheRoomListFailCleanly) {
    const std::string whole = qvtest::ReadFileBytes(SampleMap());
    // Holds the log lines the damaged reads produce while the test runs.
    qvtest::LogCapture quiet;
    // The undamaged file reads all four rooms.
    ASSERT_EQ(ReadDamagedRoomList(whole), 4);
    // The room list is the map's last 750 bytes but its transition lines; cut and flip from well
    // before it.
    const size_t from = whole.size() > 2000 ? whole.size() - 2000 : 0;
    // Every length from 2000 bytes before the end up to one byte short of the whole file is tried;
    // only that each read returns is checked, not how many rooms it gets.
    for (size_t cut = from; cut < whole.size(); ++cut)
        ReadDamagedRoomList(whole.substr(0, cut));
    // A fixed seed makes the same 2000 damaged copies on every run.
    std::mt19937 random(11);
    std::uniform_int_distribution<size_t> offset(from, whole.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    for (int n = 0; n < 2000; ++n) {
        std::string damaged = whole;
        // Four random offsets in the last 2000 bytes get random values; the same offset can be hit
        // twice.
        for (int k = 0; k < 4; ++k)
            damaged[offset(random)] = static_cast<char>(value(random));
        ReadDamagedRoomList(damaged);
    }
    // Reading the untouched bytes after all the damaged runs still gives four rooms.
    EXPECT_EQ(ReadDamagedRoomList(whole), 4);
}

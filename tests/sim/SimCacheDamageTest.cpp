// Damaged copies of the sample level's simulation cache: none is used with bad data. A damaged
// copy is either refused (the build logs why and takes the map road, giving the map's world) or
// read into a world holding nothing that a build cannot give.
#include "engine/scene/KOBModel.h"
#include "engine/scene/MeshObject.h"
#include "engine/sim/FloorTriangle.h"
#include "engine/sim/PlanningLevel.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/TransitionLine.h"
#include "engine/sim/VoxelGrid.h"
#include "engine/sim/WallSegment.h"
#include "foundation/ByteWriter.h"
#include "tests/sim/SimCacheWorld.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace simcachetest {
namespace {

// The first value of the world that no build gives, or "": a float that is not finite, a point
// more than a room's own size outside its room, an index past the list it names. Written apart
// from the reader's checks, with its own (wider) idea of where a room's points may lie.
class BadData {
public:
    explicit BadData(SimScene& scene) {
        for (Room* r : scene.mRooms)
            CheckRoom(*static_cast<SimRoom*>(r));
        for (int32_t i = 0; i < scene.GetTransitionLineCount(); ++i) {
            const TransitionLine& line = *scene.GetTransitionLine(i);
            Floats("transition line",
                   {line.mHeight, line.mLength, line.mLine.a, line.mLine.b, line.mLine.c, line.mNormal.x,
                    line.mNormal.y, line.mStart.x, line.mStart.y, line.mEnd.x, line.mEnd.y});
            Near("transition line end A", line.mLevelA->mRoom->mBounds, line.mFloorPointA);
            Near("transition line end B", line.mLevelB->mRoom->mBounds, line.mFloorPointB);
            Index("transition line path point A", line.mPathPointA + 1, line.mLevelA->PathNodeCount() + 1);
            Index("transition line path point B", line.mPathPointB + 1, line.mLevelB->PathNodeCount() + 1);
        }
    }
    const std::string& What() const { return mWhat; }

private:
    void CheckRoom(SimRoom& room) {
        const BoundingBox& box = room.mBounds;
        for (const FloorTriangle& f : room.mSurfaces.mFloors) {
            Floats("floor", {f.mTop, f.mBottom});
            for (const Line2D& e : f.mEdges)
                Floats("floor edge", {e.a, e.b, e.c});
            Near("floor top", box, Vector3(box.min.x, f.mTop, box.min.z));
        }
        for (const WallSegment& w : room.mSurfaces.mWalls) {
            Near("wall box", box, w.mBox.min);
            Near("wall box", box, w.mBox.max);
            Floats("wall", {w.mBox.mStart.x, w.mBox.mStart.y, w.mBox.mEnd.x, w.mBox.mEnd.y,
                            w.mBox.mDirection.x, w.mBox.mDirection.y, w.mBox.mNormal.x, w.mBox.mNormal.y,
                            w.mBox.mNormal.z, w.mPlane.normal.x, w.mPlane.normal.y, w.mPlane.normal.z,
                            w.mPlane.d, w.mLine.a, w.mLine.b, w.mLine.c, w.mNormal2.x, w.mNormal2.y});
        }
        for (float h : room.mHiddenLevels)
            Floats("hidden level", {h});
        for (const SimLevel& level : room.mLevels)
            CheckLevel(level, box);
        for (const auto& planning : room.mPlanningLevels) {
            Floats("planning level", {planning->mLevelNumber, planning->mHeight});
            for (const MeshObject* mesh : {&planning->GetWallLines(), &planning->GetWindowLines()}) {
                for (const Vector3& p : mesh->mPositions)
                    Floats("planning line", {p.x, p.y, p.z});
            }
        }
        const VoxelGrid& grid = room.mVoxelGrid;
        const int32_t faces = room.GetModel() ? static_cast<int32_t>(room.GetModel()->GetFaceCount()) : 0;
        for (int32_t x = 0; x < grid.GetXCells(); ++x) {
            for (int32_t y = 0; y < grid.GetYCells(); ++y) {
                for (int32_t z = 0; z < grid.GetZCells(); ++z) {
                    const VoxelCell& cell = *grid.GetCell(x, y, z);
                    Near("voxel cell", box, cell.mBox.min);
                    Near("voxel cell", box, cell.mBox.max);
                    for (uint16_t face : cell.mFaces)
                        Index("voxel face", face, faces);
                    for (uint16_t portal : cell.mPortals)
                        Index("voxel portal", portal, room.mPortals.Count());
                }
            }
        }
    }

    void CheckLevel(const SimLevel& level, const BoundingBox& box) {
        Near("level box", box, level.mBox.min);
        Near("level box", box, level.mBox.max);
        for (float number : level.mPlanningLevels)
            Floats("level planning number", {number});
        for (uint16_t floor : level.mFloors)
            Index("level floor", floor, level.mSurfaces->mFloors.Count());
        for (uint16_t wall : level.mWalls)
            Index("level wall", wall, level.mSurfaces->mWalls.Count());
        const RoomGrid& grid = level.mGrid;
        Near("grid corner", box, Vector3(grid.mMin.x, box.min.y, grid.mMin.y));
        Near("grid corner", box, Vector3(grid.mMax.x, box.min.y, grid.mMax.y));
        for (int32_t c = 0; c < grid.mColumns; ++c) {
            for (int32_t r = 0; r < grid.mRows; ++r) {
                const RoomGridCell* cell = grid.GetCell(c, r);
                Near("grid cell", box, Vector3(cell->mMin.x, box.min.y, cell->mMin.y));
                Near("grid cell", box, Vector3(cell->mMax.x, box.min.y, cell->mMax.y));
                for (uint16_t i : cell->mWalls)
                    Index("grid cell wall", i, level.mSurfaces->mWalls.Count());
                for (uint16_t i : cell->mFloors)
                    Index("grid cell floor", i, level.mSurfaces->mFloors.Count());
                for (uint16_t i : cell->mPoints)
                    Index("grid cell point", i, level.mPathPoints.Count());
            }
        }
        for (const PathNode& node : level.mPathNodes) {
            Near("path node", box, node.mPosition);
            for (const PathNeighbour& n : node.mNeighbours) {
                Index("path neighbour", n.mNode, level.PathNodeCount());
                Floats("path cost", {n.mCost});
                // A route's cost is a distance: below zero the path finder's order breaks.
                if (!(n.mCost >= 0.0f))
                    Note("path cost below zero");
            }
        }
        for (const PathPoint& point : level.mPathPoints) {
            Near("path point", box, point.mPosition);
            Floats("path point edge",
                   {point.mFirstEdge.x, point.mFirstEdge.y, point.mSecondEdge.x, point.mSecondEdge.y});
        }
        for (int32_t i = 0; i < level.mConnections.Count(); ++i) {
            const LineConnection& connection = *level.mConnections.Get(i);
            Floats("connection length", {connection.GetLength()});
            for (int32_t k = 0; k < connection.GetPointCount(); ++k) {
                int32_t node = -1;
                connection.GetPoint(k, node);
                Index("connection node", node, level.PathNodeCount());
            }
        }
    }

    void Floats(const char* what, std::initializer_list<float> values) {
        for (float v : values) {
            if (!std::isfinite(v))
                Note(what);
        }
    }
    void Near(const char* what, const BoundingBox& room, const Vector3& p) {
        const Vector3 size = room.max - room.min;
        const float reach = std::fmax(size.x, std::fmax(size.y, size.z));
        const bool inside = p.x >= room.min.x - reach && p.x <= room.max.x + reach &&
                            p.y >= room.min.y - reach && p.y <= room.max.y + reach &&
                            p.z >= room.min.z - reach && p.z <= room.max.z + reach;
        if (!inside)
            Note(what);
    }
    void Index(const char* what, int32_t index, int32_t size) {
        if (index < 0 || index >= size)
            Note(what);
    }
    void Note(const char* what) {
        if (mWhat.empty())
            mWhat = what;
    }

    std::string mWhat;
};

struct Damage {
    std::string kind;
    size_t at;
    std::string bytes;
};

// 300 copies, the same on every run: cuts spread over the file, single-bit flips, bytes set to
// a drawn value and quiet NaNs written over four bytes, at drawn places across the whole file.
std::vector<Damage> DamagedCopies(const std::string& good) {
    std::vector<Damage> copies;
    for (size_t i = 0; i < 60; ++i) {
        const size_t cut = good.size() * i / 60;
        copies.push_back({"cut", cut, good.substr(0, cut)});
    }
    std::mt19937 random(2412);
    std::uniform_int_distribution<size_t> where(8, good.size() - 1);
    std::uniform_int_distribution<int> bit(0, 7);
    std::uniform_int_distribution<int> value(0, 255);
    for (int i = 0; i < 80; ++i) {
        const size_t at = where(random);
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit(random)));
        copies.push_back({"bit flip", at, bytes});
    }
    for (int i = 0; i < 80; ++i) {
        const size_t at = where(random);
        std::string bytes = good;
        bytes[at] = static_cast<char>(value(random));
        copies.push_back({"byte", at, bytes});
    }
    for (int i = 0; i < 80; ++i) {
        const size_t at = std::min(where(random), good.size() - 4);
        std::string bytes = good;
        const uint32_t nan = 0x7FC00000u;
        std::memcpy(bytes.data() + at, &nan, sizeof nan);
        copies.push_back({"NaN", at, bytes});
    }
    return copies;
}

// The sample level in a folder of its own, built once from its map: the world to compare with
// and the cache that build wrote.
struct SampleCache {
    qvtest::TempDir dir;
    fs::path map = dir / "sample.map";
    std::unique_ptr<Load> reference;
    std::string good;

    SampleCache() {
        fs::copy_file(qvtest::SampleDataDir() / "data" / "map" / "sample.map", map);
        reference = std::make_unique<Load>(map);
        good = qvtest::ReadFileBytes(CacheOf(map));
    }

    // Loads the level over bytes written as its cache: the cache must be refused, the world be
    // the map's and the good cache written again.
    void ExpectRebuiltFromTheMap(const std::string& bytes) const {
        qvtest::WriteFileBytes(CacheOf(map), bytes);
        Load load(map);
        ASSERT_NE(load.scene, nullptr);
        EXPECT_TRUE(load.FromMap());
        EXPECT_TRUE(HasLine(load.log, "abandoned, building from .MAP"));
        ExpectSameWorld(*reference->scene, *load.scene);
        EXPECT_EQ(qvtest::ReadFileBytes(CacheOf(map)), good);
    }
};

TEST(SimCacheDamage, ThreeHundredDamagedCopiesNoneIsUsedWithBadData) {
    const SampleCache sample;
    const fs::path& map = sample.map;
    const std::string& good = sample.good;
    ASSERT_TRUE(sample.reference->FromMap());
    ASSERT_EQ(CacheBytes(*sample.reference), good);

    int rebuilt = 0;
    int harmless = 0;
    int changedInRange = 0;
    for (const Damage& copy : DamagedCopies(good)) {
        SCOPED_TRACE(copy.kind + " at " + std::to_string(copy.at));
        qvtest::WriteFileBytes(CacheOf(map), copy.bytes);
        Load load(map);
        ASSERT_NE(load.scene, nullptr);
        if (load.FromMap()) {
            ++rebuilt;
            EXPECT_TRUE(HasLine(load.log, ", building from .MAP"));
            ExpectSameWorld(*sample.reference->scene, *load.scene);
            continue;
        }
        // Read: nothing in the world may be bad. Without a checksum in the format, a value
        // changed within what a build could give cannot be told apart; those are counted.
        EXPECT_EQ(BadData(*load.scene).What(), "");
        if (CacheBytes(load) == good)
            ++harmless;
        else
            ++changedInRange;
    }
    EXPECT_EQ(rebuilt + harmless + changedInRange, 300);
    RecordProperty("rebuilt", rebuilt);
    RecordProperty("harmless", harmless);
    RecordProperty("changed_in_range", changedInRange);
    std::printf(
        "damaged copies: %d rebuilt from the map, %d harmless, %d read with values changed in range\n",
        rebuilt, harmless, changedInRange);
}

// Where the first level of the first room lists its floors and walls in a cache, and the room's
// floor and wall counts, walked from the file's layout.
struct LevelLists {
    size_t firstFloor = 0;
    size_t firstWall = 0;
    uint32_t floors = 0;
    uint32_t walls = 0;
    size_t grid = 0;
    size_t firstCellCorner = 0;
};

uint32_t U32At(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

LevelLists FirstLevelLists(const std::string& cache) {
    LevelLists lists;
    size_t at = 8 + 4;               // header, room count
    at += 4 + U32At(cache, at);      // room name
    at += cache[at] == 0 ? 2 : 1;    // flag 0, and flag 1 when flag 0 is clear
    at += 1;                         // flag 2
    at += cache[at] != 0 ? 25 : 1;   // the point pair
    lists.floors = U32At(cache, at); // floor triangles, 53 bytes each
    at += 4 + 53 * size_t{lists.floors};
    lists.walls = U32At(cache, at); // wall segments, 98 bytes each
    at += 4 + 98 * size_t{lists.walls};
    EXPECT_GE(U32At(cache, at), 1u); // levels
    at += 4;
    at += 4 + U32At(cache, at);             // level name
    at += 4 + U32At(cache, at);             // its room's name
    at += 24;                               // box
    at += 4 + 4 * size_t{U32At(cache, at)}; // planning-level numbers
    EXPECT_GE(U32At(cache, at), 1u);
    lists.firstFloor = at + 4;
    at += 4 + 2 * size_t{U32At(cache, at)};
    EXPECT_GE(U32At(cache, at), 1u);
    lists.firstWall = at + 4;
    at += 4 + 2 * size_t{U32At(cache, at)};
    EXPECT_EQ(U32At(cache, at), 0u); // no floor of its own
    at += 4;
    lists.grid = at; // min, max, cell size, columns, rows, the bounds byte
    EXPECT_GE(U32At(cache, at + 24), 1u);
    at += 33;
    for (int list = 0; list < 3; ++list) // the first cell's walls, floors and points
        at += 4 + 2 * size_t{U32At(cache, at)};
    lists.firstCellCorner = at;
    return lists;
}

// An index one past the end of its room's list is not a floor or wall of the room: the cache is
// refused and the world is the map's, with nothing of the level missing.
TEST(SimCacheDamage, LevelIndexEqualToTheRoomsCountIsRebuiltFromTheMap) {
    const SampleCache sample;
    const std::string& good = sample.good;
    const LevelLists lists = FirstLevelLists(good);
    ASSERT_GT(lists.floors, 0u);
    ASSERT_GT(lists.walls, 0u);
    struct Case {
        const char* name;
        size_t at;
        uint32_t count;
    };
    const Case cases[] = {
        {"first floor index equal to the floor count", lists.firstFloor, lists.floors},
        {"first wall index equal to the wall count", lists.firstWall, lists.walls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        const uint16_t index = static_cast<uint16_t>(c.count);
        std::memcpy(bytes.data() + c.at, &index, sizeof index);
        sample.ExpectRebuiltFromTheMap(bytes);
    }
}

// A level's grid is laid over its box, and its cells over the grid, by the build's own float
// steps: a corner or a cell size moved by one unit, still finite and inside the room, is damage.
TEST(SimCacheDamage, GridOffTheLevelsLayoutIsRebuiltFromTheMap) {
    const SampleCache sample;
    const std::string& good = sample.good;
    const LevelLists lists = FirstLevelLists(good);
    struct Case {
        const char* name;
        size_t at;
    };
    const Case cases[] = {
        {"grid corner", lists.grid},
        {"cell size", lists.grid + 16},
        {"first cell's corner", lists.firstCellCorner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        float value = 0.0f;
        std::memcpy(&value, bytes.data() + c.at, sizeof value);
        value += 1.0f;
        std::memcpy(bytes.data() + c.at, &value, sizeof value);
        sample.ExpectRebuiltFromTheMap(bytes);
    }
}

// Where the first level's grid cells first list a wall, a floor and a path point (0 where none
// does), walked from the file's layout: the offset of that list's count.
struct FirstCellLists {
    size_t list[3] = {0, 0, 0};
};

FirstCellLists FirstListingCells(const std::string& cache, const LevelLists& lists) {
    FirstCellLists found;
    const uint32_t cells = U32At(cache, lists.grid + 24) * U32At(cache, lists.grid + 28);
    size_t at = lists.grid + 33;
    for (uint32_t cell = 0; cell < cells; ++cell) {
        for (size_t& first : found.list) {
            const uint32_t count = U32At(cache, at);
            if (count != 0 && first == 0)
                first = at;
            at += 4 + 2 * size_t{count};
        }
        at += 16; // the corners
    }
    return found;
}

// A grid cell's list read where it lies in memory: a count below zero or past the file, or an
// index beyond the room's walls or floors or the level's path points, is damage; the last index
// of a list is checked as the first is.
TEST(SimCacheDamage, GridCellListOutOfRangeIsRebuiltFromTheMap) {
    const SampleCache sample;
    const std::string& good = sample.good;
    const LevelLists lists = FirstLevelLists(good);
    const FirstCellLists cells = FirstListingCells(good, lists);
    ASSERT_NE(cells.list[0], 0u);
    ASSERT_NE(cells.list[1], 0u);
    const size_t lastWall = cells.list[0] + 2 + 2 * size_t{U32At(good, cells.list[0])};
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        size_t size;
    };
    std::vector<Case> cases = {
        {"wall count below zero", cells.list[0], 0xFFFFFFFFu, 4},
        {"wall count past the file", cells.list[0], 0x7FFFFFFFu, 4},
        {"first wall index equal to the wall count", cells.list[0] + 4, lists.walls, 2},
        {"last wall index equal to the wall count", lastWall, lists.walls, 2},
        {"floor index equal to the floor count", cells.list[1] + 4, lists.floors, 2},
    };
    if (cells.list[2] != 0)
        cases.push_back({"point index beyond the level's points", cells.list[2] + 4, 0xFFFFu, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        std::memcpy(bytes.data() + c.at, &c.value, c.size);
        sample.ExpectRebuiltFromTheMap(bytes);
    }
}

// Where the cost of the first neighbour of the first connected path node of the map's world lies
// in its cache: the node's record (position, neighbour count, first neighbour and cost) is looked
// for in the bytes, and must be there once. npos when no level has a connected node.
size_t FirstNeighbourCost(SimScene& scene, const std::string& cache) {
    for (Room* r : scene.mRooms) {
        for (const SimLevel& level : static_cast<SimRoom*>(r)->mLevels) {
            for (const PathNode& node : level.mPathNodes) {
                if (node.mNeighbours.Count() == 0)
                    continue;
                std::string record(24, '\0');
                const int32_t count = node.mNeighbours.Count();
                const PathNeighbour& first = node.mNeighbours[0];
                std::memcpy(record.data(), &node.mPosition.x, 4);
                std::memcpy(record.data() + 4, &node.mPosition.y, 4);
                std::memcpy(record.data() + 8, &node.mPosition.z, 4);
                std::memcpy(record.data() + 12, &count, 4);
                std::memcpy(record.data() + 16, &first.mNode, 4);
                std::memcpy(record.data() + 20, &first.mCost, 4);
                const size_t at = cache.find(record);
                EXPECT_NE(at, std::string::npos) << level.mName.Text();
                EXPECT_EQ(cache.rfind(record), at) << "the node's record is not unique";
                return at == std::string::npos ? at : at + 20;
            }
        }
    }
    return std::string::npos;
}

// A route cost below zero is no distance: the cache is refused and the world is the map's.
TEST(SimCacheDamage, NegativeRouteCostIsRebuiltFromTheMap) {
    const SampleCache sample;
    const std::string& good = sample.good;
    const size_t at = FirstNeighbourCost(*sample.reference->scene, good);
    ASSERT_NE(at, std::string::npos) << "no level of the sample has connected path nodes";
    float cost = 0.0f;
    std::memcpy(&cost, good.data() + at, sizeof cost);
    ASSERT_GT(cost, 0.0f);
    for (const float negative : {-cost, -0.5f}) {
        SCOPED_TRACE(negative);
        std::string bytes = good;
        std::memcpy(bytes.data() + at, &negative, sizeof negative);
        sample.ExpectRebuiltFromTheMap(bytes);
    }
}

} // namespace
} // namespace simcachetest

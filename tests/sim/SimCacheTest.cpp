/*
 * Checks that building a scene from its map writes a .DKC cache beside it, and that the next load
 * reads that cache into the very same world. Each test makes one or more Load objects on a map and
 * checks which road each took, what it logged and what files it left. The helpers compare two
 * loads in four ways: field by field over rooms, voxel grids, levels, path nodes, portals and
 * transition lines; the level found at a grid of points; the hits of random rays; and routes
 * between path nodes. Damaged caches and damaged room light (.rlv) files must be logged and
 * replaced by good ones. The last two tests read single level-link and portal-cell records
 * straight from memory.
 */
#include "engine/scene/KOBModel.h"
#include "engine/sim/PathFinder.h"
#include "engine/sim/PlanningLevel.h"
#include "engine/sim/RayHit.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimPortal.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/TransitionLine.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "engine/sim/VoxelGrid.h"
#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/FileName.h"
#include "foundation/MemoryStreamBuffer.h"
#include "foundation/TableSlab.h"
#include "tests/sim/SimCacheWorld.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace simcachetest {

// True when any log line contains part as a substring; an empty list gives false. The tests use it
// to look for the reason a build logged.
bool HasLine(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// The cache sits beside the map under the same stem, so "maps/a.map" gives "maps/a.DKC".
fs::path CacheOf(const fs::path& map) {
    fs::path cache = map;
    cache.replace_extension(".DKC");
    return cache;
}

// Bit for bit: both roads must give the very same floats.
std::array<float, 3> Bits(const Vector3& v) {
    // In an array the three floats compare with exact ==, with no tolerance, so one changed bit in
    // a position fails the check.
    return {v.x, v.y, v.z};
}

// Names a level as "room/level", "?" standing for a missing room and "-" for a null level. This
// lets levels of two separate scenes be compared, where their pointers never could be.
std::string Describe(const SimLevel* level) {
    if (level == nullptr)
        return "-";
    return std::string(level->mRoom ? level->mRoom->GetName().Text() : "?") + "/" + level->mName.Text();
}

// Walks both scenes in index order, so rooms, levels, portals and lines must come back in the
// order the map road made them. Each ASSERT on a count returns from this helper before the loops
// that index by it, so a short list is never read past its end.
void ExpectSameWorld(SimScene& a, SimScene& b) {
    ASSERT_EQ(a.mRooms.Count(), b.mRooms.Count());
    for (int32_t r = 0; r < a.mRooms.Count(); ++r) {
        auto& ra = *static_cast<SimRoom*>(a.mRooms[r]);
        auto& rb = *static_cast<SimRoom*>(b.mRooms[r]);
        SCOPED_TRACE(ra.GetName().Text());
        EXPECT_EQ(ra.GetName(), rb.GetName());
        EXPECT_EQ(ra.mMapFlag0, rb.mMapFlag0);
        EXPECT_EQ(ra.mMapFlag1, rb.mMapFlag1);
        EXPECT_EQ(ra.mMapFlag2, rb.mMapFlag2);
        EXPECT_EQ(ra.mHasPointPair, rb.mHasPointPair);
        EXPECT_EQ(ra.mSurfaces.mFloors.Count(), rb.mSurfaces.mFloors.Count());
        EXPECT_EQ(ra.mSurfaces.mWalls.Count(), rb.mSurfaces.mWalls.Count());
        // Planning heights must match pair by pair, both number and height.
        ASSERT_EQ(ra.mPlanningHeights.Count(), rb.mPlanningHeights.Count());
        for (int32_t i = 0; i < ra.mPlanningHeights.Count(); ++i) {
            EXPECT_EQ(ra.mPlanningHeights[i].mNumber, rb.mPlanningHeights[i].mNumber);
            EXPECT_EQ(ra.mPlanningHeights[i].mHeight, rb.mPlanningHeights[i].mHeight);
        }
        ASSERT_EQ(ra.mHiddenLevels.Count(), rb.mHiddenLevels.Count());
        for (int32_t i = 0; i < ra.mHiddenLevels.Count(); ++i)
            EXPECT_EQ(ra.mHiddenLevels[i], rb.mHiddenLevels[i]);
        // Grids of equal size are then compared cell by cell, over every x, y and z.
        const VoxelGrid& ga = ra.mVoxelGrid;
        const VoxelGrid& gb = rb.mVoxelGrid;
        ASSERT_EQ(ga.GetXCells(), gb.GetXCells());
        ASSERT_EQ(ga.GetYCells(), gb.GetYCells());
        ASSERT_EQ(ga.GetZCells(), gb.GetZCells());
        EXPECT_EQ(ga.IsInitialised(), gb.IsInitialised());
        for (int32_t x = 0; x < ga.GetXCells(); ++x) {
            for (int32_t y = 0; y < ga.GetYCells(); ++y) {
                for (int32_t z = 0; z < ga.GetZCells(); ++z) {
                    const VoxelCell& ca = *ga.GetCell(x, y, z);
                    const VoxelCell& cb = *gb.GetCell(x, y, z);
                    // Face and portal lists are copied into vectors so that a mismatch prints both
                    // lists in full.
                    EXPECT_EQ(std::vector<uint16_t>(ca.mFaces.begin(), ca.mFaces.end()),
                              std::vector<uint16_t>(cb.mFaces.begin(), cb.mFaces.end()));
                    EXPECT_EQ(std::vector<uint16_t>(ca.mPortals.begin(), ca.mPortals.end()),
                              std::vector<uint16_t>(cb.mPortals.begin(), cb.mPortals.end()));
                    EXPECT_EQ(ca.mLights[0], cb.mLights[0]);
                    EXPECT_EQ(ca.mLights[1], cb.mLights[1]);
                    // Only two corners of each cell box are checked, and within 1e-3, unlike the
                    // level boxes, which must match bit for bit.
                    EXPECT_NEAR(ca.mBox.min.x, cb.mBox.min.x, 1e-3);
                    EXPECT_NEAR(ca.mBox.max.z, cb.mBox.max.z, 1e-3);
                }
            }
        }
        ASSERT_EQ(ra.mLevels.Count(), rb.mLevels.Count());
        for (int32_t l = 0; l < ra.mLevels.Count(); ++l) {
            const SimLevel& la = ra.mLevels[l];
            const SimLevel& lb = rb.mLevels[l];
            SCOPED_TRACE(la.mName.Text());
            EXPECT_EQ(la.mName, lb.mName);
            // The level on the cache road must point back at its own room rb, not at the room of
            // scene a.
            EXPECT_EQ(lb.mRoom, &rb);
            EXPECT_EQ(Bits(la.mBox.min), Bits(lb.mBox.min));
            EXPECT_EQ(Bits(la.mBox.max), Bits(lb.mBox.max));
            EXPECT_EQ(std::vector<float>(la.mPlanningLevels.begin(), la.mPlanningLevels.end()),
                      std::vector<float>(lb.mPlanningLevels.begin(), lb.mPlanningLevels.end()));
            EXPECT_EQ(std::vector<uint16_t>(la.mFloors.begin(), la.mFloors.end()),
                      std::vector<uint16_t>(lb.mFloors.begin(), lb.mFloors.end()));
            EXPECT_EQ(std::vector<uint16_t>(la.mWalls.begin(), la.mWalls.end()),
                      std::vector<uint16_t>(lb.mWalls.begin(), lb.mWalls.end()));
            EXPECT_EQ(la.mGrid.mColumns, lb.mGrid.mColumns);
            EXPECT_EQ(la.mGrid.mRows, lb.mGrid.mRows);
            ASSERT_EQ(la.PathNodeCount(), lb.PathNodeCount());
            for (int32_t n = 0; n < la.PathNodeCount(); ++n) {
                const PathNode& na = la.mPathNodes[static_cast<size_t>(n)];
                const PathNode& nb = lb.mPathNodes[static_cast<size_t>(n)];
                EXPECT_EQ(Bits(na.mPosition), Bits(nb.mPosition));
                ASSERT_EQ(na.mNeighbours.Count(), nb.mNeighbours.Count());
                for (int32_t k = 0; k < na.mNeighbours.Count(); ++k) {
                    EXPECT_EQ(na.mNeighbours[k].mNode, nb.mNeighbours[k].mNode);
                    EXPECT_EQ(na.mNeighbours[k].mCost, nb.mNeighbours[k].mCost);
                }
            }
            EXPECT_EQ(la.mPathPoints.Count(), lb.mPathPoints.Count());
            ASSERT_EQ(la.mConnections.Count(), lb.mConnections.Count());
            for (int32_t c = 0; c < la.mConnections.Count(); ++c) {
                const LineConnection& ca = *la.mConnections.Get(c);
                const LineConnection& cb = *lb.mConnections.Get(c);
                EXPECT_EQ(ca.GetLineA(), cb.GetLineA());
                EXPECT_EQ(ca.GetLineB(), cb.GetLineB());
                EXPECT_EQ(ca.GetLength(), cb.GetLength());
                ASSERT_EQ(ca.GetPointCount(), cb.GetPointCount());
                for (int32_t k = 0; k < ca.GetPointCount(); ++k) {
                    // The two start values differ, so if neither GetPoint call wrote its output,
                    // -1 against -2 still fails the check.
                    int32_t pa = -1;
                    int32_t pb = -2;
                    ca.GetPoint(k, pa);
                    cb.GetPoint(k, pb);
                    EXPECT_EQ(pa, pb);
                }
            }
            ASSERT_EQ(la.mLines.Count(), lb.mLines.Count());
            for (int32_t k = 0; k < la.mLines.Count(); ++k)
                EXPECT_EQ(la.mLines[k]->mId, lb.mLines[k]->mId);
        }
    }
    ASSERT_EQ(a.mPortals.Count(), b.mPortals.Count());
    // Flattens a portal's cells into (i, j, k) triples so that whole lists compare in one check.
    auto cells = [](const GrowArray<PortalCell>& list) {
        std::vector<std::array<int32_t, 3>> out;
        for (const PortalCell& cell : list)
            out.push_back({cell.i, cell.j, cell.k});
        return out;
    };
    for (int32_t p = 0; p < a.mPortals.Count(); ++p) {
        auto& pa = *static_cast<SimPortal*>(a.mPortals[p]);
        auto& pb = *static_cast<SimPortal*>(b.mPortals[p]);
        EXPECT_EQ(cells(pa.mFirstCells), cells(pb.mFirstCells));
        EXPECT_EQ(cells(pa.mSecondCells), cells(pb.mSecondCells));
    }
    // Transition lines are compared by value, and their levels by Describe, so a line that links
    // the wrong level on one road shows up by name.
    ASSERT_EQ(a.GetTransitionLineCount(), b.GetTransitionLineCount());
    for (int32_t i = 0; i < a.GetTransitionLineCount(); ++i) {
        const TransitionLine& ta = *a.GetTransitionLine(i);
        const TransitionLine& tb = *b.GetTransitionLine(i);
        SCOPED_TRACE(ta.mName.Text());
        EXPECT_EQ(ta.mName, tb.mName);
        EXPECT_EQ(ta.mKind, tb.mKind);
        EXPECT_EQ(ta.mId, tb.mId);
        EXPECT_EQ(ta.mLadder, tb.mLadder);
        EXPECT_EQ(ta.mHeight, tb.mHeight);
        EXPECT_EQ(Describe(ta.mLevelA), Describe(tb.mLevelA));
        EXPECT_EQ(Describe(ta.mLevelB), Describe(tb.mLevelB));
        EXPECT_EQ(Bits(ta.mFloorPointA), Bits(tb.mFloorPointA));
        EXPECT_EQ(Bits(ta.mFloorPointB), Bits(tb.mFloorPointB));
        EXPECT_EQ(ta.mPathPointA, tb.mPathPointA);
        EXPECT_EQ(ta.mPathPointB, tb.mPathPointB);
        EXPECT_EQ(ta.mLength, tb.mLength);
    }
    // Walkable lines are compared by id, in index order.
    ASSERT_EQ(a.GetWalkableLineCount(), b.GetWalkableLineCount());
    for (int32_t i = 0; i < a.GetWalkableLineCount(); ++i)
        EXPECT_EQ(a.GetWalkableLine(i)->mId, b.GetWalkableLine(i)->mId);
}

// The box around every room of the scene.
BoundingBox SceneBox(SimScene& scene) {
    // With no rooms, the box stays at BoundingBox's default.
    BoundingBox box;
    for (Room* room : scene.mRooms) {
        const BoundingBox& bounds = static_cast<SimRoom*>(room)->mBounds;
        box.AddPoint(bounds.min);
        box.AddPoint(bounds.max);
    }
    return box;
}

// Which room and level each road finds at every point of a dense grid over the level.
void ExpectSameLevelsFound(Load& a, Load& b) {
    // The box of scene a serves both roads. It spans 25 × 25 points across x and z and 7 heights
    // across y, 4375 points in all. The products are float times int, so there is no integer
    // truncation: with i = 12, x is exactly the midpoint. The first mismatch stops the helper and
    // prints the point. The count of points that found a level is written to the test report.
    const BoundingBox box = SceneBox(*a.scene);
    constexpr int kSteps = 24;
    int found = 0;
    for (int i = 0; i <= kSteps; ++i) {
        for (int j = 0; j <= kSteps; ++j) {
            for (int k = 0; k <= 6; ++k) {
                const Vector3 p(box.min.x + (box.max.x - box.min.x) * i / kSteps,
                                box.min.y + (box.max.y - box.min.y) * k / 6,
                                box.min.z + (box.max.z - box.min.z) * j / kSteps);
                const std::string da = Describe(a.manager.FindLevelAt(p));
                const std::string db = Describe(b.manager.FindLevelAt(p));
                ASSERT_EQ(da, db) << p.x << ' ' << p.y << ' ' << p.z;
                found += da != "-";
            }
        }
    }
    ::testing::Test::RecordProperty("levels_found", found);
}

// Turns a face pointer into its index in the room's model, so hits on two scenes can be compared.
// It gives -1 when the room has no model or the face is not in it.
int32_t FaceIndex(const SimRoom& room, const ModelFace* face) {
    const KOBModel* model = room.GetModel();
    for (uint32_t i = 0; model != nullptr && i < model->GetFaceCount(); ++i) {
        if (model->GetFace(i) == face)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// 1,000 random rays from inside random rooms: the same hit on both roads.
void ExpectSameRayHits(Load& a, Load& b) {
    // A fixed seed makes the 1,000 rays the same on every run and the same for both rooms of a
    // pair.
    std::mt19937 random(1000);
    std::uniform_int_distribution<int32_t> pickRoom(0, a.scene->mRooms.Count() - 1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    int hits = 0;
    for (int i = 0; i < 1000; ++i) {
        const int32_t r = pickRoom(random);
        auto& ra = *static_cast<SimRoom*>(a.scene->mRooms[r]);
        auto& rb = *static_cast<SimRoom*>(b.scene->mRooms[r]);
        const BoundingBox& box = ra.mBounds;
        Ray ray;
        ray.origin = Vector3(box.min.x + (box.max.x - box.min.x) * unit(random),
                             box.min.y + (box.max.y - box.min.y) * unit(random),
                             box.min.z + (box.max.z - box.min.z) * unit(random));
        // Three normal samples, normalised, give a direction spread evenly over the sphere. The
        // length guard only matters for an all-zero draw, which keeps a zero direction.
        Vector3 d(normal(random), normal(random), normal(random));
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        ray.direction = d * (1.0f / (length > 0.0f ? length : 1.0f));
        RayHit ha;
        RayHit hb;
        const bool hitA = ra.CastRay(ray, ha, 0);
        const bool hitB = rb.CastRay(ray, hb, 0);
        ASSERT_EQ(hitA, hitB) << "ray " << i;
        if (!hitA)
            continue;
        ++hits;
        // Distances must match exactly, faces by their model index, and objects only in whether
        // one was hit at all.
        EXPECT_EQ(ha.mDistance, hb.mDistance) << "ray " << i;
        EXPECT_EQ(FaceIndex(ra, ha.mFace), FaceIndex(rb, hb.mFace)) << "ray " << i;
        EXPECT_EQ(ha.mObject == nullptr, hb.mObject == nullptr) << "ray " << i;
    }
    // At least one ray must hit, or the comparison would have checked nothing.
    EXPECT_GT(hits, 0);
}

// Routes between path nodes of each level: the same moves on both roads.
void ExpectSameRoutes(Load& a, Load& b) {
    // Each scene gets its own PathFinder, linked to its own manager. With seed 14, each level with
    // at least two path nodes gets four start and end pairs, taken from scene a's nodes; a pair
    // may be the same node twice. The same positions are then routed inside level la on road a and
    // inside level lb on road b.
    PathFinder finderA(*a.scene, &a.manager);
    PathFinder finderB(*b.scene, &b.manager);
    std::mt19937 random(14);
    for (int32_t r = 0; r < a.scene->mRooms.Count(); ++r) {
        auto& ra = *static_cast<SimRoom*>(a.scene->mRooms[r]);
        auto& rb = *static_cast<SimRoom*>(b.scene->mRooms[r]);
        for (int32_t l = 0; l < ra.mLevels.Count(); ++l) {
            SimLevel& la = ra.mLevels[l];
            SimLevel& lb = rb.mLevels[l];
            if (la.PathNodeCount() < 2)
                continue;
            std::uniform_int_distribution<int32_t> pick(0, la.PathNodeCount() - 1);
            for (int t = 0; t < 4; ++t) {
                const Vector3 from = la.mPathNodes[static_cast<size_t>(pick(random))].mPosition;
                const Vector3 to = la.mPathNodes[static_cast<size_t>(pick(random))].mPosition;
                const bool okA = finderA.FindPath(from, to, &la, &la);
                const bool okB = finderB.FindPath(from, to, &lb, &lb);
                ASSERT_EQ(okA, okB);
                if (!okA)
                    continue;
                // Each finder hands over its route. A missing route on one side only, a different
                // number of moves, or any move position off by one bit fails the check.
                auto routeA = finderA.TakeRoutePath();
                auto routeB = finderB.TakeRoutePath();
                ASSERT_EQ(routeA != nullptr, routeB != nullptr);
                if (routeA == nullptr)
                    continue;
                ASSERT_EQ(routeA->Count(), routeB->Count());
                for (int m = 0; m < routeA->Count(); ++m)
                    EXPECT_EQ(Bits((*routeA)[m].mPosition), Bits((*routeB)[m].mPosition));
            }
        }
    }
}

// Shared fixture for the cache tests.
class SimCache : public MapFolderTest {};

// Run on the sample map and on a generated one (50). The first load takes the map road and must
// leave a cache behind. The second must read that cache without logging any line that mentions
// "Cache", then match the first in all four comparisons.
TEST_F(SimCache, MapRoadWritesTheCacheAndTheNextLoadReadsItWithTheSameWorld) {
    for (const fs::path& map : {CopySample(), Generated(50)}) {
        SCOPED_TRACE(map.filename().string());
        Load first(map);
        ASSERT_NE(first.scene, nullptr);
        EXPECT_TRUE(first.FromMap());
        ASSERT_TRUE(fs::exists(CacheOf(map)));

        Load second(map);
        ASSERT_NE(second.scene, nullptr);
        EXPECT_FALSE(second.FromMap());
        for (const std::string& line : second.log)
            EXPECT_EQ(line.find("Cache"), std::string::npos) << line;
        ExpectSameWorld(*first.scene, *second.scene);
        ExpectSameLevelsFound(first, second);
        ExpectSameRayHits(first, second);
        ExpectSameRoutes(first, second);
    }
}

// The inner block ends the first load before the second begins. Writing the cache-loaded scene out
// again to dir/again.DKC must reproduce the first cache byte for byte, so a read followed by a
// write loses nothing.
TEST_F(SimCache, CacheWrittenFromACacheLoadedSceneIsByteIdentical) {
    for (const fs::path& map : {CopySample(), Generated(50)}) {
        SCOPED_TRACE(map.filename().string());
        { Load first(map); }
        Load second(map);
        ASSERT_FALSE(second.FromMap());
        const fs::path again = dir / "again.DKC";
        ASSERT_TRUE(second.scene->WriteCacheFile(&second.manager, FileName(again.string().c_str())));
        EXPECT_EQ(qvtest::ReadFileBytes(CacheOf(map)), qvtest::ReadFileBytes(again));
    }
}

// Runs the reader of the layout written in Python on the cache and compares its counts with the
// scene's.
TEST_F(SimCache, IndependentReaderWalksTheWholeFileWithTheScenesCounts) {
    // The portal count goes to the script as its last argument. The script must exit with 0, and
    // both outputs are split on whitespace, so line breaks and spacing never cause a mismatch.
    for (const fs::path& map : {CopySample(), Generated(50)}) {
        SCOPED_TRACE(map.filename().string());
        Load load(map);
        ASSERT_TRUE(load.FromMap());
        std::string out;
        const std::string command = qvtest::Quoted(qvtest::Python3()) + ' ' +
                                    qvtest::Quoted(qvtest::SourceDir() / "tests" / "sim" / "dkc_reader.py") +
                                    ' ' + qvtest::Quoted(CacheOf(map)) + ' ' +
                                    std::to_string(load.scene->mPortals.Count());
        ASSERT_EQ(qvtest::RunCommand(command, &out), 0) << out;
        std::istringstream lines(out);
        std::string word;
        std::vector<std::string> words;
        while (lines >> word)
            words.push_back(word);
        // "rooms R portals P lines L" then per room "room NAME levels N floors F walls W nodes N
        // points P connections C planning P", and "end".
        std::ostringstream mine;
        // Builds the same sentence from the scene in memory. Each room sums nodes, points and
        // connections over its levels, and its "planning" figure is the larger of its planning
        // levels and its planning heights.
        mine << "rooms " << load.scene->mRooms.Count() << " portals " << load.scene->mPortals.Count()
             << " lines " << load.scene->GetTransitionLineCount();
        for (Room* room : load.scene->mRooms) {
            auto& simRoom = *static_cast<SimRoom*>(room);
            int32_t nodes = 0;
            int32_t points = 0;
            int32_t connections = 0;
            for (const SimLevel& level : simRoom.mLevels) {
                nodes += level.PathNodeCount();
                points += level.mPathPoints.Count();
                connections += level.mConnections.Count();
            }
            mine << " room " << simRoom.GetName() << " levels " << simRoom.mLevels.Count() << " floors "
                 << simRoom.mSurfaces.mFloors.Count() << " walls " << simRoom.mSurfaces.mWalls.Count()
                 << " nodes " << nodes << " points " << points << " connections " << connections
                 << " planning "
                 << std::max<size_t>(simRoom.mPlanningLevels.size(),
                                     static_cast<size_t>(simRoom.mPlanningHeights.Count()));
        }
        mine << " end";
        std::istringstream expected(mine.str());
        std::vector<std::string> expectedWords;
        while (expected >> word)
            expectedWords.push_back(word);
        EXPECT_EQ(words, expectedWords) << out;
    }
}

// Each damaged or foreign cache is never read: the build logs why and takes the map road, the
// world is the map road's, and a good cache replaces the bad one.
TEST_F(SimCache, DamagedOrForeignCachesAreRebuiltFromTheMap) {
    // The reference load stays alive through the unique_ptr after the block ends, so every case
    // below can be compared with it. Its cache is the good bytes that each case must end with.
    const fs::path map = CopySample();
    std::string good;
    std::unique_ptr<Load> reference;
    {
        reference = std::make_unique<Load>(map);
        good = qvtest::ReadFileBytes(CacheOf(map));
    }
    // A second, smaller map gives a cache that is valid in itself but belongs to another world.
    const fs::path other = Generated(3);
    { Load foreign(other); }
    const std::string foreignBytes = qvtest::ReadFileBytes(CacheOf(other));

    // Writes a float over the first sizeof(float) bytes of the good cache, the field the "another
    // version" case expects to be checked.
    auto withVersion = [&](float version) {
        std::string bytes = good;
        std::memcpy(bytes.data(), &version, sizeof version);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
        bool older = false;
    };
    // Three zero bytes left after an otherwise whole cache.
    std::string trailing = good + std::string(3, '\0');
    // Six bytes fail the header check, while eight pass it and leave the body missing. Each case
    // names the phrase the build must log for it.
    const std::vector<Case> cases = {
        {"version 1.83", withVersion(1.83f), "is of another version"},
        {"empty", std::string(), "cannot be opened"},
        {"half a header", good.substr(0, 6), "is shorter than its header"},
        {"header only", good.substr(0, 8), "abandoned"},
        {"cut in half", good.substr(0, good.size() / 2), "abandoned"},
        {"last byte missing", good.substr(0, good.size() - 1), "abandoned"},
        {"bytes after the end", trailing, "abandoned"},
        {"another map's cache", foreignBytes, "abandoned"},
        {"older than the map", good, "is older than the map", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::WriteFileBytes(CacheOf(map), c.bytes);
        if (c.older)
            fs::last_write_time(CacheOf(map), fs::last_write_time(map) - std::chrono::seconds(1));
        Load load(map);
        ASSERT_NE(load.scene, nullptr);
        // Every case must log its reason, take the map road, give the reference world, and leave
        // the good cache on disk in place of the bad bytes.
        EXPECT_TRUE(HasLine(load.log, c.why));
        EXPECT_TRUE(load.FromMap());
        ExpectSameWorld(*reference->scene, *load.scene);
        EXPECT_EQ(qvtest::ReadFileBytes(CacheOf(map)), good);
    }
}

TEST_F(SimCache, CacheOfTheSameAgeAsTheMapIsCurrent) {
    const fs::path map = CopySample();
    { Load first(map); }
    // Giving the cache exactly the map's time shows that equal age counts as current, and the
    // cache is read.
    fs::last_write_time(CacheOf(map), fs::last_write_time(map));
    Load second(map);
    EXPECT_FALSE(second.FromMap());
}

// Cut at every 97th offset and 500 single-byte flips: no cut is ever read as data, and no
// damage crashes the reader or leaves half a cache behind.
TEST_F(SimCache, CorruptionSweepNeverCrashesAndCutsAreAlwaysRebuilt) {
    // Cuts at offsets 0, 97, 194 and so on, up to the file's size. The first is an empty file, and
    // the size check guarantees at least two cuts. Each cut must be rebuilt from the map into the
    // reference world.
    const fs::path map = CopySample();
    std::unique_ptr<Load> reference = std::make_unique<Load>(map);
    const std::string good = qvtest::ReadFileBytes(CacheOf(map));
    ASSERT_GT(good.size(), 97u);
    for (size_t cut = 0; cut < good.size(); cut += 97) {
        SCOPED_TRACE(cut);
        qvtest::WriteFileBytes(CacheOf(map), good.substr(0, cut));
        Load load(map);
        ASSERT_NE(load.scene, nullptr);
        ASSERT_TRUE(load.FromMap());
        ExpectSameWorld(*reference->scene, *load.scene);
    }
    // 500 single-bit flips at random offsets, with seed 1402. A flip may land where the reader
    // cannot tell, so only loads that did fall back are checked: they must log a "Cache" line and
    // give the reference world. The test records how many fell back.
    std::mt19937 random(1402);
    std::uniform_int_distribution<size_t> where(0, good.size() - 1);
    std::uniform_int_distribution<int> bit(0, 7);
    int rebuilt = 0;
    for (int flip = 0; flip < 500; ++flip) {
        std::string bytes = good;
        const size_t at = where(random);
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit(random)));
        qvtest::WriteFileBytes(CacheOf(map), bytes);
        Load load(map);
        ASSERT_NE(load.scene, nullptr);
        if (load.FromMap()) {
            ++rebuilt;
            ASSERT_TRUE(HasLine(load.log, "Cache")) << at;
            ExpectSameWorld(*reference->scene, *load.scene);
        }
    }
    RecordProperty("flips_rebuilt", rebuilt);
}

} // namespace simcachetest

namespace simcachetest {

// A room light file that does not fit the rooms is never taken: the cells get their lights
// computed again (none here: the sample level has no light dump), and the file is rewritten.
TEST_F(SimCache, RoomLightFileThatDoesNotFitTheRoomsIsRebuilt) {
    const fs::path map = CopySample();
    std::unique_ptr<Load> reference = std::make_unique<Load>(map);
    // The light file sits beside the map with the extension .rlv. Its 8-byte header holds the room
    // count at offset 4, and each room record follows: a uint32 name length, the name, then 4
    // bytes per voxel cell.
    fs::path lights = map;
    lights.replace_extension(".rlv");
    const std::string good = qvtest::ReadFileBytes(lights);
    ASSERT_GE(good.size(), 8u);
    uint32_t rooms = 0;
    std::memcpy(&rooms, good.data() + 4, sizeof rooms);
    EXPECT_EQ(rooms, static_cast<uint32_t>(reference->scene->mRooms.Count()));

    // Light index 0 in every cell of every room: no room of the sample has a light to name.
    std::string zeros = good;
    {
        // Walks the records by that layout and zeroes each room's cell bytes. The ASSERT that the
        // walk ends exactly at the file size confirms the layout covers the whole file.
        size_t at = 8;
        for (Room* room : reference->scene->mRooms) {
            uint32_t count = 0;
            std::memcpy(&count, zeros.data() + at, sizeof count);
            at += 4 + count;
            const auto cells = static_cast<size_t>(static_cast<SimRoom*>(room)->mVoxelGrid.GetCellCount());
            std::fill(zeros.begin() + static_cast<std::ptrdiff_t>(at),
                      zeros.begin() + static_cast<std::ptrdiff_t>(at + 4 * cells), '\0');
            at += 4 * cells;
        }
        ASSERT_EQ(at, zeros.size());
    }
    std::string otherCount = good;
    // Adds one to the first byte of the room count field.
    otherCount[4] = static_cast<char>(otherCount[4] + 1);
    // Each room's record whole (its name and its cells' pairs), to be put in another order.
    std::vector<std::string> records;
    {
        size_t at = 8;
        for (Room* room : reference->scene->mRooms) {
            uint32_t count = 0;
            std::memcpy(&count, good.data() + at, sizeof count);
            const auto cells = static_cast<size_t>(static_cast<SimRoom*>(room)->mVoxelGrid.GetCellCount());
            // One record is 4 + name length + 4 × cells bytes. It is taken as a whole so that
            // whole rooms can be reordered.
            records.push_back(good.substr(at, 4 + count + 4 * cells));
            at += records.back().size();
        }
    }
    // Three rooms at least, so the reorderings below can repeat one room while leaving others in
    // place.
    ASSERT_GE(records.size(), 3u);
    auto withRecords = [&good, &records](std::vector<size_t> order) {
        std::string bytes = good.substr(0, 8);
        for (size_t i : order)
            bytes += records[i];
        return bytes;
    };
    std::vector<size_t> inOrder(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        inOrder[i] = i;
    std::vector<size_t> lastIsFirst = inOrder;
    // Order 0, 1, …, n−2, 0: the first room appears twice and the last is missing.
    lastIsFirst.back() = 0;
    // Out of place first, then the same room again at its own place.
    std::vector<size_t> againInPlace = inOrder;
    // Order 1, 1, 2, …: room 1 sits out of place at the front, then again at its own place.
    againInPlace[0] = 1;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty", std::string()},
        {"cut short", good.substr(0, good.size() - 2)},
        {"another room count", otherCount},
        {"lights the rooms do not have", zeros},
        {"bytes after the last room", good + "x"},
        {"the first room named again last", withRecords(lastIsFirst)},
        {"a room out of place named again at its own place", withRecords(againInPlace)},
    };
    // Each bad light file still leaves the cache road in use. The build must log "does not match
    // the rooms", give the reference world, and rewrite the file to the good bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::WriteFileBytes(lights, c.bytes);
        Load load(map);
        ASSERT_NE(load.scene, nullptr);
        EXPECT_FALSE(load.FromMap());
        EXPECT_TRUE(HasLine(load.log, "does not match the rooms"));
        ExpectSameWorld(*reference->scene, *load.scene);
        EXPECT_EQ(qvtest::ReadFileBytes(lights), good);
    }
    // The good file is read as it is, without a word; so is one that lists the rooms in another
    // order.
    std::vector<size_t> swapped = inOrder;
    // With three rooms, the two swaps turn [0, 1, 2] into [1, 0, 2] and then into [1, 2, 0].
    std::swap(swapped[0], swapped[1]);
    std::swap(swapped[swapped.size() - 2], swapped.back());
    // These two files must load without any light-file message and stay on disk exactly as
    // written.
    for (const std::string& bytes : {good, withRecords(swapped)}) {
        qvtest::WriteFileBytes(lights, bytes);
        Load load(map);
        EXPECT_FALSE(HasLine(load.log, "Room light file"));
        ExpectSameWorld(*reference->scene, *load.scene);
        EXPECT_EQ(qvtest::ReadFileBytes(lights), bytes);
    }
}

// A level's line list naming a line the scene does not have fails the read, rather than leaving
// a null line in the level.
TEST(SimCacheRecords, LevelLinksNamingNoLineFailTheRead) {
    // The record holds a count of one, then a line id equal to a fresh scene's transition line
    // count, one past its last line.
    SimScene scene("Scene0");
    SimLevel level;
    level.mName = "floor";
    std::ostringstream out(std::ios::binary);
    ByteWriter writer(out);
    writer.Write<uint32_t>(1);
    writer.Write<uint32_t>(static_cast<uint32_t>(scene.GetTransitionLineCount()));
    std::istringstream in(out.str(), std::ios::binary);
    BoundedReader reader(in);
    qvtest::LogCapture log;
    // The read must fail, log the reason and add no line to the level.
    EXPECT_FALSE(level.ReadLinks(scene, reader));
    EXPECT_TRUE(HasLine(log.Lines(), "names no transition line"));
    EXPECT_EQ(level.mLines.Count(), 0);
}

// A portal's two cell lists, read over memory: read lists replace the old ones; a list with a
// cell outside its room's grid, or cut short, is refused and the portal keeps that list as it was.
TEST(SimCacheRecords, PortalCellListsReplaceTheOldOnlyWhenEveryCellFits) {
    using Cells = std::vector<std::array<int32_t, 3>>;
    // A record is, for each of the two lists, a uint32 count followed by three int32 values per
    // cell.
    auto record = [](const Cells& first, const Cells& second) {
        std::ostringstream out(std::ios::binary);
        ByteWriter writer(out);
        for (const Cells* list : {&first, &second}) {
            writer.Write(static_cast<uint32_t>(list->size()));
            for (const auto& cell : *list) {
                for (int32_t v : cell)
                    writer.Write(v);
            }
        }
        return out.str();
    };
    auto cells = [](const GrowArray<PortalCell>& list) {
        Cells out;
        for (const PortalCell& cell : list)
            out.push_back({cell.i, cell.j, cell.k});
        return out;
    };
    // Grid sizes for each list's room. A first-list cell needs 0 ≤ i < 2, j < 3 and k < 4, so
    // (1,2,3) fits and (1,2,4) does not. A second-list cell needs i < 5, so (4,0,0) fits and
    // (5,0,0) does not.
    const int32_t firstCounts[3] = {2, 3, 4};
    const int32_t secondCounts[3] = {5, 1, 1};
    // A read counts as good only when ReadCache succeeds and the record's bytes are all used up.
    auto read = [&](SimPortal& portal, const std::string& bytes, TableSlab* slab = nullptr) {
        MemoryStreamBuffer memory(bytes.data(), static_cast<uint32_t>(bytes.size()));
        std::istream stream(&memory);
        BoundedReader in(stream);
        return portal.ReadCache(in, firstCounts, secondCounts, slab) && in.BytesLeft() == 0;
    };
    // Captures log output, so a clean read can be seen to log nothing.
    qvtest::LogCapture log;
    SimPortal portal;
    const Cells first = {{1, 2, 3}, {0, 0, 0}, {1, 0, 2}};
    const Cells second = {{4, 0, 0}};
    ASSERT_TRUE(read(portal, record(first, second)));
    EXPECT_EQ(cells(portal.mFirstCells), first);
    EXPECT_EQ(cells(portal.mSecondCells), second);
    EXPECT_TRUE(log.Lines().empty());

    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
        // The first list after the read: kept when it is the one refused.
        Cells firstAfter;
    };
    // Two first-list cells and an empty second list make 4 + 24 + 4 = 32 bytes. Cutting 20 leaves
    // 12: the count and one cell's i and j, so the first list does not fit.
    const std::string cut = record({{0, 0, 0}, {1, 1, 1}}, {});
    // When the first list is refused, the earlier first list stays. When the second is refused,
    // the first has already been replaced by the new one, and the second list, checked below, is
    // unchanged in every case.
    const Case cases[] = {
        {"first list, last cell past its grid", record({{0, 0, 0}, {1, 2, 4}}, {}), "lies outside", first},
        {"second list, a negative cell", record({}, {{0, 0, 0}, {0, -1, 0}}), "lies outside", {}},
        {"second list, a cell past its grid", record({{1, 1, 1}}, {{5, 0, 0}}), "lies outside", {{1, 1, 1}}},
        {"first list cut short", cut.substr(0, cut.size() - 20), "does not fit", {{1, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::LogCapture refused;
        EXPECT_FALSE(read(portal, c.bytes));
        EXPECT_TRUE(HasLine(refused.Lines(), c.why));
        EXPECT_EQ(cells(portal.mFirstCells), c.firstAfter);
        EXPECT_EQ(cells(portal.mSecondCells), second);
    }
    // Empty lists replace full ones.
    ASSERT_TRUE(read(portal, record({}, {})));
    EXPECT_TRUE(cells(portal.mFirstCells).empty());
    EXPECT_TRUE(cells(portal.mSecondCells).empty());

    // Lists carved from a slab outlive it, and are replaced as any other.
    SimPortal carved;
    {
        // The first read carves both lists from the slab. The second replaces the first list, then
        // refuses the second list, which stays carved.
        TableSlab slab(16);
        ASSERT_TRUE(read(carved, record(first, second), &slab));
        EXPECT_FALSE(read(carved, record({{1, 1, 1}}, {{5, 0, 0}}), &slab));
    }
    // After the slab is gone, the lists read in from it still hold their cells.
    EXPECT_EQ(cells(carved.mFirstCells), (Cells{{1, 1, 1}}));
    EXPECT_EQ(cells(carved.mSecondCells), second);
    // A read without a slab replaces the carved lists like any others.
    ASSERT_TRUE(read(carved, record({{0, 1, 2}, {1, 2, 3}}, {})));
    EXPECT_EQ(cells(carved.mFirstCells), (Cells{{0, 1, 2}, {1, 2, 3}}));
    EXPECT_TRUE(cells(carved.mSecondCells).empty());
}

} // namespace simcachetest

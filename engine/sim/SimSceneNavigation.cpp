/*
 * Builds each level's navigation graph in five passes whose order matters. First, nodes are placed
 * beside transition lines, past wall ends and around prop corners. Then every pair of nodes that a
 * walk test passes is joined. Nodes with no edges and no line are removed and the survivors
 * renumbered. Next, a best-first search between the nodes of each pair of lines on a level stores
 * the route as a LineConnection. Last, wall points are placed in front of tall walls. Lines keep a
 * node index per level, so passes after compaction rely on its renumbering. Searches tag per-node
 * records with a fresh id taken from mSearchCounter.
 */
#include "engine/scene/Actor.h"
#include "engine/scene/Room.h"
#include "engine/sim/LineConnection.h"
#include "engine/sim/NavigationQueries.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimProp.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/TransitionLine.h"
#include "engine/sim/WallSegment.h"
#include "foundation/FastSqrt.h"
#include "foundation/GameSettings.h"
#include "foundation/GrowArray.h"
#include "foundation/PtrList.h"
#include "foundation/maths/GeometricQueries.h"

#include <cmath>
#include <limits>

namespace {

// Serves both as the start height for searching floors downward and as the cost of a node no
// search has reached.
constexpr float kHighest = std::numeric_limits<float>::max();
constexpr float kClearanceFactor = 1.05f;
constexpr float kClearanceHeight = 130.0f;
constexpr float kWalkHeight = 180.0f;
// Nodes may not lie within 25 units of an existing node; the test is inclusive.
constexpr float kMinNodeDistanceSquared = 25.0f * 25.0f;
// An edge whose walk test reports a crossing costs 300 more than its length.
constexpr float kFlaggedWalkPenalty = 300.0f;
constexpr float kBackProbe = 120.0f;
// Walls shorter than kShortWall or lower than kLowestWall get no wall point. Walls at least
// kLongWall long get two, and those under kLowWall tall are flagged.
constexpr float kShortWall = 100.0f;
constexpr float kLongWall = 300.0f;
constexpr float kLowestWall = 115.0f;
constexpr float kLowWall = 200.0f;
// Wall points stand kWallPointOut along the wall normal and, on long walls, kWallPointIn in from
// each end.
constexpr float kWallPointOut = 60.0f;
constexpr float kWallPointIn = 100.0f;
constexpr float kProbeAlong = 100.0f;
constexpr float kProbeBack = 60.0f;
constexpr float kTiny = 0.0001f;

// The highest floor of the level under (x, z); false when there is none.
bool DropOntoLevel(SimLevel& level, Vector3& point) {
    // The search starts at the highest float, so the point's own y is ignored and the top floor
    // under (x, z) wins.
    float height = 0.0f;
    FloorTriangle* triangle = nullptr;
    if (!level.FindFloorBelow(Vector3(point.x, kHighest, point.z), height, triangle))
        return false;
    point.y = height;
    return true;
}

Vector2 Unit(const Vector2& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? Vector2(v.x / length, v.y / length) : v;
}

// Heights are ignored, so edge costs and search estimates are horizontal distances only.
float DistanceXZ(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return FastSqrt(dx * dx + dz * dz);
}

// Rooms that are not SimRooms are skipped; f receives each level together with its room.
template <typename F>
void ForEachLevel(const GrowArray<Room*>& rooms, F&& f) {
    for (Room* room : rooms) {
        auto* simRoom = dynamic_cast<SimRoom*>(room);
        if (simRoom == nullptr)
            continue;
        for (SimLevel& level : simRoom->mLevels)
            f(level, simRoom);
    }
}

} // namespace

void SimScene::GenerateNavigationGraph(SceneManager* manager) {
    GeneratePathNodes(manager);
    ConnectPathNodes();
    CompactPathNodes();
    BuildLineConnections();
    GenerateWallPoints();
}

void SimScene::GeneratePathNodes(SceneManager* manager) {
    ForEachLevel(mRooms,
                 [&](SimLevel& level, SimRoom* room) { GenerateLevelPathNodes(level, room, manager); });
}

void SimScene::GenerateLevelPathNodes(SimLevel& level, SimRoom* room, SceneManager* manager) {
    // Line nodes are placed first. They skip the spacing test, so later wall and prop nodes must
    // keep clear of them.
    for (TransitionLine* line : level.mLines) {
        if (line != nullptr)
            AddLineNode(*line, level);
    }
    for (int32_t i = 0; i < level.mWalls.Count(); ++i) {
        if (const WallSegment* wall = level.GetWall(i))
            AddWallEndNodes(*wall, level, room);
    }
    if (room == nullptr)
        return;
    for (auto* node = room->mActors.Head(); node; node = node->Next()) {
        const auto* object = dynamic_cast<const SimObject*>(node->Item());
        if (object == nullptr || object->GetKind() == simkind::kStatic)
            continue;
        // Without a manager no object nodes are made. Objects are used only when FindLevelAt
        // places them on this level.
        if (manager == nullptr || manager->FindLevelAt(object->GetPosition()) != &level)
            continue;
        AddObjectCornerNodes(*object, level, room);
    }
}

void SimScene::AddLineNode(TransitionLine& line, SimLevel& level) {
    // A node goes on level A's side at +mLineNodeDistance along the normal and on level B's side
    // at the negative. For example, distance 40, midpoint (0, 0) and normal (1, 0) give (40, 0) on
    // A and (-40, 0) on B.
    if (line.mLevelA == line.mLevelB)
        return;
    float side = 0.0f;
    if (line.mLevelA == &level)
        side = 1.0f;
    else if (line.mLevelB == &level)
        side = -1.0f;
    else
        return;
    const float distance = side * GameSettings::Instance().mLineNodeDistance;
    Vector3 candidate(0.5f * (line.mStart.x + line.mEnd.x) + distance * line.mNormal.x, 0.0f,
                      0.5f * (line.mStart.y + line.mEnd.y) + distance * line.mNormal.y);
    if (!DropOntoLevel(level, candidate))
        return;
    // Pushed clear of the walls; a node that touches them but cannot be moved is not made.
    const float radius = kClearanceFactor * GameSettings::Instance().mNodeClearance;
    Vector3 moved = candidate;
    // A collision that leaves the point within 0.0001 on every axis means it could not be pushed
    // clear.
    if (level.CollideCircle(candidate, moved, radius, kClearanceHeight, true, false)) {
        if (std::fabs(moved.x - candidate.x) <= kTiny && std::fabs(moved.y - candidate.y) <= kTiny &&
            std::fabs(moved.z - candidate.z) <= kTiny)
            return;
        candidate = moved;
    }
    // The index is recorded on the line for this level; a negative index leaves the line without a
    // node here.
    const int32_t index = level.AddPathNode(candidate);
    if (index >= 0)
        line.SetPathPointIndex(&level, index);
}

void SimScene::AddWallEndNodes(const WallSegment& wall, SimLevel& level, SimRoom* room) {
    Vector2 ends[2];
    // Both ends are pushed out by mCornerNodeDistance before they are dropped and tested.
    wall.ExtendedOffsetFootprint(ends[0], ends[1], GameSettings::Instance().mCornerNodeDistance);
    for (const Vector2& end : ends) {
        Vector3 candidate(end.x, 0.0f, end.y);
        if (!DropOntoLevel(level, candidate) || !IsValidNodePosition(level, room, candidate))
            continue;
        // Only a free corner: nothing of the level stands between the node and the wall's back.
        const Vector2 behind(end.x - kBackProbe * wall.mNormal2.x, end.y - kBackProbe * wall.mNormal2.y);
        if (CrossesLevelWall(end, behind, level))
            continue;
        level.AddPathNode(candidate);
    }
}

// Each of the four corners is pushed outward along both edges meeting it. For example, a square
// corner with distance 30 moves 30 along each edge, about 42 in all. A zero-length edge adds no
// push.
void SimScene::AddObjectCornerNodes(const SimObject& object, SimLevel& level, SimRoom* room) {
    const auto* prop = dynamic_cast<const SimProp*>(&object);
    if (prop == nullptr)
        return;
    const float distance = GameSettings::Instance().mCornerNodeDistance;
    for (int k = 0; k < 4; ++k) {
        const Vector2 corner(prop->mFootprint[k][0], prop->mFootprint[k][1]);
        const Vector2 previous(prop->mFootprint[(k + 3) % 4][0], prop->mFootprint[(k + 3) % 4][1]);
        const Vector2 next(prop->mFootprint[(k + 1) % 4][0], prop->mFootprint[(k + 1) % 4][1]);
        Vector2 moved = corner;
        for (const Vector2& from : {previous, next}) {
            const Vector2 direction(corner.x - from.x, corner.y - from.y);
            if (std::fabs(direction.x) < kTiny && std::fabs(direction.y) < kTiny)
                continue;
            const Vector2 unit = Unit(direction);
            moved = Vector2(moved.x + distance * unit.x, moved.y + distance * unit.y);
        }
        Vector3 candidate(moved.x, 0.0f, moved.y);
        if (DropOntoLevel(level, candidate) && IsValidNodePosition(level, room, candidate))
            level.AddPathNode(candidate);
    }
}

// A point fails if the enlarged clearance circle collides, if a character-reach segment crosses a
// line, or if it lies within 25 units of a node already placed.
bool SimScene::IsValidNodePosition(SimLevel& level, SimRoom* /*room*/, const Vector3& point) {
    const float radius = kClearanceFactor * GameSettings::Instance().mNodeClearance;
    Vector3 probe = point;
    if (level.CollideCircle(point, probe, radius, kClearanceHeight, false, false))
        return false;
    // Off the lines: a walker standing here must not reach across one.
    const float reach = 2.0f * GameSettings::Instance().mCharacterRadius;
    for (const TransitionLine* line : level.mLines) {
        if (line == nullptr)
            continue;
        const Vector2 p(point.x, point.z);
        // Only the direction along each line's normal is tested, with a segment twice the
        // character radius long.
        const Vector2 q(p.x + reach * line->mNormal.x, p.y + reach * line->mNormal.y);
        if (SegmentsIntersect2D(p, q, line->mStart, line->mEnd) == kSegmentsCross)
            return false;
    }
    for (const PathNode& node : level.mPathNodes) {
        if ((node.mPosition - point).LengthSquared() <= kMinNodeDistanceSquared)
            return false;
    }
    return true;
}

void SimScene::ConnectPathNodes() {
    ForEachLevel(mRooms, [&](SimLevel& level, SimRoom*) { ConnectLevelNodes(level); });
}

// Every pair is tested, so the cost grows with the square of the node count. WalkTest returning
// true means blocked, and LevelAcross must also stay on this level. Edges are added to both nodes
// with one cost. For example, nodes 100 apart with the crossing flag set get cost 400.
void SimScene::ConnectLevelNodes(SimLevel& level) {
    const float radius = GameSettings::Instance().mNodeClearance;
    const int32_t count = level.PathNodeCount();
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j) {
            PathNode& a = level.mPathNodes[static_cast<std::size_t>(i)];
            PathNode& b = level.mPathNodes[static_cast<std::size_t>(j)];
            bool crossed = false;
            if (WalkTest(a.mPosition, b.mPosition, &level, radius, kWalkHeight, crossed))
                continue;
            if (level.LevelAcross(a.mPosition, b.mPosition) != &level)
                continue;
            const float cost = DistanceXZ(a.mPosition, b.mPosition) + (crossed ? kFlaggedWalkPenalty : 0.0f);
            a.AddNeighbour(j, cost);
            b.AddNeighbour(i, cost);
        }
    }
}

void SimScene::CompactPathNodes() {
    ForEachLevel(mRooms, [&](SimLevel& level, SimRoom*) { CompactLevelNodes(level); });
}

void SimScene::CompactLevelNodes(SimLevel& level) {
    // Nodes are kept if they have an edge or if a line holds them. remap maps each old index to
    // its new one, or -1 for removed nodes.
    const int32_t count = level.PathNodeCount();
    auto heldByLine = [&](int32_t old) {
        for (const TransitionLine* line : level.mLines) {
            int32_t index = -1;
            if (line != nullptr && line->GetPathPointIndex(&level, index) && index == old)
                return true;
        }
        return false;
    };
    std::vector<int32_t> remap(static_cast<std::size_t>(count), -1);
    int32_t kept = 0;
    for (int32_t old = 0; old < count; ++old) {
        // Slot kept is read, not old, because after each removal the remaining nodes sit one
        // lower, so slot kept holds the node first numbered old.
        if (level.mPathNodes[static_cast<std::size_t>(kept)].mNeighbours.Count() > 0 || heldByLine(old)) {
            remap[static_cast<std::size_t>(old)] = kept++;
        } else {
            level.RemovePathNode(kept);
        }
    }
    // Neighbour and line indexes are renumbered through remap; any that point at a removed node
    // become -1.
    for (PathNode& node : level.mPathNodes) {
        for (int32_t k = 0; k < node.mNeighbours.Count(); ++k) {
            const int32_t neighbour = node.mNeighbours[k].mNode;
            const int32_t renumbered =
                neighbour >= 0 && neighbour < count ? remap[static_cast<std::size_t>(neighbour)] : -1;
            node.SetNeighbour(k, renumbered);
        }
    }
    for (TransitionLine* line : level.mLines) {
        int32_t index = -1;
        if (line != nullptr && line->GetPathPointIndex(&level, index) && index >= 0 && index < count)
            line->SetPathPointIndex(&level, remap[static_cast<std::size_t>(index)]);
    }
}

void SimScene::BuildLineConnections() {
    ForEachLevel(mRooms, [&](SimLevel& level, SimRoom*) { BuildLevelLineConnections(level); });
}

// Connections are keyed by positions i and j in level.mLines, not by line ids, and each unordered
// pair is searched once.
void SimScene::BuildLevelLineConnections(SimLevel& level) {
    const float radius = GameSettings::Instance().mNodeClearance;
    auto nodeOf = [](TransitionLine& line, SimLevel* on, int32_t& index) {
        return on != nullptr && line.GetPathPointIndex(on, index) && on->GetPathNode(index) != nullptr;
    };
    for (int32_t i = 0; i < level.mLines.Count(); ++i) {
        TransitionLine* line = level.mLines[i];
        if (line == nullptr)
            continue;
        SimLevel* other = line->GetOtherLevel(&level);
        int32_t here = -1, there = -1;
        if (!nodeOf(*line, &level, here) || !nodeOf(*line, other, there))
            continue;
        // Ladder lines skip the walk test. For any other line, a blocked walk between its two
        // nodes clears its index on both levels, so no later pair on either level uses it.
        if (line->mLadder == 0) {
            bool crossed = false;
            if (WalkTest(level.GetPathNode(here)->mPosition, other->GetPathNode(there)->mPosition, &level,
                         radius, kWalkHeight, crossed)) {
                // The line cannot be passed.
                line->SetPathPointIndex(&level, -1);
                line->SetPathPointIndex(other, -1);
                continue;
            }
        }
        for (int32_t j = i + 1; j < level.mLines.Count(); ++j) {
            TransitionLine* next = level.mLines[j];
            int32_t goal = -1;
            if (next != nullptr && next->GetPathPointIndex(&level, goal))
                FindLineConnection(here, goal, level, level.mConnections, i, j);
        }
    }
}

// Every record is reset under a fresh search id, and finish removes them on each return path. Node
// selection is a linear scan of the open nodes by cost plus estimate, and closed nodes are never
// reopened. When start equals goal, the goal is closed from the outset, so the loop never breaks
// on it and the call returns false.
bool SimScene::FindLineConnection(int32_t start, int32_t goal, SimLevel& level, LineConnectionList& list,
                                  int32_t first, int32_t second) {
    const uint32_t searchId = ++mSearchCounter;
    const int32_t count = level.PathNodeCount();
    for (PathNode& node : level.mPathNodes) {
        PathSearchRecord* record = node.GetSearchRecord(searchId);
        *record = PathSearchRecord{};
        record->mSearchId = searchId;
    }
    auto recordOf = [&](int32_t i) {
        return level.mPathNodes[static_cast<std::size_t>(i)].GetSearchRecord(searchId);
    };
    auto finish = [&](bool found) {
        for (PathNode& node : level.mPathNodes)
            node.RemoveSearchRecord(searchId);
        return found;
    };
    if (start < 0 || start >= count || goal < 0 || goal >= count)
        return finish(false);

    // g is the sum of the edge costs walked; the x/z distance to the goal only ranks the open
    // nodes, so that it never enters a stored length.
    const Vector3 goalPosition = level.mPathNodes[static_cast<std::size_t>(goal)].mPosition;
    auto relax = [&](int32_t from, float fromCost, const PathNeighbour& entry) {
        if (entry.mNode < 0 || entry.mNode >= count)
            return;
        PathSearchRecord* record = recordOf(entry.mNode);
        if (record->mClosed != 0)
            return;
        const float candidate = fromCost + entry.mCost;
        if (candidate < record->mCost) {
            record->mCost = candidate;
            record->mParent = from;
            record->mEstimate =
                DistanceXZ(level.mPathNodes[static_cast<std::size_t>(entry.mNode)].mPosition, goalPosition);
        }
    };
    // The start counts as one step, so mSteps counts the nodes on the path. For example, start → n
    // → goal gives 3 steps, written back as points 2, 1, 0 = goal, n, start.
    PathSearchRecord* startRecord = recordOf(start);
    startRecord->mClosed = 1;
    startRecord->mCost = 0.0f;
    startRecord->mSteps = 1;
    for (const PathNeighbour& entry : level.mPathNodes[static_cast<std::size_t>(start)].mNeighbours)
        relax(start, 0.0f, entry);

    for (;;) {
        int32_t chosen = -1;
        float best = kHighest;
        for (int32_t i = 0; i < count; ++i) {
            const PathSearchRecord* record = recordOf(i);
            if (record->mClosed != 0 || record->mCost == kHighest)
                continue;
            const float rank = record->mCost + record->mEstimate;
            if (rank < best) {
                best = rank;
                chosen = i;
            }
        }
        if (chosen < 0)
            return finish(false);
        PathSearchRecord* record = recordOf(chosen);
        record->mClosed = 1;
        record->mSteps = recordOf(record->mParent)->mSteps + 1;
        if (chosen == goal)
            break;
        for (const PathNeighbour& entry : level.mPathNodes[static_cast<std::size_t>(chosen)].mNeighbours)
            relax(chosen, record->mCost, entry);
    }

    const PathSearchRecord* goalRecord = recordOf(goal);
    LineConnection* connection = list.Add();
    connection->SetLines(first, second);
    connection->SetPointCount(goalRecord->mSteps);
    int32_t node = goal;
    for (int32_t k = goalRecord->mSteps - 1; k >= 0 && node >= 0; --k) {
        connection->SetPoint(k, node);
        node = recordOf(node)->mParent;
    }
    // The stored length is the goal's summed edge cost, penalties included.
    connection->SetLength(goalRecord->mCost);
    return finish(true);
}

void SimScene::GenerateWallPoints() {
    ForEachLevel(mRooms, [&](SimLevel& level, SimRoom* room) { GenerateLevelWallPoints(level, room); });
}

void SimScene::GenerateLevelWallPoints(SimLevel& level, SimRoom* room) {
    for (int32_t i = 0; i < level.mWalls.Count(); ++i) {
        const WallSegment* wall = level.GetWall(i);
        if (wall == nullptr)
            continue;
        const Vector2 s = wall->Start(), e = wall->End(), n = wall->mNormal2;
        const Vector2 along(e.x - s.x, e.y - s.y);
        const float length = std::sqrt(along.x * along.x + along.y * along.y);
        // For example, a wall from (0, 0) to (400, 0) with normal (0, 1) is long enough for two
        // points: (100, 60) and (300, 60).
        if (length < kShortWall || wall->Top() - wall->Bottom() < kLowestWall)
            continue;
        if (length >= kLongWall) {
            const Vector2 u(along.x / length, along.y / length);
            AddWallPoint(level, room, *wall,
                         Vector3(s.x + kWallPointIn * u.x + kWallPointOut * n.x, 0.0f,
                                 s.y + kWallPointIn * u.y + kWallPointOut * n.y));
            AddWallPoint(level, room, *wall,
                         Vector3(e.x - kWallPointIn * u.x + kWallPointOut * n.x, 0.0f,
                                 e.y - kWallPointIn * u.y + kWallPointOut * n.y));
        } else {
            AddWallPoint(level, room, *wall,
                         Vector3(0.5f * (s.x + e.x) + kWallPointOut * n.x, 0.0f,
                                 0.5f * (s.y + e.y) + kWallPointOut * n.y));
        }
    }
}

// After the floor, clearance and ClearanceProbe checks, the point stores unit directions to both
// wall ends. They are swapped as needed so that the first edge's CrossSign with the direction to
// the wall's middle is -1. Walls under kLowWall tall set mFlag to 1, and the result is whatever
// AddPathPoint returns.
bool SimScene::AddWallPoint(SimLevel& level, SimRoom* /*room*/, const WallSegment& wall,
                            const Vector3& candidate) {
    Vector3 point = candidate;
    if (!DropOntoLevel(level, point))
        return false;
    const float radius = kClearanceFactor * GameSettings::Instance().mNodeClearance;
    Vector3 probe = point;
    if (level.CollideCircle(point, probe, radius, kClearanceHeight, false, false))
        return false;
    if (!ClearanceProbe(point, level, wall, kProbeAlong, kProbeBack))
        return false;
    const Vector2 p(point.x, point.z), s = wall.Start(), e = wall.End();
    Vector2 first = Unit(Vector2(s.x - p.x, s.y - p.y));
    Vector2 second = Unit(Vector2(e.x - p.x, e.y - p.y));
    const Vector2 toMiddle(0.5f * (s.x + e.x) - p.x, 0.5f * (s.y + e.y) - p.y);
    if (first.CrossSign(toMiddle) != -1)
        std::swap(first, second);
    PathPoint pathPoint;
    pathPoint.mPosition = point;
    pathPoint.mFirstEdge = first;
    pathPoint.mSecondEdge = second;
    pathPoint.mFlag = wall.Top() - wall.Bottom() < kLowWall ? 1 : 0;
    return level.AddPathPoint(pathPoint);
}

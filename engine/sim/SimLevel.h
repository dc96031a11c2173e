#pragma once

#include "engine/sim/FloorTriangle.h"
#include "engine/sim/LineConnection.h"
#include "engine/sim/PathNode.h"
#include "engine/sim/PathPoint.h"
#include "engine/sim/RoomGrid.h"
#include "foundation/GrowArray.h"
#include "foundation/String.h"
#include "foundation/maths/BoundingBox.h"
#include "foundation/maths/Matrix43.h"
#include "foundation/maths/Vector2.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class BoundedReader;
class KOBModel;
class RoomSurfaces;
class SimRoom;
class SimScene;
class TransitionLine;
class WallSegment;

// An oriented box from the map that marks which of the room's floor triangles belong to a
// level: the inverse of the box's placement, and the box in its own coordinates.
struct LevelVolume {
    // All zero when the placement cannot be inverted.
    Matrix43 mTransform;
    BoundingBox mBox;
};

// One walkable level of a simulation room: the room's floor triangles and wall segments that
// belong to it (by 16-bit index into the room's surfaces), the planning levels it lies on, the
// transition lines that touch it and, optionally, an own floor area of its own model.
class SimLevel {
public:
    // Bytes of the shortest level record: an empty name's count, the volume count, the
    // planning-level count and the own-floor byte.
    static constexpr uint64_t kMinRecordSize = 4 + 4 + 4 + 1;
    // A volume's record: its placement and its local box.
    static constexpr uint64_t kVolumeRecordSize = 48 + 24;
    // About 100 units a cell, at most 16 x 16 cells.
    static constexpr float kGridCellSize = 100.0f;
    static constexpr int32_t kMaxGridCells = 16;

    SimLevel();
    SimLevel(SimLevel&& other) noexcept;
    SimLevel& operator=(SimLevel&& other) noexcept;
    SimLevel(const SimLevel&) = delete;
    SimLevel& operator=(const SimLevel&) = delete;
    ~SimLevel();

    // The level's map record: name, volumes, planning levels, own floor. False, with a log line,
    // when the record is cut short or a count does not fit in what is left.
    bool Read(BoundedReader& in);
    // The level's record of the cache file: name, owning room, box, planning levels, floor and
    // wall indices, own floor, grid, path nodes, path points and line connections.
    bool WriteCache(std::ostream& out) const;
    // The room's surfaces must be set. Every count is bounded by its limit and the bytes left,
    // the room name must name the room that reads the level, and every index must name a
    // floor, wall, face, node or point that exists; otherwise false, with a log line.
    // roomTakenBy, when not empty, is the text the scene found the level's room (mRoom) by.
    bool ReadCache(SimScene& scene, BoundedReader& in, std::string_view roomTakenBy = {});
    // The ids of the level's transition lines in the scene's list.
    bool WriteLinks(std::ostream& out) const;
    // Every id must name one of the scene's lines, and the line connections must then name
    // lines of the level; otherwise false, with a log line.
    bool ReadLinks(SimScene& scene, BoundedReader& in);

    // One own floor triangle per face of the own floor model.
    void BuildOwnFloor();
    // Appends the index and grows the box by the triangle's corners.
    void AddFloorTriangle(uint16_t index);
    // Every corner of the triangle lies in one of the level's volumes (not necessarily the same).
    bool ContainsTriangle(const FloorTriangle* triangle) const;
    // Every wall index above the removed one moves down by one.
    void RemoveWallIndex(int32_t removed);
    // Grows the box by the walker's radius and works out the cell counts. False for a level that
    // yields no cells, which a level without floors never does.
    bool BuildGrid();
    // Appends the level's floor as a flat triangle list at the height, sharing corners that lie
    // within 0.0001 of each other. False, with a log line and the arrays unchanged, when the
    // vertices would not fit 16-bit indices.
    bool BuildFloorPlanMesh(GrowArray<Vector3>& vertices, GrowArray<uint16_t>& indices, float height) const;

    bool IsOnPlanningLevel(float number) const;
    // The last planning-level number of this level is above the other's; false when either
    // level lies on no planning level.
    bool IsAbove(const SimLevel& other) const;

    // Queries.
    bool ContainsXZ(const Vector3& point) const;
    bool FootprintContains(const Vector3& point) const;
    // The floor whose plane lies closest below the point (up to 5 below a plane still counts);
    // the hint, when it holds the point, is taken at once and otherwise replaced.
    bool FindNearestFloor(const Vector3& point, float& height, FloorTriangle*& hint) const;
    // The point moved onto the first floor triangle that holds it in x/z; false, with out = point,
    // when none does.
    bool ProjectToFloor(const Vector3& point, Vector3& out) const;
    // Whether any floor lies at (x, z).
    bool FindTopFloor(const Vector2& point) const;
    // Through the grid with a fresh search id: the highest floor of the point's cell at or below
    // the point.
    bool FindFloorBelow(const Vector3& point, float& height, FloorTriangle*& triangle);
    // Through the grid with a fresh search id: see RoomGrid::Collide.
    bool CollideCircle(const Vector3& previous, Vector3& position, float radius, float height, bool resolve,
                       bool includeFlagged);
    // The floor that lies highest below the wall's top in front of the wall.
    FloorTriangle* FindFloorUnderWall(WallSegment* wall, Vector2& point) const;
    // The floor beside the wall, when the wall is a barrier or a drop for a walker on it; marks
    // a wall that stands on that floor.
    FloorTriangle* ClaimWall(WallSegment* wall, float& height) const;

    // Navigation. Nodes and points are named by index; both lists stay within 16-bit indexing
    // (a longer list is refused with a log line).
    static constexpr int32_t kMaxPathNodes = 0x10000;
    static constexpr int32_t kMaxPathPoints = 0x10000;
    // The new node's index, or -1 when the list is full.
    int32_t AddPathNode(const Vector3& position);
    // Later nodes move down one place; false when i is not a node.
    bool RemovePathNode(int32_t i);
    PathNode* GetPathNode(int32_t i);
    int32_t PathNodeCount() const { return static_cast<int32_t>(mPathNodes.size()); }
    // Appends the point and enters it in the grid; false when the list is full.
    bool AddPathPoint(const PathPoint& point);
    // The first of the level's transition lines that the straight line from a to b crosses: the
    // level on its far side, and the line. The level itself and no line when none is crossed.
    SimLevel* CrossTransitionLine(const Vector3& a, const Vector3& b, TransitionLine** line = nullptr);
    // The level on the far side of the first line crossed going straight from a to b.
    SimLevel* LevelAcross(const Vector3& a, const Vector3& b);
    // The first ladder line that the circle touches.
    bool FindLadderNear(const Vector2& point, float radius, TransitionLine*& line) const;
    // Of the walls and transition lines that the segment a-b crosses, the one crossed nearest to
    // a: a wall's footprint moved out in front of it by the walker's radius, or a line's ends.
    // Written only when something is found; a wall wins a tie.
    bool FindNearestCrossedEdge(const Vector2& a, const Vector2& b, Vector2& start, Vector2& end) const;

    // Entry i of mFloors as a room floor triangle; null when either index is out of range.
    FloorTriangle* GetFloor(int32_t i) const;
    WallSegment* GetWall(int32_t i) const;

    String mName;
    BoundingBox mBox;
    GrowArray<float> mPlanningLevels{0};
    uint8_t mHasOwnFloor = 0;
    std::unique_ptr<KOBModel> mOwnFloorModel;
    GrowArray<FloorTriangle> mOwnFloor{0};
    RoomSurfaces* mSurfaces = nullptr;
    GrowArray<uint16_t> mFloors{0};
    GrowArray<uint16_t> mWalls{0};
    // Not owned: the scene owns its transition lines.
    GrowArray<TransitionLine*> mLines{0};
    SimRoom* mRoom = nullptr;
    GrowArray<LevelVolume> mVolumes{0};
    // Cell counts of the level's grid, from BuildGrid.
    int32_t mGridCountX = 0;
    int32_t mGridCountZ = 0;
    RoomGrid mGrid;
    std::vector<PathNode> mPathNodes;
    GrowArray<PathPoint> mPathPoints{1};
    LineConnectionList mConnections;
};

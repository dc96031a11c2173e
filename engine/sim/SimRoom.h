#pragma once

#include "engine/scene/Room.h"
#include "engine/sim/RoomSurfaces.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/VoxelGrid.h"
#include "foundation/GrowArray.h"
#include "foundation/PtrList.h"
#include "foundation/maths/BoundingBox.h"
#include "foundation/maths/Vector2.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class Actor;
class BoundedReader;
class FaceGroup;
class FloorPlanEdgeList;
class ModelFace;
class FloorTriangle;
class KOBModel;
class PlanningLevel;
class Portal;
class SimObject;
class SimPortal;
class SimScene;
struct Ray;
struct RayHit;

// A planning level's number and display height as the room's map record gives them.
struct PlanningLevelHeight {
    float mNumber = 0.0f;
    float mHeight = 0.0f;
};

// The simulation side of a room: its walkable levels with the floor triangles and wall segments
// they share, its planning levels, the planning levels it is hidden on, its simulation props, its
// box, and the flag bytes and point pair that the map record carries for other programs.
class SimRoom : public Room {
public:
    // The room owns its planning levels; whoever creates one hands over how to delete it.
    using PlanningLevelPtr = std::unique_ptr<PlanningLevel, void (*)(PlanningLevel*)>;
    // A new planning level of the number and display height, owned by the room.
    static PlanningLevelPtr MakePlanningLevel(float number, float height);

    SimRoom();
    ~SimRoom() override;

    void AddPortal(Portal* portal) override;
    // Simulation props also enter mSimObjects.
    void AddActor(Actor* actor) override;
    void RemoveActor(Actor* actor) override;

    // The room's simulation record in the map, of the room entry's version. False, with a log
    // line, when the record is cut short or one of its counts does not fit in what is left.
    bool Read(BoundedReader& in, int32_t version);
    // The geometry model's box grown by the corners of every portal.
    void ComputeBounds();
    // Assigns the surfaces to the levels and builds the levels' grids. False, with a log line,
    // when the surfaces exceed what 16-bit indices can reach.
    bool BuildGeometry();
    // Appends the room model's floor triangles, then the walls of its static objects and its
    // merged wall strips, to the surfaces; logs the wall counts. Nothing without a model.
    void ConsolidateSurfaces();
    // All three corners at or below the height.
    static bool IsTriangleBelow(const ModelFace& face, float height);
    // The smallest rectangle, turned in 10-degree steps, around the group's corners: c0 and c1
    // at the lowest corner height, c2 and c3 at the highest.
    void ComputeStaticFootprint(const FaceGroup& group, Vector3 corners[4]) const;
    // One wall per side of the rectangle that has a length, facing out of it.
    static void AddFootprintWalls(const Vector3 corners[4], GrowArray<WallSegment>& walls);
    // Offers every wall to every level and lists it in each level that claims it, fitting
    // sloped walls that follow the claiming floor.
    void AssignWallsToLevels();
    // Drops every wall no level claimed, keeping the levels' wall indices in step.
    void RemoveUnclaimedWalls();
    // Every planning level's floor drawing at its display height, from the levels that lie on
    // it, with the wall lines of those levels; logs a planning level that gets no floor.
    void BuildFloorPlan();
    // A window line between the two levels a window portal joins, drawn on every planning level
    // of this room's level of the two (the first when it belongs to this room).
    void AddWindowLine(const Vector2& start, const Vector2& end, const SimLevel* first,
                       const SimLevel* second);
    // Each level's wall lines: where the model's wall faces cut its floor triangles raised by 1.
    void CollectFloorEdges(std::vector<FloorPlanEdgeList>& lists) const;
    // Flattens the lines and lets each absorb at most one aligned, overlapping other.
    static void MergeFloorEdges(FloorPlanEdgeList& list);

    // Cast option: the room's faces only, no objects of this room or its neighbours.
    static constexpr uint32_t kCastFacesOnly = 2;
    // Rooms are cut into cells of about this size, at most 12 x 6 x 12 of them.
    static constexpr float kVoxelSize = 200.0f;
    // Lights reach at least this far.
    static constexpr float kMinLightRange = 400.0f;

    // Lays the grid over mBounds and lists the model's faces and the room's portals in it;
    // nothing for a room without a geometry model.
    void BuildVoxelGrid();
    // The inclusive range of cells the object's placed box covers.
    void UpdateObjectCells(SimObject* object);
    // Every cell's two strongest point lights; every light's range becomes its second
    // attenuation factor, raised to at least 400.
    void AssignCellLights();
    // The nearest face or object the ray meets, walking the grid from the ray's origin (or
    // where it enters the room's box). The direction should be of unit length: face hits are
    // ranked by distance, object hits by ray parameter. False when nothing is hit, and for a
    // room without a grid.
    bool CastRay(const Ray& ray, RayHit& hit, uint32_t options);
    // The nearest front-facing room-model face listed in the cell.
    bool CastRayFacesInCell(int32_t x, int32_t y, int32_t z, const Ray& ray, RayHit& local,
                            const Vector3& origin);
    // The nearest of this room's objects whose cell range holds the cell.
    bool CastRayObjectsInCell(int32_t x, int32_t y, int32_t z, const Ray& ray, const Vector3& origin,
                              RayHit& local);

    // The grid's record of the cache file; the reader checks indices against the room's model
    // faces and portals.
    bool WriteVoxelGrid(std::ostream& out) const;
    bool ReadVoxelGrid(BoundedReader& in);

    // The room's records of the cache file: the core record (flags, point pair, surfaces,
    // levels, hidden levels), the planning levels, the voxel grid and the levels' line lists.
    // The readers check every count and index and fail, with a log line, on the first that does
    // not fit.
    bool WriteCache(std::ostream& out) const;
    // takenBy is the text the scene's cache read found this room by: a level record naming the
    // room by the same text needs no lookup of its own.
    bool ReadCache(SimScene& scene, BoundedReader& in, std::string_view takenBy = {});
    bool WritePlanningLevels(std::ostream& out) const;
    bool ReadPlanningLevels(BoundedReader& in);
    bool WriteLevelLinks(std::ostream& out) const;
    bool ReadLevelLinks(SimScene& scene, BoundedReader& in);
    // The two strongest lights of every voxel cell as the room light file holds them (4 bytes a
    // cell, cells in grid order). The reader fails when the cells are not all there or a light
    // is not the room's.
    bool ReadCellLights(BoundedReader& in);
    bool WriteCellLights(std::ostream& out) const;
    // Back to the state the map loader left: no surfaces, levels, planning levels or voxel
    // cells, so that a cache abandoned half-read leaves nothing behind for the map road.
    void ClearSimData();

    bool Contains(const Vector3& point) const;
    bool ContainsXZ(const Vector3& point) const;
    // The corners of the geometry model's own box; an empty box without a model.
    void GetModelBounds(Vector3& min, Vector3& max) const;
    SimLevel* FindLevel(const String& name);
    // The level whose floor lies highest under the point; ties go to the earlier level. The
    // height starts at the lowest float; the triangle is written only when a floor is found.
    SimLevel* FindLevelUnder(const Vector3& point, FloorTriangle*& triangle, float& height);
    // Of the levels on the planning level whose box and own floor area hold the point in x/z,
    // the one with the highest floor at or below the point; ties go to the later level. The out
    // level is always written (null when none); the out point, on a find, is the point at that
    // floor's height.
    bool FindLevelAt(const Vector3& point, float number, Vector3& out, SimLevel*& level);
    // The planning level of that number (exact comparison).
    PlanningLevel* GetPlanningLevel(float number) const;
    // Selects or deselects every planning level's drawing.
    void SetHighlighted(bool highlighted);
    bool IsShownOnLevel(float number) const;
    // The portal of the room nearest the point, within the squared distance (inclusive); with
    // doorsOnly, only portals with doors standing in them. Ties go to the later portal; the out
    // portal is written only when one is found.
    bool FindNearestPortal(const Vector3& point, SimPortal*& portal, float maximumSquared,
                           bool doorsOnly) const;

    static bool WallFollowsFloor(const FloorTriangle& floor, const WallSegment& wall);

    // The room model as the record that floor triangles link to; null when it has none.
    const KOBModel* GetModel() const;
    // The room's name: its geometry model's, under which the scene enters it; empty without one.
    String GetName() const;

    PtrList<Actor> mSimObjects;
    uint8_t mMapFlag0 = 0;
    uint8_t mMapFlag1 = 0;
    uint8_t mMapFlag2 = 0;
    BoundingBox mBounds;
    uint8_t mHasPointPair = 0;
    Vector3 mPointA{0.0f, 0.0f, 0.0f};
    Vector3 mPointB{0.0f, 0.0f, 0.0f};
    RoomSurfaces mSurfaces;
    GrowArray<SimLevel> mLevels{0};
    GrowArray<PlanningLevelHeight> mPlanningHeights{0};
    std::vector<PlanningLevelPtr> mPlanningLevels;
    GrowArray<float> mHiddenLevels{0};
    // The number the map loader gives the room from the scene's running object number.
    uint32_t mRoomNumber = 0;
    VoxelGrid mVoxelGrid;

private:
    // Every cast takes a new number from each, so that a face, object or portal listed in many
    // cells is taken up once per cast.
    static uint32_t sFaceMark;
    static uint32_t sObjectMark;
    static uint32_t sPortalMark;
};

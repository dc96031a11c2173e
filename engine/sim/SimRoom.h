#pragma once

#include "engine/scene/Room.h"
#include "engine/sim/RoomSurfaces.h"
#include "engine/sim/SimLevel.h"
#include "foundation/GrowArray.h"
#include "foundation/PtrList.h"
#include "foundation/maths/BoundingBox.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class Actor;
class BoundedReader;
class FloorTriangle;
class KOBModel;
class PlanningLevel;
class Portal;
class SimPortal;
class SimScene;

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
    // Planning levels are built elsewhere from the numbers and heights read here; the room owns
    // them, and whoever creates one hands over how to delete it.
    using PlanningLevelPtr = std::unique_ptr<PlanningLevel, void (*)(PlanningLevel*)>;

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
    // Floor triangles and wall segments from the room model's faces; not built yet, so the
    // surfaces keep what they hold.
    void ConsolidateSurfaces();
    // Offers every wall to every level and lists it in each level that claims it, fitting
    // sloped walls that follow the claiming floor.
    void AssignWallsToLevels();
    // Drops every wall no level claimed, keeping the levels' wall indices in step.
    void RemoveUnclaimedWalls();
    // The voxel grid and the plan-map floor drawing are built by later work; nothing yet.
    void BuildVoxelGrid();
    void BuildFloorPlan();

    // The room's records of the cache file: the core record (flags, point pair, surfaces,
    // levels, hidden levels), the planning levels, the voxel grid and the levels' line lists.
    // The readers check every count and index and fail, with a log line, on the first that does
    // not fit.
    bool WriteCache(std::ostream& out) const;
    bool ReadCache(SimScene& scene, BoundedReader& in);
    bool WritePlanningLevels(std::ostream& out) const;
    bool ReadPlanningLevels(BoundedReader& in);
    bool WriteVoxelGrid(std::ostream& out) const;
    bool ReadVoxelGrid(BoundedReader& in);
    bool WriteLevelLinks(std::ostream& out) const;
    bool ReadLevelLinks(SimScene& scene, BoundedReader& in);
    // The two strongest lights of every voxel cell: computed, or as the room light file holds
    // them (4 bytes a cell, cells in grid order). The reader fails when the cells are not all
    // there and leaves no cell without its pair.
    void AssignCellLights();
    bool ReadCellLights(BoundedReader& in);
    bool WriteCellLights(std::ostream& out) const;
    // Back to the state the map loader left: no surfaces, levels, planning levels or voxel
    // cells, so that a cache abandoned half-read leaves nothing behind for the map road.
    void ClearSimData();

    // The name of the room's geometry model, by which the scene finds the room.
    const String& GetName() const;

    bool Contains(const Vector3& point) const;
    bool ContainsXZ(const Vector3& point) const;
    // The corners of the geometry model's own box; an empty box without a model.
    void GetModelBounds(Vector3& min, Vector3& max) const;
    SimLevel* FindLevel(const String& name);
    // The level whose floor lies highest under the point; ties go to the earlier level. The
    // height starts at the lowest float; the triangle is written only when a floor is found.
    SimLevel* FindLevelUnder(const Vector3& point, FloorTriangle*& triangle, float& height);
    // The planning level of that number (exact comparison), once the planning levels are built.
    PlanningLevel* GetPlanningLevel(float number) const;
    bool IsShownOnLevel(float number) const;

    static bool WallFollowsFloor(const FloorTriangle& floor, const WallSegment& wall);

    // The room model as the record that floor triangles link to; null when it has none.
    const KOBModel* GetModel() const;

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
};

/*
 * Holds a room's walkable levels, planning levels and simulation object list. Read must run before
 * BuildGeometry, because Read creates the levels and points each one at the room's shared
 * surfaces. BuildGeometry then hands floor triangles and walls to the levels, drops walls that no
 * level claimed, and builds every level's grid. The queries that follow search the levels for
 * floors, the portals for the nearest one, and the planning and hidden lists by level number.
 * AddActor and RemoveActor keep mSimObjects in step with the scene's actor list.
 */
#include "engine/sim/SimRoom.h"

#include "engine/scene/Actor.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/Portal.h"
#include "engine/sim/PlanningLevel.h"
#include "engine/sim/SimPortal.h"
#include "foundation/BoundedReader.h"
#include "foundation/LogStream.h"

#include <limits>

namespace {

// The starting value for the searches for the highest floor.
constexpr float kLowestFloat = -std::numeric_limits<float>::max();
// Beyond this the normal's y makes a wall sloped.
constexpr float kSlopedNormalY = 0.01f;
// How far the floor's and the wall's height differences may part for the wall to follow it.
constexpr float kFollowTolerance = 1.0f;

// The actor slot that tells a simulation prop from every other actor.
bool IsSimProp(const Actor* actor) {
    return actor != nullptr && actor->IsSimObject();
}

// Logs the reason and returns the reader's Fail result.
bool Refuse(BoundedReader& in, const char* what) {
    Log() << "SimRoom: " << what << '\n';
    Log().Emit();
    return in.Fail();
}

bool ReadVector3(BoundedReader& in, Vector3& v) {
    return in.Read(v.x) && in.Read(v.y) && in.Read(v.z);
}

} // namespace

SimRoom::SimRoom() = default;

SimRoom::~SimRoom() = default;

void SimRoom::AddPortal(Portal* portal) {
    Room::AddPortal(portal);
}

void SimRoom::AddActor(Actor* actor) {
    Room::AddActor(actor);
    if (IsSimProp(actor))
        mSimObjects.Append(actor);
}

void SimRoom::RemoveActor(Actor* actor) {
    Room::RemoveActor(actor);
    if (IsSimProp(actor))
        mSimObjects.Remove(actor);
}

bool SimRoom::Read(BoundedReader& in, int32_t version) {
    if (!in.Read(mMapFlag0))
        return Refuse(in, "Room record cut short");
    // The second flag byte is there only when the first is 0.
    if (mMapFlag0 == 0 && !in.Read(mMapFlag1))
        return Refuse(in, "Room record cut short");
    if (!in.Read(mMapFlag2))
        return Refuse(in, "Room record cut short");
    if (version >= 2) {
        if (!in.Read(mHasPointPair))
            return Refuse(in, "Room record cut short");
        if (mHasPointPair != 0 && (!ReadVector3(in, mPointA) || !ReadVector3(in, mPointB)))
            return Refuse(in, "Room point pair cut short");
    }

    uint32_t count = 0;
    if (!in.Read(count))
        return Refuse(in, "Level count missing");
    if (count != 0) {
        // Fits bounds the count by the bytes left before any allocation. A zero count leaves the
        // existing levels in place.
        if (!in.Fits(count, SimLevel::kMinRecordSize) || !mLevels.SetSize(static_cast<int32_t>(count)))
            return Refuse(in, "Level count does not fit in the room record");
        for (SimLevel& level : mLevels) {
            // The levels are linked to the room and its surfaces before their records are read.
            level.mSurfaces = &mSurfaces;
            level.mRoom = this;
            if (!level.Read(in))
                return false;
        }
    }

    if (!in.Read(count))
        return Refuse(in, "Planning-level count missing");
    if (count != 0) {
        // Each planning record is a number and a height, both floats.
        if (!in.Fits(count, 2 * sizeof(float)) || !mPlanningHeights.SetSize(static_cast<int32_t>(count)))
            return Refuse(in, "Planning-level count does not fit in the room record");
        for (PlanningLevelHeight& planning : mPlanningHeights) {
            if (!in.Read(planning.mNumber) || !in.Read(planning.mHeight))
                return Refuse(in, "Planning levels cut short");
        }
    }
    // Planning levels are rebuilt from the heights on every read, and the previous ones are
    // released.
    mPlanningLevels.clear();
    mPlanningLevels.reserve(static_cast<std::size_t>(mPlanningHeights.Count()));
    for (const PlanningLevelHeight& planning : mPlanningHeights)
        mPlanningLevels.push_back(MakePlanningLevel(planning.mNumber, planning.mHeight));

    if (!in.Read(count))
        return Refuse(in, "Hidden-level count missing");
    if (count != 0) {
        if (!in.Fits(count, sizeof(float)) || !mHiddenLevels.SetSize(static_cast<int32_t>(count)) ||
            !in.ReadArray(mHiddenLevels.Items(), count))
            return Refuse(in, "Hidden-level count does not fit in the room record");
    }
    return true;
}

void SimRoom::ComputeBounds() {
    // The geometry's box, grown by every portal corner.
    mBounds = mGeometry ? mGeometry->mVertexBox : BoundingBox();
    for (Portal* portal : mPortals) {
        if (portal == nullptr)
            continue;
        for (const Vector3& corner : portal->mCorners)
            mBounds.AddPoint(corner);
    }
}

bool SimRoom::BuildGeometry() {
    ConsolidateSurfaces();
    // Floor and wall positions are later stored as 16-bit indices, hence the limit.
    if (mSurfaces.mFloors.Count() > RoomSurfaces::kMaxRecords ||
        mSurfaces.mWalls.Count() > RoomSurfaces::kMaxRecords) {
        Log() << "SimRoom: Room has more floor triangles or wall segments than 16-bit indices reach\n";
        Log().Emit();
        return false;
    }

    const int32_t floors = mSurfaces.mFloors.Count();
    // A single level takes every floor without a test. With several levels, a floor goes only to
    // the first level that contains it, and a floor contained by none goes nowhere.
    if (mLevels.Count() == 1) {
        for (int32_t i = 0; i < floors; ++i)
            mLevels[0].AddFloorTriangle(static_cast<uint16_t>(i));
    } else {
        for (int32_t i = 0; i < floors; ++i) {
            for (SimLevel& level : mLevels) {
                if (level.ContainsTriangle(&mSurfaces.mFloors[i])) {
                    level.AddFloorTriangle(static_cast<uint16_t>(i));
                    break;
                }
            }
        }
    }

    // Walls are claimed first, then unclaimed ones are removed, which shifts indices that each
    // level must follow. Grids are built last so they see the final indices.
    AssignWallsToLevels();
    RemoveUnclaimedWalls();
    for (SimLevel& level : mLevels)
        level.BuildGrid();
    return true;
}

void SimRoom::AssignWallsToLevels() {
    for (int32_t i = 0; i < mSurfaces.mWalls.Count(); ++i) {
        WallSegment& wall = mSurfaces.mWalls[i];
        for (SimLevel& level : mLevels) {
            float height = 0.0f;
            // A wall claimed by several levels is appended to each of them.
            FloorTriangle* floor = level.ClaimWall(&wall, height);
            if (floor == nullptr)
                continue;
            const float ny = wall.mBox.mNormal.y;
            // A wall whose normal y lies beyond plus or minus 0.01 is fitted to the floor height
            // only when its slope follows the floor's.
            if ((ny < -kSlopedNormalY || ny > kSlopedNormalY) && WallFollowsFloor(*floor, wall))
                wall.FitToFloor(height);
            wall.mFlags |= WallSegment::kClaimed;
            level.mWalls.Append(static_cast<uint16_t>(i));
        }
    }
}

void SimRoom::RemoveUnclaimedWalls() {
    GrowArray<WallSegment>& walls = mSurfaces.mWalls;
    int32_t i = 0;
    while (i < walls.Count()) {
        if ((walls[i].mFlags & WallSegment::kClaimed) != 0) {
            ++i;
            continue;
        }
        // The walls are shifted down one place, and i is not advanced because a new wall now sits
        // at i.
        for (int32_t j = i; j + 1 < walls.Count(); ++j)
            walls[j] = walls[j + 1];
        walls.SetSize(walls.Count() - 1);
        for (SimLevel& level : mLevels)
            level.RemoveWallIndex(i);
    }
}

void SimRoom::BuildVoxelGrid() {}

bool SimRoom::Contains(const Vector3& point) const {
    return mBounds.ContainsPoint(point);
}

bool SimRoom::ContainsXZ(const Vector3& point) const {
    return mBounds.ContainsPointXZ(point);
}

void SimRoom::GetModelBounds(Vector3& min, Vector3& max) const {
    const BoundingBox box = mGeometry ? mGeometry->mVertexBox : BoundingBox();
    min = box.min;
    max = box.max;
}

SimLevel* SimRoom::FindLevel(const String& name) {
    for (SimLevel& level : mLevels) {
        if (level.mName == name)
            return &level;
    }
    return nullptr;
}

SimLevel* SimRoom::FindLevelUnder(const Vector3& point, FloorTriangle*& triangle, float& height) {
    // The highest floor found across the levels wins. triangle is untouched when none is found,
    // and height then stays at the lowest float.
    height = kLowestFloat;
    SimLevel* result = nullptr;
    for (SimLevel& level : mLevels) {
        float h = 0.0f;
        FloorTriangle* found = nullptr;
        if (level.FindNearestFloor(point, h, found) && h > height) {
            height = h;
            triangle = found;
            result = &level;
        }
    }
    return result;
}

bool SimRoom::FindLevelAt(const Vector3& point, float number, Vector3& out, SimLevel*& level) {
    float best = kLowestFloat;
    level = nullptr;
    for (SimLevel& candidate : mLevels) {
        if (!candidate.IsOnPlanningLevel(number) || !candidate.ContainsXZ(point) ||
            !candidate.FootprintContains(point))
            continue;
        float height = 0.0f;
        FloorTriangle* triangle = nullptr;
        // Because of >=, a later level wins on an equal height.
        if (candidate.FindFloorBelow(point, height, triangle) && height >= best) {
            best = height;
            level = &candidate;
        }
    }
    if (level == nullptr)
        return false;
    out = Vector3(point.x, best, point.z);
    return true;
}

void SimRoom::SetHighlighted(bool highlighted) {
    for (PlanningLevelPtr& planning : mPlanningLevels) {
        if (planning)
            planning->SetSelected(highlighted);
    }
}

SimRoom::PlanningLevelPtr SimRoom::MakePlanningLevel(float number, float height) {
    // Deleting through the stored deleter keeps the pointer type's destructor out of this choice.
    PlanningLevelPtr planning(new PlanningLevel, [](PlanningLevel* p) { delete p; });
    planning->mLevelNumber = number;
    planning->mHeight = height;
    return planning;
}

PlanningLevel* SimRoom::GetPlanningLevel(float number) const {
    for (const PlanningLevelPtr& planning : mPlanningLevels) {
        // Planning levels match by exact float equality of their numbers.
        if (planning && planning->mLevelNumber == number)
            return planning.get();
    }
    return nullptr;
}

bool SimRoom::IsShownOnLevel(float number) const {
    for (float hidden : mHiddenLevels) {
        if (hidden == number)
            return false;
    }
    return true;
}

bool SimRoom::FindNearestPortal(const Vector3& point, SimPortal*& portal, float maximumSquared,
                                bool doorsOnly) const {
    float best = std::numeric_limits<float>::max();
    bool found = false;
    for (Portal* candidate : mPortals) {
        auto* simPortal = dynamic_cast<SimPortal*>(candidate);
        // With doorsOnly, portals that have no doors are skipped.
        if (simPortal == nullptr || (doorsOnly && simPortal->mDoors.Count() == 0))
            continue;
        Vector3 nearest;
        simPortal->ClosestPoint(point, nearest);
        const float d = (point - nearest).LengthSquared();
        // Only portals within maximumSquared count, and a later one wins a tie. portal is
        // untouched on false.
        if (d <= maximumSquared && d <= best) {
            best = d;
            portal = simPortal;
            found = true;
        }
    }
    return found;
}

bool SimRoom::WallFollowsFloor(const FloorTriangle& floor, const WallSegment& wall) {
    const Vector2& start = wall.Start();
    const Vector2& end = wall.End();
    const float a = floor.HeightAt(start);
    const float b = floor.HeightAt(end);
    const float c = wall.PlaneHeightAt(start);
    const float e = wall.PlaneHeightAt(end);
    // Compares the floor's drop along the wall with the wall plane's drop. For example, floor
    // heights 2 and 1 give 1, wall heights 5 and 4.5 give 0.5, so d = 0.5 lies within 1 and the
    // wall follows.
    const float d = (a - b) - (c - e);
    return d >= -kFollowTolerance && d <= kFollowTolerance;
}

const KOBModel* SimRoom::GetModel() const {
    // Null when the room has no geometry or its geometry is not a KOBModel.
    return dynamic_cast<const KOBModel*>(mGeometry.get());
}

String SimRoom::GetName() const {
    return mGeometry ? mGeometry->GetName() : String("");
}

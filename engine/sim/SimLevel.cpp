/*
 * Holds one level of a simulation room. It keeps volumes that decide which floor triangles belong
 * to the level, planning-level numbers, an optional floor model of its own, and 16-bit indices
 * into the room's shared floors and walls in mSurfaces. mSurfaces must be set first, since
 * AddFloorTriangle, GetFloor and GetWall give nothing without it. Added floors grow mBox;
 * BuildGrid then widens the box and files the walls and floors into mGrid's cells. The floor and
 * wall queries scan the level's floor list, and path nodes, path points and transition lines are
 * kept alongside.
 */
#include "engine/sim/SimLevel.h"

#include "engine/scene/KOBLoader.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/ModelFace.h"
#include "engine/sim/RoomSurfaces.h"
#include "engine/sim/TransitionLine.h"
#include "engine/sim/WallSegment.h"
#include "foundation/BoundedReader.h"
#include "foundation/GameSettings.h"
#include "foundation/LogStream.h"

#include <cmath>
#include <limits>

namespace {

// Starting value for the smallest-distance searches, so any real candidate beats it.
constexpr float kLargestFloat = std::numeric_limits<float>::max();
// A singular placement gives an all-zero transform.
constexpr float kSingular = 0.0001f;
// A point this far below a floor's plane still stands on it.
constexpr float kBelowFloorAllowance = -5.0f;
// The floor beside a wall must lie more than this below the wall's top.
constexpr float kWallTopMargin = 2.0f;
// A wall whose bottom is higher than this above a floor is no barrier on it.
constexpr float kBarrierReach = 180.0f;
// Floor-plan meshes index their vertices with 16 bits.
constexpr int32_t kMaxMeshVertices = 0x10000;

bool Refuse(BoundedReader& in, const String& level, const char* what) {
    Log() << "SimRoom: Level " << level << ": " << what << '\n';
    Log().Emit();
    return in.Fail();
}

bool ReadVector3(BoundedReader& in, Vector3& v) {
    return in.Read(v.x) && in.Read(v.y) && in.Read(v.z);
}

// Cell count along one axis of the grown box, at most the grid's limit. Infinite or
// meaningless extents give no cells rather than an integer conversion of infinity.
int32_t CellCount(float low, float high) {
    // Example: an extent of 2.3 cell sizes gives 3 cells. NaN fails the > 0 test, a negative
    // extent gives zero or less, and a count at or past the limit is clamped before the integer
    // cast.
    const float cells = std::ceil((high - low) / SimLevel::kGridCellSize);
    if (!std::isfinite(cells) || !(cells > 0.0f))
        return 0;
    if (cells >= static_cast<float>(SimLevel::kMaxGridCells))
        return SimLevel::kMaxGridCells;
    return static_cast<int32_t>(cells);
}

// The index of the first vertex within 0.0001 of p, appending p when there is none; -1 when a
// new vertex would not fit a 16-bit index.
int32_t FindOrAddVertex(GrowArray<Vector3>& vertices, const Vector3& p) {
    // A linear scan over every vertex for each corner added. The limit keeps every returned index
    // below 65536, so it fits a uint16_t.
    for (int32_t i = 0; i < vertices.Count(); ++i) {
        if (vertices[i].ApproxEqual(p))
            return i;
    }
    if (vertices.Count() >= kMaxMeshVertices || !vertices.Append(p))
        return -1;
    return vertices.Count() - 1;
}

} // namespace

SimLevel::SimLevel() {
    mLines.SetGrowStep(2);
}

SimLevel::SimLevel(SimLevel&& other) noexcept = default;
SimLevel& SimLevel::operator=(SimLevel&& other) noexcept = default;
SimLevel::~SimLevel() = default;

bool SimLevel::Read(BoundedReader& in) {
    // ReadString reads from the raw stream, so a failure shows only through in.Ok() afterwards.
    ReadString(in.Stream(), mName);
    if (!in.Ok())
        return Refuse(in, mName, "name cut short");

    uint32_t count = 0;
    if (!in.Read(count))
        return Refuse(in, mName, "volume count missing");
    if (count != 0) {
        // Fits checks the count times the record size against the bytes left before any storage is
        // sized.
        if (!in.Fits(count, kVolumeRecordSize) || !mVolumes.SetSize(static_cast<int32_t>(count)))
            return Refuse(in, mName, "volume count does not fit");
        for (LevelVolume& volume : mVolumes) {
            Matrix43 placement;
            for (float& element : placement.m) {
                if (!in.Read(element))
                    return Refuse(in, mName, "volume cut short");
            }
            const float d = placement.Determinant();
            // A near-singular placement gives an all-zero transform, which maps every corner to
            // the origin. A triangle then counts as inside that volume only when its box holds the
            // origin.
            if (std::fabs(d) <= kSingular) {
                volume.mTransform = Matrix43(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
            } else {
                // The inverse is the adjoint over the determinant, so mTransform takes world
                // points into the space of the box read next.
                placement.Adjoint(volume.mTransform);
                const float r = 1.0f / d;
                for (float& element : volume.mTransform.m)
                    element *= r;
            }
            if (!ReadVector3(in, volume.mBox.min) || !ReadVector3(in, volume.mBox.max))
                return Refuse(in, mName, "volume cut short");
        }
    }

    if (!in.Read(count))
        return Refuse(in, mName, "planning-level count missing");
    if (count != 0) {
        if (!in.Fits(count, sizeof(float)) || !mPlanningLevels.SetSize(static_cast<int32_t>(count)) ||
            !in.ReadArray(mPlanningLevels.Items(), count))
            return Refuse(in, mName, "planning-level count does not fit");
    }

    if (!in.Read(mHasOwnFloor))
        return Refuse(in, mName, "own-floor flag missing");
    // Any nonzero byte means the floor model follows in the same stream.
    if (mHasOwnFloor != 0) {
        mOwnFloorModel = std::make_unique<KOBModel>();
        KOBLoader loader;
        if (!loader.LoadGeometry(in, *mOwnFloorModel))
            return Refuse(in, mName, "own floor model damaged");
        BuildOwnFloor();
    }
    return true;
}

void SimLevel::BuildOwnFloor() {
    if (!mOwnFloorModel)
        return;
    const uint32_t faces = mOwnFloorModel->GetFaceCount();
    // Face indices then run from 0 to faces minus 1, all below kNoId, so no face takes the no-id
    // value.
    if (faces == 0 || faces > FloorTriangle::kNoId)
        return;
    if (!mOwnFloor.SetSize(static_cast<int32_t>(faces)))
        return;
    for (uint32_t i = 0; i < faces; ++i) {
        FloorTriangle& triangle = mOwnFloor[static_cast<int32_t>(i)];
        triangle.Set(mOwnFloorModel->GetFace(i), static_cast<uint16_t>(i));
        triangle.mFlags = 0;
    }
    mHasOwnFloor = 1;
}

void SimLevel::AddFloorTriangle(uint16_t index) {
    // Indices outside the shared table are ignored. Each accepted triangle grows the box by its
    // three corners, and BuildGrid lays its cells over that box.
    if (mSurfaces == nullptr || index >= mSurfaces->mFloors.Count())
        return;
    mFloors.Append(index);
    const FloorTriangle& triangle = mSurfaces->mFloors[index];
    for (int i = 0; i < 3; ++i)
        mBox.AddPoint(triangle.Corner(i));
}

bool SimLevel::ContainsTriangle(const FloorTriangle* triangle) const {
    if (triangle == nullptr || triangle->mFace == nullptr)
        return false;
    // Every corner must lie in some volume, though the three corners may lie in different volumes.
    for (int i = 0; i < 3; ++i) {
        bool inside = false;
        for (const LevelVolume& volume : mVolumes) {
            Vector3 local;
            volume.mTransform.TransformPoint(local, triangle->Corner(i));
            if (volume.mBox.ContainsPoint(local)) {
                inside = true;
                break;
            }
        }
        if (!inside)
            return false;
    }
    return true;
}

void SimLevel::RemoveWallIndex(int32_t removed) {
    // Example: indices {2, 5, 7} become {2, 4, 6} after index 4 is removed from the shared table.
    for (uint16_t& index : mWalls) {
        if (index > removed)
            --index;
    }
}

bool SimLevel::BuildGrid() {
    // The box grows by the character radius on every axis, so the grid also covers a walker's
    // circle reaching past the outermost floors.
    const float r = GameSettings::Instance().mCharacterRadius;
    const Vector3 grow(r, r, r);
    mBox.SetFromCorners(mBox.min - grow, mBox.max + grow);
    mGridCountX = CellCount(mBox.min.x, mBox.max.x);
    mGridCountZ = CellCount(mBox.min.z, mBox.max.z);
    if (mGridCountX <= 0 || mGridCountZ <= 0) {
        // Both counts are zeroed so the level reads as having no grid.
        mGridCountX = 0;
        mGridCountZ = 0;
        return false;
    }
    mGrid.mSurfaces = mSurfaces;
    // The counts are set before Build, which lays cells of those counts over the bounds.
    mGrid.mColumns = mGridCountX;
    mGrid.mRows = mGridCountZ;
    mGrid.SetBounds(Vector2(mBox.min.x, mBox.min.z), Vector2(mBox.max.x, mBox.max.z));
    if (!mGrid.Build())
        return false;
    for (int32_t i = 0; i < mWalls.Count(); ++i) {
        // Indices that no longer name a shared wall give null and are passed over.
        if (const WallSegment* wall = GetWall(i))
            mGrid.AddWall(mWalls[i], *wall);
    }
    for (int32_t i = 0; i < mFloors.Count(); ++i) {
        if (const FloorTriangle* floor = GetFloor(i))
            mGrid.AddFloor(mFloors[i], *floor);
    }
    return true;
}

bool SimLevel::BuildFloorPlanMesh(GrowArray<Vector3>& vertices, GrowArray<uint16_t>& indices,
                                  float height) const {
    // Kept to roll both arrays back when the mesh does not fit.
    const int32_t vertexCount = vertices.Count();
    const int32_t indexCount = indices.Count();
    auto addTriangle = [&](const FloorTriangle& triangle) {
        for (int i = 0; i < 3; ++i) {
            const Vector3& v = triangle.Corner(i);
            // Every vertex is put at the given height, so corners that differ only in y merge into
            // one vertex.
            const int32_t index = FindOrAddVertex(vertices, Vector3(v.x, height, v.z));
            if (index < 0 || !indices.Append(static_cast<uint16_t>(index)))
                return false;
        }
        return true;
    };
    bool fits = true;
    // An own floor replaces the shared floors; the kNotOnFloorPlan flag filters only the shared
    // ones.
    if (mHasOwnFloor != 0) {
        for (const FloorTriangle& triangle : mOwnFloor) {
            if (!(fits = addTriangle(triangle)))
                break;
        }
    } else {
        for (int32_t i = 0; i < mFloors.Count() && fits; ++i) {
            const FloorTriangle* triangle = GetFloor(i);
            if (triangle != nullptr && (triangle->mFlags & FloorTriangle::kNotOnFloorPlan) == 0)
                fits = addTriangle(*triangle);
        }
    }
    if (!fits) {
        // The arrays lose everything this call added, partial triangles included, and keep what
        // the caller passed in.
        vertices.SetSize(vertexCount);
        indices.SetSize(indexCount);
        Log() << "SimRoom: Floor plan of level " << mName << " needs more than 65536 vertices\n";
        Log().Emit();
    }
    return fits;
}

bool SimLevel::IsOnPlanningLevel(float number) const {
    for (float value : mPlanningLevels) {
        // Exact float comparison, so a number must equal a stored value exactly.
        if (value == number)
            return true;
    }
    return false;
}

bool SimLevel::IsAbove(const SimLevel& other) const {
    if (mPlanningLevels.IsEmpty() || other.mPlanningLevels.IsEmpty())
        return false;
    // Compares the last planning level of each. A level with none is never above another, nor is
    // another above it.
    return other.mPlanningLevels[other.mPlanningLevels.Count() - 1] <
           mPlanningLevels[mPlanningLevels.Count() - 1];
}

bool SimLevel::ContainsXZ(const Vector3& point) const {
    return mBox.ContainsPointXZ(point);
}

bool SimLevel::FootprintContains(const Vector3& point) const {
    if (mHasOwnFloor == 0)
        return true;
    for (const FloorTriangle& triangle : mOwnFloor) {
        if (triangle.ContainsXZ(point))
            return true;
    }
    return false;
}

bool SimLevel::FindNearestFloor(const Vector3& point, float& height, FloorTriangle*& hint) const {
    const Vector2 onFloor(point.x, point.z);
    // The hint is taken whenever it still contains the point in x and z, without the distance test
    // below.
    if (hint != nullptr && hint->ContainsXZ(point)) {
        height = hint->HeightAt(onFloor);
        return true;
    }
    float best = kLargestFloat;
    FloorTriangle* candidate = nullptr;
    for (int32_t i = 0; i < mFloors.Count(); ++i) {
        FloorTriangle* triangle = GetFloor(i);
        if (triangle == nullptr || !triangle->ContainsXZ(point))
            continue;
        // Signed distance of the point from the triangle's plane along its normal. The smallest
        // value at or above kBelowFloorAllowance wins: of 12, -3 and -6, -3 is chosen and -6 is
        // rejected.
        const float s = Vector3::Dot(point - triangle->Corner(0), triangle->mFace->mPlane->normal);
        if (s >= kBelowFloorAllowance && s < best) {
            best = s;
            candidate = triangle;
        }
    }
    if (candidate == nullptr)
        return false;
    height = candidate->HeightAt(onFloor);
    hint = candidate;
    return true;
}

FloorTriangle* SimLevel::FindFloorUnderWall(WallSegment* wall, Vector2& point) const {
    // Only floors lower than kWallTopMargin under the wall's top are considered.
    const float reference = wall->Top() - kWallTopMargin;
    Vector2 p1;
    Vector2 p2;
    wall->OffsetFootprint(p1, p2, GameSettings::Instance().mCharacterRadius);
    float best = kLargestFloat;
    FloorTriangle* result = nullptr;
    for (int32_t i = 0; i < mFloors.Count(); ++i) {
        FloorTriangle* triangle = GetFloor(i);
        Vector2 q;
        if (triangle == nullptr || !triangle->FindSegmentEntry(p1, p2, q))
            continue;
        const float h = triangle->HeightAt(q);
        // The floor closest under the reference wins. With a top of 100 the reference is 98, and
        // of floors at 90 and 50 the one at 90 is taken.
        if (h < reference && reference - h < best) {
            best = reference - h;
            result = triangle;
            point = q;
        }
    }
    return result;
}

FloorTriangle* SimLevel::ClaimWall(WallSegment* wall, float& height) const {
    Vector2 q;
    FloorTriangle* floor = FindFloorUnderWall(wall, q);
    if (floor == nullptr)
        return nullptr;
    const float h = floor->HeightAt(q);
    height = h;
    const float bottom = wall->Bottom();
    const float top = wall->Top();
    // Flags the wall when the floor height lies within its span, with its bottom lowered by the
    // margin.
    if (bottom - kWallTopMargin <= h && h <= top)
        wall->mFlags |= WallSegment::kStandsOnFloor;
    const float step = GameSettings::Instance().mMaxStepHeight;
    // Example with floor height 0 and step 20: a wall from 10 to 60 is a barrier. A wall from -50
    // to 5 is a drop, since it reaches the floor and extends more than a step below it; it is not
    // a barrier, because its top is below 20.
    const bool barrier = bottom <= h + kBarrierReach && top >= h + step;
    const bool drop = top >= h && bottom <= h - step;
    return barrier || drop ? floor : nullptr;
}

FloorTriangle* SimLevel::GetFloor(int32_t i) const {
    // Both the level's slot and the shared index it holds are range-checked, so a stale index
    // gives null.
    if (mSurfaces == nullptr || i < 0 || i >= mFloors.Count() || mFloors[i] >= mSurfaces->mFloors.Count())
        return nullptr;
    return &mSurfaces->mFloors[mFloors[i]];
}

WallSegment* SimLevel::GetWall(int32_t i) const {
    if (mSurfaces == nullptr || i < 0 || i >= mWalls.Count() || mWalls[i] >= mSurfaces->mWalls.Count())
        return nullptr;
    return &mSurfaces->mWalls[mWalls[i]];
}

int32_t SimLevel::AddPathNode(const Vector3& position) {
    if (PathNodeCount() >= kMaxPathNodes) {
        Log() << "SimLevel: Level " << mName << " has no room for another path node\n";
        Log().Emit();
        return -1;
    }
    mPathNodes.emplace_back(position);
    return PathNodeCount() - 1;
}

bool SimLevel::RemovePathNode(int32_t i) {
    if (i < 0 || i >= PathNodeCount())
        return false;
    mPathNodes.erase(mPathNodes.begin() + i);
    return true;
}

PathNode* SimLevel::GetPathNode(int32_t i) {
    if (i < 0 || i >= PathNodeCount())
        return nullptr;
    return &mPathNodes[static_cast<std::size_t>(i)];
}

bool SimLevel::AddPathPoint(const PathPoint& point) {
    if (mPathPoints.Count() >= kMaxPathPoints) {
        Log() << "SimLevel: Level " << mName << " has no room for another path point\n";
        Log().Emit();
        return false;
    }
    if (!mPathPoints.Append(point))
        return false;
    // The new point's index is its position in the list, passed to the grid with its position.
    mGrid.AddPathPoint(static_cast<uint16_t>(mPathPoints.Count() - 1), point.mPosition);
    return true;
}

SimLevel* SimLevel::CrossTransitionLine(const Vector3& a, const Vector3& b, TransitionLine** line) {
    // The first line the move crosses decides. With none, the level stays this one and *line is
    // cleared.
    for (TransitionLine* candidate : mLines) {
        if (candidate != nullptr && candidate->Crosses(a, b)) {
            if (line != nullptr)
                *line = candidate;
            return candidate->GetOtherLevel(this);
        }
    }
    if (line != nullptr)
        *line = nullptr;
    return this;
}

SimLevel* SimLevel::LevelAcross(const Vector3& a, const Vector3& b) {
    return CrossTransitionLine(a, b);
}

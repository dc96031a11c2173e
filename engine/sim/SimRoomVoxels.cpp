/*
 * Builds a room's voxel grid and answers spatial queries with it. BuildVoxelGrid sizes the grid
 * from the room bounds and files model faces and portals into cells. UpdateObjectCells records
 * each object's inclusive cell span, and AssignCellLights gives every cell up to two point lights.
 * CastRay steps cell by cell along a ray, testing faces, objects and the objects of rooms behind
 * portals. The static marks are raised once per cast, so each face, object and portal is tested at
 * most once however many cells list it.
 */
#include "engine/scene/KOBModel.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelFace.h"
#include "engine/scene/SceneLight.h"
#include "engine/sim/RayHit.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimPortal.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimState.h"
#include "foundation/BoundedReader.h"
#include "foundation/FastSqrt.h"
#include "foundation/LogStream.h"
#include "foundation/maths/GeometricQueries.h"
#include "foundation/maths/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Stands for "no hit yet" as a distance, and for the crossing distance of an axis the walk never
// crosses.
constexpr float kLargest = std::numeric_limits<float>::max();
// A direction component this small never carries the walk across a cell boundary.
constexpr float kStepEpsilon = 0.0001f;

// Rounds extent / kVoxelSize up and clamps it to [1, most]. An extent of 2.5 voxel sizes gives 3
// cells. The negated test sends zero, negative and NaN extents to 1.
int32_t CellCount(float extent, int32_t most) {
    const float cells = std::ceil(extent / SimRoom::kVoxelSize);
    if (!(cells >= 1.0f))
        return 1;
    return cells >= static_cast<float>(most) ? most : static_cast<int32_t>(cells);
}

// These three kinds are the only lights AssignCellLights places into cells.
bool IsPointLight(uint32_t kind) {
    return kind == Light::kPoint || kind == Light::kPointAttenuated || kind == Light::kPointAttenuated2;
}

// A light's reach as inclusive cell ranges.
struct LightReach {
    // Position in mLights, kept so the cell loop can read the light after the filtering pass.
    int32_t mIndex = 0;
    int32_t x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
};

// mIndex -1 marks an empty slot, which is written out as kNoLight. The starting value lets any
// light scoring at least -99.99 take the slot.
struct LightSlot {
    int32_t mIndex = -1;
    float mValue = -99.99f;
};

} // namespace

// Each face, object and portal stores the mark of the last cast that tested it, so no per-cast
// clearing is needed.
uint32_t SimRoom::sFaceMark = 0;
uint32_t SimRoom::sObjectMark = 0;
uint32_t SimRoom::sPortalMark = 0;

// Leaves the grid unbuilt when the room has no model or Init fails, and the queries then find no
// cells.
void SimRoom::BuildVoxelGrid() {
    const KOBModel* model = GetModel();
    if (model == nullptr)
        return;
    const Vector3 extent = mBounds.max - mBounds.min;
    if (!mVoxelGrid.Init(CellCount(extent.x, VoxelGrid::kMaxXCells),
                         CellCount(extent.y, VoxelGrid::kMaxYCells),
                         CellCount(extent.z, VoxelGrid::kMaxZCells), mBounds.min, mBounds.max))
        return;
    mVoxelGrid.AddModelFaces(*model);
    const int32_t portals = mPortals.Count();
    // Portal indices are stored as 16-bit values in the cells, so portals past kMaxIndexed cannot
    // be recorded.
    if (static_cast<uint32_t>(portals) > VoxelGrid::kMaxIndexed) {
        Log() << "SimRoom: Room has " << portals
              << " portals, more than 16-bit indices reach; only the first " << VoxelGrid::kMaxIndexed
              << " enter its grid\n";
        Log().Emit();
    }
    // A non-SimPortal entry is skipped but keeps its index, so a cell's portal numbers stay
    // positions in mPortals.
    for (int32_t i = 0; i < portals && static_cast<uint32_t>(i) < VoxelGrid::kMaxIndexed; ++i) {
        if (auto* portal = dynamic_cast<SimPortal*>(mPortals[i]))
            mVoxelGrid.AddPortal(*portal, static_cast<uint16_t>(i), this);
    }
}

// The world box is the model's vertex box rotated, then scaled, then moved by the position. If
// either corner falls outside the grid, mCells keeps its previous span.
void SimRoom::UpdateObjectCells(SimObject* object) {
    if (object == nullptr || !mVoxelGrid.IsInitialised() || !mVoxelGrid.HasCells())
        return;
    const auto* model = dynamic_cast<const LitModel*>(object->GetModel());
    const SimState* state = object->GetState();
    if (model == nullptr || state == nullptr)
        return;
    BoundingBox box;
    model->mVertexBox.Rotate(state->GetRotation(), box);
    box.ScaleBy(state->GetScale());
    const Vector3 lo = box.min + state->GetPosition();
    const Vector3 hi = box.max + state->GetPosition();
    int32_t x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    if (mVoxelGrid.GetCellIndices(lo, x0, y0, z0) == nullptr ||
        mVoxelGrid.GetCellIndices(hi, x1, y1, z1) == nullptr)
        return;
    // The order x0,x1,y0,y1,z0,z1 is the one CastRayObjectsInCell reads back as c[0]..c[5].
    const int32_t cells[6] = {x0, x1, y0, y1, z0, z1};
    std::copy(std::begin(cells), std::end(cells), object->mCells);
}

// The first pass fixes each light's range and collects the cell ranges of point lights. The second
// pass scores those lights in every cell they reach.
void SimRoom::AssignCellLights() {
    const int32_t lightCount = mLights.Count();
    std::vector<LightReach> reach;
    reach.reserve(static_cast<std::size_t>(std::max(lightCount, 1)));
    for (int32_t i = 0; i < lightCount; ++i) {
        SceneLight* light = mLights[i];
        if (light == nullptr)
            continue;
        // Every non-null light ends with a range of at least kMinLightRange, raised in both fields
        // when attenuation is below it. This keeps the division in the score away from tiny
        // ranges.
        light->mRange = light->mAttenuation[1];
        if (light->mAttenuation[1] < kMinLightRange) {
            light->mAttenuation[1] = kMinLightRange;
            light->mRange = kMinLightRange;
        }
        // Non-point lights, and lights in a room without cells, still get their range fixed but no
        // cells.
        if (!IsPointLight(light->mKind) || !mVoxelGrid.HasCells())
            continue;
        // 0xFFFF stands for no light, so the light there and beyond cannot be named.
        if (i >= VoxelCell::kNoLight) {
            Log() << "SimRoom: Light " << i
                  << " is beyond what a cell's 16-bit light index names; left out\n";
            Log().Emit();
            continue;
        }
        LightReach r;
        r.mIndex = i;
        // GetCellRange gives inclusive bounds on each axis.
        mVoxelGrid.GetCellRange(light->mPosition, light->mRange, r.x0, r.x1, r.y0, r.y1, r.z0, r.z1);
        reach.push_back(r);
    }

    for (int32_t x = 0; x < mVoxelGrid.GetXCells(); ++x) {
        for (int32_t y = 0; y < mVoxelGrid.GetYCells(); ++y) {
            for (int32_t z = 0; z < mVoxelGrid.GetZCells(); ++z) {
                VoxelCell& cell = *mVoxelGrid.GetCell(x, y, z);
                const Vector3& mn = cell.mBox.min;
                const Vector3& mx = cell.mBox.max;
                // The cell's centre and eight corners. The nearest of these points to the light
                // gives dmin.
                const Vector3 points[9] = {(mn + mx) * 0.5f,
                                           mn,
                                           {mx.x, mn.y, mn.z},
                                           {mn.x, mx.y, mn.z},
                                           {mx.x, mx.y, mn.z},
                                           {mn.x, mn.y, mx.z},
                                           {mx.x, mn.y, mx.z},
                                           {mn.x, mx.y, mx.z},
                                           mx};
                LightSlot first;
                LightSlot second;
                for (const LightReach& r : reach) {
                    if (x < r.x0 || x > r.x1 || y < r.y0 || y > r.y1 || z < r.z0 || z > r.z1)
                        continue;
                    const SceneLight& light = *mLights[r.mIndex];
                    const float m = std::max({light.mDiffuse.r, light.mDiffuse.g, light.mDiffuse.b});
                    float dmin = kLargest;
                    for (const Vector3& p : points)
                        dmin = std::min(dmin, FastSqrt((p - light.mPosition).LengthSquared()));
                    // For diffuse (0.2, 0.8, 0.5), range 10 and nearest point 4 away, the score is
                    // (1 - 0.4) * 0.8 = 0.48.
                    const float value = (1.0f - dmin / light.mRange) * m;
                    // A tie displaces the current leader, which then moves to second. Scores 0.3,
                    // 0.5, 0.4 in turn leave 0.5 first and 0.4 second.
                    if (value >= first.mValue) {
                        second = first;
                        first = LightSlot{r.mIndex, value};
                    } else if (value >= second.mValue) {
                        second = LightSlot{r.mIndex, value};
                    }
                }
                cell.mLights[0] =
                    first.mIndex < 0 ? VoxelCell::kNoLight : static_cast<uint16_t>(first.mIndex);
                cell.mLights[1] =
                    second.mIndex < 0 ? VoxelCell::kNoLight : static_cast<uint16_t>(second.mIndex);
            }
        }
    }
}

// hit is reset first, so on a miss it still names this room with no face or object.
bool SimRoom::CastRay(const Ray& ray, RayHit& hit, uint32_t options) {
    hit.mDistance = kLargest;
    hit.mObject = nullptr;
    hit.mFace = nullptr;
    hit.mRoom = this;
    // A room without a geometry model has no cells to walk.
    if (!mVoxelGrid.HasCells() || GetModel() == nullptr)
        return false;

    const Vector3& origin = ray.origin;
    const Vector3& d = ray.direction;
    Vector3 start = origin;
    // An origin outside the room is moved to where the ray enters the bounds; the box test uses
    // identity orientation and unit scale.
    if (!mBounds.ContainsPoint(origin)) {
        float tNear = 0.0f;
        float tFar = 0.0f;
        if (!IntersectRayOrientedBox(origin, d, mBounds, Vector3(0.0f, 0.0f, 0.0f),
                                     Quaternion(0.0f, 0.0f, 0.0f, 1.0f), Vector3(1.0f, 1.0f, 1.0f), tNear,
                                     tFar))
            return false;
        // A box behind the origin is not ahead of the ray: starting the walk there would report
        // faces behind it.
        if (tFar < 0.0f)
            return false;
        // A negative tNear is clamped to zero, so the walk never starts behind the origin.
        start = origin + d * std::max(tNear, 0.0f);
    }
    // The walk runs from the entry point, but every distance is measured from the original origin.
    const Ray walk{start, d};

    // A zero component gets step -1, but the epsilon test below keeps that axis from ever being
    // chosen.
    const int32_t sx = d.x > 0.0f ? 1 : -1;
    const int32_t sy = d.y > 0.0f ? 1 : -1;
    const int32_t sz = d.z > 0.0f ? 1 : -1;
    const float rx = 1.0f / d.x;
    const float ry = 1.0f / d.y;
    const float rz = 1.0f / d.z;

    int32_t x = 0, y = 0, z = 0;
    mVoxelGrid.GetCellIndices(start, x, y, z);
    // Raising all three marks starts a new cast, so everything becomes testable again.
    ++sFaceMark;
    ++sObjectMark;
    ++sPortalMark;
    Vector3 p = origin;
    bool found = false;
    RayHit local;

    for (;;) {
        // A nearer face replaces any earlier hit and clears its object.
        if (CastRayFacesInCell(x, y, z, walk, local, origin) && local.mDistance < hit.mDistance) {
            hit.mNormal = local.mNormal;
            hit.mPoint = local.mPoint;
            hit.mDistance = local.mDistance;
            hit.mFace = local.mFace;
            hit.mObject = nullptr;
            found = true;
        }
        // kCastFacesOnly skips objects and portals, both here and in neighbouring rooms.
        if ((options & kCastFacesOnly) == 0) {
            auto takeObject = [&hit, &found](const RayHit& l) {
                hit.mNormal = l.mNormal;
                hit.mPoint = l.mPoint;
                hit.mDistance = l.mDistance;
                hit.mObject = l.mObject;
                hit.mFace = nullptr;
                found = true;
            };
            if (CastRayObjectsInCell(x, y, z, walk, origin, local) && local.mDistance < hit.mDistance)
                takeObject(local);
            const VoxelCell& cell = *mVoxelGrid.GetCell(x, y, z);
            // Objects in the neighbouring room's cells for this portal are tested with the same
            // ray. Because sObjectMark is shared across rooms, an object listed by both rooms is
            // tested once.
            for (uint16_t k : cell.mPortals) {
                if (k >= mPortals.Count())
                    continue;
                auto* portal = dynamic_cast<SimPortal*>(mPortals[k]);
                // A portal joining a room to itself leads nowhere new. mRayMark stops a portal
                // listed in several cells from being followed twice.
                if (portal == nullptr || portal->mFirstRoom == portal->mSecondRoom ||
                    portal->mRayMark == sPortalMark)
                    continue;
                portal->mRayMark = sPortalMark;
                auto* other = dynamic_cast<SimRoom*>(portal->mFirstRoom == this ? portal->mSecondRoom
                                                                                : portal->mFirstRoom);
                if (other == nullptr)
                    continue;
                for (const PortalCell& entry : portal->GetCellList(other)) {
                    if (other->CastRayObjectsInCell(entry.i, entry.j, entry.k, walk, origin, local) &&
                        local.mDistance < hit.mDistance)
                        takeObject(local);
                }
            }
        }
        // A face spanning several cells can be found from a cell before the one its hit point lies
        // in. The walk stops only once it reaches the hit's own cell, when no nearer cell remains.
        if (found) {
            int32_t hx = 0, hy = 0, hz = 0;
            mVoxelGrid.GetCellIndices(hit.mPoint, hx, hy, hz);
            if (hx == x && hy == y && hz == z)
                return true;
        }

        const VoxelCell& cell = *mVoxelGrid.GetCell(x, y, z);
        const Vector3& mn = cell.mBox.min;
        const Vector3& mx = cell.mBox.max;
        // The distance, in multiples of d, from p to the cell's exit plane on each axis. Near-zero
        // components get kLargest.
        const float tx = std::fabs(d.x) > kStepEpsilon ? ((d.x < 0.0f ? mn.x : mx.x) - p.x) * rx : kLargest;
        const float ty = std::fabs(d.y) > kStepEpsilon ? ((d.y < 0.0f ? mn.y : mx.y) - p.y) * ry : kLargest;
        const float tz = std::fabs(d.z) > kStepEpsilon ? ((d.z < 0.0f ? mn.z : mx.z) - p.z) * rz : kLargest;
        float t = 0.0f;
        // The smallest crossing wins, and ties favour z, then y. With tx = ty = 0.5 and tz = 0.8,
        // y steps.
        if (tx < ty) {
            if (tx < tz) {
                x += sx;
                t = tx;
            } else {
                z += sz;
                t = tz;
            }
        } else if (ty < tz) {
            y += sy;
            t = ty;
        } else {
            z += sz;
            t = tz;
        }
        // p moves to the boundary just crossed, ready for the next cell's exit distances.
        p = p + d * t;
        // Leaving the grid ends the walk, with the result of whatever was found on the way.
        if (x < 0 || y < 0 || z < 0 || x >= mVoxelGrid.GetXCells() || y >= mVoxelGrid.GetYCells() ||
            z >= mVoxelGrid.GetZCells())
            return found;
    }
}

// Keeps the nearest face in this cell that is hit from its front side.
bool SimRoom::CastRayFacesInCell(int32_t x, int32_t y, int32_t z, const Ray& ray, RayHit& local,
                                 const Vector3& origin) {
    local.mDistance = kLargest;
    const KOBModel* model = GetModel();
    const VoxelCell* cell = mVoxelGrid.GetCell(x, y, z);
    if (model == nullptr || cell == nullptr)
        return false;
    bool found = false;
    for (uint16_t index : cell->mFaces) {
        ModelFace* face = model->GetFace(index);
        // The mark is set before the validity checks, so a broken face is also passed over in
        // later cells.
        if (face == nullptr || face->mMark == sFaceMark)
            continue;
        face->mMark = sFaceMark;
        if (face->mPlane == nullptr || face->mCorners[0] == nullptr || face->mCorners[1] == nullptr ||
            face->mCorners[2] == nullptr)
            continue;
        const Vector3& a = *face->mCorners[0];
        const Vector3& n = face->mPlane->normal;
        // Only a face whose front the walk starts on can be hit.
        if (!(Vector3::Dot(a - ray.origin, n) < 0.0f))
            continue;
        Vector3 point;
        float t = 0.0f;
        // t < 0 rejects planes behind the walk's start.
        if (!IntersectRayPlane(ray, *face->mPlane, point, t) || t < 0.0f)
            continue;
        if (!PointInTriangle(point, a, *face->mCorners[1], *face->mCorners[2], n))
            continue;
        // Measured from the original origin, so the distance compares with object hits and with
        // hit.mDistance.
        const float distance = FastSqrt((origin - point).LengthSquared());
        if (distance < local.mDistance) {
            local.mNormal = n;
            local.mPoint = point;
            local.mDistance = distance;
            local.mFace = face;
            local.mObject = nullptr;
            local.mRoom = this;
            found = true;
        }
    }
    return found;
}

// Walks every object in the room. An object is marked only when its span covers the cell, so an
// object skipped here can still be tested in a later cell.
bool SimRoom::CastRayObjectsInCell(int32_t x, int32_t y, int32_t z, const Ray& ray, const Vector3& origin,
                                   RayHit& local) {
    local.mDistance = kLargest;
    bool found = false;
    for (auto* node = mSimObjects.Head(); node; node = node->Next()) {
        auto* object = dynamic_cast<SimObject*>(node->Item());
        if (object == nullptr)
            continue;
        const int32_t* c = object->mCells;
        if (x < c[0] || x > c[1] || y < c[2] || y > c[3] || z < c[4] || z > c[5])
            continue;
        if (object->mRayMark == sObjectMark)
            continue;
        object->mRayMark = sObjectMark;
        Vector3 point;
        Vector3 normal;
        float t = 0.0f;
        if (object->IntersectRay(ray.origin, ray.direction, origin, point, t, normal) &&
            t < local.mDistance) {
            local.mNormal = normal;
            local.mPoint = point;
            local.mDistance = t;
            local.mObject = object;
            local.mFace = nullptr;
            local.mRoom = this;
            found = true;
        }
    }
    return found;
}

bool SimRoom::WriteVoxelGrid(std::ostream& out) const {
    return mVoxelGrid.Write(out);
}

// Passes the face and portal counts the stored indices are read against; a room without a model
// gives zero faces.
bool SimRoom::ReadVoxelGrid(BoundedReader& in) {
    const KOBModel* model = GetModel();
    const uint32_t faces = model ? model->GetFaceCount() : 0;
    return mVoxelGrid.Read(in, faces, static_cast<uint32_t>(mPortals.Count()));
}

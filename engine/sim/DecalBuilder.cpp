/*
 * Builds decal geometry: a projected quad or a sphere splat is clipped against the faces of a
 * room's voxel grid or a model's triangles, and the pieces that survive become a one-part
 * LitModel. One shared builder holds the clip planes, projection axes and triangle list. Each
 * Project or Splat call resets them through BeginQuad or BeginSphere and feeds faces through the
 * Add*Face methods into ClipTriangle, which cuts each triangle plane by plane and stores what
 * stays inside. BuildModel then turns the stored pieces into the model. Debug helpers build and
 * draw a coloured model of a projection volume.
 */
#include "engine/sim/DecalBuilder.h"

#include "engine/scene/KOBModel.h"
#include "engine/scene/ModelFace.h"
#include "engine/scene/ModelManager.h"
#include "engine/scene/ModelMesh.h"
#include "engine/sim/VoxelGrid.h"
#include "foundation/Colour.h"
#include "foundation/FastSqrt.h"
#include "foundation/LogStream.h"
#include "foundation/maths/GeometricQueries.h"
#include "renderer/Renderer.h"
#include "renderer/Surface.h"

#include <algorithm>
#include <cmath>

namespace {

// Instance returns this object, so every caller shares its planes and triangle list, and a decal
// must be finished before the next is begun.
DecalBuilder gDecalBuilder;
// The model manager sets the builder's lift when it starts.
[[maybe_unused]] const bool gLiftRegistered = (ModelManager::SetDecalLiftField(&gDecalBuilder.mLift), true);

// The decal volume's planes face inward: the normal is (b - a) × (c - a), the reverse of what
// the maths library's FromPoints(a, b, c) takes, so the last two points are swapped. A plane of
// three points in a line keeps the raw cross product, as FromPoints leaves it.
void SetPlane(Plane& plane, const Vector3& a, const Vector3& b, const Vector3& c) {
    plane.FromPoints(a, c, b);
}

Vector3 Unit(const Vector3& v) {
    return v * FastInvSqrt(v.LengthSquared());
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
    Vector3 out;
    return Vector3::Cross(a, b, out);
}

float Evaluate(const Plane& plane, const Vector3& p) {
    // Positive on the side the normal faces, which ClipTriangle treats as inside.
    return Vector3::Dot(plane.normal, p) + plane.d;
}

// The point where the edge from `from` to `to` crosses the plane, given both distances.
DecalVertex Interpolate(const DecalVertex& from, const DecalVertex& to, float dFrom, float dTo) {
    // The fraction along the edge where the distance reaches zero: dFrom 2 and dTo -6 give 2 / 8 =
    // 0.25. ClipTriangle interpolates only between a vertex at or above zero and one below it, so
    // the divisor is never zero; the clamp keeps rounding from placing the point off the edge.
    const float s = std::clamp(dFrom / (dFrom - dTo), 0.0f, 1.0f);
    DecalVertex out;
    out.u = from.u + (to.u - from.u) * s;
    out.v = from.v + (to.v - from.v) * s;
    out.mPosition = from.mPosition + (to.mPosition - from.mPosition) * s;
    out.mProjected = from.mProjected + (to.mProjected - from.mProjected) * s;
    return out;
}

// mProjected is left at its default: sphere corners carry u and v directly, and clipping reads
// only the position.
DecalVertex Corner(const Vector3& position, float u, float v) {
    DecalVertex out;
    out.u = u;
    out.v = v;
    out.mPosition = position;
    return out;
}

// White tints every decal and the debug volume's first ring; red and blue mark its second and far
// rings.
const Colour kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Colour kNearRing(1.0f, 0.0f, 0.0f, 1.0f);
const Colour kFarRing(0.0f, 0.0f, 1.0f, 1.0f);
// How far the second ring of a debug volume stands from the first.
constexpr float kDebugRingDistance = 100.0f;
// A face this close to horizontal orients its sphere mark by the x axis instead of the y axis.
constexpr float kNearlyHorizontal = 0.95f;

} // namespace

DecalBuilder::DecalBuilder() {
    // Sized for the quad's planes 0 to 5; mPlaneCount, set by BeginQuad or BeginSphere, limits how
    // many of them ClipTriangle tests.
    mPlanes.SetSize(kQuadPlaneCount);
    for (Plane& plane : mPlanes)
        plane = Plane(Vector3(0.0f, 0.0f, 1.0f), 0.0f);
}

DecalBuilder& DecalBuilder::Instance() {
    return gDecalBuilder;
}

bool DecalBuilder::BeginQuad(const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& c3,
                             const Vector3& direction, float depth) {
    mTriangleCount = 0;
    mOverflow = false;
    // AddFaceTriangle lifts each face point toward this centre by mLift, which keeps the decal off
    // the surface it covers.
    mProjectorCentre = (c0 + c1 + c2 + c3) * 0.25f;
    const Vector3 far = direction * depth;
    // The four side planes each pass through one quad edge and along direction, so together they
    // bound a prism parallel to the projection.
    SetPlane(mPlanes[0], c0, c1, c0 + direction);
    SetPlane(mPlanes[1], c1, c2, c1 + direction);
    SetPlane(mPlanes[2], c2, c3, c2 + direction);
    SetPlane(mPlanes[3], c3, c0, c3 + direction);
    // Plane 4 passes through the quad's own corners and serves as the surface the face points are
    // projected onto. Plane 5 is the far cap, depth along direction.
    SetPlane(mPlanes[4], c1, c0, c2);
    SetPlane(mPlanes[5], c0 + far, c1 + far, c2 + far);
    mPlaneCount = kQuadPlaneCount;
    mCorner0 = c0;
    mDirection = direction;
    // u and v run along the edges c0 to c1 and c0 to c3. With c0 at the origin, c1 at (4,0,0) and
    // c3 at (0,0,2), the lengths are 4 and 2, so a point projected to (1,0,1) gets u 0.25 and v
    // 0.5.
    mAxisU = Unit(c1 - c0);
    mAxisV = Unit(c3 - c0);
    mLengthU = Vector3::Dot(c1 - c0, mAxisU);
    mLengthV = Vector3::Dot(c3 - c0, mAxisV);
    // A quad with a degenerate edge c0 to c1 or c0 to c3 gives false and the callers make no
    // decal, which keeps AddFaceTriangle from dividing by a zero length.
    return mLengthU > 0.0f && mLengthV > 0.0f;
}

void DecalBuilder::BeginSphere() {
    mTriangleCount = 0;
    mOverflow = false;
    // Only the plane count changes here: AddSphereFace sets planes 0 to 2 afresh for each face
    // before it clips.
    mPlaneCount = kSpherePlaneCount;
}

void DecalBuilder::AddQuadFace(const Vector3& a, const Vector3& b, const Vector3& c, const Plane& plane) {
    // Only faces whose normal points against the projection direction take the decal; faces seen
    // from behind or edge-on are skipped.
    if (Vector3::Dot(plane.normal, mDirection) < 0.0f)
        AddFaceTriangle(a, b, c);
}

void DecalBuilder::AddFaceTriangle(const Vector3& a, const Vector3& b, const Vector3& c) {
    DecalTriangle triangle;
    const Vector3* corners[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        DecalVertex& vertex = triangle.mCorners[k];
        // Each corner is pulled mLift toward the projector centre.
        vertex.mPosition = *corners[k] + Unit(mProjectorCentre - *corners[k]) * mLift;
        // The coordinates come from the lifted point, which is what the quad's sides cut: taken
        // from the face's own point they would run past 0 and 1 where a piece meets a side.
        mPlanes[4].ProjectPoint(vertex.mProjected, vertex.mPosition);
        const Vector3 offset = vertex.mProjected - mCorner0;
        // Measured along the quad's edges in units of their lengths, so the quad spans 0 to 1 on
        // each axis.
        vertex.u = Vector3::Dot(offset, mAxisU) / mLengthU;
        vertex.v = Vector3::Dot(offset, mAxisV) / mLengthV;
    }
    ClipTriangle(triangle, 0);
}

void DecalBuilder::AddSphereFace(const Vector3& a, const Vector3& b, const Vector3& c, const Plane& plane,
                                 const Vector3& centre, float radius, bool roomBuild) {
    const Vector3& n = plane.normal;
    // A room face is used only when the centre lies on the side its normal faces, found by testing
    // its first corner; a model face is taken from either side.
    if (roomBuild && !(Vector3::Dot(a - centre, n) < 0.0f))
        return;
    Vector3 foot;
    ProjectPointOnPlane(foot, centre, n, plane.d);
    const float distanceSquared = (foot - centre).LengthSquared();
    const float radiusSquared = radius * radius;
    // A plane at or beyond the radius gets no mark, and the negated test also rejects a NaN
    // distance.
    if (!(distanceSquared < radiusSquared))
        return;
    // Half the side of the mark's square is the radius of the circle the sphere cuts from the
    // plane: radius 5 at distance 3 gives 4, a square 8 across.
    const float half = FastSqrt(radiusSquared - distanceSquared);

    // The chosen axis, projected onto the plane, gives the square's t direction. With n near the y
    // axis, the y axis would project almost onto the foot, so the x axis is used instead.
    const Vector3& reference =
        std::fabs(Vector3::Dot(Vector3::UnitY, n)) > kNearlyHorizontal ? Vector3::UnitX : Vector3::UnitY;
    Vector3 tip;
    ProjectPointOnPlane(tip, centre + reference, n, plane.d);
    const Vector3 t = Unit(tip - foot) * half;
    // s is at right angles to both n and t, so t and s span a square in the plane, centred on the
    // foot and 2 × half across.
    const Vector3 s = Unit(Cross(n, tip - foot)) * half;

    Vector3 q[4] = {foot - t - s, foot + t - s, foot + t + s, foot - t + s};
    // The mark is lifted toward the sphere's centre, as the quad's points are lifted toward the
    // projector centre.
    for (Vector3& corner : q)
        corner = corner + Unit(centre - corner) * mLift;

    // Three planes through the face's edges, each containing the normal, clip the square to the
    // face's outline.
    SetPlane(mPlanes[0], a, b, a + n);
    SetPlane(mPlanes[1], b, c, b + n);
    SetPlane(mPlanes[2], c, a, c + n);

    DecalTriangle first;
    // Two triangles cover the square with u and v from 0 to 1 at its corners; clipping
    // interpolates them at the cut points.
    first.mCorners[0] = Corner(q[0], 0.0f, 0.0f);
    first.mCorners[1] = Corner(q[1], 1.0f, 0.0f);
    first.mCorners[2] = Corner(q[2], 1.0f, 1.0f);
    ClipTriangle(first, 0);
    DecalTriangle second;
    second.mCorners[0] = Corner(q[0], 0.0f, 0.0f);
    second.mCorners[1] = Corner(q[2], 1.0f, 1.0f);
    second.mCorners[2] = Corner(q[3], 0.0f, 1.0f);
    ClipTriangle(second, 0);
}

void DecalBuilder::ClipTriangle(const DecalTriangle& triangle, int32_t planeIndex) {
    // Past the last plane the piece lies inside every plane and is kept.
    if (planeIndex >= mPlaneCount) {
        AddTriangle(triangle);
        return;
    }
    const Plane& plane = mPlanes[planeIndex];
    const DecalVertex* v = triangle.mCorners;
    float d[3];
    bool inside[3];
    int insideCount = 0;
    for (int k = 0; k < 3; ++k) {
        d[k] = Evaluate(plane, v[k].mPosition);
        // A vertex on the plane counts as inside, so a triangle that only touches the plane from
        // inside passes whole.
        inside[k] = d[k] >= 0.0f;
        insideCount += inside[k] ? 1 : 0;
    }
    if (insideCount == 3) {
        ClipTriangle(triangle, planeIndex + 1);
        return;
    }
    // Wholly outside: nothing of this triangle survives.
    if (insideCount == 0)
        return;
    // The one vertex on its own side of the plane.
    const bool lonelyInside = insideCount == 1;
    int k = 0;
    // k is the lonely vertex; next and previous follow the triangle's order, so every piece keeps
    // the original winding.
    while (inside[k] != lonelyInside)
        ++k;
    const int next = (k + 1) % 3;
    const int previous = (k + 2) % 3;
    // One vertex inside: the kept part is a smaller triangle at that vertex.
    if (lonelyInside) {
        DecalTriangle piece;
        piece.mCorners[0] = v[k];
        piece.mCorners[1] = Interpolate(v[k], v[next], d[k], d[next]);
        piece.mCorners[2] = Interpolate(v[k], v[previous], d[k], d[previous]);
        ClipTriangle(piece, planeIndex + 1);
        return;
    }
    // Two vertices inside: the kept part is a quadrilateral, split into two triangles along the
    // line from fromPrevious to next. Each piece goes on to the next plane, so one face can end up
    // as several pieces.
    const DecalVertex fromPrevious = Interpolate(v[previous], v[k], d[previous], d[k]);
    const DecalVertex fromNext = Interpolate(v[next], v[k], d[next], d[k]);
    DecalTriangle first;
    first.mCorners[0] = fromPrevious;
    first.mCorners[1] = fromNext;
    first.mCorners[2] = v[next];
    ClipTriangle(first, planeIndex + 1);
    DecalTriangle second;
    second.mCorners[0] = fromPrevious;
    second.mCorners[1] = v[next];
    second.mCorners[2] = v[previous];
    ClipTriangle(second, planeIndex + 1);
}

void DecalBuilder::AddTriangle(const DecalTriangle& triangle) {
    // Once the limit is reached the decal is flagged, and BuildModel drops it whole; further
    // pieces are ignored.
    if (mTriangleCount >= kMaxTriangles) {
        mOverflow = true;
        return;
    }
    // The array keeps its size between decals, so it grows only when a decal has more pieces than
    // any before it; mTriangleCount counts the current ones.
    if (mTriangleCount >= mTriangles.Count()) {
        // Still whole steps of 20, but as many as the array holds, so that a large decal copies
        // the array a few times rather than once per 20 pieces.
        if (mTriangleCount >= mTriangles.Capacity())
            mTriangles.SetGrowStep(std::max(kTriangleGrowStep, mTriangles.Capacity()));
        // If growing fails, the piece is dropped without setting the overflow flag.
        if (!mTriangles.SetSize(mTriangleCount + 1))
            return;
    }
    mTriangles[mTriangleCount++] = triangle;
}

std::unique_ptr<LitModel> DecalBuilder::BuildModel() {
    if (mOverflow) {
        Log() << "DecalBuilder: the decal has more than " << kMaxTriangles
              << " pieces, more than 16-bit indices reach; none is made\n";
        Log().Emit();
        return nullptr;
    }
    // Pieces share no corners: n pieces make 3n vertices with indices 0 to 3n - 1, all of which
    // must fit the 16-bit indices.
    const int32_t n = mTriangleCount;
    if (n == 0)
        return nullptr;
    const int32_t corners = 3 * n;
    auto model = std::make_unique<LitModel>();
    auto part = std::make_unique<ModelMesh>();
    // If any allocation fails, no model is returned, and the unique_ptrs free the model and part.
    if (!model->mVertexRecords.SetSize(corners) || !part->mColours.SetSize(corners) ||
        !part->mTexCoords.SetSize(corners) || !part->mModelIndices.SetSize(corners) ||
        !part->mPartIndices.SetSize(corners) || !part->mPlanes.SetSize(n))
        return nullptr;
    // A single layer without normals: the decal is textured by u and v and coloured white.
    part->mVertexCount = static_cast<uint32_t>(corners);
    part->mPartVertexCount = static_cast<uint32_t>(corners);
    part->mLayerCount = 1;
    part->mHasNormals = 0;
    part->mTriangleCount = static_cast<uint32_t>(n);
    for (int32_t t = 0; t < n; ++t) {
        const DecalTriangle& triangle = mTriangles[t];
        for (int32_t j = 0; j < 3; ++j) {
            const int32_t corner = 3 * t + j;
            const DecalVertex& vertex = triangle.mCorners[j];
            model->mVertexRecords[corner].mPosition = vertex.mPosition;
            part->mColours[corner] = kWhite;
            part->mTexCoords[corner] = TexCoord{vertex.u, vertex.v};
            // Model and part indices are the same, since the one part holds every vertex of the
            // model.
            part->mModelIndices[corner] = static_cast<uint16_t>(corner);
            part->mPartIndices[corner] = static_cast<uint16_t>(corner);
        }
        // Normal (p - q) × (r - q) for corners p, q, r: the face's own facing.
        const Vector3& p = triangle.mCorners[0].mPosition;
        const Vector3& q = triangle.mCorners[1].mPosition;
        const Vector3& r = triangle.mCorners[2].mPosition;
        SetPlane(part->mPlanes[t], q, p, r);
    }
    // Prepared in the same way GetModelCopy prepares a clone, after the part has been added.
    model->AddPart(std::move(part));
    model->ComputeBounds();
    model->ComputePartStateChanges();
    model->BuildPartVertexLists();
    return model;
}

template <typename Visit>
void DecalBuilder::VisitRoomFaces(const VoxelGrid& grid, KOBModel& model, uint32_t stamp, const int32_t lo[3],
                                  const int32_t hi[3], Visit visit) {
    // Walks every cell of the inclusive index box; a null cell is skipped.
    for (int32_t x = lo[0]; x <= hi[0]; ++x) {
        for (int32_t y = lo[1]; y <= hi[1]; ++y) {
            for (int32_t z = lo[2]; z <= hi[2]; ++z) {
                const VoxelCell* cell = grid.GetCell(x, y, z);
                if (cell == nullptr)
                    continue;
                for (const uint16_t index : cell->mFaces) {
                    ModelFace* face = model.GetFace(index);
                    // A face listed in several cells is visited only once per call, so the caller
                    // must pass a stamp that no face holds yet.
                    if (face == nullptr || face->mMark == stamp)
                        continue;
                    // The mark is set before the texture and corner checks, so a face rejected
                    // here is not examined again in this call.
                    face->mMark = stamp;
                    // Only a plain or mipmapped texture takes a mark.
                    if (face->mTexture != nullptr && face->mTexture->mMaterialFlags > 1)
                        continue;
                    if (face->mCorners[0] == nullptr || face->mCorners[1] == nullptr ||
                        face->mCorners[2] == nullptr || face->mPlane == nullptr)
                        continue;
                    visit(*face->mCorners[0], *face->mCorners[1], *face->mCorners[2], *face->mPlane);
                }
            }
        }
    }
}

std::unique_ptr<LitModel> DecalBuilder::ProjectOntoRoom(const VoxelGrid& grid, KOBModel& model,
                                                        uint32_t stamp, const Vector3& c0, const Vector3& c1,
                                                        const Vector3& c2, const Vector3& c3,
                                                        const Vector3& direction, float depth) {
    if (!BeginQuad(c0, c1, c2, c3, direction, depth) || !grid.HasCells())
        return nullptr;
    // The eight corners of the projection volume, near and far, bound the cells to visit: the
    // index box is their minimum and maximum on each axis.
    const Vector3 far = direction * depth;
    const Vector3 points[8] = {c0, c1, c2, c3, c0 + far, c1 + far, c2 + far, c3 + far};
    int32_t lo[3] = {0, 0, 0};
    int32_t hi[3] = {0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        int32_t index[3] = {0, 0, 0};
        grid.GetCellIndices(points[i], index[0], index[1], index[2]);
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = i == 0 ? index[axis] : std::min(lo[axis], index[axis]);
            hi[axis] = i == 0 ? index[axis] : std::max(hi[axis], index[axis]);
        }
    }
    VisitRoomFaces(grid, model, stamp, lo, hi,
                   [this](const Vector3& a, const Vector3& b, const Vector3& c, const Plane& plane) {
                       AddQuadFace(a, b, c, plane);
                   });
    // BuildModel gives null when no piece survived or the pieces overflowed.
    return BuildModel();
}

std::unique_ptr<LitModel> DecalBuilder::SplatOntoRoom(const VoxelGrid& grid, KOBModel& model, uint32_t stamp,
                                                      const Vector3& centre, float radius) {
    // The reset comes before the grid check, so the builder is cleared even when the grid is
    // empty.
    BeginSphere();
    if (!grid.HasCells())
        return nullptr;
    int32_t lo[3] = {0, 0, 0};
    int32_t hi[3] = {0, 0, 0};
    grid.GetCellRange(centre, radius, lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
    VisitRoomFaces(grid, model, stamp, lo, hi,
                   [&](const Vector3& a, const Vector3& b, const Vector3& c, const Plane& plane) {
                       // roomBuild true: a room face takes the mark only if the centre is on its
                       // front side.
                       AddSphereFace(a, b, c, plane, centre, radius, true);
                   });
    return BuildModel();
}

template <typename Visit>
void DecalBuilder::VisitModelTriangles(const LitModel& model, Visit visit) {
    // Every index is checked against the vertex record count and each part's counts against its
    // arrays, so a part whose tables disagree is skipped and a bad triangle is passed over.
    const uint32_t records = static_cast<uint32_t>(model.mVertexRecords.Count());
    for (uint32_t p = 0; p < model.GetPartCount(); ++p) {
        const ModelMesh* part = model.GetPart(p);
        // Parts without face planes are skipped, because the planes decide how a face meets the
        // decal.
        if (part == nullptr || part->mHasPlanes == 0)
            continue;
        const uint64_t triangles = part->mTriangleCount;
        // The product 3 × triangles is computed in 64 bits, so it cannot wrap.
        if (triangles > static_cast<uint64_t>(part->mPlanes.Count()) ||
            3 * triangles > static_cast<uint64_t>(part->mModelIndices.Count()))
            continue;
        for (uint32_t t = 0; t < triangles; ++t) {
            const uint16_t* index = &part->mModelIndices[static_cast<int32_t>(3 * t)];
            if (index[0] >= records || index[1] >= records || index[2] >= records)
                continue;
            visit(model.mVertexRecords[index[0]].mPosition, model.mVertexRecords[index[1]].mPosition,
                  model.mVertexRecords[index[2]].mPosition, part->mPlanes[static_cast<int32_t>(t)]);
        }
    }
}

std::unique_ptr<LitModel> DecalBuilder::ProjectOntoModel(const LitModel& model, const Vector3& c0,
                                                         const Vector3& c1, const Vector3& c2,
                                                         const Vector3& c3, const Vector3& direction,
                                                         float depth) {
    if (!BeginQuad(c0, c1, c2, c3, direction, depth))
        return nullptr;
    VisitModelTriangles(model, [this](const Vector3& a, const Vector3& b, const Vector3& c,
                                      const Plane& plane) { AddQuadFace(a, b, c, plane); });
    return BuildModel();
}

std::unique_ptr<LitModel> DecalBuilder::SplatOntoModel(const LitModel& model, const Vector3& centre,
                                                       float radius) {
    BeginSphere();
    VisitModelTriangles(model, [&](const Vector3& a, const Vector3& b, const Vector3& c, const Plane& plane) {
        // roomBuild false: a model face takes the mark whichever side of it the centre lies on, as
        // long as the plane lies within the radius.
        AddSphereFace(a, b, c, plane, centre, radius, false);
    });
    return BuildModel();
}

Vector3& DecalBuilder::LiftPointFromPlane(Vector3& out, const Vector3& point, const Vector3& normal,
                                          float d) const {
    // Unlike the decal points, which are pulled toward a centre, this point is lifted along the
    // plane's normal.
    ProjectPointOnPlane(out, point, normal, d);
    out = out + normal * mLift;
    return out;
}

void DecalBuilder::BuildDebugModel(const Vector3* positions, const Colour* colours, int32_t vertexCount,
                                   const uint16_t* corners, int32_t triangleCount) {
    // Each debug vertex is both a model vertex and a part vertex, and the corners index both in
    // the same way, as in BuildModel.
    mDebugVolume.ClearParts();
    mDebugVolume.mVertexRecords.SetSize(vertexCount);
    for (int32_t i = 0; i < vertexCount; ++i)
        mDebugVolume.mVertexRecords[i].mPosition = positions[i];
    auto part = std::make_unique<ModelMesh>();
    const int32_t cornerCount = 3 * triangleCount;
    part->mColours.SetSize(vertexCount);
    part->mTexCoords.SetSize(vertexCount);
    part->mModelIndices.SetSize(cornerCount);
    part->mPartIndices.SetSize(cornerCount);
    part->mPlanes.SetSize(triangleCount);
    part->mVertexCount = static_cast<uint32_t>(vertexCount);
    part->mPartVertexCount = static_cast<uint32_t>(vertexCount);
    part->mLayerCount = 1;
    part->mHasNormals = 0;
    part->mTriangleCount = static_cast<uint32_t>(triangleCount);
    for (int32_t i = 0; i < vertexCount; ++i)
        part->mColours[i] = colours[i];
    for (int32_t k = 0; k < cornerCount; ++k) {
        part->mModelIndices[k] = corners[k];
        part->mPartIndices[k] = corners[k];
    }
    // Same argument order as BuildModel, giving the normal (p - q) × (r - q) for corners p, q and
    // r.
    for (int32_t t = 0; t < triangleCount; ++t)
        SetPlane(part->mPlanes[t], positions[corners[3 * t + 1]], positions[corners[3 * t]],
                 positions[corners[3 * t + 2]]);
    mDebugVolume.AddPart(std::move(part));
    mDebugVolume.ComputeBounds();
    // The layer-colour mode attribute is attached only when a renderer exists.
    if (gRenderer != nullptr)
        mDebugVolume.AddAttribute(
            gRenderer->GetColorModeAttribute(ColourMode::LayerColour, Colour(0.0f, 0.0f, 0.0f, 1.0f), 1.0f));
    // DrawDebugVolume draws nothing until a volume has been built at least once.
    mDebugVolumeBuilt = true;
    mDebugVolume.SortPartsByTexture();
    mDebugVolume.ComputePartStateChanges();
    mDebugVolume.BuildPartVertexLists();
}

void DecalBuilder::BuildDebugQuadVolume(const Vector3& c0, const Vector3& c1, const Vector3& c2,
                                        const Vector3& c3, const Vector3& direction, float depth) {
    // Three rings of four vertices: the quad's corners, a ring kDebugRingDistance along direction,
    // and the far ring at depth.
    const Vector3 corners[4] = {c0, c1, c2, c3};
    Vector3 positions[12];
    Colour colours[12];
    for (int i = 0; i < 4; ++i) {
        positions[i] = corners[i];
        colours[i] = kWhite;
        positions[4 + i] = corners[i] + direction * kDebugRingDistance;
        colours[4 + i] = kNearRing;
        positions[8 + i] = corners[i] + direction * depth;
        colours[8 + i] = kFarRing;
    }
    uint16_t triangles[10 * 3];
    int k = 0;
    // Each side is a quad from the corner ring to the second ring, split in two: for i = 3, j = 0,
    // giving (3, 0, 4) and (3, 4, 7).
    for (uint16_t i = 0; i < 4; ++i) {
        const uint16_t j = static_cast<uint16_t>((i + 1) % 4);
        const uint16_t side[6] = {i,
                                  j,
                                  static_cast<uint16_t>(4 + j),
                                  i,
                                  static_cast<uint16_t>(4 + j),
                                  static_cast<uint16_t>(4 + i)};
        for (uint16_t corner : side)
            triangles[k++] = corner;
    }
    // Two triangles close the far ring, and no faces join it to the second ring, so 4 × 2 + 2 = 10
    // triangles.
    const uint16_t farRing[6] = {8, 9, 10, 8, 10, 11};
    for (uint16_t corner : farRing)
        triangles[k++] = corner;
    BuildDebugModel(positions, colours, 12, triangles, 10);
}

void DecalBuilder::BuildDebugTriangleVolume(const Vector3& a, const Vector3& b, const Vector3& c,
                                            const Vector3& direction) {
    // Built like the quad volume with three corners and no far ring: 3 × 2 = 6 side triangles over
    // 6 vertices.
    const Vector3 corners[3] = {a, b, c};
    Vector3 positions[6];
    Colour colours[6];
    for (int i = 0; i < 3; ++i) {
        positions[i] = corners[i];
        colours[i] = kWhite;
        positions[3 + i] = corners[i] + direction * kDebugRingDistance;
        colours[3 + i] = kNearRing;
    }
    uint16_t triangles[6 * 3];
    int k = 0;
    for (uint16_t i = 0; i < 3; ++i) {
        const uint16_t j = static_cast<uint16_t>((i + 1) % 3);
        const uint16_t side[6] = {i,
                                  j,
                                  static_cast<uint16_t>(3 + j),
                                  i,
                                  static_cast<uint16_t>(3 + j),
                                  static_cast<uint16_t>(3 + i)};
        for (uint16_t corner : side)
            triangles[k++] = corner;
    }
    BuildDebugModel(positions, colours, 6, triangles, 6);
}

void DecalBuilder::DrawDebugVolume(Camera& camera) {
    if (mDebugVolumeBuilt)
        mDebugVolume.Draw(camera);
}

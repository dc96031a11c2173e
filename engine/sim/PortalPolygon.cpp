/*
 * Derives a planar portal polygon's geometry from its corner list and answers point queries
 * against it. Set copies the corners and, only when there are at least three, takes the plane from
 * the first three corners and the axis that the 2D edge lines drop. It then builds the edge lines
 * and then the box and footprint; both steps read that plane. Contains works on the projected edge
 * lines and DistanceToPlane on the plane. Every query treats a count of 0 as no polygon.
 */
#include "engine/sim/PortalPolygon.h"

#include "foundation/GameSettings.h"

#include <algorithm>
#include <cmath>

namespace {
// A normal whose x and z parts are both within this counts as horizontal, and its footprint stays
// the box diagonal.
constexpr float kFlatTolerance = 0.0001f;

// A zero vector comes back unchanged rather than dividing by zero, so a degenerate footprint gets
// direction (0, 0).
Vector2 Unit(const Vector2& v) {
    const float length = std::sqrt(v.LengthSquared());
    return length > 0.0f ? Vector2(v.x / length, v.y / length) : v;
}
} // namespace

void PortalPolygon::Set(int32_t count, const Vector3* points) {
    // The arrays are dropped too, so GetEdge and the queries never see corners from an earlier
    // Set.
    if (count < kMinPoints || points == nullptr) {
        mCount = 0;
        mPoints.reset();
        mEdges.reset();
        mEdgeSides.reset();
        return;
    }
    mCount = count;
    mPoints = std::make_unique<Vector3[]>(static_cast<size_t>(count));
    std::copy(points, points + count, mPoints.get());
    // The dominant axis must be set before ComputeEdges, since Project reads it.
    mNormal = TriangleNormal(mPoints[0], mPoints[1], mPoints[2]);
    mOffset = Vector3::Dot(mNormal, mPoints[0]);
    mDominantAxis = DominantAxis(mNormal);
    ComputeEdges();
    ComputeBoxAndFootprint();
}

void PortalPolygon::Project(const Vector3& p, float& u, float& v) const {
    // The coordinate named by the dominant axis is dropped: 2 keeps (x, y), 1 keeps (x, z),
    // anything else keeps (y, z).
    switch (mDominantAxis) {
    case 2:
        u = p.x;
        v = p.y;
        break;
    case 1:
        u = p.x;
        v = p.z;
        break;
    default:
        u = p.y;
        v = p.z;
        break;
    }
}

void PortalPolygon::ComputeEdges() {
    mEdges = std::make_unique<EdgeLine2D[]>(static_cast<size_t>(mCount));
    mEdgeSides = std::make_unique<int32_t[]>(static_cast<size_t>(mCount));
    for (int32_t i = 0; i < mCount; ++i) {
        float u0, v0, u1, v1, u2, v2;
        Project(mPoints[i], u0, v0);
        Project(mPoints[(i + 1) % mCount], u1, v1);
        Project(mPoints[(i + 2) % mCount], u2, v2);
        EdgeLine2D& edge = mEdges[i];
        edge.Set(u0, v0, u1, v1);
        // The edge runs from corner i to corner i + 1, and the corner after it marks the inner
        // side that Contains compares against.
        edge.mSide = EdgeLine2D::Side(u2, v2, edge, 0.0f);
        mEdgeSides[i] = 0;
    }
}

void PortalPolygon::ComputeBoxAndFootprint() {
    const Vector3& p0 = mPoints[0];
    const Vector3& p1 = mPoints[1];
    mMin = Vector3(std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::min(p0.z, p1.z));
    mMax = Vector3(std::max(p0.x, p1.x), std::max(p0.y, p1.y), std::max(p0.z, p1.z));
    const Vector3& first = p0.x < p1.x ? p0 : p1;
    const Vector3& second = p0.x < p1.x ? p1 : p0;
    mFootprintStart = Vector2(first.x, first.z);
    mFootprintEnd = Vector2(second.x, second.z);

    const float nx = mNormal.x;
    const float nz = mNormal.z;
    const bool flat = std::fabs(nx) <= kFlatTolerance && std::fabs(nz) <= kFlatTolerance;
    // Opposite signs of the normal's x and z pick the diagonal whose z rises with x.
    const bool lowFirst = (nx < 0.0f && nz > 0.0f) || (nx > 0.0f && nz < 0.0f);
    for (int32_t i = 2; i < mCount; ++i) {
        const Vector3& p = mPoints[i];
        mMin = Vector3(std::min(mMin.x, p.x), std::min(mMin.y, p.y), std::min(mMin.z, p.z));
        mMax = Vector3(std::max(mMax.x, p.x), std::max(mMax.y, p.y), std::max(mMax.z, p.z));
        // The footprint is rebuilt from the whole box on every pass, so only the last corner's
        // pass decides it.
        mFootprintStart = Vector2(mMin.x, lowFirst ? mMin.z : mMax.z);
        mFootprintEnd = Vector2(mMax.x, lowFirst ? mMax.z : mMin.z);
        if (flat)
            continue;
        // Along the polygon's horizontal direction: up x normal, pointing to +x.
        const Vector3& up = GameSettings::Instance().mUpVector;
        Vector3 across;
        Vector3::Cross(up, mNormal, across);
        Vector2 t = Unit(Vector2(across.x, across.z));
        if (nx < 0.0f)
            t = -t;
        // The box diagonal is projected onto the wall's direction. For t = (0.6, 0.8) and a box 3
        // wide in x and 4 in z, the diagonal (3, 4) gives a length of 5, laid out centred on the
        // box.
        const float length = std::fabs((mFootprintEnd - mFootprintStart).Dot(t));
        const Vector2 centre((mMin.x + mMax.x) * 0.5f, (mMin.z + mMax.z) * 0.5f);
        mFootprintStart = centre - t * (length * 0.5f);
        mFootprintEnd = centre + t * (length * 0.5f);
    }
    mFootprintDirection = Unit(mFootprintEnd - mFootprintStart);
    mBottom = mMin.y;
}

Vector3 PortalPolygon::GetCentre() const {
    if (mCount == 0)
        return Vector3(0.0f, 0.0f, 0.0f);
    Vector3 sum(0.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < mCount; ++i)
        sum = sum + mPoints[i];
    Vector3 centre = sum * (1.0f / static_cast<float>(mCount));
    // A polygon whose dominant axis is 1 keeps its average height.
    if (mDominantAxis != 1)
        centre.y = mBottom;
    return centre;
}

bool PortalPolygon::Contains(const Vector3& point) const {
    if (mCount == 0)
        return false;
    float u, v;
    Project(point, u, v);
    for (int32_t i = 0; i < mCount; ++i) {
        // A point on an edge line passes that edge, so corners and borders count as inside.
        // Distance from the plane is never tested here.
        const int32_t side = EdgeLine2D::Side(u, v, mEdges[i], 0.0f);
        if (side != EdgeLine2D::kOnLine && side != mEdges[i].mSide)
            return false;
    }
    return true;
}

float PortalPolygon::DistanceToPlane(const Vector3& point) const {
    if (mCount == 0)
        return 0.0f;
    // The result is signed. With normal (0, 1, 0), a first corner at y = 2 and the point at y = 5,
    // it gives -3.
    return Vector3::Dot(mPoints[0] - point, mNormal);
}

bool PortalPolygon::GetPoint(int32_t index, Vector3& out) const {
    // On a bad index, out is left untouched.
    if (index < 0 || index >= mCount)
        return false;
    out = mPoints[index];
    return true;
}

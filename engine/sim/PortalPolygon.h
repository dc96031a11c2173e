#pragma once

#include "engine/sim/SurfaceGeometry.h"
#include "foundation/maths/Vector2.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <memory>

// A portal's planar polygon: its corners, plane, edge lines in the plane of the two axes the
// normal leans on least, its box and its footprint on the floor.
class PortalPolygon {
public:
    static constexpr int32_t kMinPoints = 3;

    PortalPolygon() = default;
    PortalPolygon(const PortalPolygon&) = delete;
    PortalPolygon& operator=(const PortalPolygon&) = delete;
    virtual ~PortalPolygon() = default;

    // Fewer than three points make no polygon: the count stays 0 so that nothing reads the
    // missing arrays.
    void Set(int32_t count, const Vector3* points);

    // The points' average; a polygon that is not horizontal is centred at its bottom height.
    Vector3 GetCentre() const;
    bool Contains(const Vector3& point) const;
    float DistanceToPlane(const Vector3& point) const;
    bool GetPoint(int32_t index, Vector3& out) const;

    int32_t GetCount() const { return mCount; }
    const Vector3& GetNormal() const { return mNormal; }
    float GetOffset() const { return mOffset; }
    int32_t GetDominantAxis() const { return mDominantAxis; }
    float GetBottom() const { return mBottom; }
    const Vector3& GetMin() const { return mMin; }
    const Vector3& GetMax() const { return mMax; }
    const Vector2& GetFootprintStart() const { return mFootprintStart; }
    const Vector2& GetFootprintEnd() const { return mFootprintEnd; }
    const Vector2& GetFootprintDirection() const { return mFootprintDirection; }
    const EdgeLine2D& GetEdge(int32_t index) const { return mEdges[index]; }

private:
    // The point in the plane of the edge lines.
    void Project(const Vector3& p, float& u, float& v) const;
    void ComputeEdges();
    void ComputeBoxAndFootprint();

    int32_t mCount = 0;
    std::unique_ptr<Vector3[]> mPoints;
    Vector3 mNormal{0.0f, 0.0f, 0.0f};
    float mOffset = 0.0f;
    std::unique_ptr<EdgeLine2D[]> mEdges;
    std::unique_ptr<int32_t[]> mEdgeSides;
    int32_t mDominantAxis = 0;
    float mBottom = 0.0f;
    Vector3 mMin{0.0f, 0.0f, 0.0f};
    Vector3 mMax{0.0f, 0.0f, 0.0f};
    Vector2 mFootprintStart;
    Vector2 mFootprintEnd;
    Vector2 mFootprintDirection;
};

#pragma once

#include "foundation/GrowArray.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class ModelFace;
class WallSegment;

// One side of a wall polygon, with the parametric form the strip cutter reads heights from.
struct PolygonEdge {
    PolygonEdge() = default;
    PolygonEdge(const Vector3& from, const Vector3& to) { Set(from, to); }

    // Both end points, then the parametric fields from them.
    void Set(const Vector3& from, const Vector3& to);
    // y on the edge's line at x; the edge must not be upright in x.
    float HeightAt(float x) const { return y0 + (x - x0) / dx * dy; }
    // Whether the edge runs across the slab [lo, hi] in x; an edge of one x spans nothing.
    bool SpansSlab(float lo, float hi) const;

    Vector3 start{0.0f, 0.0f, 0.0f};
    Vector3 end{0.0f, 0.0f, 0.0f};
    float dx = 0.0f, x0 = 0.0f, dy = 0.0f, y0 = 0.0f, dz = 0.0f, z0 = 0.0f;
    // The merge stamp with which the edge was last found shared; 0 when made.
    uint32_t stamp = 0;
};

// Coplanar wall faces merged along their shared edges into one boundary.
struct WallPolygon {
    // Same plane within 1 unit of offset and 0.05 radians of normal.
    static bool AreCoplanar(const WallPolygon& p, const WallPolygon& q);
    // Joins consecutive collinear edges; polygons of fewer than 4 edges stay as they are.
    // True when something was joined.
    bool Simplify();

    Vector3 normal{0.0f, 0.0f, 1.0f};
    float d = 0.0f;
    std::vector<PolygonEdge> edges;
    uint32_t flags = 0;
};

// A quadrilateral upright slice of a wall polygon, in world space, corners in loop order.
struct CollisionStrip {
    Vector3 normal{0.0f, 0.0f, 1.0f};
    float d = 0.0f;
    Vector3 corners[4];
    uint32_t flags = 0;
};

// Turns a room's wall faces into wall segments: faces of one plane and one group's flags that
// share edges become one polygon, each polygon is cut into vertical strips, and each strip
// becomes one segment.
class WallConsolidator {
public:
    using PolygonList = std::list<std::unique_ptr<WallPolygon>>;

    // The face's plane through its corners taken c, b, a, turned round (the corners taken a, b, c)
    // where it faces against the face's stored plane; faces with a zero normal or no area make no
    // polygon.
    void AddWallFace(const ModelFace& face, uint32_t flags);
    // Merges q into the first listed polygon that takes it, then lets that polygon take every
    // other one it now joins. False when no polygon took q.
    bool TryMerge(WallPolygon& q);
    void MergeCascade(PolygonList::iterator node);
    // Stamps the edges the two polygons share (same or reversed ends); false when none.
    bool MarkSharedEdges(WallPolygon& p, WallPolygon& q);
    // p's boundary spliced with q's along their first run of shared edges.
    bool Merge(WallPolygon& p, const WallPolygon& q);
    // Simplifies every polygon and cuts it into strips.
    void BuildStrips();
    // Appends one wall segment per strip.
    void EmitWallSegments(GrowArray<WallSegment>& walls) const;

    uint32_t PolygonCount() const { return mPolygonCount; }
    uint32_t StripCount() const { return mStripCount; }
    const PolygonList& Polygons() const { return mPolygons; }
    const std::list<std::unique_ptr<CollisionStrip>>& Strips() const { return mStrips; }

private:
    void CutPolygon(const WallPolygon& polygon);

    PolygonList mPolygons;
    uint32_t mPolygonCount = 0;
    std::list<std::unique_ptr<CollisionStrip>> mStrips;
    uint32_t mStripCount = 0;
    uint32_t mMergeStamp = 1;
};

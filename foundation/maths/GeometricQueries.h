#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>

#include "foundation/maths/Plane.h"
#include "foundation/maths/Vector2.h"
#include "foundation/maths/Vector3.h"

class BoundingBox;
class LineSegment;
class Quaternion;

// The free geometric queries of the maths library. Each fixes its own tolerance and its own
// answer for the degenerate case; parameters along a line or segment are multiples of its
// direction (0 at the first point, 1 at the second end point). The 2-D queries work on the
// floor: callers pass the x and z of 3-D points.

// A line through origin along direction (any length). The queries that take one treat it as
// the whole line unless they say otherwise.
struct Ray {
    Vector3 origin;
    Vector3 direction;
};

static_assert(sizeof(Ray) == 24);

// A convex volume: in front of all six planes means n·p + d > 0.
using ConvexVolume = std::span<const Plane, 6>;

// Points, lines and planes in 3-D.

// The foot of p on the plane n·x + d = 0; n need not be unit length (a zero n leaves p).
Vector3& ProjectPointOnPlane(Vector3& out, const Vector3& p, const Vector3& n, float d);
// out = o + t·v on the plane; a direction parallel within float epsilon gives out = o and
// leaves t alone.
Vector3& IntersectLinePlane(Vector3& out, const Vector3& o, const Vector3& v, const Vector3& n, float d,
                            float& t);
// As IntersectLinePlane, false (outputs untouched) for a parallel direction. Negative t is a
// hit behind the origin.
bool IntersectRayPlane(const Ray& line, const Plane& plane, Vector3& point, float& t);
// The foot of p on the line (o, v); a direction within 0.0001 of zero on every axis gives o
// and leaves t alone.
Vector3& ClosestPointOnLine(Vector3& out, const Vector3& p, const Vector3& o, const Vector3& v, float& t);
// a·(b × c).
float TripleProduct(const Vector3& a, const Vector3& b, const Vector3& c);
// Parameters of the closest points of the infinite lines a0-a1 and b0-b1 (not clamped to the
// segments). Lines parallel within about 1.8 degrees, or a segment of no length, give false
// and s = t = 0.
bool ClosestPointsOnSegments(const Vector3& a0, const Vector3& a1, float& s, const Vector3& b0,
                             const Vector3& b1, float& t);
// The same for lines given as point and direction; fails (s = t = 0) when the squared sine of
// their angle is below limit or a direction is zero.
bool ClosestPointsOnLines(const Ray& lineA, float& s, const Ray& lineB, float& t, float limit);
// The same without normalising the directions: limit applies to |dB × dA|².
bool ClosestPointsOnLinesRaw(const Ray& lineA, float& s, const Ray& lineB, float& t, float limit);
// False when the three normals are (nearly) dependent: |N0·(N1 × N2)| <= 0.0001.
bool IntersectThreePlanes(const Plane& p0, const Plane& p1, const Plane& p2, Vector3& point);
// Radians between unit vectors, their dot product clamped to [-1, 1].
float AngleBetween(const Vector3& a, const Vector3& b);
// The same after normalising both; a zero vector counts as perpendicular to everything.
float AngleBetweenNormalised(const Vector3& a, const Vector3& b);
// The area of a closed planar polygon of count points; 0 for no points.
float PolygonArea(int32_t count, const Vector3* points);

// Triangles, spheres, boxes and volumes.

// p in the triangle abc with plane normal n, tested in 2-D on the two axes left after dropping
// the one n points along most: (y, z) when |n.x| >= 0.5, else (x, z) when |n.y| >= 0.5, else (x, y).
bool PointInTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c,
                     const Vector3& n);
// True when the triangles cross; out is the piece of their planes' crossing line inside both.
// Triangles of no area and parallel planes give false.
bool TrianglesIntersect(const Vector3& a0, const Vector3& a1, const Vector3& a2, const Vector3& b0,
                        const Vector3& b1, const Vector3& b2, LineSegment& out);
// The piece of the line inside the triangle: between the first two edges (ab, bc, ca) that the
// line meets, each within a 0.001 parameter margin. A line through a corner runs on to the
// opposite edge; one that only touches a corner gives a piece of no length there.
bool ClipLineToTriangle(const Ray& line, const Vector3& a, const Vector3& b, const Vector3& c,
                        LineSegment& out);
// The point of the triangle nearest p and its distance. The foot of p inside the triangle is
// always taken; otherwise the nearest edge point, false when it is maximum or further away.
bool ClosestPointOnTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Plane& plane,
                            const Vector3& p, float maximum, Vector3& closest, float& distance);
// The parameters where the line (o, v) is r from c: t1 the nearest hit at or in front of the
// origin, t2 the other root (possibly behind). False when the line misses, both hits lie
// behind, or v is zero.
bool IntersectLineSphere(const Vector3& o, const Vector3& v, const Vector3& c, float r, float& t1, float& t2);
// Slab test of the ray against box, scaled per axis, turned by rotation and moved to centre.
// tNear may be negative (origin inside, or box behind); outputs are set only on a hit.
bool IntersectRayOrientedBox(const Vector3& origin, const Vector3& direction, const BoundingBox& box,
                             const Vector3& centre, const Quaternion& rotation, const Vector3& scale,
                             float& tNear, float& tFar);
// False when all eight corners lie behind one plane (by more than 0.0001). True does not prove
// an overlap.
bool BoxIntersectsVolume(std::span<const Vector3, 8> corners, ConvexVolume planes);
// False when the sphere lies wholly behind one plane.
bool SphereIntersectsVolume(const Vector3& c, float r, ConvexVolume planes);

// 2-D tests on the floor plane.

// Edges and corners count as inside; a triangle of no area contains nothing.
bool PointInTriangle2D(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c);
// Results of SegmentsIntersect2D and IntersectSegments2D.
constexpr int kSegmentsApart = 0;
constexpr int kSegmentsCross = 1;
constexpr int kSegmentsCollinear = 2;
constexpr int kSegmentsParallel = 2;
// kSegmentsApart, kSegmentsCross (touching counts), or kSegmentsCollinear for collinear
// segments whose ranges overlap.
int SegmentsIntersect2D(const Vector2& p1, const Vector2& p2, const Vector2& q1, const Vector2& q2);
// kSegmentsParallel (outputs untouched) when the directions' cross product is within 0.0001
// of 0; otherwise writes the crossing of the lines and its parameter t along a, and returns
// kSegmentsCross when it lies on both segments, kSegmentsApart when not.
int IntersectSegments2D(const Vector2& a1, const Vector2& a2, const Vector2& b1, const Vector2& b2,
                        Vector2& point, float& t);
// Liang-Barsky: true when part of p0-p1 lies in the rectangle (bounds included), with the
// points moved to that part.
bool ClipSegmentToRect2D(Vector2& p0, Vector2& p1, const Vector2& min, const Vector2& max);
// One clip step: narrows [tE, tL] by the half-plane den·t >= num; false when it empties.
bool ClipLineParameter(float denominator, float numerator, float& tE, float& tL);
// Edges that meet, or either centroid inside the other triangle.
bool TrianglesOverlap2D(std::span<const Vector2, 3> a, std::span<const Vector2, 3> b);
float TwiceTriangleArea2D(const Vector2& a, const Vector2& b, const Vector2& c);
float PointSegmentDistanceSquared2D(const Vector2& p, const Vector2& a, const Vector2& b);
// (a - b)·n.
float OffsetAlongNormal2D(const Vector2& a, const Vector2& b, const Vector2& n);
// The circle (c, r) against segment ab with unit normal n.
bool CircleIntersectsSegment2D(const Vector2& a, const Vector2& b, const Vector2& n, const Vector2& c,
                               float r);
// The smaller parameter at which the line (o, v) is r from c, possibly negative.
bool IntersectLineCircle2D(const Vector2& o, const Vector2& v, const Vector2& c, float r, float& t);
// Both such parameters, unordered.
bool CircleLineRoots2D(const Vector2& o, const Vector2& v, const Vector2& c, float r, float& t1, float& t2);
// The foot of p on the line through a and b (not clamped); a when p is within 0.0001 of a or
// a and b coincide.
Vector2& ClosestPointOnLine2D(const Vector2& p, const Vector2& a, const Vector2& b, Vector2& point, float& t);
float AngleBetween2D(const Vector2& a, const Vector2& b);
float AngleBetween2DUnit(const Vector2& a, const Vector2& b);

// A line a·x + b·y + c = 0 of the floor; the floor geometry keeps one per triangle edge.
class Line2D {
public:
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;

    Line2D() = default;
    Line2D(float aValue, float bValue, float cValue) : a(aValue), b(bValue), c(cValue) {}

    // (b, a) made unit length; (0, 1) when b is 0.
    Vector2& SwappedUnit(Vector2& out) const;

    // Binary form: a, b, c as little-endian f32, 12 bytes.
    std::istream& Read(std::istream& in);
    std::ostream& Write(std::ostream& out) const;
    // Text form "<a, b, c>".
    std::ostream& Print(std::ostream& out) const;
    std::istream& ReadText(std::istream& in);
};

static_assert(sizeof(Line2D) == 12);

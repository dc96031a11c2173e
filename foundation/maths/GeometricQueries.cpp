/*
 * Answers the free geometric queries in 3-D and on the 2-D floor, each from its inputs alone, with
 * no state shared between calls; only Line2D's stream methods touch an object's fields. Small
 * helpers in the unnamed namespace are shared: QuadraticRoots serves the sphere and circle
 * queries, TrianglePlane and IntersectThreePlanes feed TrianglesIntersect, and OutsideRange and
 * Between serve the 2-D segment and circle tests. TrianglesIntersect is the longest path: it
 * builds both triangles' planes, pins a point of their crossing line with a third plane, cuts that
 * line to each triangle through ClipLineToTriangle, which runs ClosestPointsOnLines per edge, and
 * overlaps the two pieces. ClipSegmentToRect2D narrows one parameter range through four
 * ClipLineParameter calls in turn.
 */
#include "foundation/maths/GeometricQueries.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <limits>
#include <numbers>
#include <ostream>
#include <utility>

#include "foundation/FastSqrt.h"
#include "foundation/maths/BoundingBox.h"
#include "foundation/maths/FloatIO.h"
#include "foundation/maths/LineSegment.h"
#include "foundation/maths/Quaternion.h"

namespace {

// An absolute band on a dot product, so the parallel test in the line-plane queries widens or
// narrows with the vectors' lengths.
constexpr float kEpsilon = std::numeric_limits<float>::epsilon();
constexpr float kPi = std::numbers::pi_v<float>;

// Lets the slab loop of IntersectRayOrientedBox index a vector by axis; any axis other than 0 or 1
// reads z.
float Component(const Vector3& v, int axis) {
    switch (axis) {
    case 0:
        return v.x;
    case 1:
        return v.y;
    default:
        return v.z;
    }
}

float Cross2D(const Vector2& u, const Vector2& v) {
    return u.x * v.y - u.y * v.x;
}

// Inclusive and indifferent to the order of the ends: Between(2, 5, 1) holds through its second
// clause.
bool Between(float value, float end1, float end2) {
    return (end1 <= value && value <= end2) || (end2 <= value && value <= end1);
}

// One test of SegmentsIntersect2D: value must lie between 0 and limit, either sign of limit.
bool OutsideRange(float value, float limit) {
    // For limit > 0 the allowed range is [0, limit], otherwise [limit, 0]; a limit of 0 lets only
    // a value of exactly 0 through. Value 3 with limit -5 is outside.
    if (limit > 0.0f) {
        return value < 0.0f || value > limit;
    }
    return value > 0.0f || value < limit;
}

// The roots of |o + t·v - c| = r in the first two (or three) coordinates: A t² + B t + C = 0.
bool QuadraticRoots(float a, float b, float c, float& t1, float& t2) {
    // A zero direction is no line: nothing to intersect, and dividing by 2A would spread NaN.
    if (a == 0.0f) {
        return false;
    }
    // Example: A = 1, B = -4, C = 3 gives discriminant 4, root 2, t1 = 3 and t2 = 1. With A > 0
    // and a non-negative root, t1 is the larger; a zero discriminant gives two equal roots, a
    // tangent.
    const float discriminant = b * b - 4.0f * c * a;
    if (discriminant < 0.0f) {
        return false;
    }
    const float root = FastSqrt(discriminant);
    t1 = (root - b) / (2.0f * a);
    t2 = (-b - root) / (2.0f * a);
    return true;
}

// The plane of a triangle with its normal (p1 - p0) × (p2 - p0) made unit length; false for a
// triangle whose normal is within 0.0001 of zero on every axis.
bool TrianglePlane(const Vector3& p0, const Vector3& p1, const Vector3& p2, Plane& plane) {
    Vector3 normal;
    Vector3::Cross(p1 - p0, p2 - p0, normal);
    // The test is on the unnormalised cross product, whose length is twice the area, so it depends
    // on scale: a right triangle with legs of 0.01 has a normal of length 0.0001 and is refused.
    if (std::fabs(normal.x) <= 0.0001f && std::fabs(normal.y) <= 0.0001f && std::fabs(normal.z) <= 0.0001f) {
        return false;
    }
    // Built here rather than by Plane::FromPoints, which refuses small triangles and leaves
    // their d unset: a small triangle still has a plane.
    normal.Normalize();
    // d = -n·p0 puts p0 on the plane; p1 and p2 follow because the normal is perpendicular to both
    // edges.
    plane = Plane(normal, -Vector3::Dot(normal, p0));
    return true;
}

} // namespace

Vector3& ProjectPointOnPlane(Vector3& out, const Vector3& p, const Vector3& n, float d) {
    const float lengthSquared = Vector3::Dot(n, n);
    if (lengthSquared == 0.0f) {
        out = p;
        return out;
    }
    // Subtracts n scaled by the signed offset over |n|², so n need not be unit. Example: n = (0,
    // 2, 0), d = -4 (the plane y = 2), p = (1, 5, 0): (10 - 4) / 4 = 1.5, out = (1, 2, 0).
    out = p - n * ((Vector3::Dot(p, n) + d) / lengthSquared);
    return out;
}

Vector3& IntersectLinePlane(Vector3& out, const Vector3& o, const Vector3& v, const Vector3& n, float d,
                            float& t) {
    const float along = Vector3::Dot(v, n);
    if (-kEpsilon <= along && along <= kEpsilon) {
        out = o;
        return out;
    }
    // Solves n·(o + t·v) + d = 0 for t; t is in multiples of v, so o + v·t lies on the plane
    // whatever v's length.
    t = -(Vector3::Dot(o, n) + d) / along;
    out = o + v * t;
    return out;
}

bool IntersectRayPlane(const Ray& line, const Plane& plane, Vector3& point, float& t) {
    const float along = Vector3::Dot(plane.normal, line.direction);
    if (-kEpsilon <= along && along <= kEpsilon) {
        return false;
    }
    t = -(Vector3::Dot(plane.normal, line.origin) + plane.d) / along;
    point = line.origin + line.direction * t;
    return true;
}

Vector3& ClosestPointOnLine(Vector3& out, const Vector3& p, const Vector3& o, const Vector3& v, float& t) {
    if (std::fabs(v.x) <= 0.0001f && std::fabs(v.y) <= 0.0001f && std::fabs(v.z) <= 0.0001f) {
        out = o;
        return out;
    }
    // Builds the plane through p with unit normal along v (d = -n·p) and crosses the line with it.
    // Example: o = 0, v = (2, 0, 0), p = (3, 1, 0): n = (1, 0, 0), d = -3, t = 3 / 2 = 1.5, out =
    // (3, 0, 0).
    const Vector3 n = v * FastInvSqrt(v.LengthSquared());
    return IntersectLinePlane(out, o, v, n, -Vector3::Dot(n, p), t);
}

float TripleProduct(const Vector3& a, const Vector3& b, const Vector3& c) {
    Vector3 bc;
    Vector3::Cross(b, c, bc);
    return Vector3::Dot(a, bc);
}

bool ClosestPointsOnLines(const Ray& lineA, float& s, const Ray& lineB, float& t, float limit) {
    const Vector3& dA = lineA.direction;
    const Vector3& dB = lineB.direction;
    // The lengths turn distances along the unit directions u and w back into multiples of dA and
    // dB, the units s and t are returned in.
    const float lengthA = FastSqrt(dA.LengthSquared());
    const float lengthB = FastSqrt(dB.LengthSquared());
    const Vector3 u = dA * FastInvSqrt(dA.LengthSquared());
    const Vector3 w = dB * FastInvSqrt(dB.LengthSquared());
    const Vector3 r = lineA.origin - lineB.origin;
    Vector3 c;
    Vector3::Cross(w, u, c);
    const float crossSquared = c.LengthSquared();
    // A direction too short for the fast root has no usable parameter scale.
    if (crossSquared < limit || crossSquared == 0.0f || lengthA == 0.0f || lengthB == 0.0f) {
        s = 0.0f;
        t = 0.0f;
        return false;
    }
    // Solving r + s'·u - t'·w = k·c (the join of the closest points runs along c) gives s' = r·(w
    // × c) / |c|² and t' = r·(u × c) / |c|². Example: origins 0 and (1, -1, 1), directions (2, 0,
    // 0) and (0, 3, 0): c = (0, 0, -1), s = 1 / 1 / 2 = 0.5 and t = 1 / 1 / 3, the points (1, 0,
    // 0) and (1, 0, 1).
    s = TripleProduct(r, w, c) / crossSquared / lengthA;
    t = TripleProduct(r, u, c) / crossSquared / lengthB;
    return true;
}

bool ClosestPointsOnSegments(const Vector3& a0, const Vector3& a1, float& s, const Vector3& b0,
                             const Vector3& b1, float& t) {
    return ClosestPointsOnLines(Ray{a0, a1 - a0}, s, Ray{b0, b1 - b0}, t, 0.001f);
}

bool ClosestPointsOnLinesRaw(const Ray& lineA, float& s, const Ray& lineB, float& t, float limit) {
    const Vector3 r = lineA.origin - lineB.origin;
    Vector3 c;
    Vector3::Cross(lineB.direction, lineA.direction, c);
    const float crossSquared = c.LengthSquared();
    if (crossSquared < limit || crossSquared == 0.0f) {
        s = 0.0f;
        t = 0.0f;
        return false;
    }
    // With raw directions c carries both lengths, |dA|·|dB|, so the quotients come out directly in
    // multiples of each direction and no lengths are taken.
    s = TripleProduct(r, lineB.direction, c) / crossSquared;
    t = TripleProduct(r, lineA.direction, c) / crossSquared;
    return true;
}

bool IntersectThreePlanes(const Plane& p0, const Plane& p1, const Plane& p2, Vector3& point) {
    Vector3 n12;
    Vector3 n20;
    Vector3 n01;
    Vector3::Cross(p1.normal, p2.normal, n12);
    Vector3::Cross(p2.normal, p0.normal, n20);
    Vector3::Cross(p0.normal, p1.normal, n01);
    // The determinant is absolute, so it also shrinks with normals shorter than unit length.
    const float determinant = Vector3::Dot(p0.normal, n12);
    if (std::fabs(determinant) <= 0.0001f) {
        return false;
    }
    // Cramer's rule with the pairwise cross products. Example: the planes x = 1, y = 2, z = 3
    // (unit axis normals, d = -1, -2, -3) give determinant 1 and point (1, 2, 3).
    point = (n12 * -p0.d - n20 * p1.d - n01 * p2.d) * (1.0f / determinant);
    return true;
}

float AngleBetween(const Vector3& a, const Vector3& b) {
    // Rounding can push the dot product of unit vectors just past ±1, where std::acos gives NaN;
    // the clamp returns the end angles instead.
    const float cosine = Vector3::Dot(a, b);
    if (cosine < -1.0f) {
        return kPi;
    }
    if (cosine > 1.0f) {
        return 0.0f;
    }
    return std::acos(cosine);
}

float AngleBetweenNormalised(const Vector3& a, const Vector3& b) {
    return AngleBetween(a * FastInvSqrt(a.LengthSquared()), b * FastInvSqrt(b.LengthSquared()));
}

float PolygonArea(int32_t count, const Vector3* points) {
    if (count < 1 || points == nullptr) {
        return 0.0f;
    }
    Vector3 sum;
    // Starting from the closing pair (last, first) and adding each consecutive pair's cross
    // product gives twice the vector area. Example: the unit square (0,0,0), (1,0,0), (1,1,0),
    // (0,1,0) sums to (0, 0, 2), area 1. One point crosses itself and gives 0.
    Vector3::Cross(points[count - 1], points[0], sum);
    for (int32_t i = 0; i + 1 < count; ++i) {
        Vector3 term;
        Vector3::Cross(points[i], points[i + 1], term);
        sum = sum + term;
    }
    return 0.5f * FastSqrt(sum.LengthSquared());
}

bool PointInTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c,
                     const Vector3& n) {
    // Dropping an axis the normal is large on keeps the projected triangle from collapsing: for a
    // unit n each branch keeps at least half the true area, and the last runs only when |n.z|
    // exceeds about 0.707. The x test goes first, so (0.6, 0.6, 0.5) drops x.
    if (std::fabs(n.x) >= 0.5f) {
        return PointInTriangle2D({p.y, p.z}, {a.y, a.z}, {b.y, b.z}, {c.y, c.z});
    }
    if (std::fabs(n.y) >= 0.5f) {
        return PointInTriangle2D({p.x, p.z}, {a.x, a.z}, {b.x, b.z}, {c.x, c.z});
    }
    return PointInTriangle2D({p.x, p.y}, {a.x, a.y}, {b.x, b.y}, {c.x, c.y});
}

bool TrianglesIntersect(const Vector3& a0, const Vector3& a1, const Vector3& a2, const Vector3& b0,
                        const Vector3& b1, const Vector3& b2, LineSegment& out) {
    Plane planeA;
    Plane planeB;
    if (!TrianglePlane(a0, a1, a2, planeA) || !TrianglePlane(b0, b1, b2, planeB)) {
        return false;
    }
    Vector3 direction;
    // Both planes contain their crossing line, so it runs along nA × nB; with unit normals its
    // squared length is the squared sine of their angle, and 0.0001 refuses planes within about
    // 0.57 degrees.
    Vector3::Cross(planeA.normal, planeB.normal, direction);
    if (direction.LengthSquared() <= 0.0001f) {
        return false;
    }
    direction.Normalize();
    Vector3 point;
    // A third plane through the origin across the line makes the three normals independent and
    // picks the one point of the line nearest the origin.
    if (!IntersectThreePlanes(planeA, planeB, Plane(direction, 0.0f), point)) {
        return false;
    }
    const Ray line{point, direction};
    LineSegment pieceA;
    LineSegment pieceB;
    if (!ClipLineToTriangle(line, a0, a1, a2, pieceA) || !ClipLineToTriangle(line, b0, b1, b2, pieceB)) {
        return false;
    }
    // Both pieces lie on the same line, so what they share is the part of the crossing line inside
    // both triangles.
    return pieceA.CollinearOverlap(pieceB, out);
}

bool ClipLineToTriangle(const Ray& line, const Vector3& a, const Vector3& b, const Vector3& c,
                        LineSegment& out) {
    const Vector3* const starts[3] = {&a, &b, &c};
    // Edge i runs from starts[i] to ends[i]: ab, bc, ca, the order in which edge points are met.
    const Vector3* const ends[3] = {&b, &c, &a};
    // Two edge points this close (the edges' parameter margin, both ways) are one corner.
    const float longest =
        std::max({(b - a).LengthSquared(), (c - b).LengthSquared(), (a - c).LengthSquared()});
    // The margin scales with the longest edge: with a longest edge of 10, two points within 0.02
    // of each other count as one corner.
    const float sameCornerSquared = 0.002f * 0.002f * longest;
    Vector3 first;
    int count = 0;
    bool touchedCorner = false;
    for (int i = 0; i < 3; ++i) {
        const Vector3 edge = *ends[i] - *starts[i];
        float s = 0.0f;
        float t = 0.0f;
        // A limit of 1e-8 on the squared sine skips only edges nearly parallel to the line; a line
        // lying along an edge gets its two points from the other edges. The parameter t along the
        // line is unused.
        if (!ClosestPointsOnLines(Ray{*starts[i], edge}, s, line, t, 1e-8f)) {
            continue;
        }
        // The margin keeps a line passing just beyond an edge's end point, as through a corner,
        // from missing both edges that meet there.
        if (s < -0.001f || s > 1.001f) {
            continue;
        }
        const Vector3 point = *starts[i] + edge * s;
        if (count == 0) {
            first = point;
            count = 1;
            continue;
        }
        // A line through a corner meets both edges there; the piece runs on to the third edge.
        if ((point - first).LengthSquared() <= sameCornerSquared) {
            touchedCorner = true;
            continue;
        }
        // The piece runs from the first edge point in ab, bc, ca order to the second, not in the
        // line's direction.
        out.Set(first, point);
        return true;
    }
    // Only a corner: the line touches the triangle in one point.
    if (touchedCorner) {
        out.Set(first, first);
        return true;
    }
    // Also reached when only one edge was met within the margin.
    return false;
}

bool ClosestPointOnTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Plane& plane,
                            const Vector3& p, float maximum, Vector3& closest, float& distance) {
    Vector3 foot;
    plane.ProjectPoint(foot, p);
    // The foot inside the triangle is the nearest point; maximum is not checked on this path.
    if (PointInTriangle(foot, a, b, c, plane.normal)) {
        closest = foot;
        distance = FastSqrt((p - foot).LengthSquared());
        return true;
    }
    const LineSegment edges[3] = {{a, b}, {b, c}, {c, a}};
    float nearest = std::numeric_limits<float>::max();
    for (const LineSegment& edge : edges) {
        Vector3 onEdge;
        // Ties keep the earlier edge, as the comparison is strict. On false, closest already holds
        // the nearest edge point while distance is left alone.
        const float edgeDistance = edge.ClosestPoint(p, onEdge);
        if (edgeDistance < nearest) {
            nearest = edgeDistance;
            closest = onEdge;
        }
    }
    if (nearest >= maximum) {
        return false;
    }
    distance = FastSqrt((p - closest).LengthSquared());
    return true;
}

bool IntersectLineSphere(const Vector3& o, const Vector3& v, const Vector3& c, float r, float& t1,
                         float& t2) {
    const Vector3 w = o - c;
    // Squaring |w + t·v| = r gives |v|² t² + 2 w·v t + |w|² - r² = 0.
    if (!QuadraticRoots(v.LengthSquared(), 2.0f * Vector3::Dot(w, v), w.LengthSquared() - r * r, t1, t2)) {
        return false;
    }
    // QuadraticRoots gives t1 >= t2 for A = |v|² > 0 and a non-negative root, so the swaps leave
    // t1 as the nearest root not behind the origin. Example: o = 0, v = (1, 0, 0), c = (5, 0, 0),
    // r = 1 gives 6 and 4, swapped to t1 = 4; with c at the origin the roots 1 and -1 stay, t1 = 1
    // ahead.
    if (t1 < 0.0f && t2 < 0.0f) {
        return false;
    }
    if (t1 < 0.0f) {
        std::swap(t1, t2);
    } else if (t2 >= 0.0f && t2 < t1) {
        std::swap(t1, t2);
    }
    return true;
}

bool IntersectRayOrientedBox(const Vector3& origin, const Vector3& direction, const BoundingBox& box,
                             const Vector3& centre, const Quaternion& rotation, const Vector3& scale,
                             float& tNear, float& tFar) {
    // The conjugate, which undoes the rotation when rotation is of unit length.
    const Quaternion inverse(-rotation.x, -rotation.y, -rotation.z, rotation.w);
    Vector3 o;
    Vector3 v;
    inverse.Rotate(o, origin - centre);
    // Turning the ray into the box's frame, and scaling the box rather than the ray, leaves t in
    // multiples of the caller's direction.
    inverse.Rotate(v, direction);
    Vector3 lo;
    Vector3 hi;
    box.GetCorners(lo, hi);
    lo = Vector3(lo.x * scale.x, lo.y * scale.y, lo.z * scale.z);
    hi = Vector3(hi.x * scale.x, hi.y * scale.y, hi.z * scale.z);

    bool set = false;
    float nearT = 0.0f;
    float farT = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float ok = Component(o, axis);
        const float vk = Component(v, axis);
        const float low = Component(lo, axis);
        const float high = Component(hi, axis);
        // A ray parallel to a slab misses when its origin lies outside it and is otherwise
        // unconstrained on that axis.
        if (vk == 0.0f) {
            if (ok > high || ok < low) {
                return false;
            }
            continue;
        }
        // Example: local origin 0, direction (1, 0, 0), a slab from 2 to 4 gives t1 = 2, t2 = 4; a
        // negative component makes t1 > t2, so they are swapped.
        float t1 = (low - ok) / vk;
        float t2 = (high - ok) / vk;
        if (t1 > t2) {
            std::swap(t1, t2);
        }
        // The first axis with a non-zero component seeds the interval; a direction zero on all
        // three axes never sets it and gives false.
        if (!set) {
            nearT = t1;
            farT = t2;
            set = true;
            continue;
        }
        if (t2 < nearT || t1 > farT) {
            return false;
        }
        if (t1 > nearT) {
            nearT = t1;
        }
        if (t2 < farT) {
            farT = t2;
        }
    }
    if (!set) {
        return false;
    }
    tNear = nearT;
    tFar = farT;
    return true;
}

bool BoxIntersectsVolume(std::span<const Vector3, 8> corners, ConvexVolume planes) {
    for (const Plane& plane : planes) {
        bool allBehind = true;
        for (const Vector3& corner : corners) {
            // A corner exactly on the plane counts as not behind, so boxes that touch a plane are
            // kept.
            if (Vector3::Dot(plane.normal, corner) + plane.d > -0.0001f) {
                allBehind = false;
                break;
            }
        }
        if (allBehind) {
            return false;
        }
    }
    return true;
}

bool SphereIntersectsVolume(const Vector3& c, float r, ConvexVolume planes) {
    for (const Plane& plane : planes) {
        // n·c + d is a signed distance only for unit normals; the sphere is culled when its centre
        // is more than r behind.
        if (Vector3::Dot(plane.normal, c) + plane.d < -r) {
            return false;
        }
    }
    return true;
}

bool PointInTriangle2D(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
    const Vector2 e = b - a;
    const Vector2 f = c - a;
    const Vector2 w = p - a;
    // Every division below is by this cross product or by one of its factors.
    if (Cross2D(e, f) == 0.0f) {
        return false;
    }
    float u = 0.0f;
    float v = 0.0f;
    if (e.x != 0.0f) {
        // Solves w = u·e + v·f: v = (e × w) / (e × f), then u from the x row. Example: a = (0,0),
        // b = (2,0), c = (0,2), p = (0.5,0.5) gives v = 1 / 4 = 0.25, u = 0.5 / 2 = 0.25, sum 0.5,
        // inside.
        v = (e.x * w.y - e.y * w.x) / (f.y * e.x - f.x * e.y);
        if (v < 0.0f || v > 1.0f) {
            return false;
        }
        u = (w.x - v * f.x) / e.x;
    } else {
        // With e.x zero, the non-zero cross product forces e.y and f.x to be non-zero, so v comes
        // from the x row alone and u from the y row.
        v = w.x / f.x;
        if (v < 0.0f || v > 1.0f) {
            return false;
        }
        u = (w.y - v * f.y) / e.y;
    }
    if (u < 0.0f) {
        return false;
    }
    return u + v <= 1.0f;
}

int SegmentsIntersect2D(const Vector2& p1, const Vector2& p2, const Vector2& q1, const Vector2& q2) {
    const Vector2 a = p2 - p1;
    // b runs from q2 to q1, reversed, which the range tests and the signs of f, d and e below rely
    // on.
    const Vector2 b = q1 - q2;

    // Bounding ranges on x, then on y.
    float lo = a.x < 0.0f ? p2.x : p1.x;
    // lo and hi are p's x range; b.x > 0 means q1.x is the upper end of q's.
    float hi = a.x < 0.0f ? p1.x : p2.x;
    if (b.x > 0.0f) {
        if (hi < q2.x || q1.x < lo) {
            return kSegmentsApart;
        }
    } else if (hi < q1.x || q2.x < lo) {
        return kSegmentsApart;
    }
    lo = a.y < 0.0f ? p2.y : p1.y;
    hi = a.y < 0.0f ? p1.y : p2.y;
    if (b.y > 0.0f) {
        if (hi < q2.y || q1.y < lo) {
            return kSegmentsApart;
        }
    } else if (hi < q1.y || q2.y < lo) {
        return kSegmentsApart;
    }

    const Vector2 c = p1 - q1;
    // Writing p1 + α·a = q1 - β·b gives α = d / f and β = e / f; OutsideRange checks both lie in
    // [0, 1] without dividing. Example: p from (0,0) to (2,2), q from (0,2) to (2,0): f = -8, d =
    // e = -4, α = β = 0.5.
    const float f = a.y * b.x - a.x * b.y;
    const float d = c.x * b.y - c.y * b.x;
    if (OutsideRange(d, f)) {
        return kSegmentsApart;
    }
    const float e = a.x * c.y - a.y * c.x;
    if (OutsideRange(e, f)) {
        return kSegmentsApart;
    }
    // Parallel segments (f = 0) get here only with d = e = 0, that is on one line, and the range
    // tests have then shown that they overlap.
    return f == 0.0f ? kSegmentsCollinear : kSegmentsCross;
}

int IntersectSegments2D(const Vector2& a1, const Vector2& a2, const Vector2& b1, const Vector2& b2,
                        Vector2& point, float& t) {
    const Vector2 r = a2 - a1;
    const Vector2 s = b2 - b1;
    // The tolerance is on the unnormalised cross product, so it scales with both segment lengths.
    const float denominator = Cross2D(r, s);
    if (std::fabs(denominator) <= 0.0001f) {
        return kSegmentsParallel;
    }
    const Vector2 q = b1 - a1;
    const float alongA = Cross2D(q, s) / denominator;
    const float alongB = Cross2D(q, r) / denominator;
    // point and t are written before the range test, so a kSegmentsApart answer still carries the
    // lines' crossing.
    point = a1 + r * alongA;
    t = alongA;
    const bool onBoth = alongA >= 0.0f && alongA <= 1.0f && alongB >= 0.0f && alongB <= 1.0f;
    return onBoth ? kSegmentsCross : kSegmentsApart;
}

bool ClipLineParameter(float denominator, float numerator, float& tE, float& tL) {
    // A positive den bounds t from below, a negative one, by the sign flip of dividing, from
    // above; a bound past the other end empties the range. A zero den makes the step 0 >= num,
    // failing only for num > 0.
    if (denominator > 0.0f) {
        const float t = numerator / denominator;
        if (t > tL) {
            return false;
        }
        if (t > tE) {
            tE = t;
        }
    } else if (denominator < 0.0f) {
        const float t = numerator / denominator;
        if (t < tE) {
            return false;
        }
        if (t < tL) {
            tL = t;
        }
    } else if (numerator > 0.0f) {
        return false;
    }
    return true;
}

bool ClipSegmentToRect2D(Vector2& p0, Vector2& p1, const Vector2& min, const Vector2& max) {
    const Vector2 d = p1 - p0;
    // A near-point segment inside the rectangle is kept as is; one outside still runs through the
    // clip.
    if (std::fabs(d.x) <= 0.0001f && std::fabs(d.y) <= 0.0001f && min.x <= p0.x && p0.x <= max.x &&
        min.y <= p0.y && p0.y <= max.y) {
        return true;
    }
    float tE = 0.0f;
    float tL = 1.0f;
    // The four steps are x >= min.x, x <= max.x, y >= min.y, y <= max.y with x = p0.x + t·d.x.
    // Example: p0 = (-1, 0.5), p1 = (3, 0.5), rectangle [0, 1]²: tE = 0.25, tL = 0.5, giving (0,
    // 0.5) and (1, 0.5).
    if (!ClipLineParameter(d.x, min.x - p0.x, tE, tL) || !ClipLineParameter(-d.x, p0.x - max.x, tE, tL) ||
        !ClipLineParameter(d.y, min.y - p0.y, tE, tL) || !ClipLineParameter(-d.y, p0.y - max.y, tE, tL)) {
        return false;
    }
    // Both new ends are measured from the original p0, which is overwritten last.
    const Vector2 start = p0;
    if (tL < 1.0f) {
        p1 = start + d * tL;
    }
    if (tE > 0.0f) {
        p0 = start + d * tE;
    }
    return true;
}

bool TrianglesOverlap2D(std::span<const Vector2, 3> a, std::span<const Vector2, 3> b) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (SegmentsIntersect2D(a[i], a[(i + 1) % 3], b[j], b[(j + 1) % 3]) != kSegmentsApart) {
                return true;
            }
        }
    }
    // With no edges meeting, overlapping triangles must nest, and the inner one's centroid then
    // lies inside the outer, so one centroid test each way decides.
    const float third = 1.0f / 3.0f;
    const Vector2 centreA = (a[0] + a[1] + a[2]) * third;
    const Vector2 centreB = (b[0] + b[1] + b[2]) * third;
    return PointInTriangle2D(centreB, a[0], a[1], a[2]) || PointInTriangle2D(centreA, b[0], b[1], b[2]);
}

float TwiceTriangleArea2D(const Vector2& a, const Vector2& b, const Vector2& c) {
    // The edges' cross product: (0,0), (2,0), (0,2) gives 4, twice the area 2.
    return std::fabs((c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x));
}

float PointSegmentDistanceSquared2D(const Vector2& p, const Vector2& a, const Vector2& b) {
    const Vector2 ab = b - a;
    const Vector2 ap = p - a;
    // A projection before a gives the distance to a, past b the distance to b, else the squared
    // perpendicular cross² / |ab|². A zero-length ab stops here, so nothing divides by zero.
    // Example: p = (1, 1), a = (0, 0), b = (2, 0) gives 4 / 4 = 1.
    if (ap.Dot(ab) <= 0.0f) {
        return ap.Dot(ap);
    }
    const Vector2 pb = b - p;
    if (pb.Dot(ab) <= 0.0f) {
        return pb.Dot(pb);
    }
    const float cross = Cross2D(ap, ab);
    return cross * cross / ab.Dot(ab);
}

float OffsetAlongNormal2D(const Vector2& a, const Vector2& b, const Vector2& n) {
    return (a - b).Dot(n);
}

bool CircleIntersectsSegment2D(const Vector2& a, const Vector2& b, const Vector2& n, const Vector2& c,
                               float r) {
    // s is c's signed offset from the segment's line; beyond r on either side there is no contact.
    const float s = (c - a).Dot(n);
    if (s < -r || s > r) {
        return false;
    }
    const Vector2 foot = c - n * s;
    // The foot lies on the line, so being within both coordinate ranges of a and b puts it on the
    // segment; otherwise the nearest segment point is an end point.
    if (Between(foot.x, a.x, b.x) && Between(foot.y, a.y, b.y)) {
        return true;
    }
    return (a - c).LengthSquared() <= r * r || (b - c).LengthSquared() <= r * r;
}

bool CircleLineRoots2D(const Vector2& o, const Vector2& v, const Vector2& c, float r, float& t1, float& t2) {
    const Vector2 w = o - c;
    // The 2-D form of the sphere's quadratic; a zero v gives false.
    return QuadraticRoots(v.LengthSquared(), 2.0f * w.Dot(v), w.LengthSquared() - r * r, t1, t2);
}

bool IntersectLineCircle2D(const Vector2& o, const Vector2& v, const Vector2& c, float r, float& t) {
    float t1 = 0.0f;
    float t2 = 0.0f;
    if (!CircleLineRoots2D(o, v, c, r, t1, t2)) {
        return false;
    }
    t = t1 < t2 ? t1 : t2;
    return true;
}

Vector2& ClosestPointOnLine2D(const Vector2& p, const Vector2& a, const Vector2& b, Vector2& point,
                              float& t) {
    const Vector2 ab = b - a;
    const float lengthSquared = ab.Dot(ab);
    if (FastSqrt((p - a).LengthSquared()) <= 0.0001f || lengthSquared == 0.0f) {
        point = a;
        t = 0.0f;
        return point;
    }
    // Example: a = (0, 0), b = (4, 0), p = (2, 3) gives t = 8 / 16 = 0.5 and point (2, 0).
    t = (p - a).Dot(ab) / lengthSquared;
    point = a + ab * t;
    return point;
}

float AngleBetween2DUnit(const Vector2& a, const Vector2& b) {
    const float cosine = a.Dot(b);
    if (cosine < -1.0f) {
        return kPi;
    }
    if (cosine > 1.0f) {
        return 0.0f;
    }
    return std::acos(cosine);
}

float AngleBetween2D(const Vector2& a, const Vector2& b) {
    return AngleBetween2DUnit(a * FastInvSqrt(a.LengthSquared()), b * FastInvSqrt(b.LengthSquared()));
}

Vector2& Line2D::SwappedUnit(Vector2& out) const {
    // A b of 0 gives (0, 1) whatever a, including a of 0, where there is no length to divide by.
    // Example: a = 3, b = 4 gives (4, 3) / 5 = (0.8, 0.6).
    if (b == 0.0f) {
        out = Vector2(0.0f, 1.0f);
        return out;
    }
    out = Vector2(b, a) * FastInvSqrt(a * a + b * b);
    return out;
}

std::istream& Line2D::Read(std::istream& in) {
    // Fields are read in a, b, c order; one whose read comes up short keeps its value.
    ReadRawFloat(in, a);
    ReadRawFloat(in, b);
    return ReadRawFloat(in, c);
}

std::ostream& Line2D::Write(std::ostream& out) const {
    WriteRawFloat(out, a);
    WriteRawFloat(out, b);
    return WriteRawFloat(out, c);
}

std::ostream& Line2D::Print(std::ostream& out) const {
    out << '<';
    // Six significant digits, so Print and ReadText do not always bring back the exact floats that
    // Write and Read keep.
    PrintFloat(out, a) << ", ";
    PrintFloat(out, b) << ", ";
    PrintFloat(out, c);
    return out << '>';
}

std::istream& Line2D::ReadText(std::istream& in) {
    // No step takes the opening '<' or the commas: ReadLenientFloat takes a character that cannot
    // start a number and tries again. SkipExpectedChar then takes the closing '>' when it is
    // there.
    ReadLenientFloat(in, a);
    ReadLenientFloat(in, b);
    ReadLenientFloat(in, c);
    return SkipExpectedChar(in, '>');
}

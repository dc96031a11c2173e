#pragma once

#include <iosfwd>

#include "foundation/maths/Vector3.h"

// The segment from a to b; the parameter of a point along it runs from 0 at a to 1 at b.
class LineSegment {
public:
    Vector3 a{0.0f, 0.0f, 0.0f};
    Vector3 b{0.0f, 0.0f, 0.0f};

    LineSegment() = default;
    LineSegment(const Vector3& start, const Vector3& end) : a(start), b(end) {}

    void Set(const Vector3& start, const Vector3& end);
    void Get(Vector3& start, Vector3& end) const;

    // The distance from p to the segment, and the nearest point (an end point on a tie).
    float ClosestPoint(const Vector3& p, Vector3& nearest) const;
    // The same choice, returning the squared distance.
    float ClosestPointSquared(const Vector3& p, Vector3& nearest) const;
    // The shortest distance between the two segments.
    float DistanceToSegment(const LineSegment& other) const;
    // For two segments on one line: true and their common part (of zero length when they only
    // share an end point). A segment whose ends are within 0.0001 per coordinate gives false.
    bool CollinearOverlap(const LineSegment& other, LineSegment& out) const;
    // For two collinear segments: when they overlap or touch, this segment becomes their union
    // and the result is true; otherwise false and no change.
    bool Merge(const LineSegment& other);
    // True when other lies on (nearly) the same line: the feet of the origin on the two lines
    // are within squared distance distanceSquared, and the directions within angle (radians)
    // of each other or of each other's reverse. The other line is taken through other.a
    // towards other.b - a.
    bool IsAlignedWith(const LineSegment& other, float distanceSquared, float angle) const;

    // The same two end points, in either order, each coordinate within 0.0001.
    bool operator==(const LineSegment& other) const;
    bool operator!=(const LineSegment& other) const { return !(*this == other); }

    // Binary form: a then b, six little-endian f32, 24 bytes.
    std::istream& Read(std::istream& in);
    std::ostream& Write(std::ostream& out) const;
    // Text form "[<ax, ay, az>, <bx, by, bz>]".
    std::ostream& Print(std::ostream& out) const;
    std::istream& ReadText(std::istream& in);
};

static_assert(sizeof(LineSegment) == 24);

// The factor t with u = t·v for a u along v: the component ratio u_i / v_i of largest magnitude
// (ties go to x, then y), a ratio over a zero component, or one a thousand times smaller than
// v's largest, counting as 0.
float DominantRatio(const Vector3& u, const Vector3& v);
// Three-way comparison of two floats given by address, for sort routines: 1, 0 or -1.
int CompareFloats(const void* first, const void* second);

/*
 * Geometry of a segment between end points a and b: distances from a point or from another
 * segment, the common part and union of two collinear segments, an alignment test, tolerant
 * equality, and binary and text I/O. The point queries share ClosestPointSquared, and ClosestPoint
 * only takes its square root. CollinearOverlap and Merge place points along a direction with
 * DominantRatio, so they assume the inputs already lie on one line. File-local helpers supply the
 * 0.0001 tolerances and a double-precision dot product for sums that cancel badly in float.
 */
#include "foundation/maths/LineSegment.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <numbers>
#include <ostream>

#include "foundation/FastSqrt.h"
#include "foundation/maths/BoundingSphere.h"
#include "foundation/maths/FloatIO.h"
#include "foundation/maths/GeometricQueries.h"

namespace {

// The difference is taken in double, and the bound is inclusive.
bool WithinTolerance(float a, float b) {
    return std::fabs(static_cast<double>(a) - static_cast<double>(b)) <= 0.0001;
}

bool SamePoint(const Vector3& p, const Vector3& q) {
    return WithinTolerance(p.x, q.x) && WithinTolerance(p.y, q.y) && WithinTolerance(p.z, q.z);
}

// Inclusive and in either order of the ends: Between(2, 3, 1) is true, so callers need not sort
// end1 and end2.
bool Between(float value, float end1, float end2) {
    return (end1 <= value && value <= end2) || (end2 <= value && value <= end1);
}

// A per-coordinate test, not a length test: (0.0001, 0.0001, 0.0001) counts as zero though its
// length is about 0.00017.
bool NearlyZero(const Vector3& v) {
    return std::fabs(v.x) <= 0.0001f && std::fabs(v.y) <= 0.0001f && std::fabs(v.z) <= 0.0001f;
}

// p1 and p2 on opposite sides of 0, either of them on it.
bool Straddles(float p1, float p2) {
    return (p1 <= 0.0f && p2 >= 0.0f) || (p1 >= 0.0f && p2 <= 0.0f);
}

// As Straddles, with the first value only allowed on 0 when the second is above it.
bool StraddlesStrict(float q1, float q2) {
    // StraddlesStrict(0, -1) is true, while StraddlesStrict(0, 1) and StraddlesStrict(0, 0) are
    // false; Straddles accepts all three.
    return (q1 < 0.0f && q2 >= 0.0f) || (q1 >= 0.0f && q2 < 0.0f);
}

// Each factor is widened to double before it is multiplied, so nearly cancelling products keep
// more precision than they would in float.
double Dot(const Vector3& u, const Vector3& v) {
    return static_cast<double>(u.x) * v.x + static_cast<double>(u.y) * v.y + static_cast<double>(u.z) * v.z;
}

double Clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

void LineSegment::Set(const Vector3& start, const Vector3& end) {
    a = start;
    b = end;
}

void LineSegment::Get(Vector3& start, Vector3& end) const {
    start = a;
    end = b;
}

float LineSegment::ClosestPointSquared(const Vector3& p, Vector3& nearest) const {
    Vector3 foot;
    float t = 0.0f;
    ClosestPointOnLine(foot, p, a, b - a, t);
    // Containment is checked per coordinate and inclusively against the box spanned by a and b; a
    // foot outside that box sends the choice to the nearer end.
    if (Between(foot.x, a.x, b.x) && Between(foot.y, a.y, b.y) && Between(foot.z, a.z, b.z)) {
        nearest = foot;
        return DistanceSquared(foot, p);
    }
    const float toA = DistanceSquared(p, a);
    const float toB = DistanceSquared(p, b);
    // With >=, a tie goes to b. Example: a = (0,0,0), b = (2,0,0), p = (3,1,0) gives toA = 10 and
    // toB = 2, so nearest = b and 2 is returned.
    if (toA >= toB) {
        nearest = b;
        return toB;
    }
    nearest = a;
    return toA;
}

float LineSegment::ClosestPoint(const Vector3& p, Vector3& nearest) const {
    return FastSqrt(ClosestPointSquared(p, nearest));
}

float LineSegment::DistanceToSegment(const LineSegment& other) const {
    // Closest parameters of the two segments, each clamped and the other re-projected on the
    // clamped point, so the result is the true distance and not that of the lines' closest
    // points pushed to the ends. Solved in double: nearly parallel segments cancel badly.
    const Vector3 d1 = b - a;
    const Vector3 d2 = other.b - other.a;
    const Vector3 r = a - other.a;
    const double lengthSquared1 = Dot(d1, d1);
    const double lengthSquared2 = Dot(d2, d2);
    const double f = Dot(d2, r);
    double s = 0.0;
    double t = 0.0;
    // A zero-length segment here fixes s = 0, and only t is projected; when both segments have
    // zero length, s = t = 0 and the result is the distance between the two a points.
    if (lengthSquared1 == 0.0) {
        if (lengthSquared2 > 0.0) {
            t = Clamp01(f / lengthSquared2);
        }
    } else {
        const double c = Dot(d1, r);
        // A zero-length other fixes t = 0, and s is the clamped projection of other.a onto this
        // segment.
        if (lengthSquared2 == 0.0) {
            s = Clamp01(-c / lengthSquared1);
        } else {
            const double cross = Dot(d1, d2);
            const double denominator = lengthSquared1 * lengthSquared2 - cross * cross;
            // denominator is |d1|²|d2|² - (d1·d2)². It is zero for parallel directions, where
            // every s is equally near and 0 is chosen; a rounding-negative value is treated the
            // same way.
            s = denominator > 0.0 ? Clamp01((cross * f - c * lengthSquared2) / denominator) : 0.0;
            t = (cross * s + f) / lengthSquared2;
            // Example: this (0,0,0)-(1,0,0) and other (3,1,0)-(4,1,0) are parallel, so s = 0 and t
            // = -3. t is clamped to 0, then s = clamp(3) = 1, giving the points (1,0,0) and
            // (3,1,0) at distance √5.
            if (t < 0.0) {
                t = 0.0;
                // -c / lengthSquared1 projects other.a onto this segment, because other.a - a =
                // -r.
                s = Clamp01(-c / lengthSquared1);
            } else if (t > 1.0) {
                t = 1.0;
                // (cross - c) / lengthSquared1 projects other.b, because other.b - a = d2 - r.
                s = Clamp01((cross - c) / lengthSquared1);
            }
        }
    }
    const Vector3 onThis = a + d1 * static_cast<float>(s);
    const Vector3 onOther = other.a + d2 * static_cast<float>(t);
    return FastSqrt(DistanceSquared(onThis, onOther));
}

// Each end of one segment that lies between the other's ends (its two ratios straddle 0) becomes
// an end of the result. This segment's ends are tested first, and the first two found form out.
// Collinearity is assumed, not checked.
bool LineSegment::CollinearOverlap(const LineSegment& other, LineSegment& out) const {
    const Vector3 u = b - a;
    const Vector3 v = other.b - other.a;
    if (NearlyZero(u) || NearlyZero(v)) {
        return false;
    }
    Vector3 found[2];
    int count = 0;
    if (Straddles(DominantRatio(other.a - a, u), DominantRatio(other.b - a, u))) {
        found[count++] = a;
    }
    if (Straddles(DominantRatio(other.a - b, u), DominantRatio(other.b - b, u))) {
        found[count++] = b;
    }
    // count < 2 keeps found within its two slots. Ends of other use the strict test.
    if (count < 2 && StraddlesStrict(DominantRatio(a - other.a, v), DominantRatio(b - other.a, v))) {
        found[count++] = other.a;
    }
    if (count < 2 && StraddlesStrict(DominantRatio(a - other.b, v), DominantRatio(b - other.b, v))) {
        found[count++] = other.b;
    }
    if (count < 2) {
        return false;
    }
    // Example: this (0,0,0)-(2,0,0) and other (1,0,0)-(3,0,0) find b and then other.a, so out runs
    // from (2,0,0) to (1,0,0); its direction need not match either input.
    out.Set(found[0], found[1]);
    return true;
}

// All four ends are ranked by DominantRatio along b - a, with a at 0 and b at 1. The call refuses
// only when both ends of other lie beyond the same end; otherwise the lowest and highest ranked
// points become the new ends. Collinearity is not checked.
bool LineSegment::Merge(const LineSegment& other) {
    const Vector3 u = b - a;
    const Vector3 points[4] = {a, b, other.a, other.b};
    float ratios[4];
    for (int i = 0; i < 4; ++i) {
        ratios[i] = DominantRatio(points[i] - a, u);
    }
    const float r0 = ratios[0];
    const float r1 = ratios[1];
    const float r2 = ratios[2];
    const float r3 = ratios[3];
    // The comparisons are strict, so a segment that only touches an end (a ratio equal to r0 or
    // r1) still merges.
    const bool beyondEnd = r2 > r0 && r2 > r1 && r3 > r0 && r3 > r1;
    const bool beforeStart = r2 < r0 && r2 < r1 && r3 < r0 && r3 < r1;
    if (beyondEnd || beforeStart) {
        return false;
    }
    int smallest = 0;
    int largest = 0;
    // Strict comparisons keep the earliest index on ties, so this segment's own ends win. Example:
    // against (0,0,0)-(1,0,0), other (1,0,0)-(3,0,0) gives ratios 0, 1, 1 and 3, so the union is
    // (0,0,0)-(3,0,0).
    for (int i = 1; i < 4; ++i) {
        if (ratios[i] < ratios[smallest]) {
            smallest = i;
        }
        if (ratios[i] > ratios[largest]) {
            largest = i;
        }
    }
    a = points[smallest];
    b = points[largest];
    return true;
}

bool LineSegment::IsAlignedWith(const LineSegment& other, float distanceSquared, float angle) const {
    const Vector3 origin(0.0f, 0.0f, 0.0f);
    // This one direction, other.b - a, serves both for other's foot and for the angle.
    const Vector3 otherDirection = other.b - a;
    Vector3 foot1;
    Vector3 foot2;
    float t = 0.0f;
    ClosestPointOnLine(foot1, origin, a, b - a, t);
    ClosestPointOnLine(foot2, origin, other.a, otherDirection, t);
    if (DistanceSquared(foot1, foot2) > distanceSquared) {
        return false;
    }
    // The angle from its sine and cosine together: arccos alone near 1 is off by 3e-4 radians
    // for directions that are exactly parallel, which a tolerance of 0 must still accept.
    const Vector3 direction = b - a;
    Vector3 cross;
    Vector3::Cross(direction, otherDirection, cross);
    // |cross| = |d||e|sin θ and the dot = |d||e|cos θ, so atan2 gives θ in [0, π] without
    // normalizing either direction.
    const double sine = std::sqrt(Dot(cross, cross));
    const double theta = std::atan2(sine, Dot(direction, otherDirection));
    // Accepting θ near π as well makes opposite directions align: with angle = 0.1, θ = 3.1 passes
    // because π - 0.1 ≈ 3.04.
    return theta <= angle || theta >= std::numbers::pi - angle;
}

bool LineSegment::operator==(const LineSegment& other) const {
    return (SamePoint(a, other.a) && SamePoint(b, other.b)) ||
           (SamePoint(a, other.b) && SamePoint(b, other.a));
}

std::istream& LineSegment::Read(std::istream& in) {
    Vector3::Read(in, a);
    return Vector3::Read(in, b);
}

std::ostream& LineSegment::Write(std::ostream& out) const {
    Vector3::Write(out, a);
    return Vector3::Write(out, b);
}

std::ostream& LineSegment::Print(std::ostream& out) const {
    out << '[';
    Vector3::Print(out, a) << ", ";
    Vector3::Print(out, b);
    return out << ']';
}

// This mirrors Print: two vectors follow, then the closing ']' is checked.
std::istream& LineSegment::ReadText(std::istream& in) {
    Vector3::ReadText(in, a);
    Vector3::ReadText(in, b);
    return SkipExpectedChar(in, ']');
}

float DominantRatio(const Vector3& u, const Vector3& v) {
    // A component a thousand times smaller than the largest carries only rounding for vectors
    // that lie along each other (a clipped piece of an axis-aligned line), and its ratio would
    // be noise over noise; it counts as 0 like an exact zero.
    const float negligible = 0.001f * std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    // For a zero v, negligible is 0 and every component counts as negligible, so the result is 0
    // rather than a division by zero.
    const float rx = std::fabs(v.x) <= negligible ? 0.0f : u.x / v.x;
    const float ry = std::fabs(v.y) <= negligible ? 0.0f : u.y / v.y;
    const float rz = std::fabs(v.z) <= negligible ? 0.0f : u.z / v.z;
    const float ax = std::fabs(rx);
    const float ay = std::fabs(ry);
    const float az = std::fabs(rz);
    // The order of the tests sends ties to x, then y. Example: u = (2,4,0) and v = (1,2,0) give
    // negligible = 0.002, rx = ry = 2 and rz = 0, so rx = 2 is returned.
    if (ax >= ay && ax >= az) {
        return rx;
    }
    if (ay >= ax && ay >= az) {
        return ry;
    }
    return rz;
}

// A NaN on either side makes both tests false, so the result is -1 in both orders.
int CompareFloats(const void* first, const void* second) {
    const float x = *static_cast<const float*>(first);
    const float y = *static_cast<const float*>(second);
    if (x > y) {
        return 1;
    }
    return x == y ? 0 : -1;
}

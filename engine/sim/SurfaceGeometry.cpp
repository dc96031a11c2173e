/*
 * Geometry helpers for planar work: a unit triangle normal, the axis of a vector's largest
 * component, and EdgeLine2D, which stores a line as a*x + b*y + c = 0 with its ends and unit
 * normal and classifies points against it.
 */
#include "engine/sim/SurfaceGeometry.h"

#include "foundation/FastSqrt.h"

#include <cmath>

Vector3 TriangleNormal(const Vector3& a, const Vector3& b, const Vector3& c) {
    // Tables are prepared before FastInvSqrt, so the function needs no setup by its caller.
    InitSqrtTables();
    Vector3 n;
    Vector3::Cross(b - a, c - a, n);
    return n * FastInvSqrt(n.LengthSquared());
}

int32_t DominantAxis(const Vector3& n) {
    const float ax = std::fabs(n.x);
    const float ay = std::fabs(n.y);
    const float az = std::fabs(n.z);
    // Using >= sends ties to the lower axis: (1, 1, 0) gives 0 and (0, 2, -2) gives 1.
    if (ax >= ay && ax >= az)
        return 0;
    if (ay >= az)
        return 1;
    return 2;
}

void EdgeLine2D::Set(float x0, float y0, float x1, float y1) {
    InitSqrtTables();
    mStart = Vector2(x0, y0);
    mEnd = Vector2(x1, y1);
    const float dx = x1 - x0;
    // Non-vertical: y = a*x + c rewritten with b = -1; (0,1)→(2,5) gives a = 2, b = -1, c = 1.
    // Vertical: x - x0 = 0.
    if (dx != 0.0f) {
        a = (y1 - y0) / dx;
        b = -1.0f;
        c = y0 - a * x0;
    } else {
        a = 1.0f;
        b = 0.0f;
        c = -x0;
    }
    // The direction (dx, dy) turned a quarter left; (0,0)→(1,0) gives (0,1).
    const Vector2 normal(-(y1 - y0), dx);
    mNormal = normal * FastInvSqrt(normal.LengthSquared());
}

int32_t EdgeLine2D::Side(float x, float y, const EdgeLine2D& line, float tolerance) {
    // v is unnormalised (vertical offset when b = -1); against (0,1)→(2,5), point (0,3) gives v =
    // -2, so kNegative.
    const float v = line.a * x + line.b * y + line.c;
    if (v >= -tolerance && v <= tolerance)
        return kOnLine;
    return v < 0.0f ? kNegative : kPositive;
}

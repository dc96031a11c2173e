#pragma once

#include "foundation/maths/Vector2.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>

// (b - a) x (c - a) made unit length; a degenerate triangle is not checked for.
Vector3 TriangleNormal(const Vector3& a, const Vector3& b, const Vector3& c);
// The axis (0 x, 1 y, 2 z) of the largest absolute component; ties go to the lower axis.
int32_t DominantAxis(const Vector3& n);

// A line through two points of a projected plane, as a*x + b*y + c = 0, with its end points
// and unit normal.
class EdgeLine2D {
public:
    static constexpr int32_t kPositive = 0;
    static constexpr int32_t kNegative = 1;
    static constexpr int32_t kOnLine = 2;

    void Set(float x0, float y0, float x1, float y1);
    // 2 within the tolerance of the line, else 1 below it and 0 above.
    static int32_t Side(float x, float y, const EdgeLine2D& line, float tolerance);

    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    Vector2 mStart;
    Vector2 mEnd;
    Vector2 mNormal;
    // The side on which the polygon's next point lies.
    int32_t mSide = 0;
};

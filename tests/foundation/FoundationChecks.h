#pragma once

#include <Eigen/Core>

#include "foundation/FastSqrt.h"
#include "foundation/maths/Vector2.h"
#include "foundation/maths/Vector3.h"

// What the maths suites share: the square-root tables built before any case runs, pi in single
// precision, and conversions to the independent maths library the results are checked against.
namespace qvtest {

[[maybe_unused]] inline const bool kSqrtTablesBuilt = (InitSqrtTables(), true);

inline constexpr float kPi = 3.14159265358979f;

inline Eigen::Vector3d ToEigen(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline Eigen::Vector2d ToEigen(const Vector2& v) {
    return {v.x, v.y};
}

} // namespace qvtest

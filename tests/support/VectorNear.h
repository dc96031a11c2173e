#pragma once

#include "foundation/maths/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <source_location>

namespace qvtest {

// Fails the running test, at the caller's line, unless each component of v is within tolerance
// of (x, y, z); equal values always match, so infinities can be expected exactly.
inline void ExpectVectorNear(const Vector3& v, double x, double y, double z, double tolerance = 1e-5,
                             std::source_location where = std::source_location::current()) {
    const auto near = [tolerance](double actual, double expected) {
        return actual == expected || std::fabs(actual - expected) <= tolerance;
    };
    if (near(v.x, x) && near(v.y, y) && near(v.z, z))
        return;
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << std::setprecision(9) << "vector (" << v.x << ", " << v.y << ", " << v.z << ") is not within "
        << tolerance << " of (" << x << ", " << y << ", " << z << ")";
}

} // namespace qvtest

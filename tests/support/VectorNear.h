#pragma once

#include "foundation/maths/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>

namespace qvtest {

// The caller's file and line, for helpers that fail at the caller's line. The compiler builtins
// stand in for std::source_location, which the clang of the test build cannot use with this
// standard library.
struct SourceLocation {
    const char* file;
    int line;
    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            int line = __builtin_LINE()) {
        return {file, line};
    }
};

// Fails the running test, at the caller's line, unless each component of v is within tolerance
// of (x, y, z); equal values always match, so infinities can be expected exactly.
inline void ExpectVectorNear(const Vector3& v, double x, double y, double z, double tolerance = 1e-5,
                             SourceLocation where = SourceLocation::current()) {
    const auto near = [tolerance](double actual, double expected) {
        return actual == expected || std::fabs(actual - expected) <= tolerance;
    };
    if (near(v.x, x) && near(v.y, y) && near(v.z, z))
        return;
    ADD_FAILURE_AT(where.file, where.line)
        << std::setprecision(9) << "vector (" << v.x << ", " << v.y << ", " << v.z << ") is not within "
        << tolerance << " of (" << x << ", " << y << ", " << z << ")";
}

} // namespace qvtest

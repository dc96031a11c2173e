#pragma once

#include "foundation/maths/Vector2.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>

class BoundedReader;

// A point on the floor in front of a long, high wall, with the open sector before it bounded by
// the directions toward the wall's two ends.
class PathPoint {
public:
    static constexpr uint64_t kRecordSize = 29;

    // Strictly inside the sector: points on either edge line are outside.
    bool IsInWedge(const Vector3& point) const;

    bool Write(std::ostream& out) const;
    bool Read(BoundedReader& in);

    Vector3 mPosition;
    Vector2 mFirstEdge;
    Vector2 mSecondEdge;
    // 1 before a low wall.
    uint8_t mFlag = 0;
};

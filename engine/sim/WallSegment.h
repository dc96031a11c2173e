#pragma once

#include "engine/sim/FootprintBox.h"
#include "foundation/maths/GeometricQueries.h"
#include "foundation/maths/Plane.h"
#include "foundation/maths/Vector2.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>

class BoundedReader;

// A wall strip of a room reduced to a segment on the floor plane, with its plane, its box and
// footprint, and the line through the footprint with its unit normal turned to the wall's front.
class WallSegment {
public:
    static constexpr uint32_t kRecordSize = 98;

    // Surface flags set after consolidation.
    static constexpr uint16_t kClaimed = 0x1000;
    static constexpr uint16_t kStandsOnFloor = 0x4000;
    // Left out of collision tests unless they include flagged walls.
    static constexpr uint16_t kNoCollision = 0x0004;
    // Either bit leaves the wall out of the crossed-edge search.
    static constexpr uint16_t kNoCrossing = 0x0002;
    static constexpr uint16_t kNoCrossingHigh = 0x8000;

    // Head height under an overhang, above the floor a sloped wall is fitted to.
    static constexpr float kHeadHeight = 160.0f;

    WallSegment() = default;

    // mLine and mNormal2 from the footprint.
    void ComputeLine();
    void SetFromBox(const Vector3& corner1, const Vector3& corner2, const Vector3& normal);
    // The y of the wall's plane at (x, z).
    float PlaneHeightAt(const Vector2& point) const;
    // Positive in front of the wall.
    float SignedDistance(const Vector2& point) const;
    bool WithinSegmentRange(const Vector2& foot, const Vector2& point, float radius) const;
    // A walker of the radius moving from previous to position; walls are one-sided. With
    // resolve 1 the near flag is recomputed and a touching walker is pushed out in front.
    bool Collide(const Vector2& previous, Vector2& position, float radius, uint8_t resolve);
    void OffsetFootprint(Vector2& first, Vector2& second, float distance) const;
    void ExtendedOffsetFootprint(Vector2& first, Vector2& second, float distance) const;
    // Moves the footprint of a sloped wall to where the slope meets the feet (or the head) of a
    // walker on a floor of that height. Box and line are not updated.
    void FitToFloor(float floorHeight);

    const Vector2& Start() const { return mBox.mStart; }
    const Vector2& End() const { return mBox.mEnd; }
    float Bottom() const { return mBox.min.y; }
    float Top() const { return mBox.max.y; }

    // 98 bytes: flags, box (60), plane, line, normal. The near flag and the search id are not
    // stored.
    bool Write(std::ostream& out) const;
    bool Read(BoundedReader& in);

    uint8_t mNear = 1;
    uint16_t mFlags = 0;
    Plane mPlane{Vector3(0.0f, 0.0f, 1.0f), 0.0f};
    FootprintBox mBox;
    Line2D mLine;
    Vector2 mNormal2;
    uint32_t mSearchId = 0;
};

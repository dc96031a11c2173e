#pragma once

#include "foundation/maths/BoundingBox.h"
#include "foundation/maths/Vector2.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>

class BoundedReader;

// An axis-aligned box that also holds the footprint of an upright face on the floor plane: the
// x/z segment along which the face stands, its unit direction and the face's normal. Growing the
// box through its virtual operations re-derives the footprint, so it is never stale.
class FootprintBox : public BoundingBox {
public:
    static constexpr uint32_t kRecordSize = 60;

    // Inline: a room's wall table makes one per wall.
    FootprintBox() = default;
    FootprintBox(const FootprintBox& other);
    FootprintBox& operator=(const FootprintBox& other);
    ~FootprintBox() override;

    // Adding another box leaves a footprint box unchanged.
    void AddBox(const BoundingBox& other) override;
    void AddPoint(const Vector3& p) override;
    void SetFromCorners(const Vector3& a, const Vector3& b) override;
    void Reset() override;
    void Grow(const Vector3& v) override;

    // The footprint from the box's x/z diagonal and mNormal (which the owner sets first).
    void UpdateFootprint();
    // Box and footprint of a four-cornered wall strip whose ends are P0-P1 and P3-P2; mNormal
    // is neither used nor changed.
    void SetFromQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3);

    // 60 bytes: min, max, start, end, direction, normal.
    bool Write(std::ostream& out) const;
    bool Read(BoundedReader& in);

    Vector2 mStart{kEmptyMin, kEmptyMin};
    Vector2 mEnd{kEmptyMax, kEmptyMax};
    Vector2 mDirection{0.0f, 0.0f};
    Vector3 mNormal{0.0f, 0.0f, 0.0f};

private:
    void ResetFootprint();
};

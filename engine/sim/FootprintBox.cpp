/*
 * Extends an axis-aligned box with a footprint segment on the x/z floor (start, end and unit
 * direction) and a normal that decides which way the segment runs. AddPoint, SetFromCorners and
 * Grow recompute the segment from the box and the stored normal, which this file only clears or
 * reads from a record. Reset clears the segment too, while SetFromQuad derives it from the midline
 * of four corners instead. Write and Read carry the box and footprint as one record.
 */
#include "engine/sim/FootprintBox.h"

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/FastSqrt.h"
#include "foundation/GameSettings.h"

#include <cmath>
#include <ostream>

namespace {

// Below this size a normal component, half-length or offset counts as zero.
constexpr float kTolerance = 0.0001f;

Vector2 Unit(const Vector2& v) {
    return v * FastInvSqrt(v.LengthSquared());
}

float Length(const Vector3& v) {
    return FastSqrt(v.LengthSquared());
}

// The vector itself, formed as its unit direction times its length.
Vector3 Rebuilt(const Vector3& v) {
    return v * FastInvSqrt(v.LengthSquared()) * Length(v);
}

void WriteVector3(ByteWriter& out, const Vector3& v) {
    out.Write(v.x);
    out.Write(v.y);
    out.Write(v.z);
}

void WriteVector2(ByteWriter& out, const Vector2& v) {
    out.Write(v.x);
    out.Write(v.y);
}

bool ReadVector3(BoundedReader& in, Vector3& v) {
    return in.Read(v.x) && in.Read(v.y) && in.Read(v.z);
}

bool ReadVector2(BoundedReader& in, Vector2& v) {
    return in.Read(v.x) && in.Read(v.y);
}

} // namespace

FootprintBox::FootprintBox(const FootprintBox& other) = default;

FootprintBox& FootprintBox::operator=(const FootprintBox& other) {
    if (this != &other) {
        BoundingBox::operator=(other);
        mStart = other.mStart;
        mEnd = other.mEnd;
        mDirection = other.mDirection;
        mNormal = other.mNormal;
    }
    return *this;
}

FootprintBox::~FootprintBox() = default;

// Merging another box leaves this one and its footprint unchanged.
void FootprintBox::AddBox(const BoundingBox&) {}

void FootprintBox::AddPoint(const Vector3& p) {
    BoundingBox::AddPoint(p);
    UpdateFootprint();
}

void FootprintBox::SetFromCorners(const Vector3& a, const Vector3& b) {
    BoundingBox::SetFromCorners(a, b);
    UpdateFootprint();
}

void FootprintBox::Reset() {
    BoundingBox::Reset();
    ResetFootprint();
}

void FootprintBox::Grow(const Vector3& v) {
    BoundingBox::Grow(v);
    UpdateFootprint();
}

void FootprintBox::ResetFootprint() {
    mStart = Vector2(kEmptyMin, kEmptyMin);
    mEnd = Vector2(kEmptyMax, kEmptyMax);
    mDirection = Vector2(0.0f, 0.0f);
    mNormal = Vector3(0.0f, 0.0f, 0.0f);
}

void FootprintBox::UpdateFootprint() {
    const Vector3 n = mNormal;
    // x always spans the box, and the sign pattern of the normal chooses which x/z diagonal the
    // segment first lies on.
    mStart.x = min.x;
    mEnd.x = max.x;
    // A face with this normal lies along one of the two diagonals of the x/z rectangle.
    if ((n.x < 0.0f && 0.0f < n.z) || (n.z < 0.0f && 0.0f < n.x)) {
        mStart.y = min.z;
        mEnd.y = max.z;
    } else {
        mStart.y = max.z;
        mEnd.y = min.z;
    }
    // A normal with no x/z part leaves the segment on that diagonal, with the direction as it was.
    if (std::fabs(n.x) <= kTolerance && std::fabs(n.z) <= kTolerance)
        return;

    const Vector3 c = Vector3::Scale(0.5f, min + max);
    Vector3 t;
    // t runs along the face in the floor plane; d is its x/z direction.
    Vector3::Cross(GameSettings::Instance().mUpVector, n, t);
    if (n.x < 0.0f)
        t = t * -1.0f;
    const Vector2 d = Unit(Vector2(t.x, t.z));

    const Vector2 e = mEnd - mStart;
    const float half = FastSqrt(e.LengthSquared()) / 2.0f;
    if (std::fabs(half) <= kTolerance)
        return;
    const Vector2 unitE = Unit(e);
    // The half-diagonal projected onto d, laid out either side of the centre. With an up vector of
    // (0,1,0), a box spanning x 0..4 and z 0..2 and a normal (1,0,-1) give t=(-1,0,-1), e=(4,2),
    // half about 2.236 and h about (1.5,1.5), so start (0.5,-0.5) and end (3.5,2.5).
    const Vector2 h = d * (unitE.Dot(d) * half);
    mEnd = Vector2(c.x + h.x, c.z + h.y);
    mStart = Vector2(c.x - h.x, c.z - h.y);
    // When d is nearly perpendicular to the diagonal, both ends meet at the centre and the
    // previous direction is kept.
    if (std::fabs(h.x) <= kTolerance && std::fabs(h.y) <= kTolerance)
        return;
    mDirection = Unit(mEnd - mStart);
}

void FootprintBox::SetFromQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
    // The base AddPoint grows the box without running UpdateFootprint, and the box is not reset
    // first, so any earlier extent remains.
    BoundingBox::AddPoint(p0);
    BoundingBox::AddPoint(p1);
    BoundingBox::AddPoint(p2);
    BoundingBox::AddPoint(p3);

    const Vector3 e1 = p1 - p0;
    const Vector3 e2 = p2 - p3;
    // When p0 equals p1, the segment runs out from the middle of p3-p2 along the shorter of p1-p2
    // and p0-p3, with ties taking p0-p3. E.g. p0=p1=(0,0,0), p2=(2,0,4) and p3=(-2,0,4) give
    // m=(0,0,4) and f=(2,0,-4), so start (2,0) and end (0,4).
    if (e1.LengthSquared() == 0.0f) {
        const Vector3 m = p3 + e2 / 2.0f;
        const Vector3 f1 = p1 - p2;
        const Vector3 f2 = p0 - p3;
        const Vector3 f = Length(f1) < Length(f2) ? f1 : f2;
        const Vector3 q = m + Rebuilt(f);
        mStart = Vector2(q.x, q.z);
        mEnd = Vector2(m.x, m.z);
    } else if (e2.LengthSquared() == 0.0f) {
        const Vector3 m = p0 + e1 / 2.0f;
        const Vector3 g1 = p2 - p1;
        const Vector3 g2 = p3 - p0;
        const Vector3 g = Length(g1) < Length(g2) ? g1 : g2;
        const Vector3 q = m + Rebuilt(g);
        mStart = Vector2(m.x, m.z);
        mEnd = Vector2(q.x, q.z);
    } else {
        const Vector3 m1 = p0 + e1 / 2.0f;
        const Vector3 m2 = p3 + e2 / 2.0f;
        // Coinciding midpoints would give a zero-length segment, so the diagonal p0 to p2 is used
        // instead.
        if (m1.ApproxEqual(m2)) {
            mStart = Vector2(p0.x, p0.z);
            mEnd = Vector2(p2.x, p2.z);
        } else {
            mStart = Vector2(m1.x, m1.z);
            mEnd = Vector2(m2.x, m2.z);
        }
    }
    // mNormal is left as it was; only the segment and its direction come from the corners.
    mDirection = Unit(mEnd - mStart);
}

bool FootprintBox::Write(std::ostream& out) const {
    ByteWriter writer(out);
    // Field order is min, max, start, end, direction, normal, and Read expects the same order.
    WriteVector3(writer, min);
    WriteVector3(writer, max);
    WriteVector2(writer, mStart);
    WriteVector2(writer, mEnd);
    WriteVector2(writer, mDirection);
    WriteVector3(writer, mNormal);
    return writer.Ok();
}

bool FootprintBox::Read(BoundedReader& in) {
    // The record is read whole first, so a short one changes nothing.
    if (!in.Fits(1, kRecordSize))
        return in.Fail();
    return ReadVector3(in, min) && ReadVector3(in, max) && ReadVector2(in, mStart) && ReadVector2(in, mEnd) &&
           ReadVector2(in, mDirection) && ReadVector3(in, mNormal);
}

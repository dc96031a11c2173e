/*
 * Turns a standable model face into x/z edge lines with interior-side flags, then answers
 * containment, height and segment-entry queries from them, and stores or loads them as a fixed
 * 53-byte record. Set must run with a face before Corner, HeightAt or FindSegmentEntry, since
 * those read the linked face. ContainsXZ reads only the edge data, so a record loaded by Read
 * serves it before its face is relinked.
 */
#include "engine/sim/FloorTriangle.h"

#include "engine/scene/ModelFace.h"
#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/maths/Plane.h"

#include <limits>
#include <ostream>

namespace {

// The line through a and b; a vertical edge (exactly equal x) is x - a.x = 0.
Line2D LineThrough(const Vector2& a, const Vector2& b) {
    // A non-vertical edge is written as slope*x - z + intercept = 0; e.g. a=(0,0), b=(2,2) gives
    // slope 1 and the line x - z = 0.
    const float dx = b.x - a.x;
    if (dx != 0.0f) {
        const float slope = (b.y - a.y) / dx;
        return Line2D(slope, -1.0f, a.y - slope * a.x);
    }
    // Only an exact dx of zero takes this form; a nearly vertical edge still gets a very steep
    // slope.
    return Line2D(1.0f, 0.0f, -a.x);
}

// Zero on the line, with the sign telling the side; the two line forms scale differently, so
// callers compare only the sign.
float Side(const Line2D& line, float x, float z) {
    return line.a * x + line.b * z + line.c;
}

// The floor plane is x/z, with z carried in the Vector2's y.
Vector2 OnFloor(const Vector3& v) {
    return Vector2(v.x, v.z);
}

} // namespace

FloorTriangle& FloorTriangle::operator=(const FloorTriangle& other) {
    if (this != &other) {
        mFace = other.mFace;
        mId = other.mId;
        mTop = other.mTop;
        mBottom = other.mBottom;
        mFlags = other.mFlags;
        for (int i = 0; i < 3; ++i) {
            mEdges[i] = other.mEdges[i];
            mInside[i] = other.mInside[i];
        }
    }
    return *this;
}

const Vector3& FloorTriangle::Corner(int i) const {
    return *mFace->mCorners[i];
}

void FloorTriangle::Set(ModelFace* face, uint16_t id) {
    mFace = face;
    mId = id;
    // The y range starts inverted so the first corner sets both ends.
    mBottom = std::numeric_limits<float>::max();
    mTop = -std::numeric_limits<float>::max();
    Vector2 p[3];
    for (int i = 0; i < 3; ++i) {
        const Vector3& v = Corner(i);
        if (v.y < mBottom)
            mBottom = v.y;
        if (v.y > mTop)
            mTop = v.y;
        p[i] = OnFloor(v);
    }
    for (int i = 0; i < 3; ++i) {
        const Vector2& a = p[i];
        const Vector2& b = p[(i + 1) % 3];
        const Vector2& third = p[(i + 2) % 3];
        mEdges[i] = LineThrough(a, b);
        // The interior of edge i is the side where the opposite corner falls: for the edge (0,0)
        // to (2,2), corner (2,0) gives 2 - 0 = 2, so flag 1 means non-negative is inside. A corner
        // lying on the line gives 0 and also flag 1.
        mInside[i] = Side(mEdges[i], third.x, third.y) >= 0.0f ? 1 : 0;
    }
}

bool FloorTriangle::ContainsXZ(const Vector3& point) const {
    for (int i = 0; i < 3; ++i) {
        const float v = Side(mEdges[i], point.x, point.z);
        // A value of exactly zero passes both tests, which is why points on an edge line count as
        // inside.
        if (v < 0.0f && mInside[i] == 1)
            return false;
        if (v > 0.0f && mInside[i] == 0)
            return false;
    }
    return true;
}

float FloorTriangle::HeightAt(const Vector2& point) const {
    const Plane& plane = *mFace->mPlane;
    // Solves n.x*x + n.y*y + n.z*z + d = 0 for y, taking the 2D point's y as z.
    return -(plane.normal.x * point.x + plane.normal.z * point.y + plane.d) / plane.normal.y;
}

bool FloorTriangle::FindSegmentEntry(const Vector2& a, const Vector2& b, Vector2& out) const {
    const Vector2 middle = (a + b) * 0.5f;
    // Covers a segment whose middle lies inside without needing any edge crossing.
    if (ContainsXZ(Vector3(middle.x, 0.0f, middle.y))) {
        out = middle;
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        Vector2 crossing;
        float t = 0.0f;
        // Any result other than kSegmentsCross moves on to the next edge.
        if (IntersectSegments2D(OnFloor(Corner(i)), OnFloor(Corner((i + 1) % 3)), a, b, crossing, t) ==
            kSegmentsCross) {
            out = crossing;
            return true;
        }
    }
    return false;
}

bool FloorTriangle::Write(std::ostream& out) const {
    ByteWriter writer(out);
    writer.Write(mId);
    writer.Write(mTop);
    writer.Write(mBottom);
    writer.Write(mFlags);
    for (const Line2D& edge : mEdges) {
        writer.Write(edge.a);
        writer.Write(edge.b);
        writer.Write(edge.c);
    }
    // Layout: 2-byte id, 4-byte top, bottom and flags, 36 bytes of edge lines, then three one-byte
    // flags, 53 in all.
    writer.WriteArray(mInside, 3);
    return writer.Ok();
}

bool FloorTriangle::Read(BoundedReader& in) {
    unsigned char record[kRecordSize];
    // The whole record is read into a buffer first, so on a short read no field is touched.
    if (!in.ReadBytes(record, kRecordSize))
        return false;
    const unsigned char* at = record;
    // Fields are decoded little-endian at fixed offsets in Write's order; mFace and mSearchId are
    // not in the record and keep their values.
    mId = LittleEndianAt<uint16_t>(at);
    at += 2;
    mTop = LittleEndianAt<float>(at);
    at += 4;
    mBottom = LittleEndianAt<float>(at);
    at += 4;
    mFlags = LittleEndianAt<uint32_t>(at);
    at += 4;
    for (Line2D& edge : mEdges) {
        edge.a = LittleEndianAt<float>(at);
        edge.b = LittleEndianAt<float>(at + 4);
        edge.c = LittleEndianAt<float>(at + 8);
        at += 12;
    }
    for (uint8_t& inside : mInside)
        inside = *at++;
    return true;
}

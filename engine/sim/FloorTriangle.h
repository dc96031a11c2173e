#pragma once

#include "foundation/maths/GeometricQueries.h"
#include "foundation/maths/Vector2.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>

class BoundedReader;
class ModelFace;

// A face of a room model (or of a level's own floor model) on which one can stand, prepared for
// fast tests in the floor plane: its edge lines in x/z and, per edge, the side its interior lies
// on, so that containment needs no division and the winding does not matter.
class FloorTriangle {
public:
    static constexpr uint32_t kRecordSize = 53;
    static constexpr uint16_t kNoId = 0xFFFF;
    // Surface flag: the plan map does not draw this floor.
    static constexpr uint32_t kNotOnFloorPlan = 0x20;

    FloorTriangle() = default;
    FloorTriangle(const FloorTriangle& other) = default;
    // Copies every field except the search id, which keeps its value.
    FloorTriangle& operator=(const FloorTriangle& other);

    // From the face's three corners; the flags and the search id are left as they are.
    void Set(ModelFace* face, uint16_t id);
    // Points on an edge or a corner count as inside; y is ignored.
    bool ContainsXZ(const Vector3& point) const;
    // The y of the face plane at (x, z).
    float HeightAt(const Vector2& point) const;
    // The midpoint of a-b when the triangle holds it, else the crossing of a-b with the first
    // edge, in edge order, that it crosses.
    bool FindSegmentEntry(const Vector2& a, const Vector2& b, Vector2& out) const;
    // Corner i of the source face (0 to 2); the face must be set.
    const Vector3& Corner(int i) const;

    // 53 bytes: id, top, bottom, flags, three edge lines, three inside flags. The face link is
    // not stored: the reader of the record sets it from the id.
    bool Write(std::ostream& out) const;
    bool Read(BoundedReader& in);

    ModelFace* mFace = nullptr;
    uint16_t mId = kNoId;
    float mTop = 0.0f;
    float mBottom = 0.0f;
    uint32_t mFlags = 0;
    Line2D mEdges[3];
    uint8_t mInside[3] = {0, 0, 0};
    uint32_t mSearchId = 0;
};

#pragma once

#include <cstdint>
#include <iosfwd>

class KOBModel;
class Plane;
class Surface;
class Vector3;

// One triangle of a KOBModel, tied to its part's arrays through its indices.
class ModelFace {
public:
    static constexpr uint16_t kNone = 0xFFFF;
    static constexpr uint32_t kBodySize = 12;

    ModelFace() = default;
    // A face of a part, resolved: its indices as read and the corners, plane and texture they
    // name, written once.
    ModelFace(uint16_t v0, uint16_t v1, uint16_t v2, uint16_t plane, uint16_t part, uint16_t group,
              const Vector3* c0, const Vector3* c1, const Vector3* c2, const Plane* planeAt, Surface* texture,
              KOBModel* owner)
        : mCorners{c0, c1, c2}, mPlane(planeAt), mTexture(texture), mVertexIndices{v0, v1, v2},
          mPlaneIndex(plane), mPartIndex(part), mGroupIndex(group), mOwner(owner) {}
    ModelFace(const ModelFace&) = delete;
    ModelFace& operator=(const ModelFace&) = delete;
    virtual ~ModelFace() = default;

    // The texture handle and the six indices; the pointers and the owner stay.
    void CopyFrom(const ModelFace& other);

    // 12 bytes: three vertex indices, the plane, part and face-group indices (u16 each).
    bool Read(std::istream& in);
    bool Write(std::ostream& out) const;

    // Set by the KOB reader.
    const Vector3* mCorners[3] = {nullptr, nullptr, nullptr};
    const Plane* mPlane = nullptr;
    Surface* mTexture = nullptr;
    uint16_t mVertexIndices[3] = {0, 0, 0};
    // The triangle's index within its part; without a part, an index into the model's own planes.
    uint16_t mPlaneIndex = 0;
    uint16_t mPartIndex = kNone;
    uint16_t mGroupIndex = kNone;
    KOBModel* mOwner = nullptr;
    // Free for queries that stamp faces (the room ray cast); 0 after loading.
    uint32_t mMark = 0;
};

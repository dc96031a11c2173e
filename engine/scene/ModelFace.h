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

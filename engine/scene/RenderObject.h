#pragma once

#include "engine/scene/ColouredMesh.h"
#include "foundation/maths/Matrix3.h"
#include "foundation/maths/Matrix4.h"
#include "foundation/maths/Quaternion.h"
#include "foundation/maths/Vector3.h"
#include "renderer/DeferredDrawQueue.h"

#include <cstdint>

class Renderer;

// A coloured mesh placed in the world. The placement is never part of the body: Read and Write
// are the ColouredMesh ones.
class RenderObject : public ColouredMesh {
public:
    static constexpr int32_t kPlaceByTransform = 0;
    static constexpr int32_t kPlaceByMatrix = 1;

    RenderObject() = default;
    explicit RenderObject(RenderBatchContainer::WithoutRecords tag) : ColouredMesh(tag) {}
    ~RenderObject() override = default;

    // World centre = scale × (rotation matrix × local centre) + position, world radius = scale ×
    // local radius, whatever the placement mode.
    virtual void UpdateWorldBounds();

    // The ColouredMesh copy and the whole placement; the world bounds become stale.
    void CopyFrom(const RenderObject& other);

    // Mode 0 sets the world transform, mode 1 the world matrix, any other mode nothing.
    void SendPlacement(Renderer& renderer) const;
    // The placement as the camera's draw queue records it.
    DrawPlacement MakePlacement() const;

    // 0: position, rotation and uniform scale; 1: the matrix. Other values place nothing.
    int32_t mPlacementMode = kPlaceByTransform;
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    // Kept beside the matrix below, which is what drawing uses.
    Quaternion mRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Matrix3 mRotationMatrix;
    float mScale = 1.0f;
    Matrix4 mMatrix;
    uint8_t mWorldBoundsDirty = 1;
    // One mark per camera clip plane that the sphere test switched off for this object.
    uint8_t mClipMarks[16] = {};
};

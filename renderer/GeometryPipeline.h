#pragma once

#include <cstdint>

#include "foundation/Colour.h"
#include "foundation/GrowArray.h"
#include "foundation/maths/Plane.h"
#include "foundation/maths/Vector3.h"
#include "renderer/MaterialColours.h"
#include "renderer/MeshView.h"

class BoundingSphere;
class DeviceStateApplier;
class PrimitiveDriver;
class RenderBatchContainer;
class TextureManager;
class TransformState;
struct RenderVertex;

// Turns the drawable being drawn into primitives for the primitive driver: culls faces, fills
// vertex colours, lights vertices, clips against the active planes and submits. It keeps the
// lighting and colour state the renderer's setters write. The stages are virtual so that the
// back end, and the recording device of the tests, can take them over.
class GeometryPipeline {
public:
    // The three corners of a visible face, in the face's order.
    struct FaceRecord {
        RenderVertex* mCorners[3] = {nullptr, nullptr, nullptr};
    };

    static constexpr uint32_t kPlaneStep = 6;

    GeometryPipeline();
    GeometryPipeline(const GeometryPipeline&) = delete;
    GeometryPipeline& operator=(const GeometryPipeline&) = delete;
    virtual ~GeometryPipeline() = default;

    // Room for the faces of a part of n triangles: n face records and 3n corner slots. Both only
    // grow. False when n cannot be held.
    bool Reserve(uint32_t triangles);
    // Raises the plane capacity in steps of 6; a reallocation does not keep the planes.
    void SetClipPlaneCount(uint32_t n);
    void SetClipPlane(uint32_t index, const Plane& plane);
    void SetNearPlane(const Plane* plane);
    void SetFarPlane(const Plane* plane);

    virtual void CullFaces(const Vector3& eyeInObject);
    virtual void FillModelColours();
    virtual void FillMeshColours();
    virtual void LightModel();
    virtual void SubmitModel();
    virtual void SubmitMesh();
    // Rewinds the two clip-vertex pools after a batch flush.
    virtual void RewindPools();

    void Connect(TransformState* transform, PrimitiveDriver* driver, DeviceStateApplier* applier,
                 TextureManager* textures);

    uint32_t ClipPlaneCount() const { return mActivePlaneCount; }
    uint32_t ClipPlaneCapacity() const { return mPlaneCapacity; }
    const Plane& ClipPlane(uint32_t index) const { return mPlanes[static_cast<int32_t>(index)]; }
    bool HasNearPlane() const { return mNearOn != 0; }
    bool HasFarPlane() const { return mFarOn != 0; }
    const Plane& NearPlane() const { return mNearPlane; }
    const Plane& FarPlane() const { return mFarPlane; }
    uint32_t FaceCapacity() const { return static_cast<uint32_t>(mVisibleFaces.Count()); }
    uint32_t CornerSlotCapacity() const { return static_cast<uint32_t>(mCornerSlots.Count()); }

    // Lighting and colour state, written by the renderer's setters; colours on the 0-255 scale.
    const MaterialColours* mMaterialSource = nullptr;
    MaterialColours mMaterial;
    uint32_t mColourMode = 0;
    uint32_t mVertexLighting = 0;
    Colour mConstantColour{1.0f, 1.0f, 1.0f, 1.0f};
    float mIntensity = 1.0f;

    // The drawable being drawn.
    const BoundingSphere* mDrawSphere = nullptr;
    const ModelPartView* mCurrentPart = nullptr;
    const LineMeshView* mCurrentMesh = nullptr;
    RenderBatchContainer* mCurrentBatch = nullptr;
    uint32_t mFrameStamp = 0;

    uint32_t mVisibleFaceCount = 0;
    uint32_t mCollectedCount = 0;

protected:
    TransformState* mTransform = nullptr;
    PrimitiveDriver* mDriver = nullptr;
    DeviceStateApplier* mApplier = nullptr;
    TextureManager* mTextures = nullptr;

private:
    uint32_t mActivePlaneCount = 0;
    uint32_t mPlaneCapacity = kPlaneStep;
    GrowArray<Plane> mPlanes;
    uint8_t mNearOn = 0;
    Plane mNearPlane{Vector3(0.0f, 0.0f, 1.0f), 0.0f};
    uint8_t mFarOn = 0;
    Plane mFarPlane{Vector3(0.0f, 0.0f, 1.0f), 0.0f};
    GrowArray<FaceRecord> mVisibleFaces;
    GrowArray<uint32_t> mCornerSlots;
};

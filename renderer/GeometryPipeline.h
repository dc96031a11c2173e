#pragma once

#include <cstdint>

#include "foundation/Colour.h"
#include "foundation/GrowArray.h"
#include "foundation/maths/Plane.h"
#include "foundation/maths/Vector3.h"
#include "renderer/ClipInterpolators.h"
#include "renderer/ClipVertexPool.h"
#include "renderer/MaterialColours.h"
#include "renderer/MeshView.h"
#include "renderer/RenderRecords.h"
#include "renderer/RenderStateValues.h"

class BoundingSphere;
class DeviceStateApplier;
class Light;
class LightManager;
class PrimitiveDriver;
class TextureManager;
class TransformState;
struct FillTarget;

// Turns the drawable being drawn into primitives for the primitive driver: culls back faces in
// object space, collects the render vertices the visible faces use, fills their colours by the
// colour mode, lights them, and submits the faces, through the clipper when clip planes are
// active. The clip planes are in the drawable's object space. Clip vertices come from two pools
// that the renderer rewinds after every batch flush, so a clip vertex lives until the flush that
// draws it. The stages are virtual so that a back end, and the recording device of the tests,
// can take them over.
class GeometryPipeline {
public:
    // The three corners of a visible face, in the face's order.
    using FaceRecord = RenderTriangle;

    static constexpr uint32_t kPlaneStep = 6;

    GeometryPipeline();
    GeometryPipeline(const GeometryPipeline&) = delete;
    GeometryPipeline& operator=(const GeometryPipeline&) = delete;
    virtual ~GeometryPipeline() = default;

    // Room for the faces of a part of n triangles: n face records and 3n collected vertices. Both
    // only grow. False when n cannot be held.
    bool Reserve(uint32_t triangles);
    // Raises the plane capacity in steps of 6; a reallocation does not keep the planes.
    void SetClipPlaneCount(uint32_t n);
    void SetClipPlane(uint32_t index, const Plane& plane);
    void SetNearPlane(const Plane* plane);
    void SetFarPlane(const Plane* plane);

    // Keeps the faces of the current model part whose plane has the eye strictly in front, and
    // collects each of their vertices once per frame.
    virtual void CullFaces(const Vector3& eyeInObject);
    // The vertex fill of the colour mode, for the current mesh of each kind.
    virtual void FillModelColours();
    virtual void FillMeshColours();
    virtual void FillTriangleMeshColours();
    virtual void FillSpriteMeshColours();
    // The lighting step of a model part's draw: the vertex lighting of the collected vertices.
    virtual void LightModel();
    virtual void SubmitModel();
    virtual void SubmitMesh();
    // Triangle and sprite meshes go to the driver unclipped.
    virtual void SubmitTriangleMesh();
    virtual void SubmitSpriteMesh();
    // Marks each vertex of the current sprite mesh inside or outside the active, near and far
    // planes.
    void ClassifyVertices();
    // Clip against active planes k and up and hand each surviving piece to the driver. The
    // pieces keep the winding of what came in.
    void ClipTriangle(const RenderTriangle& triangle, uint32_t k);
    void ClipLine(const RenderVertexPair& line, uint32_t k);
    // Rewinds the two clip-vertex pools after a batch flush.
    virtual void RewindPools();

    void Connect(TransformState* transform, PrimitiveDriver* driver, DeviceStateApplier* applier,
                 TextureManager* textures);
    void SetLightManager(LightManager* lights) { mLightManager = lights; }

    // Rewrites the colours of the collected vertices of the current model part from the enabled
    // lights, the material and the colour mode (the vertex lighting of VertexLighting.h).
    void LightVertices();
    // The reach test of an attenuated light against the draw sphere; true without a sphere.
    bool CheckLightRange(const Light& light) const;

    uint32_t ClipPlaneCount() const { return mActivePlaneCount; }
    uint32_t ClipPlaneCapacity() const { return mPlaneCapacity; }
    const Plane& ClipPlane(uint32_t index) const { return mPlanes[static_cast<int32_t>(index)]; }
    bool HasNearPlane() const { return mNearOn != 0; }
    bool HasFarPlane() const { return mFarOn != 0; }
    const Plane& NearPlane() const { return mNearPlane; }
    const Plane& FarPlane() const { return mFarPlane; }
    uint32_t FaceCapacity() const { return static_cast<uint32_t>(mVisibleFaces.Count()); }
    uint32_t CornerSlotCapacity() const { return static_cast<uint32_t>(mCollected.Count()); }
    // The first mVisibleFaceCount records and mCollectedCount pointers are those of the last
    // CullFaces.
    const FaceRecord* VisibleFaces() const { return mVisibleFaces.Items(); }
    RenderVertex* const* CollectedVertices() const { return mCollected.Items(); }
    ClipInterpolators::Function ClipInterpolator() const { return mInterpolator; }
    const ClipVertexPool<RenderVertex>& VertexPool() const { return mVertexPool; }
    const ClipVertexPool<TransformedVertex>& PositionPool() const { return mPositionPool; }

    // Lighting and colour state, written by the renderer's setters; colours on the 0-255 scale.
    const MaterialColours* mMaterialSource = nullptr;
    MaterialColours mMaterial;
    ColourMode mColourMode = ColourMode::White;
    uint32_t mVertexLighting = 0;
    Colour mConstantColour{1.0f, 1.0f, 1.0f, 1.0f};
    float mIntensity = 1.0f;

    // The drawable being drawn.
    const BoundingSphere* mDrawSphere = nullptr;
    const ModelPartView* mCurrentPart = nullptr;
    const LineMeshView* mCurrentMesh = nullptr;
    const TriangleMeshView* mCurrentTriangleMesh = nullptr;
    const SpriteMeshView* mCurrentSpriteMesh = nullptr;
    RenderBatchContainer* mCurrentBatch = nullptr;
    uint32_t mFrameStamp = 0;

    uint32_t mVisibleFaceCount = 0;
    uint32_t mCollectedCount = 0;

protected:
    TransformState* mTransform = nullptr;
    PrimitiveDriver* mDriver = nullptr;
    DeviceStateApplier* mApplier = nullptr;
    TextureManager* mTextures = nullptr;
    LightManager* mLightManager = nullptr;

private:
    void FillColours(const ColouredMeshView& mesh, bool modelForm, bool triangleMesh);
    void FillByMode(ColourMode mode, const FillTarget& target);
    void ChooseInterpolator(uint32_t layerCount);
    void DrawExtraTexturePasses();
    // Packs the colours of a piece's corners and hands it to the driver.
    void EmitTriangle(const RenderTriangle& triangle);
    void EmitLine(const RenderVertexPair& line);
    // A clip vertex between an inside and an outside corner; null when the pools are exhausted.
    RenderVertex* MakeTriangleVertex(float dIn, float dOut, const RenderVertex& in, const RenderVertex& out);
    RenderVertex* MakeLineVertex(float dIn, float dOut, const RenderVertex& in, const RenderVertex& out);

    uint32_t mActivePlaneCount = 0;
    uint32_t mPlaneCapacity = kPlaneStep;
    GrowArray<Plane> mPlanes;
    uint8_t mNearOn = 0;
    Plane mNearPlane{Vector3(0.0f, 0.0f, 1.0f), 0.0f};
    uint8_t mFarOn = 0;
    Plane mFarPlane{Vector3(0.0f, 0.0f, 1.0f), 0.0f};
    ClipVertexPool<RenderVertex> mVertexPool;
    ClipVertexPool<TransformedVertex> mPositionPool;
    ClipInterpolators::Function mInterpolator = ClipInterpolators::InterpolateClipVertex1;
    GrowArray<FaceRecord> mVisibleFaces;
    GrowArray<RenderVertex*> mCollected;
};

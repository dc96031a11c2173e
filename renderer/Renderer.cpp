/*
 * Implements the renderer front end: it owns the managers, forwards each render-state setter to
 * the manager that holds that state, and drives each draw. Set-up runs CreateManagers and then
 * ConnectManagers, which links whichever managers exist. Nearly every forwarder checks for its
 * manager and, without it, does nothing or returns null or false. BeginFrame advances the frame
 * and driver stamps. Each draw runs BeginBatch, PrepareTextures, a colour fill when the batch's
 * fill keys changed, optional lighting, then submission. FlushTriangles and FlushLines hand queued
 * primitives to the driver and rewind the pipeline's pools.
 */
#include "renderer/Renderer.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <new>

#include "foundation/FileLocator.h"
#include "foundation/FileName.h"
#include "foundation/PathTable.h"
#include "foundation/maths/Plane.h"
#include "renderer/AnimatedSurfaceList.h"
#include "renderer/DeviceStateApplier.h"
#include "renderer/FogApplier.h"
#include "renderer/GeometryPipeline.h"
#include "renderer/LightManager.h"
#include "renderer/LogMessageDialog.h"
#include "renderer/MeshView.h"
#include "renderer/PrimitiveDriver.h"
#include "renderer/RenderAttributeLibrary.h"
#include "renderer/RenderRecords.h"
#include "renderer/ScreenSize.h"
#include "renderer/ScrollingSurfaceList.h"
#include "renderer/SurfaceManager.h"
#include "renderer/TextureCache.h"
#include "renderer/TextureManager.h"
#include "renderer/TextureSurfaceCreator.h"
#include "renderer/TransformState.h"

// RenderStateManager sends through this pointer and skips sending while it is null. The destructor
// clears it only when it still points at the renderer being destroyed.
Renderer* gRenderer = nullptr;

Renderer::Renderer()
    : mFileLocator(std::make_unique<FileLocator>()), mMessageDialog(std::make_unique<LogMessageDialog>()),
      mTextLines(1) {
    // One text-line slot exists from the start; SetTextLine and SetTextLinePosition grow the array
    // on demand.
    mTextLines.SetSize(1);
    // A gamma of 1 fills the table with the identity: entry 128 gives 255 * (128 * 0.003921569) ≈
    // 128.00001, stored as 128.
    SetGamma(1.0f);
}

Renderer::~Renderer() {
    // The managers go in a fixed order: the attribute library first, so attributes that drawables
    // still hold outlive it; the surfaces before the texture manager that made them resident.
    mAttributeLibrary.reset();
    mTextureSurfaceCreator.reset();
    mTransformState.reset();
    mLightManager.reset();
    mModelManager.reset();
    mPrimitiveDriver.reset();
    mScreenSize.reset();
    mGeometryPipeline.reset();
    mDeviceStateApplier.reset();
    mSurfaceManager.reset();
    mTextureManager.reset();
    mAnimatedSurfaces.reset();
    mScrollingSurfaces.reset();
    mFogApplier.reset();
    mFileLocator.reset();
    // A second renderer that took over the global is left in place.
    if (gRenderer == this)
        gRenderer = nullptr;
}

// --- Device interface: the front end's part ---

void Renderer::SetDefaultRenderStates() {
    // Each state goes through the renderer's own setter, so a setter whose manager is missing is
    // skipped. Fog mode None is sent with start 0, end 1 and density 1. The z-buffer is on with
    // LessEqual, writing on and no bias.
    SetFog(FogMode::None, 0, 0, 0, 0.0f, 1.0f, 1.0f);
    SetZBufferState(1, ZFunction::LessEqual, 1, 0, 0);
    SetTexturePerspectiveState(1);
    SetShadeModeState(ShadeMode::Gouraud);
    SetFillModeState(FillMode::Solid);
    // StateSwitch 0 is on, so dithering is on while anti-aliasing, alpha blending and colour
    // keying are off.
    SetDitherState(StateSwitch::On);
    SetVertexLighting(1);
    SetAntiAliasState(StateSwitch::Off);
    SetAlphaBlendState(StateSwitch::Off, BlendFactor::SourceAlpha, BlendFactor::InvSourceAlpha);
    SetColorKeyState(StateSwitch::Off, 0, 0, 0);
    SetColorMode(ColourMode::White, Colour(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
}

bool Renderer::BeginFrame() {
    // Bumping the driver's projection and batch stamps leaves the stamps vertices got in earlier
    // frames stale, so each batch is emitted and projected again in the new frame. The function
    // always returns true.
    ++mFrameStamp;
    if (mPrimitiveDriver) {
        ++mPrimitiveDriver->mProjectionStamp;
        ++mPrimitiveDriver->mBatchStamp;
    }
    if (mGeometryPipeline)
        ++mGeometryPipeline->mFrameStamp;
    return true;
}

void Renderer::DrawTextLines() {
    for (TextLine& line : mTextLines) {
        // A negative x marks a line that was never placed. Clearing mChanged after drawing means a
        // line is drawn again only after SetTextLine marks it.
        if (line.mX < 0 || line.mChanged == 0)
            continue;
        DrawText(line.mText.Text() != nullptr ? line.mText.Text() : "", line.mX, line.mY, kDefaultFont);
        line.mChanged = 0;
    }
}

void Renderer::DrawStatistics() {
    static const char* const kLabels[kStatisticsCount] = {"Transformed verts: ",
                                                          "Triangles drawn: ",
                                                          "Triangles culled: ",
                                                          "Triangles clipped: ",
                                                          "Triangles on screen: ",
                                                          "Lines drawn: ",
                                                          "Lines clipped: ",
                                                          "Lines on screen: ",
                                                          "Unknown: ",
                                                          "Unknown: ",
                                                          "Unknown: ",
                                                          "Unknown: ",
                                                          "Unknown: ",
                                                          "Unknown: "};
    const auto height = static_cast<int32_t>(GetHeight());
    int32_t drawn = 0;
    for (uint32_t row = 0; row < kStatisticsCount; ++row) {
        // Rows 5 to 7, the line counters, are hidden while zero. The other rows always show.
        if (row >= 5 && row <= 7 && mStatistics[row] == 0)
            continue;
        char text[64];
        String line(kLabels[row]);
        // One byte is held back for the terminator; 64 bytes hold any 32-bit count.
        const auto result = std::to_chars(text, text + sizeof(text) - 1, mStatistics[row]);
        *result.ptr = '\0';
        line += text;
        ++drawn;
        // Rows stack up from the bottom and hidden rows leave no gap. Example: at height 480 the
        // first shown row is at y 460 and the second at y 440.
        DrawText(line.Text(), 4, height - 20 * drawn, kDefaultFont);
    }
}

// --- Set-up ---

bool Renderer::CreateManagers(qvplatform::Window*, float, float) {
    // The window and the two floats are not used here. Only these managers are made; the model
    // manager is made only when a factory was set. The result is always true.
    mTransformState = std::make_unique<TransformState>();
    mLightManager = std::make_unique<LightManager>();
    if (mModelManagerFactory)
        mModelManager = mModelManagerFactory();
    mAnimatedSurfaces = std::make_unique<AnimatedSurfaceList>();
    mScrollingSurfaces = std::make_unique<ScrollingSurfaceList>();
    return true;
}

LitModel* Renderer::GetModelQOB(const FileName& name) {
    // Without a model manager no model is found and null is returned; the same holds for the DOB
    // load below.
    return mModelManager ? mModelManager->GetModelQOB(name, true) : nullptr;
}

LitModel* Renderer::GetModelDOB(const FileName& name) {
    return mModelManager ? mModelManager->GetModelDOB(name, true) : nullptr;
}

void Renderer::ReleaseModel(LitModel* model) {
    if (mModelManager)
        mModelManager->ReleaseModel(model);
}

bool Renderer::ConnectManagers(float, float) {
    // The library may already exist when an attribute lookup ran before this call.
    if (!mAttributeLibrary)
        mAttributeLibrary = std::make_unique<RenderAttributeLibrary>();
    // Each link is made only when both ends exist, so this can run with managers missing. The
    // statistics are cleared last.
    if (mTransformState && mPrimitiveDriver)
        mTransformState->SetDriver(mPrimitiveDriver.get());
    if (mPrimitiveDriver)
        mPrimitiveDriver->Connect(mTransformState.get(), mScreenSize.get());
    if (mGeometryPipeline) {
        mGeometryPipeline->Connect(mTransformState.get(), mPrimitiveDriver.get(), mDeviceStateApplier.get(),
                                   mTextureManager.get());
        mGeometryPipeline->SetLightManager(mLightManager.get());
    }
    if (mTextureManager && mPrimitiveDriver)
        mTextureManager->SetDriver(mPrimitiveDriver.get());
    ClearStatistics();
    return true;
}

// --- Render-state setters ---

void Renderer::SetAlphaBlendState(StateSwitch blend, BlendFactor sourceFactor, BlendFactor destFactor) {
    if (mDeviceStateApplier) {
        // The applier records the requested triple before it is sent.
        mDeviceStateApplier->mLastAlphaBlend = {blend, sourceFactor, destFactor};
        mDeviceStateApplier->SetAlphaBlend(blend, sourceFactor, destFactor);
    }
}

void Renderer::SetAntiAliasState(StateSwitch value) {
    if (mDeviceStateApplier)
        mDeviceStateApplier->SetAntiAlias(value);
}

void Renderer::SetColorKeyState(StateSwitch mode, uint32_t red, uint32_t green, uint32_t blue) {
    if (mDeviceStateApplier)
        mDeviceStateApplier->SetColorKey(mode, red, green, blue);
}

void Renderer::SetDitherState(StateSwitch value) {
    if (mDeviceStateApplier)
        mDeviceStateApplier->SetDither(value);
}

void Renderer::SetFillModeState(FillMode value) {
    if (mDeviceStateApplier)
        mDeviceStateApplier->SetFillMode(value);
}

void Renderer::SetTexturePerspectiveState(uint32_t value) {
    if (mDeviceStateApplier)
        mDeviceStateApplier->SetTexturePerspective(value);
}

void Renderer::SetShadeModeState(ShadeMode value) {
    if (mDeviceStateApplier)
        mDeviceStateApplier->SetShadeMode(value);
}

void Renderer::SetZBufferState(uint32_t enable, ZFunction compare, uint32_t write, uint32_t biasEnable,
                               uint32_t bias) {
    if (mDeviceStateApplier)
        mDeviceStateApplier->SetZBuffer(enable, compare, write, biasEnable, bias);
}

void Renderer::SetFog(FogMode mode, uint32_t red, uint32_t green, uint32_t blue, float start, float end,
                      float density) {
    if (mFogApplier)
        mFogApplier->Apply(mode, red, green, blue, start, end, density);
}

void Renderer::SetMaterial(const MaterialColours* colours) {
    // Without a pipeline or colours the material is left as it was. The pipeline keeps the source
    // pointer and a copy scaled to 0 to 255: a diffuse of 0.5 becomes 127.5, while the power is
    // copied unscaled.
    if (!mGeometryPipeline || colours == nullptr)
        return;
    mGeometryPipeline->mMaterialSource = colours;
    mGeometryPipeline->mMaterial.mDiffuse = colours->mDiffuse * 255.0f;
    mGeometryPipeline->mMaterial.mAmbient = colours->mAmbient * 255.0f;
    mGeometryPipeline->mMaterial.mSpecular = colours->mSpecular * 255.0f;
    mGeometryPipeline->mMaterial.mEmissive = colours->mEmissive * 255.0f;
    mGeometryPipeline->mMaterial.mPower = colours->mPower;
}

void Renderer::SetVertexLighting(uint32_t value) {
    if (mGeometryPipeline)
        mGeometryPipeline->mVertexLighting = value;
}

void Renderer::SetColorMode(ColourMode mode, const Colour& colour, float intensity) {
    if (!mGeometryPipeline)
        return;
    mGeometryPipeline->mColourMode = mode;
    // The copy is skipped when the caller passes the pipeline's own constant colour back.
    if (&colour != &mGeometryPipeline->mConstantColour)
        mGeometryPipeline->mConstantColour = colour;
    mGeometryPipeline->mIntensity = intensity;
}

void Renderer::SetTextureState(Surface* texture, uint32_t blendKind, uint32_t addressing, uint32_t filter) {
    if (mTextureManager)
        mTextureManager->SetMainTexture(texture, blendKind, addressing, filter);
}

void Renderer::SetExtraTextureState(Surface* texture, uint32_t addressing, uint32_t filter) {
    if (mTextureManager)
        mTextureManager->SetExtraTexture(texture, addressing, filter);
}

void Renderer::SetTextureListState(const GrowArray<Surface*>* textures, const GrowArray<uint32_t>* blendKinds,
                                   const GrowArray<uint32_t>* addressingModes,
                                   const GrowArray<uint32_t>* filterLevels) {
    if (mTextureManager)
        mTextureManager->SetTextureList(textures, blendKinds, addressingModes, filterLevels);
}

// --- Transforms and clip planes ---

void Renderer::SetCamera(const Vector3& eye, const Vector3& viewPoint, const Vector3& backAxis,
                         const Vector3& upAxis, float left, float right, float top, float bottom,
                         float nearDistance, float farDistance, float fieldOfView, float aspect,
                         const float viewport[4]) {
    if (mTransformState)
        mTransformState->SetCamera(eye, viewPoint, backAxis, upAxis, left, right, top, bottom, nearDistance,
                                   farDistance, fieldOfView, aspect, viewport);
}

void Renderer::SetWorldTransform(const Vector3& position, const float rotation[9], float scale) {
    if (mTransformState)
        mTransformState->SetWorldTransform(position, rotation, scale);
}

void Renderer::SetWorldMatrix(const float matrix[16]) {
    if (mTransformState)
        mTransformState->SetWorldMatrix(matrix);
}

namespace {

// (a, b, c, d) taken into object space: the transposed world matrix times the plane.
Plane ToObjectSpace(const TransformState::Matrix& worldTranspose, const Plane& plane) {
    const float v[4] = {plane.normal.x, plane.normal.y, plane.normal.z, plane.d};
    float r[4];
    // Component i is row i of the transposed world matrix dotted with (a, b, c, d); the normal is
    // not renormalised afterwards.
    for (int i = 0; i < 4; ++i) {
        r[i] = worldTranspose.m[i][0] * v[0] + worldTranspose.m[i][1] * v[1] + worldTranspose.m[i][2] * v[2] +
               worldTranspose.m[i][3] * v[3];
    }
    return Plane(Vector3(r[0], r[1], r[2]), r[3]);
}

} // namespace

void Renderer::SetClipPlanes(uint32_t count, const Plane* const* planes, const Plane* nearPlane,
                             const Plane* farPlane) {
    if (!mGeometryPipeline)
        return;
    // The count is set before anything else. With a count of 0 the function returns before the
    // planes are read and leaves the near and far planes as they were.
    mGeometryPipeline->SetClipPlaneCount(count);
    if (count == 0)
        return;
    // Without a transform state the identity is used and the planes go through unchanged.
    const TransformState::Matrix transpose =
        mTransformState ? mTransformState->mWorldTranspose : TransformState::Matrix::Identity();
    for (uint32_t i = 0; i < count; ++i) {
        // A null array or a null entry leaves that clip slot untouched; the count still includes
        // it.
        if (planes != nullptr && planes[i] != nullptr)
            mGeometryPipeline->SetClipPlane(i, ToObjectSpace(transpose, *planes[i]));
    }
    // A null near or far plane is passed on as null. Otherwise the converted plane is handed over
    // by the address of a local that ends with this call.
    if (nearPlane != nullptr) {
        const Plane p = ToObjectSpace(transpose, *nearPlane);
        mGeometryPipeline->SetNearPlane(&p);
    } else {
        mGeometryPipeline->SetNearPlane(nullptr);
    }
    if (farPlane != nullptr) {
        const Plane p = ToObjectSpace(transpose, *farPlane);
        mGeometryPipeline->SetFarPlane(&p);
    } else {
        mGeometryPipeline->SetFarPlane(nullptr);
    }
}

bool Renderer::ProjectPoint(const Vector3& point, float out[4]) const {
    // Without a transform state the four outputs are zeroed and false is returned.
    if (!mTransformState) {
        std::fill(out, out + 4, 0.0f);
        return false;
    }
    return mTransformState->ProjectPoint(point, out);
}

// --- Drawing ---

void Renderer::BeginBatch(RenderBatchContainer& batch, const BoundingSphere& sphere) {
    // The pipeline is dereferenced unchecked; each draw method checks it before calling this.
    GeometryPipeline& pipeline = *mGeometryPipeline;
    pipeline.mCurrentBatch = &batch;
    // A second draw of the same batch in one frame must emit and project its vertices anew.
    if (batch.mDrawStamp == pipeline.mFrameStamp && mPrimitiveDriver) {
        ++mPrimitiveDriver->mProjectionStamp;
        ++mPrimitiveDriver->mBatchStamp;
    }
    // The stamp is stored after the check. Example: at frame stamp 7 a batch stamped 6 bumps
    // nothing and becomes 7, so a second draw in frame 7 bumps the driver's stamps.
    batch.mDrawStamp = pipeline.mFrameStamp;
    pipeline.mDrawSphere = &sphere;
}

void Renderer::PrepareTextures(uint32_t layerCount) {
    TextureManager* textures = mTextureManager.get();
    // A clean texture manager means the stages set for the last draw still hold, and nothing here
    // runs.
    if (textures == nullptr || textures->mDirty == 0)
        return;
    textures->BeginDraw();
    if (mPrimitiveDriver) {
        mPrimitiveDriver->ResetPasses();
        mPrimitiveDriver->ClearStageStates();
    }
    // Layers are staged only when there are texture coordinates and a main texture or a texture
    // list is present; otherwise the layer count is 0 and the stages are still applied.
    if (layerCount > 0 && (textures->mMain.mPresent != 0 || textures->mList.mPresent != 0)) {
        textures->mLayerCount = layerCount;
        textures->BuildStageList();
    } else {
        textures->mLayerCount = 0;
    }
    textures->ApplyStages();
    // The dirty flag is cleared only after the stages are applied.
    textures->mDirty = 0;
}

bool Renderer::FillKeysChanged(RenderBatchContainer& batch, uint32_t colourVersion,
                               uint32_t vertexDataVersion) const {
    // The batch is refilled when any of the three keys differs; the new keys are stored at once.
    // Example: a colour-generation change refills every batch at its next draw, even when the mesh
    // versions stayed the same.
    if (batch.mFillKeys[0] == colourVersion && batch.mFillKeys[1] == vertexDataVersion &&
        batch.mFillKeys[2] == mColourGeneration)
        return false;
    batch.mFillKeys[0] = colourVersion;
    batch.mFillKeys[1] = vertexDataVersion;
    batch.mFillKeys[2] = mColourGeneration;
    return true;
}

bool Renderer::DrawModel(const ModelPartView& part, RenderBatchContainer& batch, const BoundingSphere& sphere,
                         uint32_t lightingInterval) {
    if (!mGeometryPipeline)
        return false;
    GeometryPipeline& pipeline = *mGeometryPipeline;
    // An interval of 0 would divide by zero; it means every frame, like 1.
    const uint32_t interval = lightingInterval == 0 ? 1 : lightingInterval;
    pipeline.mCurrentPart = &part;
    pipeline.mCurrentMesh = nullptr;
    BeginBatch(batch, sphere);
    // Faces are culled against the eye in object space, or against the origin without a transform
    // state.
    pipeline.CullFaces(mTransformState ? mTransformState->mEyeInObject : Vector3(0.0f, 0.0f, 0.0f));
    PrepareTextures(part.mTexCoords != nullptr ? part.mLayerCount : 0);
    // The fill comes before lighting, which then works on the filled colours.
    if (FillKeysChanged(batch, part.mColourVersion, part.mVertexDataVersion))
        pipeline.FillModelColours();
    // Lighting runs on frame stamps that divide evenly by the interval: with 3, on stamps 3, 6 and
    // 9; with 1, on every frame.
    if (pipeline.mFrameStamp % interval == 0)
        pipeline.LightModel();
    pipeline.SubmitModel();
    // The part is cleared after submission; the batch keeps its vertices and fill keys for the
    // next draw.
    pipeline.mCurrentPart = nullptr;
    return true;
}

bool Renderer::DrawMesh(const LineMeshView& mesh, RenderBatchContainer& batch, const BoundingSphere& sphere) {
    if (!mGeometryPipeline)
        return false;
    GeometryPipeline& pipeline = *mGeometryPipeline;
    // Line meshes take neither culling nor lighting: the fill and submission are all they get.
    pipeline.mCurrentMesh = &mesh;
    pipeline.mCurrentPart = nullptr;
    BeginBatch(batch, sphere);
    PrepareTextures(mesh.mTexCoords != nullptr ? mesh.mLayerCount : 0);
    if (FillKeysChanged(batch, mesh.mColourVersion, mesh.mVertexDataVersion))
        pipeline.FillMeshColours();
    pipeline.SubmitMesh();
    pipeline.mCurrentMesh = nullptr;
    return true;
}

bool Renderer::DrawTriangleMesh(const TriangleMeshView& mesh, RenderBatchContainer& batch,
                                const BoundingSphere& sphere) {
    if (!mGeometryPipeline)
        return false;
    GeometryPipeline& pipeline = *mGeometryPipeline;
    // Triangle meshes, like line meshes, are filled and submitted without culling or lighting.
    pipeline.mCurrentTriangleMesh = &mesh;
    pipeline.mCurrentPart = nullptr;
    BeginBatch(batch, sphere);
    PrepareTextures(mesh.mTexCoords != nullptr ? mesh.mLayerCount : 0);
    if (FillKeysChanged(batch, mesh.mColourVersion, mesh.mVertexDataVersion))
        pipeline.FillTriangleMeshColours();
    pipeline.SubmitTriangleMesh();
    pipeline.mCurrentTriangleMesh = nullptr;
    return true;
}

void Renderer::FlushTriangles() {
    // The pools are rewound only after the driver has flushed what it queued; the same order holds
    // for lines.
    if (mPrimitiveDriver)
        mPrimitiveDriver->FlushTriangles();
    if (mGeometryPipeline)
        mGeometryPipeline->RewindPools();
}

void Renderer::FlushLines() {
    if (mPrimitiveDriver)
        mPrimitiveDriver->FlushLines();
    if (mGeometryPipeline)
        mGeometryPipeline->RewindPools();
}

// --- Surfaces and textures ---

Surface* Renderer::CreateSurface(uint32_t width, uint32_t height) {
    // These surface and texture forwarders return null or false when their manager is missing.
    return mSurfaceManager ? mSurfaceManager->CreateSurface(width, height) : nullptr;
}

const MaterialRecord* Renderer::FindMaterial(const String& name) const {
    return mSurfaceManager ? mSurfaceManager->FindMaterial(name) : nullptr;
}

bool Renderer::LoadSurface(Surface* surface, uint32_t flag) {
    return mTextureManager ? mTextureManager->LoadSurface(surface, flag) : false;
}

void* Renderer::CreateDeviceSurface(Surface* surface) {
    if (surface == nullptr || !mTextureSurfaceCreator)
        return nullptr;
    return mTextureSurfaceCreator->CreateDeviceSurface(surface);
}

bool Renderer::UnloadSurface(Surface* surface) {
    return mTextureManager ? mTextureManager->UnloadSurface(surface) : false;
}

bool Renderer::LoadSurfacePair(Surface* first, Surface* second, uint32_t unused1, uint32_t unused2) {
    // The two trailing values are passed on as they stand.
    return mTextureManager ? mTextureManager->LoadSurfaces(first, second, unused1, unused2) : false;
}

bool Renderer::FlushTextures() {
    if (mTextureManager)
        mTextureManager->FlushCache();
    // The result is true even without a texture manager.
    return true;
}

bool Renderer::GetTextureMemory(uint32_t& total, uint32_t& free) {
    // Both outputs are zeroed first, so they are defined when there is no manager or cache, or
    // when the query fails.
    total = 0;
    free = 0;
    TextureCache* cache = mTextureManager ? mTextureManager->GetCache() : nullptr;
    return cache != nullptr && cache->QueryMemory(total, free);
}

void Renderer::SetTextureCacheValue(uint32_t value) {
    // Without a cache the value is dropped.
    if (mTextureManager && mTextureManager->GetCache() != nullptr)
        mTextureManager->GetCache()->mSizeDivisor = value;
}

Surface* Renderer::CreateTextureSurface(uint32_t width, uint32_t height) {
    return mTextureManager ? mTextureManager->CreateTextureSurface(width, height) : nullptr;
}

AnimatedSurface* Renderer::AddAnimatedSurface(Surface* surface, uint32_t mode, float frameTime) {
    // Animated and scrolling surfaces are kept by their own lists; with a list missing, adds give
    // null, loads give false and updates do nothing.
    return mAnimatedSurfaces ? mAnimatedSurfaces->Add(surface, mode, frameTime) : nullptr;
}

bool Renderer::LoadAnimatedFrame(Surface* surface, uint32_t pool) {
    return mAnimatedSurfaces ? mAnimatedSurfaces->LoadCurrentFrame(surface, pool) : false;
}

void Renderer::UpdateAnimatedSurfaces(float seconds) {
    if (mAnimatedSurfaces)
        mAnimatedSurfaces->Update(seconds);
}

ScrollingSurface* Renderer::AddScrollingSurface(Surface* surface, uint32_t mode) {
    return mScrollingSurfaces ? mScrollingSurfaces->Add(surface, mode) : nullptr;
}

void Renderer::AddScrollingModel(ScrollableModel& model) {
    if (mScrollingSurfaces)
        mScrollingSurfaces->AddModel(model);
}

void Renderer::UpdateScrollingSurfaces(float seconds) {
    if (mScrollingSurfaces)
        mScrollingSurfaces->Update(seconds);
}

// --- Attribute look-ups ---

namespace {

// The library is made on first lookup, so these getters work before ConnectManagers and never
// return through a missing library.
RenderAttributeLibrary& Library(std::unique_ptr<RenderAttributeLibrary>& library) {
    if (!library)
        library = std::make_unique<RenderAttributeLibrary>();
    return *library;
}

} // namespace

AlphaBlendAttribute* Renderer::GetAlphaBlendAttribute(StateSwitch blend, BlendFactor sourceFactor,
                                                      BlendFactor destFactor) {
    return Library(mAttributeLibrary).FindAlphaBlend(blend, sourceFactor, destFactor);
}

AntiAliasAttribute* Renderer::GetAntiAliasAttribute(StateSwitch value) {
    return Library(mAttributeLibrary).FindAntiAlias(value);
}

ColorKeyAttribute* Renderer::GetColorKeyAttribute(StateSwitch mode, uint32_t red, uint32_t green,
                                                  uint32_t blue) {
    return Library(mAttributeLibrary).FindColorKey(mode, red, green, blue);
}

ExtraTextureAttribute* Renderer::GetExtraTextureAttribute(Surface* texture, uint32_t addressing,
                                                          uint32_t filter) {
    return Library(mAttributeLibrary).FindExtraTexture(texture, addressing, filter);
}

DitherAttribute* Renderer::GetDitherAttribute(StateSwitch value) {
    return Library(mAttributeLibrary).FindDither(value);
}

FillModeAttribute* Renderer::GetFillModeAttribute(FillMode value) {
    return Library(mAttributeLibrary).FindFillMode(value);
}

FogAttribute* Renderer::GetFogAttribute(FogMode mode, uint32_t red, uint32_t green, uint32_t blue,
                                        float start, float end, float density) {
    return Library(mAttributeLibrary).FindFog(mode, red, green, blue, start, end, density);
}

MaterialAttribute* Renderer::GetMaterialAttribute(const MaterialColours& colours) {
    return Library(mAttributeLibrary).FindMaterial(colours);
}

TextureListAttribute* Renderer::GetTextureListAttribute(const GrowArray<Surface*>& textures,
                                                        const GrowArray<uint32_t>& blendKinds,
                                                        const GrowArray<uint32_t>& addressingModes,
                                                        const GrowArray<uint32_t>& filterLevels) {
    return Library(mAttributeLibrary).FindTextureList(textures, blendKinds, addressingModes, filterLevels);
}

TexturePerspectiveAttribute* Renderer::GetTexturePerspectiveAttribute(uint32_t value) {
    return Library(mAttributeLibrary).FindTexturePerspective(value);
}

ShadeModeAttribute* Renderer::GetShadeModeAttribute(ShadeMode value) {
    return Library(mAttributeLibrary).FindShadeMode(value);
}

VertexLightingAttribute* Renderer::GetVertexLightingAttribute(uint32_t value) {
    return Library(mAttributeLibrary).FindVertexLighting(value);
}

TextureAttribute* Renderer::GetTextureAttribute(Surface* texture, uint32_t blendKind, uint32_t addressing,
                                                uint32_t filter) {
    return Library(mAttributeLibrary).FindTexture(texture, blendKind, addressing, filter);
}

ColorModeAttribute* Renderer::GetColorModeAttribute(ColourMode mode, const Colour& colour, float intensity) {
    return Library(mAttributeLibrary).FindColorMode(mode, colour, intensity);
}

ZBufferAttribute* Renderer::GetZBufferAttribute(uint32_t enable, ZFunction compare, uint32_t write,
                                                uint32_t biasEnable, uint32_t bias) {
    return Library(mAttributeLibrary).FindZBuffer(enable, compare, write, biasEnable, bias);
}

// --- Files ---

bool Renderer::FindFile(FileName& result, const FileName& name) const {
    // The locator is made in the constructor and released only by the destructor, so these calls
    // do not check it.
    return mFileLocator->FindFile(result, name);
}

void Renderer::AddSearchPath(const String& directory) {
    // New directories go through the locator's prepend.
    mFileLocator->PrependSearchPath(directory);
}

void Renderer::RemoveSearchPath(const String& directory) {
    mFileLocator->RemoveSearchPath(directory);
}

void Renderer::AddTextureSearchPaths(const PathTable& paths) {
    static const PathTable::PathId kTexturePaths[] = {PathTable::ArmPatchPath,
                                                      PathTable::BitmapPath,
                                                      PathTable::BriefingBitmapPath,
                                                      PathTable::IntelBitmapPath,
                                                      PathTable::MissionSplashBitmapPath,
                                                      PathTable::RosterBitmapPath,
                                                      PathTable::FontPath,
                                                      PathTable::FacesPath,
                                                      PathTable::ModelPath,
                                                      PathTable::CursorPath,
                                                      PathTable::TexturePath};
    // The eleven directories are added one by one in the array's order.
    for (PathTable::PathId id : kTexturePaths)
        AddSearchPath(paths[id]);
}

// --- Window messages ---

bool Renderer::HandleWindowMessage(bool& consumed, intptr_t& result, qvplatform::Window* window,
                                   qvplatform::WindowMessage message,
                                   const qvplatform::WindowMessageArgs& args) {
    // Nothing is consumed before the environment exists. The function returns true for every
    // message, so consumed alone tells whether the message was handled.
    consumed = false;
    if (mEnvironmentCreated == 0)
        return true;
    qvplatform::Window* target = window != nullptr ? window : GetWindow();
    switch (message) {
    case qvplatform::WindowMessage::SizeLimitsQuery:
        // In full screen the smallest and largest track sizes are both the display size, so the
        // window cannot be resized. The message is consumed in either mode.
        if (mFullScreen != 0 && args.limits != nullptr) {
            const qvplatform::Point size{static_cast<int32_t>(GetWidth()), static_cast<int32_t>(GetHeight())};
            args.limits->minTrackSize = size;
            args.limits->maxTrackSize = size;
        }
        result = 0;
        consumed = true;
        break;
    case qvplatform::WindowMessage::Move:
        // Each move refreshes the client's screen origin.
        if (GetWindow() != nullptr)
            SetClientOrigin(GetWindow()->ClientOriginOnScreen());
        break;
    case qvplatform::WindowMessage::Size:
        // Size messages are swallowed only while SetClientSize is resizing.
        if (IsSizing())
            consumed = true;
        break;
    case qvplatform::WindowMessage::Paint:
        if (target != nullptr)
            target->BeginPaint();
        // Only a windowed renderer presents its frame on paint; in full screen the paint is begun
        // and ended with no flip.
        if (mFullScreen == 0)
            Flip();
        if (target != nullptr)
            target->EndPaint();
        result = 1;
        break;
    case qvplatform::WindowMessage::NonClientPaint:
        // In full screen the frame is left unpainted unless GDI mode is on, as it is while
        // ShowMessage shows its dialog.
        if (mFullScreen != 0 && mGdiMode == 0) {
            result = 0;
            consumed = true;
        }
        break;
    case qvplatform::WindowMessage::Moving:
        // In full screen the proposed rectangle is replaced by the window's current one, so a drag
        // does not move it.
        if (mFullScreen != 0) {
            if (args.proposedRect != nullptr && target != nullptr)
                *args.proposedRect = target->WindowRect();
            result = 1;
            consumed = true;
        }
        break;
    case qvplatform::WindowMessage::Other:
        break;
    }
    return true;
}

// --- Text, statistics, messages, gamma ---

String& Renderer::SetTextLine(uint32_t index, const String& text) {
    // The array grows to index + 1. An index that cannot be held, or a failed growth, throws
    // bad_alloc here, while SetTextLinePosition returns null instead.
    if (index >= static_cast<uint32_t>(mTextLines.Count())) {
        if (index >= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
            !mTextLines.SetSize(static_cast<int32_t>(index) + 1))
            throw std::bad_alloc();
    }
    TextLine& line = mTextLines[static_cast<int32_t>(index)];
    // A line still at x -1 gets the default column 4 and row 16 + 12 * index: index 2 lands at y
    // 40. A placed line keeps its position.
    if (line.mX == -1) {
        line.mX = 4;
        line.mY = 16 + 12 * static_cast<int32_t>(index);
    }
    line.mText = text;
    line.mChanged = 1;
    // The caller gets the stored string itself, valid until the array grows.
    return line.mText;
}

TextLine* Renderer::SetTextLinePosition(uint32_t index, int32_t x, int32_t y) {
    if (index >= static_cast<uint32_t>(mTextLines.Count())) {
        if (index >= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
            !mTextLines.SetSize(static_cast<int32_t>(index) + 1))
            return nullptr;
    }
    TextLine& line = mTextLines[static_cast<int32_t>(index)];
    line.mX = x;
    line.mY = y;
    return &line;
}

void Renderer::ClearStatistics() {
    for (uint32_t& counter : mStatistics)
        counter = 0;
}

bool Renderer::ShowMessage(const char* text, MessageIcon icon) {
    // While messages are suppressed nothing is shown and false is returned. Otherwise the result
    // is true even without a dialog.
    if ((mMessageFlags & kMessagesSuppressed) != 0)
        return false;
    // GDI mode is held for the dialog's life, which keeps the full-screen window's frame painting.
    SetGdiMode(true);
    if (mMessageDialog)
        mMessageDialog->Show(text, icon);
    SetGdiMode(false);
    return true;
}

void Renderer::SetMessageDialog(std::unique_ptr<MessageDialog> dialog) {
    mMessageDialog = std::move(dialog);
}

void Renderer::SetGamma(float gamma) {
    mGamma = gamma;
    // The gamma itself is stored unchanged.
    const double exponent = 1.0 / static_cast<double>(gamma);
    for (int i = 0; i < 256; ++i) {
        // 0.003921569 is about 1/255. Example: gamma 2 at entry 64 gives 255 * sqrt(0.25098) ≈
        // 127.75, stored as 127.
        const double value = 255.0 * std::pow(i * 0.003921569, exponent);
        // A gamma of 0 or below would give infinities; the table stays within a byte.
        if (!(value > 0.0))
            mGammaTable[i] = 0;
        else if (value >= 255.0)
            mGammaTable[i] = 255;
        else
            mGammaTable[i] = static_cast<uint8_t>(value);
    }
}

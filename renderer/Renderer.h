#pragma once

#include <cstdint>
#include <memory>

#include "foundation/GrowArray.h"
#include "foundation/String.h"
#include "renderer/RenderAttribute.h"
#include "renderer/RenderWindow.h"
#include "renderer/RendererModelManager.h"
#include "renderer/TextLine.h"

class BoundingSphere;
class Camera;
class DeviceStateApplier;
class FileLocator;
class FileName;
class FogApplier;
class GeometryPipeline;
class LightManager;
class AnimatedSurfaceList;
class ScrollableModel;
class ScrollingSurfaceList;
struct AnimatedSurface;
struct ScrollingSurface;
class MessageDialog;
enum class MessageIcon : uint32_t;
class PathTable;
class Plane;
class PrimitiveDriver;
class RenderAttributeLibrary;
class RenderBatchContainer;
class Surface;
class SurfaceManager;
class TextureManager;
class TextureSurfaceCreator;
class TransformState;
class Vector3;
struct LineMeshView;
struct TriangleMeshView;
struct MaterialRecord;
struct ModelPartView;
struct ScreenSize;

// The abstract renderer. Exactly one exists, reached through gRenderer, which the concrete
// renderer's constructor sets. The front end owns and wires the managers of the pipeline and
// offers the services the engine calls; the back end implements the device interface and
// supplies the device objects in Reset.
//
// The render-state setters and the draw and flush entry points are virtual so that a back end
// (and the recording device of the tests) can see every call; the front end's versions do the
// work.
class Renderer : public RenderWindow {
public:
    static constexpr uint32_t kStatisticsCount = 14;
    // Bit 0 of the message flags: ShowMessage shows nothing. The display sets it once the
    // renderer stands, so loaders report through their own messages from then on.
    static constexpr uint32_t kMessagesSuppressed = 1;
    static constexpr const char* kDefaultFont = "RendererDefault";

    Renderer();
    ~Renderer() override;

    // --- Device interface, implemented by the back end ---
    virtual bool SetGdiMode(bool on) = 0;
    virtual bool Create(qvplatform::Window* window, float width, float height) = 0;
    // Builds the device environment and objects; returns whether the environment was built.
    // Always ends with ConnectManagers.
    virtual bool Reset(float width, float height) = 0;
    virtual bool RestoreDisplayMode() = 0;
    virtual void SetDefaultRenderStates();
    virtual bool IsHardware() const = 0;
    // Whether the back end draws through its own software rasteriser; read together with
    // IsHardware by the model loaders, which key and defer blended textures for it.
    virtual bool UsesSoftwareRasteriser() const { return false; }
    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    // rect: x0, x1, y0, y1, or null for the whole viewport.
    virtual bool Clear(const float* rect) = 0;
    // Advances the frame stamps of the renderer, the primitive driver and the pipeline.
    virtual bool BeginFrame();
    virtual bool BeginScene() = 0;
    virtual bool Flip() = 0;
    virtual bool EndFrame(bool drawFrameRate) = 0;
    virtual bool EndScene() = 0;
    // A font the back end does not hold draws nothing.
    virtual void DrawText(const char* text, int32_t x, int32_t y, const char* fontName) = 0;
    // Draws each placed line that changed, once.
    virtual void DrawTextLines();
    virtual void DrawStatistics();

    // --- Set-up ---
    // Creates the transform state, the light manager, the model manager (when a factory was
    // handed in) and the animated and scrolling surface lists; the arguments are ignored.
    bool CreateManagers(qvplatform::Window* window, float width, float height);
    // The start-up hands in how the scene engine's model manager is made, before Create.
    void SetModelManagerFactory(RendererModelManagerFactory factory) {
        mModelManagerFactory = std::move(factory);
    }
    // Creates the attribute library when missing and links the managers that exist.
    bool ConnectManagers(float width, float height);

    // --- Render-state setters (values as the render-state attributes define them) ---
    virtual void SetAlphaBlendState(StateSwitch blend, BlendFactor sourceFactor, BlendFactor destFactor);
    virtual void SetAntiAliasState(StateSwitch value);
    virtual void SetColorKeyState(StateSwitch mode, uint32_t red, uint32_t green, uint32_t blue);
    virtual void SetDitherState(StateSwitch value);
    virtual void SetFillModeState(FillMode value);
    virtual void SetTexturePerspectiveState(uint32_t value);
    virtual void SetShadeModeState(ShadeMode value);
    virtual void SetZBufferState(uint32_t enable, ZFunction compare, uint32_t write, uint32_t biasEnable,
                                 uint32_t bias);
    virtual void SetFog(FogMode mode, uint32_t red, uint32_t green, uint32_t blue, float start, float end,
                        float density);
    // The pipeline keeps the pointer and a copy with every colour channel times 255.
    virtual void SetMaterial(const MaterialColours* colours);
    virtual void SetVertexLighting(uint32_t value);
    virtual void SetColorMode(ColourMode mode, const Colour& colour, float intensity);
    virtual void SetTextureState(Surface* texture, uint32_t blendKind, uint32_t addressing, uint32_t filter);
    virtual void SetExtraTextureState(Surface* texture, uint32_t addressing, uint32_t filter);
    // A null texture array means no list.
    virtual void SetTextureListState(const GrowArray<Surface*>* textures,
                                     const GrowArray<uint32_t>* blendKinds,
                                     const GrowArray<uint32_t>* addressingModes,
                                     const GrowArray<uint32_t>* filterLevels);

    // --- Transforms and clip planes ---
    // viewport: x0, x1, y0, y1.
    void SetCamera(const Vector3& eye, const Vector3& viewPoint, const Vector3& backAxis,
                   const Vector3& upAxis, float left, float right, float top, float bottom,
                   float nearDistance, float farDistance, float fieldOfView, float aspect,
                   const float viewport[4]);
    // Placement mode 0: rotation rows (nine values), uniform scale, position.
    virtual void SetWorldTransform(const Vector3& position, const float rotation[9], float scale);
    // Placement mode 1: sixteen values row by row.
    virtual void SetWorldMatrix(const float matrix[16]);
    // World-space planes into the current drawable's object space. A count of 0 changes nothing
    // else: the near and far planes keep their state. Virtual so that a recording renderer sees
    // the planes each drawable is clipped by.
    virtual void SetClipPlanes(uint32_t count, const Plane* const* planes, const Plane* nearPlane,
                               const Plane* farPlane);
    bool ProjectPoint(const Vector3& point, float out[4]) const;

    Camera* GetCurrentCamera() const { return mCurrentCamera; }
    void SetCurrentCamera(Camera* camera) { mCurrentCamera = camera; }

    // --- Drawing ---
    // One part of a lit model. The part is relit on frames whose pipeline stamp is a multiple of
    // the interval; an interval of 0 counts as 1.
    virtual bool DrawModel(const ModelPartView& part, RenderBatchContainer& batch,
                           const BoundingSphere& sphere, uint32_t lightingInterval);
    // A line mesh; the batch is the one embedded in the mesh.
    virtual bool DrawMesh(const LineMeshView& mesh, RenderBatchContainer& batch,
                          const BoundingSphere& sphere);
    // An indexed triangle mesh, drawn unclipped and unlit; the batch is the one embedded in it.
    virtual bool DrawTriangleMesh(const TriangleMeshView& mesh, RenderBatchContainer& batch,
                                  const BoundingSphere& sphere);
    // Draw the driver's pending batch, then rewind the pipeline's clip-vertex pools.
    virtual void FlushTriangles();
    virtual void FlushLines();
    // The model classes' names for the two flushes: before a part's state change and after the
    // last part, and right after a line mesh.
    void BeginPrimitives() { FlushTriangles(); }
    void FlushPrimitives() { FlushLines(); }

    // --- Surfaces and textures ---
    Surface* CreateSurface(uint32_t width, uint32_t height);
    // The material record of a surface name, or null.
    const MaterialRecord* FindMaterial(const String& name) const;
    // Makes the surface resident in texture memory; false without a texture manager.
    bool LoadSurface(Surface* surface, uint32_t flag);
    // The texture surface creator's device surface for the surface, built when it has none; null
    // for a null surface or without a creator.
    void* CreateDeviceSurface(Surface* surface);
    bool UnloadSurface(Surface* surface);
    bool LoadSurfacePair(Surface* first, Surface* second, uint32_t unused1, uint32_t unused2);
    // Empties the texture cache; true.
    bool FlushTextures();
    // The texture cache's memory query; false with both 0 when it fails or there is no cache.
    bool GetTextureMemory(uint32_t& total, uint32_t& free);
    // The texture cache's size divisor.
    void SetTextureCacheValue(uint32_t value);
    Surface* CreateTextureSurface(uint32_t width, uint32_t height);
    // --- Animated and scrolling textures (null entries before CreateManagers) ---
    AnimatedSurface* AddAnimatedSurface(Surface* surface, uint32_t mode, float frameTime);
    // When the surface owns an animation, its current frame is loaded into the surface's texture
    // of the pool.
    bool LoadAnimatedFrame(Surface* surface, uint32_t pool);
    void UpdateAnimatedSurfaces(float seconds);
    ScrollingSurface* AddScrollingSurface(Surface* surface, uint32_t mode);
    void AddScrollingModel(ScrollableModel& model);
    void UpdateScrollingSurfaces(float seconds);
    AnimatedSurfaceList* GetAnimatedSurfaces() const { return mAnimatedSurfaces.get(); }
    ScrollingSurfaceList* GetScrollingSurfaces() const { return mScrollingSurfaces.get(); }

    // --- Attribute look-ups: the shared attribute with these values (no reference for the caller) ---
    AlphaBlendAttribute* GetAlphaBlendAttribute(StateSwitch blend, BlendFactor sourceFactor,
                                                BlendFactor destFactor);
    AntiAliasAttribute* GetAntiAliasAttribute(StateSwitch value);
    ColorKeyAttribute* GetColorKeyAttribute(StateSwitch mode, uint32_t red, uint32_t green, uint32_t blue);
    ExtraTextureAttribute* GetExtraTextureAttribute(Surface* texture, uint32_t addressing, uint32_t filter);
    DitherAttribute* GetDitherAttribute(StateSwitch value);
    FillModeAttribute* GetFillModeAttribute(FillMode value);
    FogAttribute* GetFogAttribute(FogMode mode, uint32_t red, uint32_t green, uint32_t blue, float start,
                                  float end, float density);
    MaterialAttribute* GetMaterialAttribute(const MaterialColours& colours);
    TextureListAttribute* GetTextureListAttribute(const GrowArray<Surface*>& textures,
                                                  const GrowArray<uint32_t>& blendKinds,
                                                  const GrowArray<uint32_t>& addressingModes,
                                                  const GrowArray<uint32_t>& filterLevels);
    TexturePerspectiveAttribute* GetTexturePerspectiveAttribute(uint32_t value);
    ShadeModeAttribute* GetShadeModeAttribute(ShadeMode value);
    VertexLightingAttribute* GetVertexLightingAttribute(uint32_t value);
    TextureAttribute* GetTextureAttribute(Surface* texture, uint32_t blendKind, uint32_t addressing,
                                          uint32_t filter);
    ColorModeAttribute* GetColorModeAttribute(ColourMode mode, const Colour& colour, float intensity);
    ZBufferAttribute* GetZBufferAttribute(uint32_t enable, ZFunction compare, uint32_t write,
                                          uint32_t biasEnable, uint32_t bias);

    // --- Files ---
    // Tries the search paths in order; false when no directory holds the name.
    bool FindFile(FileName& result, const FileName& name) const;
    // Searched before the directories added earlier; nothing when null or already listed.
    void AddSearchPath(const String& directory);
    void RemoveSearchPath(const String& directory);
    // The texture search paths of the data tree, each added at the head in this order:
    // ArmPatchPath, BitmapPath, BriefingBitmapPath, IntelBitmapPath, MissionSplashBitmapPath,
    // RosterBitmapPath, FontPath, FacesPath, ModelPath, CursorPath, TexturePath.
    void AddTextureSearchPaths(const PathTable& paths);
    const FileLocator& GetFileLocator() const { return *mFileLocator; }
    FileLocator& GetFileLocator() { return *mFileLocator; }

    // --- Window messages ---
    // The message hook, called before the window procedures of the windows the renderer draws
    // into. Sets consumed when the message must go no further. Always true.
    bool HandleWindowMessage(bool& consumed, intptr_t& result, qvplatform::Window* window,
                             qvplatform::WindowMessage message, const qvplatform::WindowMessageArgs& args);

    // --- Text, statistics, messages, gamma ---
    // Grows the lines to index + 1 when needed and places a line never placed at (4, 16 + 12 index).
    String& SetTextLine(uint32_t index, const String& text);
    TextLine* SetTextLinePosition(uint32_t index, int32_t x, int32_t y);
    const GrowArray<TextLine>& TextLines() const { return mTextLines; }
    void ClearStatistics();
    // Shows the modal message unless messages are suppressed (then false).
    bool ShowMessage(const char* text, MessageIcon icon);
    void SetMessageDialog(std::unique_ptr<MessageDialog> dialog);
    // entry i = integer part of 255 (i / 255)^(1 / gamma), kept within 0 to 255.
    void SetGamma(float gamma);
    float GetGamma() const { return mGamma; }
    const uint8_t* GetGammaTable() const { return mGammaTable; }

    // --- Models: the model manager's, null without one; nothing in the editor calls them ---
    LitModel* GetModelQOB(const FileName& name);
    LitModel* GetModelDOB(const FileName& name);
    void ReleaseModel(LitModel* model);

    // --- Managers ---
    RendererModelManager* GetModelManager() const { return mModelManager.get(); }
    TransformState* GetTransformState() const { return mTransformState.get(); }
    LightManager* GetLightManager() const { return mLightManager.get(); }
    PrimitiveDriver* GetPrimitiveDriver() const { return mPrimitiveDriver.get(); }
    GeometryPipeline* GetGeometryPipeline() const { return mGeometryPipeline.get(); }
    DeviceStateApplier* GetDeviceStateApplier() const { return mDeviceStateApplier.get(); }
    FogApplier* GetFogApplier() const { return mFogApplier.get(); }
    TextureManager* GetTextureManager() const { return mTextureManager.get(); }
    SurfaceManager* GetSurfaceManager() const { return mSurfaceManager.get(); }
    TextureSurfaceCreator* GetTextureSurfaceCreator() const { return mTextureSurfaceCreator.get(); }
    ScreenSize* GetScreenSize() const { return mScreenSize.get(); }
    RenderAttributeLibrary* GetAttributeLibrary() const { return mAttributeLibrary.get(); }

    uint32_t mCreationFlags = 0;
    uint8_t mGdiMode = 0;
    // The message hook does nothing while the device environment does not stand.
    uint8_t mEnvironmentCreated = 0;
    uint8_t mFullScreen = 0;
    uint8_t mFlipAtEndOfFrame = 1;
    uint32_t mMessageFlags = 0;
    uint8_t mShowFrameRate = 0;
    uint32_t mFrameStamp = 0;
    uint8_t mShowTextLines = 0;
    uint32_t mStatistics[kStatisticsCount] = {};
    // The third fill key: changing it refills every drawable's vertex colours at its next draw.
    uint32_t mColourGeneration = 1;

protected:
    // The device objects, owned; the back end supplies them in Create and Reset.
    std::unique_ptr<TextureSurfaceCreator> mTextureSurfaceCreator;
    std::unique_ptr<TransformState> mTransformState;
    std::unique_ptr<LightManager> mLightManager;
    std::unique_ptr<RendererModelManager> mModelManager;
    std::unique_ptr<PrimitiveDriver> mPrimitiveDriver;
    std::unique_ptr<FogApplier> mFogApplier;
    std::unique_ptr<ScreenSize> mScreenSize;
    std::unique_ptr<GeometryPipeline> mGeometryPipeline;
    std::unique_ptr<DeviceStateApplier> mDeviceStateApplier;
    std::unique_ptr<SurfaceManager> mSurfaceManager;
    std::unique_ptr<TextureManager> mTextureManager;
    std::unique_ptr<AnimatedSurfaceList> mAnimatedSurfaces;
    std::unique_ptr<ScrollingSurfaceList> mScrollingSurfaces;
    std::unique_ptr<RenderAttributeLibrary> mAttributeLibrary;

    // Stores the window whose client area the renderer keeps in step.
    void AttachWindow(qvplatform::Window* window) { SetWindow(window); }

private:
    // The pipeline steps common to the draw entry points.
    void BeginBatch(RenderBatchContainer& batch, const BoundingSphere& sphere);
    void PrepareTextures(uint32_t layerCount);
    bool FillKeysChanged(RenderBatchContainer& batch, uint32_t colourVersion,
                         uint32_t vertexDataVersion) const;

    std::unique_ptr<FileLocator> mFileLocator;
    std::unique_ptr<MessageDialog> mMessageDialog;
    RendererModelManagerFactory mModelManagerFactory;
    Camera* mCurrentCamera = nullptr;
    float mGamma = 1.0f;
    uint8_t mGammaTable[256] = {};
    GrowArray<TextLine> mTextLines;
};

// The one renderer; null while none exists.
extern Renderer* gRenderer;

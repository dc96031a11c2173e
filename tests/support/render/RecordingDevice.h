/*
 * Test doubles for the renderer's back-end interfaces that draw nothing and append one formatted
 * text line per call to a CallLog, so a test can check which calls were made and in what order.
 * Each helper (Applier, Fog, Driver, Pipeline, Textures, Dialog) holds a reference to the log it
 * was built with, never a copy, so that log must outlive the helper. Filter lets a test keep only
 * one object's lines by their prefix, such as "Applier.". RecordingRenderer owns the log and the
 * size and result switches, and its typed getters downcast the base renderer's managers back to
 * these recording types.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "renderer/DeviceStateApplier.h"
#include "renderer/FogApplier.h"
#include "renderer/GeometryPipeline.h"
#include "renderer/MessageDialog.h"
#include "renderer/PrimitiveDriver.h"
#include "renderer/Renderer.h"
#include "renderer/Surface.h"
#include "renderer/SurfaceManager.h"
#include "renderer/TextureManager.h"
#include "tests/support/render/FakeSurface.h"
#include "tests/support/render/FakeTextureManager.h"

// A back end that draws nothing and notes every call it receives, with its arguments, in one
// shared log: "Renderer.SetFog 0 0 0 0 0 1 1", "Applier.SetZBuffer 1 3 1 0 0", ...
namespace recording {

using CallLog = std::vector<std::string>;

// Joins the arguments with blanks in the "C" locale; floats in shortest round-trip form.
std::string Format(const char* name, std::initializer_list<double> values);
// The log lines that start with the prefix.
CallLog Filter(const CallLog& log, const std::string& prefix);

// Records each DeviceStateApplier setter. Format takes only doubles, so enum arguments are logged
// by their numeric value, as in the header's "Applier.SetZBuffer 1 3 1 0 0".
class Applier : public DeviceStateApplier {
public:
    explicit Applier(CallLog& log) : mLog(log) {}
    void SetAlphaBlend(StateSwitch blend, BlendFactor source, BlendFactor dest) override;
    void SetAntiAlias(StateSwitch value) override;
    void SetColorKey(StateSwitch mode, uint32_t red, uint32_t green, uint32_t blue) override;
    void SetDither(StateSwitch value) override;
    void SetFillMode(FillMode value) override;
    void SetTexturePerspective(uint32_t value) override;
    void SetShadeMode(ShadeMode value) override;
    void SetZBuffer(uint32_t enable, ZFunction compare, uint32_t write, uint32_t biasEnable,
                    uint32_t bias) override;

private:
    // A reference member makes the class non-assignable and ties its lifetime to the log it was
    // given.
    CallLog& mLog;
};

// Puts the fog mode, colour, range and density on one log line.
class Fog : public FogApplier {
public:
    explicit Fog(CallLog& log) : mLog(log) {}
    void Apply(FogMode mode, uint32_t red, uint32_t green, uint32_t blue, float start, float end,
               float density) override;

private:
    CallLog& mLog;
};

// Stands in for the primitive driver, so every flush, draw and pass request appears in the log
// instead of reaching a device.
class Driver : public PrimitiveDriver {
public:
    explicit Driver(CallLog& log) : mLog(log) {}
    void ClearStageStates() override;
    void FlushTriangles() override;
    void FlushLines() override;
    void SetProjection(const DriverProjection& projection) override;
    void SelectSetup() override;
    void SelectPassRoutine() override;
    void DrawTriangle(const RenderTriangle& triangle) override;
    void DrawLine(const RenderVertexPair& line) override;
    void DrawIndexedTriangles(uint32_t count, const RenderTriangle* triangles) override;
    void DrawTriangleList(uint32_t count, const RenderTriangle* faces) override;
    void DrawLineList(uint32_t count, const RenderVertexPair* lines) override;
    void DrawSprites(uint32_t count, const RenderVertex* vertices, const float* sizes) override;
    void DrawPass() override;
    void SetBatch(RenderBatchContainer* batch) override;

    // Public, unlike the log reference, so a test can read the last projection and the projection
    // count directly instead of parsing text.
    DriverProjection mLastProjection;
    int mProjections = 0;

private:
    CallLog& mLog;
};

class Pipeline : public GeometryPipeline {
public:
    explicit Pipeline(CallLog& log) : mLog(log) {}
    void CullFaces(const Vector3& eye) override;
    void FillModelColours() override;
    void FillMeshColours() override;
    void LightModel() override;
    void SubmitModel() override;
    void SubmitMesh() override;
    void RewindPools() override;

private:
    CallLog& mLog;
};

// Only these three calls are logged; every other texture manager call keeps the FakeTextureManager
// behaviour.
class Textures : public FakeTextureManager {
public:
    explicit Textures(CallLog& log) : mLog(log) {}
    void BuildStageList() override;
    void ApplyStages() override;
    // The bool result reports whether the surface load succeeded.
    bool LoadSurface(Surface* surface, uint32_t flag) override;

private:
    CallLog& mLog;
};

// Makes a surface, without a picture, for every new file name; the manager finds it again by the
// lower-cased base name.
class Surfaces : public SurfaceManager {
public:
    Surface* CreateSurfaceForFile(const String& fileName, uint32_t loadFlag) override;
    Surface* CreateSurface(uint32_t width, uint32_t height) override;
    void ReleaseDeviceSurface(Surface& surface) override;

    // Held by unique_ptr, so every surface in it is freed with the manager.
    std::vector<std::unique_ptr<Surface>> mUnnamed;
};

// Records message boxes instead of showing them, so code paths that report errors can be tested
// without blocking on a window.
class Dialog : public MessageDialog {
public:
    explicit Dialog(CallLog& log) : mLog(log) {}
    void Show(const char* text, MessageIcon icon) override;

private:
    CallLog& mLog;
};

// The recording renderer. Its constructor makes it the global renderer; Reset supplies the
// recording device objects unless mFailEnvironment is set.
class RecordingRenderer : public Renderer {
public:
    RecordingRenderer();
    ~RecordingRenderer() override;

    // Create on no window at 640 x 480 and clear the log: what most tests start from.
    void Start(qvplatform::Window* window = nullptr);

    bool SetGdiMode(bool on) override;
    bool Create(qvplatform::Window* window, float width, float height) override;
    bool Reset(float width, float height) override;
    // Fixed answers: restoring the display mode always succeeds, and the renderer always reports
    // itself as hardware.
    bool RestoreDisplayMode() override { return true; }
    bool IsHardware() const override { return true; }
    // Both sizes default to 640 x 480, the same size Start uses.
    uint32_t GetWidth() const override { return mWidth; }
    uint32_t GetHeight() const override { return mHeight; }
    bool Clear(const float* rect) override;
    bool BeginScene() override;
    bool Flip() override;
    bool EndFrame(bool drawFrameRate) override;
    bool EndScene() override;
    void DrawText(const char* text, int32_t x, int32_t y, const char* fontName) override;

    void SetAlphaBlendState(StateSwitch blend, BlendFactor sourceFactor, BlendFactor destFactor) override;
    void SetAntiAliasState(StateSwitch value) override;
    void SetColorKeyState(StateSwitch mode, uint32_t red, uint32_t green, uint32_t blue) override;
    void SetDitherState(StateSwitch value) override;
    void SetFillModeState(FillMode value) override;
    void SetTexturePerspectiveState(uint32_t value) override;
    void SetShadeModeState(ShadeMode value) override;
    void SetZBufferState(uint32_t enable, ZFunction compare, uint32_t write, uint32_t biasEnable,
                         uint32_t bias) override;
    void SetFog(FogMode mode, uint32_t red, uint32_t green, uint32_t blue, float start, float end,
                float density) override;
    void SetMaterial(const MaterialColours* colours) override;
    void SetVertexLighting(uint32_t value) override;
    void SetColorMode(ColourMode mode, const Colour& colour, float intensity) override;
    void SetTextureState(Surface* texture, uint32_t blendKind, uint32_t addressing, uint32_t filter) override;
    void SetExtraTextureState(Surface* texture, uint32_t addressing, uint32_t filter) override;
    void SetTextureListState(const GrowArray<Surface*>* textures, const GrowArray<uint32_t>* blendKinds,
                             const GrowArray<uint32_t>* addressingModes,
                             const GrowArray<uint32_t>* filterLevels) override;
    void SetWorldTransform(const Vector3& position, const float rotation[9], float scale) override;
    void SetWorldMatrix(const float matrix[16]) override;
    bool DrawModel(const ModelPartView& part, RenderBatchContainer& batch, const BoundingSphere& sphere,
                   uint32_t lightingInterval) override;
    bool DrawMesh(const LineMeshView& mesh, RenderBatchContainer& batch,
                  const BoundingSphere& sphere) override;
    void FlushTriangles() override;
    void FlushLines() override;

    // These static casts are only valid while the installed managers are the recording types, that
    // is, after a Reset that supplied them.
    Surfaces* GetSurfaces() const { return static_cast<Surfaces*>(GetSurfaceManager()); }
    Driver* GetDriver() const { return static_cast<Driver*>(GetPrimitiveDriver()); }
    Pipeline* GetPipeline() const { return static_cast<Pipeline*>(GetGeometryPipeline()); }
    Textures* GetTextures() const { return static_cast<Textures*>(GetTextureManager()); }

    // Public, so tests can read or clear the log between steps.
    CallLog mLog;
    uint32_t mWidth = 640;
    uint32_t mHeight = 480;
    // Both flags are public, so a test sets them before the call they should affect; by default
    // the environment is supplied and Flip reports success.
    bool mFailEnvironment = false;
    bool mFlipResult = true;
};

} // namespace recording

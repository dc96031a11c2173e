#pragma once

#include "foundation/maths/BoundingSphere.h"
#include "renderer/Camera.h"
#include "renderer/DeferredDrawQueue.h"
#include "renderer/RenderStateManager.h"
#include "renderer/Renderer.h"
#include "renderer/Surface.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// A renderer and a draw queue for the scene tests that draw nothing and note every call they get,
// with its arguments, in one shared log: "SetWorldTransform 1 2 3 | 1 0 0 0 1 0 0 0 1 | 2".
namespace scenetest {

using CallLog = std::vector<std::string>;

// The name and the values joined by blanks, floats in shortest round-trip form ("C" locale).
std::string Line(const std::string& name, std::initializer_list<double> values);
// The log lines that start with one of the prefixes, in order.
CallLog Only(const CallLog& log, std::initializer_list<const char*> prefixes);

class RecordingRenderer : public Renderer {
public:
    // Makes itself the global renderer; the destructor clears it again.
    RecordingRenderer();
    ~RecordingRenderer() override;

    bool SetGdiMode(bool) override { return true; }
    bool Create(qvplatform::Window*, float, float) override { return true; }
    bool Reset(float, float) override { return true; }
    bool RestoreDisplayMode() override { return true; }
    bool IsHardware() const override { return true; }
    uint32_t GetWidth() const override { return 640; }
    uint32_t GetHeight() const override { return 480; }
    bool Clear(const float*) override { return true; }
    bool BeginScene() override { return true; }
    bool Flip() override { return true; }
    bool EndFrame(bool) override { return true; }
    bool EndScene() override { return true; }
    void DrawText(const char*, int32_t, int32_t, const char*) override {}

    void SetAlphaBlendState(uint32_t blend, uint32_t sourceFactor, uint32_t destFactor) override;
    void SetAntiAliasState(uint32_t value) override;
    void SetColorKeyState(uint32_t mode, uint32_t red, uint32_t green, uint32_t blue) override;
    void SetDitherState(uint32_t value) override;
    void SetFillModeState(uint32_t value) override;
    void SetTexturePerspectiveState(uint32_t value) override;
    void SetShadeModeState(uint32_t value) override;
    void SetZBufferState(uint32_t enable, uint32_t compare, uint32_t write, uint32_t biasEnable,
                         uint32_t bias) override;
    void SetFog(uint32_t mode, uint32_t red, uint32_t green, uint32_t blue, float start, float end,
                float density) override;
    void SetMaterial(const MaterialColours* colours) override;
    void SetVertexLighting(uint32_t value) override;
    void SetColorMode(uint32_t mode, const Colour& colour, float intensity) override;
    void SetTextureState(Surface* texture, uint32_t blendKind, uint32_t addressing, uint32_t filter) override;
    void SetExtraTextureState(Surface* texture, uint32_t addressing, uint32_t filter) override;
    void SetTextureListState(const GrowArray<Surface*>* textures, const GrowArray<uint32_t>* blendKinds,
                             const GrowArray<uint32_t>* addressingModes,
                             const GrowArray<uint32_t>* filterLevels) override;

    void SetWorldTransform(const Vector3& position, const float rotation[9], float scale) override;
    void SetWorldMatrix(const float matrix[16]) override;
    // "SetClipPlanes" and the camera's slot of every plane handed on ('?' for one it does not
    // hold), in the order given.
    void SetClipPlanes(uint32_t count, const Plane* const* planes, const Plane* nearPlane,
                       const Plane* farPlane) override;
    // Note the view's counts, the sphere and, for a line mesh, the end positions of every line
    // as reached through the render vertices.
    bool DrawModel(const ModelPartView& part, RenderBatchContainer& batch, const BoundingSphere& sphere,
                   uint32_t lightingInterval) override;
    bool DrawMesh(const LineMeshView& mesh, RenderBatchContainer& batch,
                  const BoundingSphere& sphere) override;
    void FlushTriangles() override;
    void FlushLines() override;

    CallLog mLog;
    // The camera whose slots SetClipPlanes names.
    const Camera* mCamera = nullptr;
    const ModelPartView* mLastPart = nullptr;
    const RenderBatchContainer* mLastBatch = nullptr;
};

// A queue that notes each deferral ("DeferDraw b cull 1 mode 0") and draws nothing.
class RecordingQueue : public DeferredDrawQueue {
public:
    explicit RecordingQueue(CallLog& log) : mLog(log) {}

    void Clear() override {}
    bool AddWithMatrix(Camera& camera, Drawable& part, const float matrix[16],
                       RenderStateManager& states) override;
    bool AddWithTransform(Camera& camera, Drawable& part, const Vector3& position, const float rotation[9],
                          float scale, RenderStateManager& states) override;
    void Flush(Camera&) override {}

private:
    CallLog& mLog;
};

// A real camera at the eye looking along +z (up +y) with the default field of view and aspect:
// the side planes lean 45 degrees from the axis, the top and bottom ones atan(0.75). Its planes
// are made at once.
void LookAlongZ(Camera& camera, const Vector3& eye, float nearDistance, float farDistance);

// A texture without a device: every device operation fails.
class TestSurface : public Surface {
public:
    bool BlitToBackBuffer(int32_t, int32_t, uint32_t) override { return false; }
    bool BlitToSurface(Surface&, int32_t, int32_t, uint32_t) override { return false; }
    bool BlitRectToBackBuffer(const SurfaceRect&, const SurfaceRect&, uint32_t) override { return false; }
    bool BlitRectToSurface(Surface&, const SurfaceRect&, const SurfaceRect&, uint32_t) override {
        return false;
    }
    bool FillRect(const SurfaceRect&, const uint32_t*) override { return false; }
    bool FillSystemRect(const SurfaceRect&, const uint32_t*) override { return false; }
    bool SpareOperationA() override { return false; }
    bool SpareOperationB() override { return false; }
};

// Every plane of the camera is on again and the count agrees.
bool AllPlanesOn(const Camera& camera);

} // namespace scenetest

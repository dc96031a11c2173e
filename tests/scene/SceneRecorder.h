#pragma once

#include "renderer/Camera.h"
#include "renderer/DeferredDrawQueue.h"
#include "renderer/RenderStateManager.h"
#include "tests/support/render/RecordingDevice.h"

#include <initializer_list>
#include <string>

// The shared recording renderer with what the scene tests look at besides: the camera slot of
// each clip plane and the draw record a part hands over. Until Start() it has no device, so
// nothing is drawn and every call is only noted.
namespace scenetest {

using CallLog = recording::CallLog;

// The name and the values joined by blanks, as the recording device writes them.
std::string Line(const std::string& name, std::initializer_list<double> values);
// The log lines that start with one of the prefixes, in order.
CallLog Only(const CallLog& log, std::initializer_list<const char*> prefixes);

class RecordingRenderer : public recording::RecordingRenderer {
public:
    // "Renderer.SetClipPlanes" and the camera's slot of every plane handed on ('?' for one it
    // does not hold), in the order given.
    void SetClipPlanes(uint32_t count, const Plane* const* planes, const Plane* nearPlane,
                       const Plane* farPlane) override;
    // The view's counts, the sphere and, for a line mesh, the end positions of every line as
    // reached through the render vertices; then the renderer's own draw.
    bool DrawModel(const ModelPartView& part, RenderBatchContainer& batch, const BoundingSphere& sphere,
                   uint32_t lightingInterval) override;
    bool DrawMesh(const LineMeshView& mesh, RenderBatchContainer& batch,
                  const BoundingSphere& sphere) override;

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

// Every plane of the camera is on again and the count agrees.
bool AllPlanesOn(const Camera& camera);

} // namespace scenetest

/*
 * Implements the scene tests' recording helpers. Line builds log text the way the recording device
 * does, and Only filters a log by line prefix. The renderer overrides append a description of each
 * clip-plane, model and mesh call to mLog and then pass the call to the base renderer. The
 * deferred queue only logs, and two helpers set up a camera and check its plane state.
 */
#include "tests/scene/SceneRecorder.h"

#include "engine/scene/Drawable.h"
#include "renderer/MeshView.h"
#include "renderer/RenderRecords.h"

namespace scenetest {

namespace {

std::string Sphere(const BoundingSphere& s) {
    return recording::Format(" sphere", {s.centre.x, s.centre.y, s.centre.z, s.radius});
}

} // namespace

std::string Line(const std::string& name, std::initializer_list<double> values) {
    return recording::Format(name.c_str(), values);
}

CallLog Only(const CallLog& log, std::initializer_list<const char*> prefixes) {
    CallLog out;
    for (const std::string& line : log) {
        for (const char* prefix : prefixes) {
            // rfind starting at position 0 can only match at the start, so this is a starts-with
            // test; the break keeps a line from being added twice when several prefixes match it.
            if (line.rfind(prefix, 0) == 0) {
                out.push_back(line);
                break;
            }
        }
    }
    return out;
}

bool RecordingRenderer::DrawModel(const ModelPartView& part, RenderBatchContainer& batch,
                                  const BoundingSphere& sphere, uint32_t lightingInterval) {
    // The part and batch pointers are kept after the call so tests can inspect what was handed
    // over; they point at the caller's objects.
    mLastPart = &part;
    mLastBatch = &batch;
    mLog.push_back("Renderer.DrawModel triangles " + std::to_string(part.mTriangleCount) + " vertices " +
                   std::to_string(batch.mVertexCount) + Sphere(sphere) + " interval " +
                   std::to_string(lightingInterval));
    return Renderer::DrawModel(part, batch, sphere, lightingInterval);
}

bool RecordingRenderer::DrawMesh(const LineMeshView& mesh, RenderBatchContainer& batch,
                                 const BoundingSphere& sphere) {
    mLastBatch = &batch;
    std::string line = "Renderer.DrawMesh lines " + std::to_string(mesh.mLineCount) + " vertices " +
                       std::to_string(mesh.mVertexCount) + Sphere(sphere);
    // Each line's end points are reached through the pair's render vertices and their transformed
    // vertex, then appended as " | ax ay az bx by bz".
    for (uint32_t i = 0; i < mesh.mLineCount; ++i) {
        const RenderVertexPair& pair = mesh.mPairs[i];
        const Vector3& a = pair.mFirst->mTransformed->mPosition;
        const Vector3& b = pair.mSecond->mTransformed->mPosition;
        line += recording::Format(" |", {a.x, a.y, a.z, b.x, b.y, b.z});
    }
    mLog.push_back(line);
    return Renderer::DrawMesh(mesh, batch, sphere);
}

void RecordingRenderer::SetClipPlanes(uint32_t count, const Plane* const* planes, const Plane* nearPlane,
                                      const Plane* farPlane) {
    std::string line = "Renderer.SetClipPlanes";
    for (uint32_t i = 0; i < count; ++i) {
        std::string slot = "?";
        // With no camera the slot stays '?'. The loop does not stop at the first match, so a plane
        // held in several slots is named by the last one. A null plane never matches.
        for (uint32_t s = 0; mCamera != nullptr && s < Camera::kMaxPlanes; ++s) {
            if (mCamera->GetPlane(s) == planes[i] && planes[i] != nullptr)
                slot = std::to_string(s);
        }
        line += ' ' + slot;
    }
    mLog.push_back(line);
    // The line is logged before the base call, so it appears even if the base renderer logs
    // nothing.
    Renderer::SetClipPlanes(count, planes, nearPlane, farPlane);
}

namespace {

std::string DeferLine(const Drawable& part, int32_t mode) {
    const char* name = part.GetName().Text();
    // A null name is logged as an empty string, giving "DeferDraw  cull ...".
    return "DeferDraw " + std::string(name != nullptr ? name : "") + " cull " + std::to_string(part.mCull) +
           " mode " + std::to_string(mode);
}

} // namespace

bool RecordingQueue::AddWithMatrix(Camera&, Drawable& part, const float*, RenderStateManager&) {
    // Mode 1 marks the matrix form and mode 0 the transform form; returning true reports the part
    // as accepted, though nothing is queued.
    mLog.push_back(DeferLine(part, 1));
    return true;
}

bool RecordingQueue::AddWithTransform(Camera&, Drawable& part, const Vector3&, const float*, float,
                                      RenderStateManager&) {
    mLog.push_back(DeferLine(part, 0));
    return true;
}

void LookAlongZ(Camera& camera, const Vector3& eye, float nearDistance, float farDistance) {
    camera.mPosition = eye;
    camera.mTarget = eye + Vector3(0, 0, 1);
    camera.mUp = Vector3(0, 1, 0);
    camera.mLookAt = 1;
    camera.mNear = nearDistance;
    camera.mFar = farDistance;
    // Update runs after every field is set, so the camera's planes reflect this eye, target and
    // depth range.
    camera.Update();
}

bool AllPlanesOn(const Camera& camera) {
    uint32_t on = 0;
    for (uint32_t s = 0; s < camera.mPlaneCount; ++s)
        on += camera.mPlaneEnabled[s] != 0 ? 1 : 0;
    // Requires both that every slot below mPlaneCount is flagged on and that mEnabledCount agrees;
    // a camera with zero planes passes only if mEnabledCount is also zero.
    return on == camera.mPlaneCount && camera.mEnabledCount == camera.mPlaneCount;
}

} // namespace scenetest

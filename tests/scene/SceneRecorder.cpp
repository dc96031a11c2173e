#include "tests/scene/SceneRecorder.h"

#include "engine/scene/Drawable.h"
#include "foundation/Colour.h"
#include "renderer/MaterialColours.h"
#include "renderer/MeshView.h"
#include "renderer/RenderRecords.h"

#include <charconv>

namespace scenetest {

namespace {

void Append(std::string& out, double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

std::string Floats(const float* values, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ' ';
        Append(out, values[i]);
    }
    return out;
}

std::string Sphere(const BoundingSphere& s) {
    const float v[4] = {s.centre.x, s.centre.y, s.centre.z, s.radius};
    return Floats(v, 4);
}

} // namespace

std::string Line(const std::string& name, std::initializer_list<double> values) {
    std::string out = name;
    for (double v : values) {
        out += ' ';
        Append(out, v);
    }
    return out;
}

CallLog Only(const CallLog& log, std::initializer_list<const char*> prefixes) {
    CallLog out;
    for (const std::string& line : log) {
        for (const char* prefix : prefixes) {
            if (line.rfind(prefix, 0) == 0) {
                out.push_back(line);
                break;
            }
        }
    }
    return out;
}

RecordingRenderer::RecordingRenderer() {
    gRenderer = this;
}

RecordingRenderer::~RecordingRenderer() = default;

void RecordingRenderer::SetAlphaBlendState(uint32_t blend, uint32_t sourceFactor, uint32_t destFactor) {
    mLog.push_back(Line("SetAlphaBlendState", {double(blend), double(sourceFactor), double(destFactor)}));
}

void RecordingRenderer::SetAntiAliasState(uint32_t value) {
    mLog.push_back(Line("SetAntiAliasState", {double(value)}));
}

void RecordingRenderer::SetColorKeyState(uint32_t mode, uint32_t red, uint32_t green, uint32_t blue) {
    mLog.push_back(Line("SetColorKeyState", {double(mode), double(red), double(green), double(blue)}));
}

void RecordingRenderer::SetDitherState(uint32_t value) {
    mLog.push_back(Line("SetDitherState", {double(value)}));
}

void RecordingRenderer::SetFillModeState(uint32_t value) {
    mLog.push_back(Line("SetFillModeState", {double(value)}));
}

void RecordingRenderer::SetTexturePerspectiveState(uint32_t value) {
    mLog.push_back(Line("SetTexturePerspectiveState", {double(value)}));
}

void RecordingRenderer::SetShadeModeState(uint32_t value) {
    mLog.push_back(Line("SetShadeModeState", {double(value)}));
}

void RecordingRenderer::SetZBufferState(uint32_t enable, uint32_t compare, uint32_t write,
                                        uint32_t biasEnable, uint32_t bias) {
    mLog.push_back(Line("SetZBufferState",
                        {double(enable), double(compare), double(write), double(biasEnable), double(bias)}));
}

void RecordingRenderer::SetFog(uint32_t mode, uint32_t red, uint32_t green, uint32_t blue, float start,
                               float end, float density) {
    mLog.push_back(
        Line("SetFog", {double(mode), double(red), double(green), double(blue), start, end, density}));
}

void RecordingRenderer::SetMaterial(const MaterialColours* colours) {
    mLog.push_back(Line("SetMaterial", {colours->mDiffuse.r, colours->mDiffuse.g, colours->mDiffuse.b,
                                        double(colours->mPower)}));
}

void RecordingRenderer::SetVertexLighting(uint32_t value) {
    mLog.push_back(Line("SetVertexLighting", {double(value)}));
}

void RecordingRenderer::SetColorMode(uint32_t mode, const Colour& colour, float intensity) {
    mLog.push_back(Line("SetColorMode", {double(mode), colour.r, colour.g, colour.b, colour.a, intensity}));
}

void RecordingRenderer::SetTextureState(Surface* texture, uint32_t blendKind, uint32_t addressing,
                                        uint32_t filter) {
    mLog.push_back(Line("SetTextureState", {texture != nullptr ? 1.0 : 0.0, double(blendKind),
                                            double(addressing), double(filter)}));
}

void RecordingRenderer::SetExtraTextureState(Surface* texture, uint32_t addressing, uint32_t filter) {
    mLog.push_back(
        Line("SetExtraTextureState", {texture != nullptr ? 1.0 : 0.0, double(addressing), double(filter)}));
}

void RecordingRenderer::SetTextureListState(const GrowArray<Surface*>* textures, const GrowArray<uint32_t>*,
                                            const GrowArray<uint32_t>*, const GrowArray<uint32_t>*) {
    mLog.push_back(Line("SetTextureListState", {textures != nullptr ? double(textures->Count()) : -1.0}));
}

void RecordingRenderer::SetWorldTransform(const Vector3& position, const float rotation[9], float scale) {
    const float p[3] = {position.x, position.y, position.z};
    mLog.push_back("SetWorldTransform " + Floats(p, 3) + " | " + Floats(rotation, 9) + " | " +
                   Floats(&scale, 1));
}

void RecordingRenderer::SetWorldMatrix(const float matrix[16]) {
    mLog.push_back("SetWorldMatrix " + Floats(matrix, 16));
}

bool RecordingRenderer::DrawModel(const ModelPartView& part, RenderBatchContainer& batch,
                                  const BoundingSphere& sphere, uint32_t lightingInterval) {
    mLastPart = &part;
    mLastBatch = &batch;
    mLog.push_back("DrawModel triangles " + std::to_string(part.mTriangleCount) + " vertices " +
                   std::to_string(batch.mVertexCount) + " sphere " + Sphere(sphere) + " interval " +
                   std::to_string(lightingInterval));
    return true;
}

bool RecordingRenderer::DrawMesh(const LineMeshView& mesh, RenderBatchContainer& batch,
                                 const BoundingSphere& sphere) {
    mLastBatch = &batch;
    std::string line = "DrawMesh lines " + std::to_string(mesh.mLineCount) + " vertices " +
                       std::to_string(mesh.mVertexCount) + " sphere " + Sphere(sphere);
    for (uint32_t i = 0; i < mesh.mLineCount; ++i) {
        const RenderVertexPair& pair = mesh.mPairs[i];
        const Vector3& a = pair.mFirst->mTransformed->mPosition;
        const Vector3& b = pair.mSecond->mTransformed->mPosition;
        const float ends[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
        line += " | " + Floats(ends, 6);
    }
    mLog.push_back(line);
    return true;
}

void RecordingRenderer::FlushTriangles() {
    mLog.push_back("FlushTriangles");
}

void RecordingRenderer::FlushLines() {
    mLog.push_back("FlushLines");
}

void RecordingRenderer::SetClipPlanes(uint32_t count, const Plane* const* planes, const Plane*,
                                      const Plane*) {
    std::string line = "SetClipPlanes";
    for (uint32_t i = 0; i < count; ++i) {
        std::string slot = "?";
        for (uint32_t s = 0; mCamera != nullptr && s < Camera::kMaxPlanes; ++s) {
            if (mCamera->GetPlane(s) == planes[i] && planes[i] != nullptr)
                slot = std::to_string(s);
        }
        line += ' ' + slot;
    }
    mLog.push_back(line);
}

namespace {

std::string DeferLine(const Drawable& part, int32_t mode) {
    const char* name = part.GetName().Text();
    return "DeferDraw " + std::string(name != nullptr ? name : "") + " cull " + std::to_string(part.mCull) +
           " mode " + std::to_string(mode);
}

} // namespace

bool RecordingQueue::AddWithMatrix(Camera&, Drawable& part, const float*, RenderStateManager&) {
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
    camera.Update();
}

bool AllPlanesOn(const Camera& camera) {
    uint32_t on = 0;
    for (uint32_t s = 0; s < camera.mPlaneCount; ++s)
        on += camera.mPlaneEnabled[s] != 0 ? 1 : 0;
    return on == camera.mPlaneCount && camera.mEnabledCount == camera.mPlaneCount;
}

} // namespace scenetest

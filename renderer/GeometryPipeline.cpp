#include "renderer/GeometryPipeline.h"

#include <limits>

#include "renderer/RenderRecords.h"

namespace {

const Plane kUnsetPlane(Vector3(0.0f, 0.0f, 1.0f), 0.0f);

void FillPlanes(GrowArray<Plane>& planes, uint32_t capacity) {
    planes.SetSize(static_cast<int32_t>(capacity));
    for (Plane& plane : planes)
        plane = kUnsetPlane;
}

} // namespace

GeometryPipeline::GeometryPipeline() : mVisibleFaces(1), mCornerSlots(1) {
    FillPlanes(mPlanes, mPlaneCapacity);
}

bool GeometryPipeline::Reserve(uint32_t triangles) {
    constexpr uint32_t kLargest = static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) / 3;
    if (triangles > kLargest)
        return false;
    const auto faces = static_cast<int32_t>(triangles);
    if (faces > mVisibleFaces.Count() && !mVisibleFaces.SetSize(faces))
        return false;
    if (3 * faces > mCornerSlots.Count() && !mCornerSlots.SetSize(3 * faces))
        return false;
    return true;
}

void GeometryPipeline::SetClipPlaneCount(uint32_t n) {
    mActivePlaneCount = n;
    if (mPlaneCapacity >= n)
        return;
    while (mPlaneCapacity < n)
        mPlaneCapacity += kPlaneStep;
    GrowArray<Plane> fresh;
    FillPlanes(fresh, mPlaneCapacity);
    mPlanes = std::move(fresh);
}

void GeometryPipeline::SetClipPlane(uint32_t index, const Plane& plane) {
    if (index < mPlaneCapacity)
        mPlanes[static_cast<int32_t>(index)] = plane;
}

void GeometryPipeline::SetNearPlane(const Plane* plane) {
    mNearOn = plane != nullptr ? 1 : 0;
    if (plane != nullptr)
        mNearPlane = *plane;
}

void GeometryPipeline::SetFarPlane(const Plane* plane) {
    mFarOn = plane != nullptr ? 1 : 0;
    if (plane != nullptr)
        mFarPlane = *plane;
}

void GeometryPipeline::CullFaces(const Vector3&) {}

void GeometryPipeline::FillModelColours() {}

void GeometryPipeline::FillMeshColours() {}

void GeometryPipeline::LightModel() {}

void GeometryPipeline::SubmitModel() {}

void GeometryPipeline::SubmitMesh() {}

void GeometryPipeline::RewindPools() {}

void GeometryPipeline::Connect(TransformState* transform, PrimitiveDriver* driver,
                               DeviceStateApplier* applier, TextureManager* textures) {
    mTransform = transform;
    mDriver = driver;
    mApplier = applier;
    mTextures = textures;
}

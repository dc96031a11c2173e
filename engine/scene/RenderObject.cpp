/*
 * Keeps a placed mesh's world bounding sphere, copies meshes together with their placement, and
 * hands the placement to the renderer or to the draw queue.
 */
#include "engine/scene/RenderObject.h"

#include "renderer/Renderer.h"

#include <algorithm>

void RenderObject::UpdateWorldBounds() {
    Vector3 rotated;
    Matrix3::MultiplyVector(rotated, mRotationMatrix, mLocalSphere.centre);
    mWorldSphere.centre = rotated * mScale + mPosition;
    mWorldSphere.radius = mScale * mLocalSphere.radius;
    // The dirty flag is cleared here only.
    mWorldBoundsDirty = 0;
}

void RenderObject::CopyFrom(const RenderObject& other) {
    // Copying onto itself does nothing, and the flag stays as it was.
    if (this == &other)
        return;
    ColouredMesh::CopyFrom(other);
    mPlacementMode = other.mPlacementMode;
    mPosition = other.mPosition;
    mRotation = other.mRotation;
    mRotationMatrix = other.mRotationMatrix;
    mScale = other.mScale;
    mMatrix = other.mMatrix;
    // The copied mesh and placement make the old world sphere stale.
    mWorldBoundsDirty = 1;
}

DrawPlacement RenderObject::MakePlacement() const {
    DrawPlacement placement;
    placement.mMode = mPlacementMode;
    placement.mPosition = mPosition;
    std::copy_n(mRotationMatrix.m, 9, placement.mRotation);
    placement.mScale = mScale;
    std::copy_n(mMatrix.m, 16, placement.mMatrix);
    return placement;
}

void RenderObject::SendPlacement(Renderer& renderer) const {
    // Any mode other than 0 or 1 sends nothing to the renderer.
    if (mPlacementMode == kPlaceByTransform)
        renderer.SetWorldTransform(mPosition, mRotationMatrix.m, mScale);
    else if (mPlacementMode == kPlaceByMatrix)
        renderer.SetWorldMatrix(mMatrix.m);
}

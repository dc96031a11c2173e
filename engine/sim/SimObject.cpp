/*
 * Ties a placed actor to a simulation state that it owns and that holds the position, rotation and
 * scale the queries read. CopyTransformToState pushes the actor's world transform into that state,
 * and UpdateCells asks a SimRoom to refresh the voxel cell ranges kept in mCells. The model's
 * vertex box is the basis for both the world centre and the ray test, which uses the state's
 * placement rather than the actor's transform.
 */
#include "engine/sim/SimObject.h"

#include "engine/scene/LitModel.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimState.h"
#include "foundation/ExactCast.h"
#include "foundation/maths/GeometricQueries.h"

#include <cmath>

SimObject::SimObject(const String& name) : Actor(name) {}

SimObject::~SimObject() {
    // mState is released by its unique_ptr after this body runs.
    mActive = 0;
}

void SimObject::SetRoom(Room* room) {
    Actor::SetRoom(room);
}

void SimObject::UpdateCells() {
    // Rooms that are not SimRoom are left alone.
    if (auto* room = ExactOrDynamicCast<SimRoom>(GetRoom()))
        room->UpdateObjectCells(this);
}

void SimObject::SetState(SimState* state) {
    mState.reset(state);
}

Vector3 SimObject::GetPosition() const {
    return mState ? mState->GetPosition() : Vector3(0.0f, 0.0f, 0.0f);
}

void SimObject::CopyTransformToState() {
    if (!mState)
        return;
    Transform world = GetWorldTransform();
    mState->SetPosition(world.GetPosition());
    mState->SetRotation(world.GetRotation());
}

Vector3 SimObject::GetWorldCentre() {
    const auto* model = dynamic_cast<const LitModel*>(GetModel());
    if (!model)
        return Vector3(0.0f, 0.0f, 0.0f);
    const BoundingBox& box = model->mVertexBox;
    const Vector3 centre = (box.min + box.max) * 0.5f;
    Vector3 out;
    Transform world = GetWorldTransform();
    world.GetMatrix().TransformPoint(out, centre);
    return out;
}

bool SimObject::OverlapsCells(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1) const {
    const int32_t first[3] = {x0, y0, z0};
    const int32_t last[3] = {x1, y1, z1};
    for (int axis = 0; axis < 3; ++axis) {
        if (!(mCells[2 * axis] <= last[axis] && mCells[2 * axis + 1] >= first[axis]))
            return false;
    }
    return true;
}

bool SimObject::IntersectRay(const Vector3& /*start*/, const Vector3& direction, const Vector3& origin,
                             Vector3& hitPoint, float& distance, Vector3& normal) {
    const auto* model = dynamic_cast<const LitModel*>(GetModel());
    if (!model || !mState)
        return false;
    const BoundingBox& box = model->mVertexBox;
    const Vector3& scale = mState->GetScale();
    const Vector3& position = mState->GetPosition();
    const Quaternion& rotation = mState->GetRotation();
    float tNear = 0.0f;
    float tFar = 0.0f;
    if (!IntersectRayOrientedBox(origin, direction, box, position, rotation, scale, tNear, tFar))
        return false;
    // A box wholly behind the origin is a miss. When only tNear is negative, the origin is inside,
    // and the distance and hit point lie behind it.
    if (tNear < 0.0f && tFar < 0.0f)
        return false;
    distance = tNear;
    hitPoint = origin + direction * tNear;

    // The face is found in the box's own frame, low x first.
    const Quaternion back(-rotation.x, -rotation.y, -rotation.z, rotation.w);
    Vector3 local;
    // The conjugate undoes the unit rotation, which puts the hit point in the box's frame.
    back.Rotate(local, hitPoint - position);
    // The box faces are scaled the same way the oriented box test scaled them.
    const float low[3] = {box.min.x * scale.x, box.min.y * scale.y, box.min.z * scale.z};
    const float high[3] = {box.max.x * scale.x, box.max.y * scale.y, box.max.z * scale.z};
    const float at[3] = {local.x, local.y, local.z};
    constexpr float kFaceTolerance = 0.05f;
    // When no face lies within tolerance, the normal falls back to the reverse of the ray
    // direction.
    Vector3 own = direction * -1.0f;
    bool found = false;
    for (int axis = 0; axis < 3 && !found; ++axis) {
        for (int side = 0; side < 2 && !found; ++side) {
            const float face = side == 0 ? low[axis] : high[axis];
            if (std::fabs(at[axis] - face) <= kFaceTolerance) {
                float n[3] = {0.0f, 0.0f, 0.0f};
                n[axis] = side == 0 ? -1.0f : 1.0f;
                own = Vector3(n[0], n[1], n[2]);
                found = true;
            }
        }
    }
    // The chosen axis normal is turned back into world space.
    rotation.Rotate(normal, own);
    return true;
}

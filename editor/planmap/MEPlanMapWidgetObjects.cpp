// The scene's placed objects in the 3D view: selection, the drag modes, the keys that reset,
// drop and lift an object, placing a lifted one, and the two scene picks.

#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapHost.h"
#include "engine/scene/Actor.h"
#include "engine/sim/RayHit.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimRoom.h"
#include "foundation/maths/GeometricQueries.h"
#include "foundation/maths/Vector2.h"
#include "renderer/Camera.h"

#include <cmath>
#include <limits>

namespace {

// A value of π used by RotateObject to turn half a view's width of drag into π/3 radians.
constexpr float kPi = 3.14159265358979f;
// A moved object that leaves every room is tried this much higher, and put this far above the
// floor found there.
constexpr float kRetryHeight = 30.0f;
constexpr float kAboveFloor = 1.0f;
// A drag across half the view's width or height adds this much scale along the driven axis. For
// example, with an 800-pixel-wide view (half 400), dx = 4 adds 4 · 100 / 400 = 1.
constexpr float kScalePerHalfView = 100.0f;

// Returns the world position by value, so callers keep a snapshot taken before any move they make.
Vector3 WorldPosition(Actor& object) {
    Vector3 position = const_cast<Transform&>(object.GetWorldTransform()).GetPosition();
    return position;
}

// The transform is invalidated before the local position changes. A null room keeps the object's
// current room, which DropObjectToFloor and LiftObject rely on.
void MoveObject(Actor& object, const Vector3& position, Room* room) {
    object.InvalidateTransform();
    object.GetLocalTransform().SetPosition(position);
    if (room)
        object.SetRoom(room);
}

} // namespace

// In plan view the camera only glides to the object. In 3D the look angles are turned to face the
// object, and the eye is pulled in to kSelectDistance if it stands farther off.
void MEPlanMapWidget::SelectObject(Actor* object) {
    mSelectedObject = object;
    if (!object)
        return;
    const Vector3 position = WorldPosition(*object);
    // A lifted object waits at the origin: there is nothing to look at.
    if (position.ApproxEqual(Vector3::Zero, 0.0001f))
        return;
    if (!Is3D()) {
        GlideTo(position);
        return;
    }
    PlanMapCamera& view = *mView;
    const Vector3 eye = view.GetCamera().mPosition;
    const Vector3 d = position - eye;
    const float length = std::sqrt(d.LengthSquared());
    // A zero or NaN distance, with the eye on the object, gives no direction to face.
    if (!(length > 0.0f))
        return;
    const Vector3 u = d / length;
    // The ground angle from +X is negated when the direction points toward +z, the same convention
    // PlanMapCamera::Toggle uses for mLookYaw.
    float yaw = AngleBetween2D(Vector2(u.x, u.z), Vector2(1.0f, 0.0f));
    if (-u.z < 0.0f)
        yaw = -yaw;
    view.mLookYaw = yaw;
    const Vector3 ground(u.x, 0.0f, u.z);
    const float groundLength = std::sqrt(ground.LengthSquared());
    // Pitch is changed only when the object is at or below the eye and the direction is not
    // vertical. Otherwise the previous pitch stays.
    if (position.y <= eye.y && groundLength > 0.0f)
        view.mLookPitch = -AngleBetween(u, ground / groundLength);
    // No movement: the look rotation is rebuilt from the angles alone.
    view.MouseLook(0, 0, false);
    // Only an object farther than kSelectDistance moves the eye. A nearer one is already in reach,
    // and the eye stays where it is.
    if (length >= kSelectDistance)
        view.mEye = position - u * kSelectDistance;
    // Place copies mEye and the rebuilt look rotation into the camera.
    view.Place();
}

// The world axes that the mouse's horizontal (h) and vertical (v) movement drive.
static void ScreenAxes(const PlanMapCamera& view, const PlanMapHost* host, const Vector3& position,
                       bool follow, Vector3& h, Vector3& v) {
    // Both axes start at zero, so with no plane button held, or with the object off screen, mouse
    // movement has no effect.
    h = Vector3(0.0f, 0.0f, 0.0f);
    v = Vector3(0.0f, 0.0f, 0.0f);
    // A null host counts as no button held.
    const auto down = [host](PlanMapHost::ToolbarButton button) {
        return host && host->IsButtonDown(button);
    };
    float s0x = 0.0f, s0y = 0.0f;
    // If the object itself does not project to the screen, there is nothing to compare the axis
    // images against.
    if (!view.WorldToScreen(position, s0x, s0y))
        return;
    // Projects a one-unit step along the world axis and gives that axis to whichever screen
    // direction it moves most, with ties going to horizontal. With follow set, the axis is negated
    // when its image runs toward smaller x or y, so the object tracks the mouse. For example, if
    // +X projects 20 pixels to the left, h becomes (-1,0,0).
    const auto axis = [&](const Vector3& world) {
        float sx = 0.0f, sy = 0.0f;
        if (!view.WorldToScreen(position + world, sx, sy))
            return;
        if (std::fabs(sx - s0x) >= std::fabs(sy - s0y))
            h = follow && sx < s0x ? world * -1.0f : world;
        else
            v = follow && sy < s0y ? world * -1.0f : world;
    };
    // XZPlane tries both ground axes. If both land on the same screen direction, Z, tested second,
    // takes it.
    if (down(PlanMapHost::XPlane) || down(PlanMapHost::XZPlane))
        axis(Vector3(1.0f, 0.0f, 0.0f));
    if (down(PlanMapHost::ZPlane) || down(PlanMapHost::XZPlane))
        axis(Vector3(0.0f, 0.0f, 1.0f));
    // YPlane overrides any ground axis given to vertical movement, and a positive dy lowers the
    // object.
    if (down(PlanMapHost::YPlane))
        v = Vector3(0.0f, -1.0f, 0.0f);
}

// Each pixel of mouse movement moves the object one world unit along its mapped axis, because h
// and v are unit or zero vectors.
void MEPlanMapWidget::TranslateObject(int32_t dx, int32_t dy) {
    if (!mSelectedObject)
        return;
    const Vector3 position = WorldPosition(*mSelectedObject);
    Vector3 h, v;
    ScreenAxes(*mView, mHost, position, true, h, v);
    Vector3 p = position + h * static_cast<float>(dx) + v * static_cast<float>(dy);
    SceneManager* manager = GetSceneManager();
    if (!manager)
        return;
    // A target inside a room is taken as it is, and the object joins that room.
    if (SimRoom* room = manager->FindRoomAt(p)) {
        MoveObject(*mSelectedObject, p, room);
        return;
    }
    // If no level or floor is found after the retry, the object does not move.
    p.y += kRetryHeight;
    SimLevel* level = manager->FindLevelAt(p);
    Vector3 floor;
    if (level && level->ProjectToFloor(p, floor)) {
        floor.y += kAboveFloor;
        MoveObject(*mSelectedObject, floor, level->mRoom);
    }
}

// Runs with follow off, so the axes keep their positive world sign and a positive dx or dy always
// adds scale. A zero half-size leaves that axis unchanged.
void MEPlanMapWidget::ScaleObject(int32_t dx, int32_t dy) {
    if (!mSelectedObject)
        return;
    Vector3 h, v;
    ScreenAxes(*mView, mHost, WorldPosition(*mSelectedObject), false, h, v);
    const int32_t halfWidth = mWidth / 2;
    const int32_t halfHeight = mHeight / 2;
    Transform& local = mSelectedObject->GetLocalTransform();
    Vector3 scale = local.GetScale();
    if (halfWidth != 0)
        scale = scale + h * (static_cast<float>(dx) * (kScalePerHalfView / static_cast<float>(halfWidth)));
    if (halfHeight != 0)
        scale = scale + v * (static_cast<float>(dy) * (kScalePerHalfView / static_cast<float>(halfHeight)));
    mSelectedObject->InvalidateTransform();
    local.SetScale(scale);
}

// Only horizontal mouse movement turns the object. The axis is picked from the X, Y and Z plane
// buttons in that order, and with none held nothing turns.
void MEPlanMapWidget::RotateObject(int32_t dx, int32_t /*dy*/) {
    if (!mSelectedObject || !mHost)
        return;
    Vector3 axis;
    if (mHost->IsButtonDown(PlanMapHost::XPlane))
        axis = Vector3(1.0f, 0.0f, 0.0f);
    else if (mHost->IsButtonDown(PlanMapHost::YPlane))
        axis = Vector3(0.0f, 1.0f, 0.0f);
    else if (mHost->IsButtonDown(PlanMapHost::ZPlane))
        axis = Vector3(0.0f, 0.0f, 1.0f);
    else
        return;
    const int32_t halfWidth = mWidth / 2;
    // With SnapRotation held, each call turns by kSnapRotation whatever dx is. Otherwise half the
    // view's width turns π/3. For example, dx = 100 on an 800-wide view gives 100 · (π/3) / 400 ≈
    // 0.26 rad.
    float angle = kSnapRotation;
    if (!mHost->IsButtonDown(PlanMapHost::SnapRotation))
        angle = halfWidth != 0 ? static_cast<float>(dx) * (kPi / 3.0f) / static_cast<float>(halfWidth) : 0.0f;
    Quaternion q;
    q.FromAxisAngle(axis, angle);
    Transform& local = mSelectedObject->GetLocalTransform();
    Quaternion rotation;
    // The turn is combined with the existing rotation instead of replacing it, so repeated drags
    // add up.
    Quaternion::Multiply(rotation, q, local.GetRotation());
    mSelectedObject->InvalidateTransform();
    local.SetRotation(rotation);
}

// Clears rotation and sets unit scale, but keeps the position and room.
void MEPlanMapWidget::ResetObjectTransform() {
    if (!mSelectedObject)
        return;
    mSelectedObject->InvalidateTransform();
    mSelectedObject->GetLocalTransform().SetRotation(Quaternion());
    mSelectedObject->GetLocalTransform().SetScale(1.0f);
}

// Moves the object straight onto the floor found below its current position, without the
// kAboveFloor offset, and keeps its room. With no level or floor, nothing moves.
void MEPlanMapWidget::DropObjectToFloor() {
    SceneManager* manager = GetSceneManager();
    if (!mSelectedObject || !manager)
        return;
    const Vector3 position = WorldPosition(*mSelectedObject);
    SimLevel* level = manager->FindLevelAt(position);
    Vector3 floor;
    if (level && level->ProjectToFloor(position, floor))
        MoveObject(*mSelectedObject, floor, nullptr);
}

void MEPlanMapWidget::LiftObject() {
    if (!mSelectedObject)
        return;
    // The room is cleared here because MoveObject with a null room leaves the room unchanged. The
    // origin position is what SelectObject treats as lifted.
    mSelectedObject->SetRoom(nullptr);
    MoveObject(*mSelectedObject, Vector3(0.0f, 0.0f, 0.0f), nullptr);
    mSelectedObject->GetLocalTransform().SetRotation(Quaternion());
    resetObjectPending = true;
}

// Places the selected object where the mouse ray first meets room geometry, passing the level
// found there to PlaceObjectAt. A miss or no selection does nothing.
void MEPlanMapWidget::PlaceObject() {
    Vector3 point, direction;
    SimLevel* level = nullptr;
    if (!mSelectedObject || !PickScenePoint(point, direction, level))
        return;
    PlaceObjectAt(point, level);
}

// Casts the ray into every room of the current level and keeps the nearest hit. A face hit without
// an object reports its room and a null object; any other hit reports the object and a null room.
// With no hit, the out-parameters keep the caller's values.
bool MEPlanMapWidget::PickObject(const Ray& ray, SimRoom*& room, Actor*& object) {
    const PlanMapLevel* current = mLevelSet.GetCurrent();
    if (!current)
        return false;
    float best = std::numeric_limits<float>::max();
    bool found = false;
    for (SimRoom* candidate : current->mRooms) {
        RayHit hit;
        if (!candidate || !candidate->CastRay(ray, hit, 0) || !(hit.mDistance < best))
            continue;
        best = hit.mDistance;
        found = true;
        if (hit.mFace && !hit.mObject) {
            // Falls back to the room cast into when the hit names no room.
            room = hit.mRoom ? hit.mRoom : candidate;
            object = nullptr;
        } else {
            object = hit.mObject;
            room = nullptr;
        }
    }
    return found;
}

// Like PickObject, but only face hits without an object count, so objects never block the pick.
bool MEPlanMapWidget::PickScenePoint(Vector3& point, Vector3& direction, SimLevel*& level) {
    const PlanMapLevel* current = mLevelSet.GetCurrent();
    Vector3 eye, ray;
    if (!current || !MouseRay(eye, ray))
        return false;
    float best = std::numeric_limits<float>::max();
    bool found = false;
    Vector3 hitPoint;
    for (SimRoom* candidate : current->mRooms) {
        RayHit hit;
        if (!candidate || !candidate->CastRay(Ray{eye, ray}, hit, 0) || !hit.mFace || hit.mObject ||
            !(hit.mDistance < best))
            continue;
        best = hit.mDistance;
        hitPoint = hit.mPoint;
        found = true;
    }
    SceneManager* manager = GetSceneManager();
    if (!found || !manager)
        return false;
    // A face hit outside every level still fails the pick.
    level = manager->FindLevelAt(hitPoint);
    if (!level)
        return false;
    point = hitPoint;
    const Vector3 d = hitPoint - eye;
    const float length = std::sqrt(d.LengthSquared());
    // The direction is the unit vector from the eye to the hit point, or the raw mouse ray when
    // the hit sits on the eye.
    direction = length > 0.0f ? d / length : ray;
    return true;
}

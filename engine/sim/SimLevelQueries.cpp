// The floor and wall questions a walkable level answers through its grid and its lists.
#include "engine/sim/FloorTriangle.h"
#include "engine/sim/RoomSurfaces.h"
#include "engine/sim/SimLevel.h"

namespace {

constexpr float kLowestFloat = -3.4028235e38f;
// Above every floor of a level.
constexpr float kAboveEveryFloor = 65535.0f;

} // namespace

bool SimLevel::ProjectToFloor(const Vector3& point, Vector3& out) const {
    out = point;
    for (int32_t i = 0; i < mFloors.Count(); ++i) {
        const FloorTriangle* triangle = GetFloor(i);
        if (triangle != nullptr && triangle->ContainsXZ(point)) {
            out.y = triangle->HeightAt(Vector2(point.x, point.z));
            return true;
        }
    }
    return false;
}

bool SimLevel::FindTopFloor(const Vector2& point) const {
    float height = 0.0f;
    FloorTriangle* hint = nullptr;
    return FindNearestFloor(Vector3(point.x, kAboveEveryFloor, point.y), height, hint);
}

bool SimLevel::FindFloorBelow(const Vector3& point, float& height, FloorTriangle*& triangle) {
    if (mSurfaces == nullptr) {
        height = kLowestFloat;
        return false;
    }
    return mGrid.FindFloorBelow(point, height, triangle, mSurfaces->NextSearchId());
}

bool SimLevel::CollideCircle(const Vector3& previous, Vector3& position, float radius, float height,
                             bool resolve, bool includeFlagged) {
    if (mSurfaces == nullptr)
        return false;
    return mGrid.Collide(previous, position, radius, height, resolve, mSurfaces->NextSearchId(),
                         includeFlagged);
}

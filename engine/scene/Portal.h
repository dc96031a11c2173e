#pragma once

#include "engine/scene/ScreenRect.h"
#include "foundation/GrowArray.h"
#include "foundation/String.h"
#include "foundation/maths/BoundingSphere.h"
#include "foundation/maths/Plane.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>

class Actor;
class Camera;
class Room;

// A planar quadrilateral opening between two rooms. The scene owns it; the rooms point to it.
class Portal {
public:
    static constexpr int32_t kCorners = 4;
    // Clipping a quadrilateral by four planes leaves at most eight points.
    static constexpr uint32_t kMaxClipped = 8;

    Portal();
    Portal(const Portal&) = delete;
    Portal& operator=(const Portal&) = delete;
    virtual ~Portal() = default;

    // The second room when room is the first, else the first.
    Room* OtherRoom(const Room* room) const;
    // The sphere around the four corners.
    void ComputeBounds();
    // The plane through corners 0, 1, 2 and, per edge, the plane through the edge that stands
    // along the portal's normal.
    void ComputeEdgePlanes();
    // Seen from the first room the portal faces a camera behind or on its plane; from any other
    // room, one in front or on it.
    bool IsFacing(const Camera& camera, const Room* fromRoom) const;
    // Starts from the whole viewport; false when the camera's planes cull the bounds.
    bool Project(Camera& camera);
    bool ComputeScreenRect(Camera& camera);
    // The point lies on the inner side of every edge plane that does not hold it.
    bool ContainsProjected(const Vector3& point) const;
    // The nearest point of the portal's quadrilateral to the point.
    void ClosestPoint(const Vector3& point, Vector3& out) const;
    // The position's foot on the plane when it falls inside the edges, at any distance; else
    // the nearest point of the four edges when it lies strictly within range. False otherwise,
    // leaving point and distance as they were.
    bool ClosestPointInRange(const Vector3& position, float range, Vector3& point, float& distance) const;

    Room* mFirstRoom = nullptr;
    Room* mSecondRoom = nullptr;
    String mName;
    BoundingSphere mBounds;
    Vector3 mCorners[kCorners];
    ScreenRect mScreenRect;
    Plane mPlane;
    Plane mEdgePlanes[kCorners];
    Plane mViewPlanes[kCorners];
    float mProjected[kMaxClipped][4] = {};
    uint32_t mClippedCount = 0;
    Vector3 mClipped[kMaxClipped];
    int32_t mProjectionStamp = -1;
    int32_t mSecondStamp = -1;
    int32_t mVisitStamp = -1;
    uint8_t mOnWalk = 0;
    uint8_t mVisible = 0;
    uint8_t mOpen = 1;
    GrowArray<Actor*> mActorTable{0};
};

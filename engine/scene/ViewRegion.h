#pragma once

#include "engine/scene/ScreenRect.h"
#include "foundation/maths/Plane.h"

#include <cstdint>

class Actor;
class Camera;
class Room;

// What the portal walk collects for one visible room in a frame: the screen area it is seen
// through, the planes of that area, the depth at which it was first reached and the actors to
// draw with it.
class ViewRegion {
public:
    ViewRegion();

    // Pushes at the front: the last actor is the first one pushed.
    void AddActor(Actor* actor);
    // Widens the rectangle to both and appends the other chain after this one.
    void Merge(const ViewRegion& other);
    // Switches the camera's four side planes off and clips by the region's planes instead.
    void PushClipPlanes(Camera& camera);
    void PopClipPlanes(Camera& camera);

    ScreenRect mRect;
    Room* mRoom = nullptr;
    Plane mViewPlanes[4];
    int32_t mDepth = 0;
    Actor* mFirstActor = nullptr;
    Actor* mLastActor = nullptr;
};

// Switches off each of the camera's four side planes that is on, and the matching switch back.
void DisableSidePlanes(Camera& camera);
void EnableSidePlanes(Camera& camera);

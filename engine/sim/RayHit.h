#pragma once

#include "foundation/maths/Vector3.h"

#include <limits>

class ModelFace;
class SimObject;
class SimRoom;

// What a room's ray cast hit: a face of the room model or a simulation object, never both.
struct RayHit {
    Vector3 mNormal{0.0f, 0.0f, 0.0f};
    Vector3 mPoint{0.0f, 0.0f, 0.0f};
    // The largest float until something is hit; for a face its distance from the ray's origin,
    // for an object the ray parameter of the object test.
    float mDistance = std::numeric_limits<float>::max();
    SimObject* mObject = nullptr;
    ModelFace* mFace = nullptr;
    // The room the cast was made on, also for an object of a neighbouring room.
    SimRoom* mRoom = nullptr;
};

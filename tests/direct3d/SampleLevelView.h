#pragma once

#include <algorithm>

#include "engine/scene/Room.h"
#include "engine/scene/SceneLight.h"
#include "renderer/Camera.h"
#include "renderer/Light.h"

namespace d3dtest {

// The lights that the frame tests give room "1" of the sample level, as the light dump would: a
// lamp, and a directional light that sets the walls, floor and ceiling apart. The room deletes
// its lights.
inline void AddSampleHallLights(Room& hall) {
    auto* lamp = new SceneLight;
    lamp->mKind = Light::kPoint;
    lamp->mPosition = Vector3(150.0f, 260.0f, 250.0f);
    lamp->mRange = 600.0f;
    lamp->mDiffuse = Colour(0.7f, 0.6f, 0.4f, 1.0f);
    hall.AddSceneLight(lamp);
    auto* sky = new SceneLight;
    sky->mKind = Light::kDirectional;
    sky->mDirection = Vector3(-0.6f, -0.2f, 0.77f);
    sky->mDiffuse = Colour(0.1f, 0.2f, 0.3f, 1.0f);
    hall.AddSceneLight(sky);
}

// A 640x480 view from room "1" of the sample level into the corner beside the door into room
// "2", which shows through the door's opening in the wall.
inline void AimAtSampleHallCorner(Camera& camera, Room* hall) {
    camera.mDrawQueue = nullptr;
    camera.mPosition = Vector3(20.0f, 200.0f, 380.0f);
    camera.mTarget = Vector3(400.0f, 100.0f, 120.0f);
    camera.mUp = Vector3(0.0f, 1.0f, 0.0f);
    camera.mLookAt = 1;
    camera.mNear = 1.0f;
    camera.mFar = 5000.0f;
    camera.mFieldOfView = 1.2f;
    const float viewport[4] = {0.0f, 640.0f, 0.0f, 480.0f};
    std::copy(viewport, viewport + 4, camera.mViewport);
    camera.Update();
    camera.mRoom = hall;
}

} // namespace d3dtest

#pragma once

#include "engine/scene/ScreenRect.h"
#include "engine/scene/ViewRegion.h"
#include "foundation/GrowArray.h"
#include "foundation/PtrList.h"
#include "foundation/maths/Plane.h"

#include <cstdint>
#include <memory>

class Actor;
class Camera;
class Light;
class LitModel;
class Portal;
class Scene;
class SceneLight;

// Per-room fog, used when the scene is drawn.
struct RoomFog {
    uint8_t mOn = 0;
    uint32_t mMode = 0;
    uint32_t mRed = 0;
    uint32_t mGreen = 0;
    uint32_t mBlue = 0;
    float mDensity = 0.0f;
    float mStart = 0.0f;
    float mEnd = 0.0f;
};

// A room of a level: its geometry model (named by the room's number), the actors standing in it,
// its portals and lights, the view region that the scene's portal walk fills each frame, and its
// fog.
class Room {
public:
    Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;
    // Deletes the room's lights and unlinks the actor list; the actors, which belong to the scene
    // or its owner, forget the room so that none of them later reaches into it.
    virtual ~Room();

    // Appends; a portal added twice is held twice.
    virtual void AddPortal(Portal* portal);
    // Appends the actor to the list.
    virtual void AddActor(Actor* actor);
    // Unlinks the first node that holds the actor; nothing when it is not in the list.
    virtual void RemoveActor(Actor* actor);

    // Takes ownership of the light.
    void AddSceneLight(SceneLight* light);
    // Removes the first occurrence, closing the gap; its index, or the count when absent. The
    // light is not deleted.
    int32_t RemoveLight(SceneLight* light);
    // A new frame sets the region's rectangle; the same frame widens it.
    void ExtendViewRect(const ScreenRect& rect, int32_t frame);

    // Queues the room's actors that may be seen through the planes; those whose model touches
    // the portal go to the near-portal region so that the portal's planes do not cut them.
    void CollectVisibleActors(Camera& camera, const Portal* portal, const Plane planes[4],
                              ViewRegion& nearPortalRegion);
    // With the camera inside a portal's sphere, the actors of the room beyond that stand in the
    // portal are drawn with this room too.
    void CollectNeighbourActors(Camera& camera);
    void MarkActorsDrawn();
    void DrawMarkedActors(Camera& camera);
    void PushViewPlanes(Camera& camera, const ScreenRect& rect);
    void PopViewPlanes(Camera& camera);

    // Lighting passes. The room's own geometry takes part only in mode 1; lit actors with a model
    // take part in every mode.
    void ClearLighting(int32_t mode);
    void AddAmbientLight(int32_t mode);
    void AddLights(int32_t mode);
    // A light that is neither ambient nor directional also reaches the doors of neighbouring
    // rooms that stand in one of this room's portals.
    void AddLight(const Light& light, int32_t mode);
    void ApplyColourTable(int32_t mode);
    void ComputeLighting(int32_t mode);
    // ClearLighting and AddAmbientLight, then ApplyColourTable when asked, with each model's
    // colours written once: the same colours as the passes where no model takes part twice and,
    // in between, no other light reaches them. The scene's ambient light must be of the ambient
    // kind.
    void ClearToAmbient(int32_t mode, bool applyTable);

    PtrList<Actor> mActors;
    GrowArray<Actor*> mActorTable{0};
    GrowArray<Portal*> mPortals{0};
    std::unique_ptr<LitModel> mGeometry;
    Scene* mScene = nullptr;
    int32_t mWordA = -1;
    int32_t mWordB = -1;
    ViewRegion mViewRegion;
    int32_t mViewStamp = -1;
    uint8_t mFlagA = 0;
    uint8_t mFlagB = 0;
    ScreenRect mSecondRect;
    GrowArray<SceneLight*> mLights{0};
    Plane mViewPlanes[4];
    int32_t mWordC = -1;
    RoomFog mFog;

private:
    template <typename Pass>
    void ForEachLitModel(int32_t mode, Pass pass);
    uint32_t FrameNumber() const;
    void CountDrawnActor();
};

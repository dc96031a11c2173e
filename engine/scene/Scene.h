#pragma once

#include "engine/scene/ScreenRect.h"
#include "foundation/GrowArray.h"
#include "foundation/maths/Plane.h"

#include <cstdint>
#include <memory>
#include <vector>

class Actor;
class Camera;
class Colour;
class LitModel;
class Portal;
class RenderObject;
class Room;
class SceneLight;
class ViewRegion;

// A loaded level: rooms, portals, lights and actors with the scene's ambient light, and the
// per-frame state of the portal walk that finds the rooms a camera sees and the order they are
// drawn in. The scene deletes its lights; its rooms, portals and actors belong to whoever derives
// from it or owns it.
class Scene {
public:
    static constexpr int32_t kVisibleStep = 20;
    static constexpr int32_t kDrawOrderStart = 100;

    Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    virtual ~Scene();

    virtual Actor* CreateActor();

    // Models that nothing else owns (a placed object's model, geometry that is no room's): the
    // scene deletes them after its owner has deleted the actors that show them.
    void KeepModel(std::unique_ptr<RenderObject> model);

    // The first room whose geometry is named name (byte-wise).
    Room* FindRoom(const char* name) const;
    // The old ambient light is deleted unless the light table holds it too.
    void SetAmbientLight(SceneLight* light);
    // The override bytes become each channel times 255, rounded.
    void SetFogColour(const Colour& colour);
    // Bounds of every room's geometry and every portal.
    void FinishLoad();
    // Clear, ambient then room lights, colour table: each pass over every room in table order.
    void ComputeLighting(int32_t mode);
    void ClearLighting(int32_t mode);
    // Every room's ambient light, then every room's own lights.
    void AddLighting(int32_t mode);
    void ApplyColourTable(int32_t mode);

    void CollectVisibleRooms(Camera& camera);
    void AddVisibleRoom(Room* room, const ScreenRect& rect, int32_t depth);
    void TraversePortals(Room* room, Camera& camera, const ScreenRect& clip, int32_t depth);
    // Deepest first; rooms of equal depth keep the order the walk reached them in.
    void SortVisibleRooms();
    void Draw(Camera& camera);

    // A debugging aid: the bitmap "blot2.bmp" centred on the four corners of every visible
    // room's rectangle, kept on the screen.
    void DrawRegionMarkers();

    // The planes through the eye and the rectangle's corners: right, top, left, bottom edge.
    static void ComputeViewPlanes(const Camera& camera, const ScreenRect& rect, Plane planes[4]);
    // Exchanges the first two corners of every triangle of every part.
    static void FlipWinding(LitModel& model);

    int32_t VisibleCount() const { return mVisibleCount; }
    Room* VisibleRoom(int32_t index) const { return mVisibleRooms[index]; }
    int32_t DrawOrderCount() const { return mDrawOrder.Count(); }
    ViewRegion* DrawOrderEntry(int32_t index) const { return mDrawOrder[index]; }

    GrowArray<Room*> mRooms{0};
    GrowArray<Portal*> mPortals{0};
    GrowArray<SceneLight*> mLights{0};
    GrowArray<Actor*> mActors{0};
    SceneLight* mAmbientLight;
    uint32_t mFrameNumber = 0;
    int32_t mDrawnActors = 0;
    int32_t mPortalsExamined = 0;
    int32_t mDistinctPortals = 0;
    int32_t mGreatestDepth = 0;
    int32_t mPortalsFacing = 0;
    int32_t mPortalsPassed = 0;
    int32_t mPortalsVisible = 0;
    int32_t mPortalsProjected = 0;
    // Shows the walk's counters in the renderer's text lines while the scene is drawn.
    uint8_t mShowStatistics = 0;
    uint8_t mFogOverride = 0;
    uint8_t mFogRed = 0;
    uint8_t mFogGreen = 0;
    uint8_t mFogBlue = 0;

private:
    bool HoldsLight(const SceneLight* light) const;
    // Whether each model takes the lighting passes once, so that they may run model by model, and
    // which rooms (set in reached, by index) a light besides the ambient one may reach.
    bool FindLightReach(int32_t mode, std::vector<uint8_t>& reached) const;
    void ShowStatistics() const;
    void SetRoomFog(const Room& room);

    GrowArray<Room*> mVisibleRooms{kVisibleStep};
    int32_t mVisibleCount = 0;
    // Grows with the visible list, so a frame with many visible rooms draws them all.
    GrowArray<ViewRegion*> mDrawOrder{kDrawOrderStart};
    std::vector<std::unique_ptr<RenderObject>> mKeptModels;
};

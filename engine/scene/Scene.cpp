/*
 * Runs the scene-wide lighting passes and the per-frame portal walk that decides what a camera
 * sees and in which order it is drawn. CollectVisibleRooms advances the frame number, seeds the
 * camera's room and recurses through TraversePortals, which narrows the screen rectangle at each
 * portal and stamps rooms, portals and actors with the frame number so that a repeat visit widens
 * or skips rather than adds again. Draw relies on that collection having run for the frame: it
 * sorts the visible rooms deepest first and draws each region's geometry and actor chain inside
 * its clip planes with the fog chosen for it. ComputeLighting either runs every pass over all
 * rooms in turn or, when FindLightReach finds no shared model, folds the passes together room by
 * room.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Actor.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelMesh.h"
#include "engine/scene/Portal.h"
#include "engine/scene/RenderObject.h"
#include "engine/scene/Room.h"
#include "engine/scene/SceneLight.h"
#include "engine/scene/ViewRegion.h"
#include "foundation/Colour.h"
#include "foundation/String.h"
#include "renderer/Camera.h"
#include "renderer/RenderStateValues.h"
#include "renderer/Renderer.h"
#include "renderer/Surface.h"
#include "renderer/SurfaceManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr float kAmbientGrey = 0.5f;

// Exchanges the first two indices of each whole triangle; with 7 indices the triangles at 0 and 3
// are flipped and index 6 is left as it is.
void SwapTriangleCorners(GrowArray<uint16_t>& indices) {
    for (int32_t i = 0; i + 2 < indices.Count(); i += 3)
        std::swap(indices[i], indices[i + 1]);
}

// A channel of 0.5 becomes 127.5 and rounds to 128; 1.0 gives 255.
uint8_t ToByte(float channel) {
    return static_cast<uint8_t>(std::lround(channel * 255.0f));
}

// Turns fog off on the renderer, when there is one.
void SetNoFog() {
    if (gRenderer != nullptr)
        gRenderer->SetFog(FogMode::None, 0, 0, 0, 0.0f, 1.0f, 1.0f);
}

// Whether a model is named twice: open addressing over a table at least twice the count.
bool AnyTwice(const std::vector<const RenderObject*>& models) {
    // The table is a power of two, at least 16 and at least twice the model count, so the mask
    // replaces a modulo and at most half the slots fill, which lets every probe reach an empty
    // slot; 20 models give 16, 32, then 64.
    size_t size = 16;
    while (size < 2 * models.size())
        size *= 2;
    std::vector<const RenderObject*> slots(size, nullptr);
    const size_t mask = size - 1;
    for (const RenderObject* model : models) {
        size_t slot = ((reinterpret_cast<uintptr_t>(model) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
        // Linear probing: meeting the same pointer means it was listed before; reaching an empty
        // slot means it is new.
        while (slots[slot] != nullptr) {
            if (slots[slot] == model)
                return true;
            slot = (slot + 1) & mask;
        }
        slots[slot] = model;
    }
    return false;
}

} // namespace

// The scene starts with its own ambient light, mid-grey at full alpha.
Scene::Scene() : mAmbientLight(new SceneLight) {
    mAmbientLight->mKind = Light::kAmbient;
    mAmbientLight->mAmbient = Colour(kAmbientGrey, kAmbientGrey, kAmbientGrey, 1.0f);
    // The visible list starts with 20 slots and grows by the same step in AddVisibleRoom.
    mVisibleRooms.SetSize(kVisibleStep);
}

Scene::~Scene() {
    // The ambient light is deleted here only when the light table does not hold it, since the loop
    // below deletes every held light and would otherwise delete it twice.
    if (!HoldsLight(mAmbientLight))
        delete mAmbientLight;
    for (SceneLight* light : mLights)
        delete light;
}

Actor* Scene::CreateActor() {
    return new Actor;
}

void Scene::KeepModel(std::unique_ptr<RenderObject> model) {
    // A null model is ignored.
    if (model != nullptr)
        mKeptModels.push_back(std::move(model));
}

bool Scene::HoldsLight(const SceneLight* light) const {
    for (const SceneLight* held : mLights) {
        if (held == light)
            return true;
    }
    return false;
}

Room* Scene::FindRoom(const char* name) const {
    for (Room* room : mRooms) {
        // Rooms without geometry never match; name must not be null, as it goes to strcmp.
        if (room->mGeometry != nullptr && std::strcmp(room->mGeometry->GetName().Text(), name) == 0)
            return room;
    }
    return nullptr;
}

void Scene::SetAmbientLight(SceneLight* light) {
    // Setting the current light again returns before anything is deleted. The new light is then
    // owned like the first: deleted by the destructor or the next change unless the light table
    // holds it.
    if (light == mAmbientLight)
        return;
    if (!HoldsLight(mAmbientLight))
        delete mAmbientLight;
    mAmbientLight = light;
}

void Scene::SetFogColour(const Colour& colour) {
    mFogRed = ToByte(colour.r);
    mFogGreen = ToByte(colour.g);
    mFogBlue = ToByte(colour.b);
}

void Scene::FinishLoad() {
    for (Room* room : mRooms) {
        if (room->mGeometry != nullptr) {
            // Per room, the geometry's bounds are computed and then its world bounds updated.
            room->mGeometry->ComputeBounds();
            room->mGeometry->UpdateWorldBounds();
        }
    }
    for (Portal* portal : mPortals)
        portal->ComputeBounds();
}

void Scene::ComputeLighting(int32_t mode) {
    std::vector<uint8_t> reached;
    // When FindLightReach refuses, the passes run scene-wide, each over every room before the next
    // starts.
    if (!FindLightReach(mode, reached)) {
        ClearLighting(mode);
        AddLighting(mode);
        ApplyColourTable(mode);
        return;
    }
    // Each model's passes in order, the passes of different models apart: a room no light of its
    // own or of a neighbour reaches takes all three at once.
    const int32_t count = mRooms.Count();
    // Only mode 1 lights room geometry, so only then are the geometry colours prefetched.
    if (mode == 1) {
        std::vector<LitModel*> geometry;
        geometry.reserve(static_cast<size_t>(count));
        for (Room* room : mRooms) {
            if (room->mGeometry != nullptr)
                geometry.push_back(room->mGeometry.get());
        }
        LitModel::PrefetchColours(geometry.data(), geometry.size());
    }
    for (int32_t i = 0; i < count; ++i)
        mRooms[i]->ClearToAmbient(mode, reached[static_cast<size_t>(i)] == 0);
    for (Room* room : mRooms)
        room->AddLights(mode);
    for (int32_t i = 0; i < count; ++i) {
        if (reached[static_cast<size_t>(i)] != 0)
            mRooms[i]->ApplyColourTable(mode);
    }
}

bool Scene::FindLightReach(int32_t mode, std::vector<uint8_t>& reached) const {
    const int32_t count = mRooms.Count();
    reached.assign(static_cast<size_t>(count), 0);
    // A model that two rooms or actors share, or an ambient light of another kind, takes the
    // passes one after another over the whole scene.
    std::vector<const RenderObject*> models;
    models.reserve(static_cast<size_t>(count) * 2);
    bool anyLights = false;
    for (const Room* room : mRooms) {
        // ClearToAmbient needs an ambient light of the ambient kind; any other kind forces the
        // scene-wide passes.
        if (room->mScene != nullptr && room->mScene->mAmbientLight != nullptr &&
            room->mScene->mAmbientLight->mKind != Light::kAmbient)
            return false;
        if (mode == 1 && room->mGeometry != nullptr)
            models.push_back(room->mGeometry.get());
        for (auto node = room->mActors.Head(); node != nullptr; node = node->Next()) {
            // Each actor's model is listed, lit or not.
            if (const RenderObject* model = node->Item()->GetModel())
                models.push_back(model);
        }
        anyLights = anyLights || room->mLights.Count() > 0;
    }
    if (AnyTwice(models))
        return false;
    // With no room lights nothing is reached and every room finishes in ClearToAmbient.
    if (!anyLights)
        return true;
    // A room's lights reach its own models and the doors of the rooms beyond its portals.
    std::vector<std::pair<const Room*, int32_t>> order;
    order.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        order.emplace_back(mRooms[i], i);
    // Pairs sort by room pointer, then index, so equal_range on the pointer alone finds every
    // index at which a room is listed, and all of them are marked.
    std::sort(order.begin(), order.end());
    auto mark = [&order, &reached](const Room* room) {
        auto [first, last] = std::equal_range(order.begin(), order.end(), std::make_pair(room, INT32_MIN),
                                              [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto it = first; it != last; ++it)
            reached[static_cast<size_t>(it->second)] = 1;
        // False when the room is not in the scene's table.
        return first != last;
    };
    for (const Room* room : mRooms) {
        if (room->mLights.Count() == 0)
            continue;
        mark(room);
        for (const Portal* portal : room->mPortals) {
            const Room* other = portal->OtherRoom(room);
            // Doors of a room outside the scene are not known to share no model with it.
            if (other != nullptr && !mark(other))
                return false;
        }
    }
    return true;
}

void Scene::ClearLighting(int32_t mode) {
    for (Room* room : mRooms)
        room->ClearLighting(mode);
}

void Scene::AddLighting(int32_t mode) {
    for (Room* room : mRooms)
        room->AddAmbientLight(mode);
    for (Room* room : mRooms)
        room->AddLights(mode);
}

void Scene::ApplyColourTable(int32_t mode) {
    for (Room* room : mRooms)
        room->ApplyColourTable(mode);
}

void Scene::CollectVisibleRooms(Camera& camera) {
    // Advancing the frame number first makes every stamp from earlier frames stale, so rooms,
    // portals and actors are taken afresh.
    ++mFrameNumber;
    mDrawnActors = 0;
    mVisibleCount = 0;
    // Applied before any position or ray is read from the camera.
    camera.Apply();
    Room* room = camera.mRoom;
    // Without a camera room nothing is listed, and Draw later returns after sorting an empty list.
    if (room == nullptr)
        return;
    const ScreenRect viewport(camera.mViewport[0], camera.mViewport[1], camera.mViewport[2],
                              camera.mViewport[3]);
    // The camera room covers the whole viewport at depth 0; every other room is reached at depth 1
    // or more, so after sorting it is drawn last.
    AddVisibleRoom(room, viewport, 0);
    room->CollectNeighbourActors(camera);
    Plane planes[4];
    ComputeViewPlanes(camera, viewport, planes);
    // No portal is passed, so the near-portal region given here goes unused and every actor is
    // tested against the viewport planes.
    room->CollectVisibleActors(camera, nullptr, planes, room->mViewRegion);
    mPortalsExamined = 0;
    mDistinctPortals = 0;
    mGreatestDepth = 0;
    mPortalsFacing = 0;
    mPortalsPassed = 0;
    mPortalsVisible = 0;
    mPortalsProjected = 0;
    TraversePortals(room, camera, room->mViewRegion.mRect, 0);
}

void Scene::AddVisibleRoom(Room* room, const ScreenRect& rect, int32_t depth) {
    const int32_t frame = static_cast<int32_t>(mFrameNumber);
    // A room seen again this frame only widens its rectangle; its depth and actor chain stay as
    // first set.
    if (room->mViewStamp == frame) {
        room->mViewRegion.mRect.Union(rect);
        return;
    }
    ViewRegion& region = room->mViewRegion;
    region.mRect = rect;
    room->mViewStamp = frame;
    region.mRoom = room;
    region.mFirstActor = nullptr;
    region.mLastActor = nullptr;
    region.mDepth = depth;
    // A full list grows by 20: the 21st room takes it from 20 to 40 slots. If growth fails the
    // room is stamped but not listed, so it is not drawn.
    if (mVisibleCount >= mVisibleRooms.Count() &&
        !mVisibleRooms.SetSize(mVisibleRooms.Count() + kVisibleStep))
        return;
    mVisibleRooms[mVisibleCount++] = room;
}

void Scene::TraversePortals(Room* room, Camera& camera, const ScreenRect& clip, int32_t depth) {
    const int32_t frame = static_cast<int32_t>(mFrameNumber);
    if (depth > mGreatestDepth)
        mGreatestDepth = depth;
    // The table is walked by index: nothing below adds portals, but the room may be re-entered.
    for (int32_t i = 0; i < room->mPortals.Count(); ++i) {
        Portal* portal = room->mPortals[i];
        ++mPortalsExamined;
        // Counts each portal once per frame for the statistics, however many paths reach it.
        if (portal->mVisitStamp != frame) {
            portal->mVisitStamp = frame;
            ++mDistinctPortals;
        }
        // mOnWalk marks portals on the current recursion path and is cleared on the way out, so
        // cycles stop while another path may still pass the same portal.
        if (portal->mOnWalk != 0)
            continue;
        portal->mOnWalk = 1;
        if (portal->IsFacing(camera, room)) {
            ++mPortalsFacing;
            // Projection happens at most once per frame for each portal.
            if (portal->mProjectionStamp != frame) {
                portal->Project(camera);
                portal->mProjectionStamp = frame;
                ++mPortalsProjected;
            }
            if (portal->mVisible != 0) {
                ScreenRect seen = portal->mScreenRect;
                ++mPortalsVisible;
                // Only a portal whose rectangle overlaps the clip leads on, and the intersected
                // rectangle bounds the next room.
                if (seen.Intersect(clip)) {
                    ++mPortalsPassed;
                    Room* next = portal->OtherRoom(room);
                    if (next != nullptr) {
                        AddVisibleRoom(next, seen, depth + 1);
                        // The near-portal region is the camera room's, so actors touching this
                        // portal are drawn in the camera room's pass.
                        next->CollectVisibleActors(camera, portal, portal->mViewPlanes,
                                                   camera.mRoom->mViewRegion);
                        // A closed portal still shows the room beyond it, but the walk goes no
                        // further from that room.
                        if (portal->mOpen != 0)
                            TraversePortals(next, camera, seen, depth + 1);
                    }
                }
            }
        }
        portal->mOnWalk = 0;
    }
}

void Scene::SortVisibleRooms() {
    // Depths [0, 1, 2, 1] in walk order give: the depth-2 room, the two depth-1 rooms as reached,
    // then the camera room.
    mDrawOrder.SetSize(mVisibleCount);
    for (int32_t i = 0; i < mVisibleCount; ++i)
        mDrawOrder[i] = &mVisibleRooms[i]->mViewRegion;
    // A stable sort: rooms of equal depth keep the order the walk reached them in, which a plain
    // exchange of every deeper later entry would not.
    std::stable_sort(mDrawOrder.begin(), mDrawOrder.end(),
                     [](const ViewRegion* a, const ViewRegion* b) { return a->mDepth > b->mDepth; });
}

void Scene::SetRoomFog(const Room& room) {
    if (gRenderer == nullptr)
        return;
    const RoomFog& fog = room.mFog;
    // With the override set, only the colour comes from the scene's bytes; mode, range and density
    // stay the room's.
    if (mFogOverride != 0)
        gRenderer->SetFog(static_cast<FogMode>(fog.mMode), mFogRed, mFogGreen, mFogBlue, fog.mStart, fog.mEnd,
                          fog.mDensity);
    else
        gRenderer->SetFog(static_cast<FogMode>(fog.mMode), fog.mRed, fog.mGreen, fog.mBlue, fog.mStart,
                          fog.mEnd, fog.mDensity);
}

void Scene::ShowStatistics() const {
    if (gRenderer == nullptr)
        return;
    constexpr uint32_t kFirstLine = 11;
    constexpr uint32_t kLines = 7;
    constexpr int32_t kX = 400;
    constexpr int32_t kFirstY = 50;
    constexpr int32_t kLineStep = 20;
    char texts[kLines][96] = {};
    std::snprintf(texts[0], sizeof texts[0], "Drawing %d rooms and %d actors", mVisibleCount, mDrawnActors);
    std::snprintf(texts[1], sizeof texts[1], "Portal counter = %d", mPortalsExamined);
    std::snprintf(texts[2], sizeof texts[2], "Unique portal counter = %d", mDistinctPortals);
    std::snprintf(texts[3], sizeof texts[3], "Portal depth = %d", mGreatestDepth);
    std::snprintf(texts[6], sizeof texts[6], "Portal projected counter = %d", mPortalsProjected);
    for (uint32_t i = 0; i < kLines; ++i) {
        gRenderer->SetTextLine(kFirstLine + i, String(texts[i]));
        gRenderer->SetTextLinePosition(kFirstLine + i, kX, kFirstY + kLineStep * static_cast<int32_t>(i));
    }
}

void Scene::Draw(Camera& camera) {
    if (mShowStatistics != 0)
        ShowStatistics();
    SortVisibleRooms();
    Room* cameraRoom = camera.mRoom;
    if (cameraRoom == nullptr)
        return;
    // Fog in the camera room holds for the whole frame; otherwise each fogged room sets its own
    // fog and turns it off after drawing.
    const bool cameraFog = cameraRoom->mFog.mOn != 0;
    if (cameraFog)
        SetRoomFog(*cameraRoom);
    else
        SetNoFog();
    // Deferred drawing is cleared before the rooms and flushed after all of them.
    if (camera.mDeferDrawing != 0)
        camera.ClearDeferred();
    for (int32_t i = 0; i < mDrawOrder.Count(); ++i) {
        ViewRegion& region = *mDrawOrder[i];
        region.PushClipPlanes(camera);
        Room* room = region.mRoom;
        const bool roomFog = !cameraFog && room->mFog.mOn != 0;
        if (roomFog)
            SetRoomFog(*room);
        if (room->mGeometry != nullptr)
            room->mGeometry->Draw(camera);
        // The chain is followed from mFirstActor only up to mLastActor, stopping there even if
        // that actor links further.
        for (Actor* actor = region.mFirstActor; actor != nullptr; actor = actor->mNextInRegion) {
            actor->Draw(camera, static_cast<uint32_t>(-1));
            ++mDrawnActors;
            if (actor == region.mLastActor)
                break;
        }
        if (roomFog)
            SetNoFog();
        region.PopClipPlanes(camera);
    }
    if (camera.mDeferDrawing != 0)
        camera.FlushDeferred();
    if (cameraFog)
        SetNoFog();
}

void Scene::ComputeViewPlanes(const Camera& camera, const ScreenRect& rect, Plane planes[4]) {
    const Vector3& eye = camera.GetPosition();
    Vector3 ray;
    // Corners a to d lie on the rays through top-left, top-right, bottom-right and bottom-left,
    // each added to the eye position.
    camera.ScreenToRay(rect.mLeft, rect.mTop, ray);
    const Vector3 a = eye + ray;
    camera.ScreenToRay(rect.mRight, rect.mTop, ray);
    const Vector3 b = eye + ray;
    camera.ScreenToRay(rect.mRight, rect.mBottom, ray);
    const Vector3 c = eye + ray;
    camera.ScreenToRay(rect.mLeft, rect.mBottom, ray);
    const Vector3 d = eye + ray;
    // Each plane passes through the eye and one edge's two corners, taken in a fixed rotation so
    // all four share a winding.
    planes[0].FromPoints(eye, b, c);
    planes[1].FromPoints(eye, a, b);
    planes[2].FromPoints(eye, d, a);
    planes[3].FromPoints(eye, c, d);
}

void Scene::FlipWinding(LitModel& model) {
    for (uint32_t i = 0; i < model.GetPartCount(); ++i) {
        ModelMesh* part = model.GetPart(i);
        // Null parts are skipped; both index lists of a part are flipped.
        if (part == nullptr)
            continue;
        SwapTriangleCorners(part->mModelIndices);
        SwapTriangleCorners(part->mPartIndices);
    }
}

void Scene::DrawRegionMarkers() {
    if (gRenderer == nullptr || gRenderer->GetSurfaceManager() == nullptr)
        return;
    Surface* blot = gRenderer->GetSurfaceManager()->GetSurface(String("blot2.bmp"), 1);
    if (blot == nullptr)
        return;
    const int32_t width = static_cast<int32_t>(blot->mWidth);
    const int32_t height = static_cast<int32_t>(blot->mHeight);
    // Halves are rounded, so a 15-pixel bitmap has half 8.
    const int32_t halfWidth = static_cast<int32_t>(std::lround(width * 0.5));
    const int32_t halfHeight = static_cast<int32_t>(std::lround(height * 0.5));
    const int32_t screenWidth = static_cast<int32_t>(gRenderer->GetWidth());
    const int32_t screenHeight = static_cast<int32_t>(gRenderer->GetHeight());
    // Upper bound first, so a bitmap wider than the screen sits at 0.
    const auto place = [](float corner, int32_t half, int32_t size, int32_t screen) {
        const int32_t at = static_cast<int32_t>(std::lround(corner)) - half;
        return std::max(0, std::min(at, screen - size));
    };
    for (int32_t i = 0; i < mVisibleCount; ++i) {
        const ScreenRect& rect = mVisibleRooms[i]->mViewRegion.mRect;
        const int32_t left = place(rect.mLeft, halfWidth, width, screenWidth);
        const int32_t right = place(rect.mRight, halfWidth, width, screenWidth);
        const int32_t top = place(rect.mTop, halfHeight, height, screenHeight);
        const int32_t bottom = place(rect.mBottom, halfHeight, height, screenHeight);
        // Four blits per room, one per corner.
        blot->BlitToBackBuffer(left, top, 0);
        blot->BlitToBackBuffer(left, bottom, 0);
        blot->BlitToBackBuffer(right, top, 0);
        blot->BlitToBackBuffer(right, bottom, 0);
    }
}

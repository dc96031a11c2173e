/*
 * Holds one room's actors, portals and lights, and runs the room's share of the scene's visibility
 * walk and lighting passes. While a frame is collected, CollectNeighbourActors and
 * CollectVisibleActors stamp each accepted actor with the scene's frame number, so an actor
 * reached through several portals or rooms is queued once, and link it into a view region. Every
 * lighting pass goes through ForEachLitModel, which visits the room geometry in mode 1 and then
 * each actor with a lit model in list order. AddLight also crosses the room's portals to light
 * doors of neighbouring rooms, so the room-wide passes depend on each other's order.
 */
#include "engine/scene/Room.h"

#include "engine/scene/Actor.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/Portal.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLight.h"

#include "renderer/Camera.h"
#include <cmath>
#include <cstring>

namespace {

// Signed distance of p from the plane when the normal has unit length; positive on the side the
// normal points to.
float Evaluate(const Plane& plane, const Vector3& p) {
    return Vector3::Dot(plane.normal, p) + plane.d;
}

float Distance(const Vector3& a, const Vector3& b) {
    return std::sqrt(DistanceSquared(a, b));
}

// The lighting mode in which the room's own geometry is lit as well as its actors.
constexpr int32_t kWithGeometry = 1;
// Doors within this distance of a portal's centre are lit from both rooms.
constexpr float kDoorReachSquared = 10000.0f;

// Null when the actor's mLit flag is zero or its model is not a LitModel, so such actors drop out
// of the lighting passes.
LitModel* LitModelOf(Actor& actor) {
    if (actor.mLit == 0)
        return nullptr;
    return dynamic_cast<LitModel*>(actor.GetModel());
}

// A match means the actor has already been queued or drawn in this frame.
bool DrawnThisFrame(const Actor& actor, uint32_t frame) {
    return actor.mDrawStamp == frame;
}

} // namespace

// Until PushViewPlanes fills them, each plane passes through the origin facing +z.
Room::Room() {
    for (Plane& plane : mViewPlanes)
        plane = Plane(Vector3(0.0f, 0.0f, 1.0f), 0.0f);
}

// Only actors still pointing at this room are told to forget it; one that has since moved to
// another room keeps its link.
Room::~Room() {
    for (auto node = mActors.Head(); node != nullptr; node = node->Next()) {
        if (node->Item()->GetRoom() == this)
            node->Item()->ForgetRoom();
    }
    for (SceneLight* light : mLights)
        delete light;
}

void Room::AddPortal(Portal* portal) {
    mPortals.Append(portal);
}

void Room::AddActor(Actor* actor) {
    mActors.Append(actor);
}

void Room::RemoveActor(Actor* actor) {
    mActors.Remove(actor);
}

void Room::AddSceneLight(SceneLight* light) {
    mLights.Append(light);
}

// Shifts the later entries down one place: removing B from [A, B, C] returns 1 and leaves [A, C];
// removing D from [A, B, C] returns 3 and changes nothing.
int32_t Room::RemoveLight(SceneLight* light) {
    const int32_t count = mLights.Count();
    for (int32_t i = 0; i < count; ++i) {
        if (mLights[i] != light)
            continue;
        for (int32_t j = i; j + 1 < count; ++j)
            mLights[j] = mLights[j + 1];
        mLights.SetSize(count - 1);
        return i;
    }
    return count;
}

void Room::ExtendViewRect(const ScreenRect& rect, int32_t frame) {
    // mViewStamp starts at -1, so the first call for any frame number from 0 up replaces the
    // rectangle instead of widening an old one.
    if (frame != mViewStamp) {
        mViewRegion.mRect = rect;
        mViewStamp = frame;
    } else {
        mViewRegion.mRect.Union(rect);
    }
}

// Without a scene every frame number reads 0.
uint32_t Room::FrameNumber() const {
    return mScene != nullptr ? mScene->mFrameNumber : 0;
}

void Room::CountDrawnActor() {
    if (mScene != nullptr)
        ++mScene->mDrawnActors;
}

// An actor with no model, or whose model has mCull zero, is queued without any bounds test.
void Room::CollectVisibleActors(Camera&, const Portal* portal, const Plane planes[4],
                                ViewRegion& nearPortalRegion) {
    const uint32_t frame = FrameNumber();
    for (auto node = mActors.Head(); node != nullptr; node = node->Next()) {
        Actor* actor = node->Item();
        if (actor->mHidden != 0 || DrawnThisFrame(*actor, frame))
            continue;
        // Placement is refreshed first so the bounds read below follow the actor's current
        // position.
        actor->UpdateModelPlacement();
        RenderObject* model = actor->GetModel();
        if (model != nullptr && model->mCull != 0) {
            if (model->mWorldBoundsDirty != 0)
                model->UpdateWorldBounds();
            const BoundingSphere& sphere = model->mWorldSphere;
            // Spheres touch when their centres are closer than the summed radii: radii 1 and 3
            // with centres 3.5 apart give 3.5 < 4, so the actor goes to the near-portal region.
            if (portal != nullptr &&
                Distance(sphere.centre, portal->mBounds.centre) < sphere.radius + portal->mBounds.radius) {
                actor->mDrawStamp = frame;
                CountDrawnActor();
                nearPortalRegion.AddActor(actor);
                continue;
            }
            bool outside = false;
            // The sphere is rejected only when it lies wholly behind some plane: with radius 2, a
            // centre at -3 gives -3 <= -2 and is out, while -1.5 straddles the plane and stays.
            // The loop stops at the first rejecting plane.
            for (int i = 0; i < 4 && !outside; ++i)
                outside = Evaluate(planes[i], sphere.centre) <= -sphere.radius;
            if (outside)
                continue;
        }
        // Stamped before it is added so later portal paths and neighbour passes skip it.
        actor->mDrawStamp = frame;
        CountDrawnActor();
        mViewRegion.AddActor(actor);
    }
}

void Room::CollectNeighbourActors(Camera& camera) {
    const uint32_t frame = FrameNumber();
    for (Portal* portal : mPortals) {
        const BoundingSphere& bounds = portal->mBounds;
        // Squared distances avoid a root; only a portal whose sphere contains the camera position
        // lets its far room's actors through.
        if (DistanceSquared(camera.GetPosition(), bounds.centre) > bounds.radius * bounds.radius)
            continue;
        Room* other = portal->OtherRoom(this);
        if (other == nullptr)
            continue;
        for (auto node = other->mActors.Head(); node != nullptr; node = node->Next()) {
            Actor* actor = node->Item();
            if (actor->mHidden != 0 || DrawnThisFrame(*actor, frame))
                continue;
            RenderObject* model = actor->GetModel();
            // Uses the world sphere as last computed, without refreshing placement; here touching
            // spheres pass too, and an actor without a model is taken as it is.
            if (model == nullptr || Distance(model->mWorldSphere.centre, bounds.centre) <=
                                        model->mWorldSphere.radius + bounds.radius) {
                actor->mDrawStamp = frame;
                mViewRegion.AddActor(actor);
            }
        }
    }
}

// Stamps every actor in the list, hidden ones included, so DrawMarkedActors then draws them all.
void Room::MarkActorsDrawn() {
    const uint32_t frame = FrameNumber();
    for (auto node = mActors.Head(); node != nullptr; node = node->Next())
        node->Item()->mDrawStamp = frame;
}

// Draws only actors stamped with the current frame, whether by MarkActorsDrawn or by a collection
// pass.
void Room::DrawMarkedActors(Camera& camera) {
    const uint32_t frame = FrameNumber();
    for (auto node = mActors.Head(); node != nullptr; node = node->Next()) {
        Actor* actor = node->Item();
        if (!DrawnThisFrame(*actor, frame))
            continue;
        actor->Draw(camera, static_cast<uint32_t>(-1));
        CountDrawnActor();
    }
}

// The camera receives pointers into mViewPlanes, so the planes must stay untouched and the room
// alive until PopViewPlanes.
void Room::PushViewPlanes(Camera& camera, const ScreenRect& rect) {
    DisableSidePlanes(camera);
    Scene::ComputeViewPlanes(camera, rect, mViewPlanes);
    for (Plane& plane : mViewPlanes)
        camera.PushClipPlane(&plane);
}

// Pops the four planes PushViewPlanes pushed, then restores the side planes, the reverse of the
// push order.
void Room::PopViewPlanes(Camera& camera) {
    for (int i = 0; i < 4; ++i)
        camera.PopClipPlane();
    EnableSidePlanes(camera);
}

template <typename Pass>
void Room::ForEachLitModel(int32_t mode, Pass pass) {
    // The geometry is passed this default-constructed matrix; each lit actor passes its world
    // transform's matrix.
    static const Matrix43 kIdentity;
    if (mode == kWithGeometry && mGeometry != nullptr)
        pass(*mGeometry, kIdentity);
    for (auto node = mActors.Head(); node != nullptr; node = node->Next()) {
        Actor* actor = node->Item();
        if (LitModel* model = LitModelOf(*actor)) {
            // The transform is held in a local so the matrix passed by reference stays valid
            // during the pass.
            Transform world = actor->GetWorldTransform();
            pass(*model, world.GetMatrix());
        }
    }
}

void Room::ClearLighting(int32_t mode) {
    ForEachLitModel(mode, [](LitModel& model, const Matrix43&) { model.ClearColours(); });
}

void Room::AddAmbientLight(int32_t mode) {
    // Does nothing without a scene or a scene ambient light.
    if (mScene != nullptr && mScene->mAmbientLight != nullptr)
        AddLight(*mScene->mAmbientLight, mode);
}

void Room::AddLights(int32_t mode) {
    for (SceneLight* light : mLights)
        AddLight(*light, mode);
}

void Room::AddLight(const Light& light, int32_t mode) {
    ForEachLitModel(
        mode, [&light](LitModel& model, const Matrix43& placement) { model.AddLight(light, placement); });
    // Ambient and directional lights stop after the room's own models; other kinds continue
    // through the portals.
    if (light.mKind == Light::kAmbient || light.mKind == Light::kDirectional)
        return;
    for (Portal* portal : mPortals) {
        Room* other = portal->OtherRoom(this);
        if (other == nullptr)
            continue;
        for (auto node = other->mActors.Head(); node != nullptr; node = node->Next()) {
            Actor* actor = node->Item();
            RenderObject* door = actor->GetModel();
            auto* model = dynamic_cast<LitModel*>(door);
            // A door is an actor of the neighbouring room whose model is a LitModel and whose name
            // contains the case-sensitive text "door"; the actor's mLit flag is not consulted
            // here.
            if (model == nullptr || std::strstr(actor->GetName().Text(), "door") == nullptr)
                continue;
            Transform world = actor->GetWorldTransform();
            const Matrix43& placement = world.GetMatrix();
            const BoundingBox& box = model->mVertexBox;
            Vector3 centre;
            // The midpoint of the model-space vertex box, moved into the world by the actor's
            // placement.
            placement.TransformPoint(centre, (box.min + box.max) * 0.5f);
            // Within 100 units of the portal centre: a door centre 80 away gives 6400 < 10000 and
            // is lit, one 120 away gives 14400 and is not.
            if (DistanceSquared(centre, portal->mBounds.centre) < kDoorReachSquared)
                model->AddLight(light, placement);
        }
    }
}

void Room::ApplyColourTable(int32_t mode) {
    ForEachLitModel(mode, [](LitModel& model, const Matrix43&) { model.ApplyColourTable(); });
}

void Room::ClearToAmbient(int32_t mode, bool applyTable) {
    // The ambient pointer is read once and is null without a scene.
    const Light* ambient = mScene != nullptr ? mScene->mAmbientLight : nullptr;
    ForEachLitModel(mode, [ambient, applyTable](LitModel& model, const Matrix43&) {
        model.ClearToAmbient(ambient, applyTable);
    });
}

// Clearing comes first and the colour table last, after every light has been added. Run room by
// room, a neighbour's later ClearLighting would wipe the light this room added to its doors;
// Scene::ComputeLighting clears every room before any room adds its lights.
void Room::ComputeLighting(int32_t mode) {
    ClearLighting(mode);
    AddAmbientLight(mode);
    AddLights(mode);
    ApplyColourTable(mode);
}

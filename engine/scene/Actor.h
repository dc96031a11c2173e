#pragma once

#include "foundation/Colour.h"
#include "foundation/GrowArray.h"
#include "foundation/String.h"
#include "foundation/maths/Transform.h"

#include <cstdint>
#include <iosfwd>

class Camera;
class Light;
class RenderObject;
class Room;

// A light that travels with an actor, pushed onto the camera while the actor draws.
struct ActorLight {
    Light* mLight = nullptr;
    float mIntensity = 0.0f;
    Colour mColour{0.0f, 0.0f, 0.0f, 1.0f};
};

// A placed thing of a scene: a named node with a local and a world transform, a parent and
// children, the room it stands in, the model that shows it and lights that travel with it. It
// owns neither its model nor its room nor its children. The simulation's objects derive from it.
class Actor {
public:
    static constexpr uint32_t kNotDrawn = 0xFF000000;

    Actor();
    explicit Actor(const String& name);
    // The defaults, then what assignment copies, and the id.
    Actor(const Actor& other);
    // The name, the room (entering the room's list), the model, the parent pointer (the parent's
    // child list is not changed), both transforms, the world-dirty, hidden and changed flags and
    // the user value.
    Actor& operator=(const Actor& other);
    // Detaches the children, leaves the parent's child list and the room's actor list.
    virtual ~Actor();

    // Detaches the child when it is in the child list.
    virtual void RemoveChild(Actor* child);
    virtual void EmptyHook(uint32_t value);
    // Pushes the attached lights (scaled by their intensities), places and draws the model unless
    // hidden, pops the lights and gives them their colours back. The argument is not used.
    virtual bool Draw(Camera& camera, uint32_t unused);
    virtual bool MarkChanged();
    // The changed flag, cleared.
    virtual bool TakeChanged();
    // Body: the world transform, the local transform, the world-dirty and hidden flags (u8).
    virtual bool Read(std::istream& in);
    virtual bool Write(std::ostream& out);
    virtual bool IsActor() const { return true; }
    virtual bool IsSimObject() const { return false; }

    // Brought up to date first when the world-dirty flag is set.
    const Transform& GetWorldTransform();
    // The local matrix followed by the parent's.
    static Transform ComposeTransforms(Transform& local, Transform& parentWorld);
    // Marks this actor's world transform and every descendant's as stale.
    void InvalidateTransform();

    // Attaches to the new parent (detaching first), keeping the local transform; none detaches.
    void SetParent(Actor* parent);
    // Leaves the parent's child list, keeping the place in the world (local := world).
    void Detach();
    void AddChild(Actor* child);
    void DetachAllChildren();

    // Leaves the old room's list and joins the new one's, at its end.
    void SetRoom(Room* room);
    void SetModel(RenderObject* model) { mModel = model; }
    void AddLight(Light* light, float intensity, const Colour& colour);
    // Hands the world placement to the model; the model's world bounds become stale when it
    // changed (always in placement by matrix).
    void UpdateModelPlacement();

    // "Actor [name]", the room's geometry name, each child's index and address.
    void Dump(std::ostream& out) const;

    const String& GetName() const { return mName; }
    void SetName(const String& name) { mName = name; }
    Room* GetRoom() const { return mRoom; }
    Actor* GetParent() const { return mParent; }
    RenderObject* GetModel() const { return mModel; }
    int32_t GetChildCount() const { return mChildren.Count(); }
    Actor* GetChild(int32_t index) const { return mChildren[index]; }
    Transform& GetLocalTransform() { return mLocal; }
    uint32_t GetLightCount() const { return mLightsInUse; }
    const ActorLight& GetLight(uint32_t index) const { return mLights[static_cast<int32_t>(index)]; }

    // The room's destructor: the room is gone, so the actor must not reach into it.
    void ForgetRoom() { mRoom = nullptr; }

    uint32_t mUserValue = 0;
    int32_t mId = -1;
    uint8_t mWorldDirty = 0;
    uint8_t mHidden = 0;
    uint8_t mChanged = 0;
    uint8_t mLit = 1;
    uint32_t mDrawStamp = kNotDrawn;
    // The room drawing chains the actors of one frame through this link.
    Actor* mNextInRegion = nullptr;

private:
    void CopyPlacementFrom(const Actor& other);

    String mName{"Unnamed"};
    RenderObject* mModel = nullptr;
    Transform mWorld;
    Transform mLocal;
    Actor* mParent = nullptr;
    Room* mRoom = nullptr;
    GrowArray<Actor*> mChildren{0};
    GrowArray<ActorLight> mLights{4};
    uint32_t mLightsInUse = 0;
};

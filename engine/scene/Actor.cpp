/*
 * Keeps an actor's place in the scene graph: the parent and child lists, its entry in a room's
 * actor list and a world transform that is recomposed only when needed. Attaching, adding a child
 * or invalidating marks the world transform stale, and GetWorldTransform recomposes it up the
 * parent chain. Drawing pushes the attached lights scaled by their intensities, places and draws
 * the model, then pops the lights and restores their colours from scratch arrays shared by all
 * actors. Read and Write carry both transforms and two flag bytes.
 */
#include "engine/scene/Actor.h"

#include "engine/scene/LitModel.h"
#include "engine/scene/RenderObject.h"
#include "engine/scene/Room.h"
#include "foundation/maths/Matrix3.h"
#include "foundation/maths/Matrix4.h"
#include "renderer/Camera.h"
#include "renderer/Light.h"

#include <cmath>
#include <istream>
#include <ostream>

namespace {

// Placement values closer than this count as equal, so tiny drift does not make the model's world
// bounds stale.
constexpr float kPlacementTolerance = 0.0001f;
constexpr int32_t kScratchStep = 5;

// The lights' own colours while an actor draws with them scaled; shared by every actor.
GrowArray<Colour>& SavedDiffuse() {
    static GrowArray<Colour> colours(kScratchStep);
    return colours;
}

GrowArray<Colour>& SavedAmbient() {
    static GrowArray<Colour> colours(kScratchStep);
    return colours;
}

bool Differs(float a, float b) {
    return std::fabs(a - b) > kPlacementTolerance;
}

Colour Scaled(const Colour& c, float k) {
    return Colour(c.r * k, c.g * k, c.b * k, c.a * k);
}

} // namespace

Actor::Actor() = default;

Actor::Actor(const String& name) : mName(name) {}

Actor::Actor(const Actor& other) {
    CopyPlacementFrom(other);
    mId = other.mId;
}

Actor& Actor::operator=(const Actor& other) {
    if (this != &other)
        CopyPlacementFrom(other);
    return *this;
}

// SetRoom, not a plain copy, so the room's actor list also gains this actor. The parent pointer is
// copied without joining the parent's child list, which is why DetachAllChildren must handle
// children that do not leave by themselves.
void Actor::CopyPlacementFrom(const Actor& other) {
    mName = other.mName;
    SetRoom(other.mRoom);
    mModel = other.mModel;
    mParent = other.mParent;
    mWorld = other.mWorld;
    mLocal = other.mLocal;
    mWorldDirty = other.mWorldDirty;
    mHidden = other.mHidden;
    mChanged = other.mChanged;
    mUserValue = other.mUserValue;
}

Actor::~Actor() {
    // Children go first; through Detach, each keeps its world placement as its new local
    // transform.
    DetachAllChildren();
    if (mParent != nullptr)
        mParent->RemoveChild(this);
    // Markers are deleted by their owners while still standing in a room; the room must not keep
    // drawing freed memory.
    SetRoom(nullptr);
}

void Actor::RemoveChild(Actor* child) {
    for (Actor* held : mChildren) {
        if (held == child) {
            // SetParent(nullptr) takes the child out of this list; a child that is not held is
            // left alone.
            child->SetParent(nullptr);
            return;
        }
    }
}

void Actor::EmptyHook(uint32_t) {}

bool Actor::MarkChanged() {
    mChanged = 1;
    return true;
}

bool Actor::TakeChanged() {
    const bool changed = mChanged != 0;
    mChanged = 0;
    return changed;
}

bool Actor::Read(std::istream& in) {
    uint8_t flags[2] = {0, 0};
    // The flags are assigned only after both transforms and both bytes were read, so a failed read
    // leaves them unchanged.
    if (!Transform::Read(in, mWorld) || !Transform::Read(in, mLocal) ||
        !in.read(reinterpret_cast<char*>(flags), 2))
        return false;
    mWorldDirty = flags[0];
    mHidden = flags[1];
    return true;
}

bool Actor::Write(std::ostream& out) {
    Transform::Write(out, mWorld);
    Transform::Write(out, mLocal);
    out.put(static_cast<char>(mWorldDirty));
    out.put(static_cast<char>(mHidden));
    // Reports only whether the stream is still good after all the writes.
    return static_cast<bool>(out);
}

const Transform& Actor::GetWorldTransform() {
    if (mWorldDirty != 0) {
        // The parent's world transform is brought up to date first, recursively, so a chain of
        // stale ancestors is recomposed from the root down.
        mWorldDirty = 0;
        if (mParent == nullptr)
            mWorld = mLocal;
        else
            mWorld = ComposeTransforms(mLocal, const_cast<Transform&>(mParent->GetWorldTransform()));
    }
    return mWorld;
}

Transform Actor::ComposeTransforms(Transform& local, Transform& parentWorld) {
    Matrix43 product;
    Multiply(product, local.GetMatrix(), parentWorld.GetMatrix());
    return Transform(product);
}

void Actor::InvalidateTransform() {
    mWorldDirty = 1;
    // Recursive: a grandchild's world transform depends on its parent's, so each descendant must
    // be recomposed.
    for (Actor* child : mChildren)
        child->InvalidateTransform();
}

void Actor::SetParent(Actor* parent) {
    if (parent == nullptr) {
        Detach();
        mParent = nullptr;
        return;
    }
    // When already attached, Detach sets the local transform to the old world transform, so the
    // actor keeps its old world placement as an offset under the new parent.
    if (mParent != nullptr)
        Detach();
    parent->mChildren.Append(this);
    mWorldDirty = 1;
    mParent = parent;
}

void Actor::Detach() {
    if (mWorldDirty != 0)
        GetWorldTransform();
    if (mParent != nullptr) {
        GrowArray<Actor*>& siblings = mParent->mChildren;
        for (int32_t i = 0; i < siblings.Count(); ++i) {
            if (siblings[i] != this)
                continue;
            // The first match is removed by shifting later siblings down one place, keeping their
            // order.
            for (int32_t j = i + 1; j < siblings.Count(); ++j)
                siblings[j - 1] = siblings[j];
            siblings.SetSize(siblings.Count() - 1);
            break;
        }
    }
    mLocal = mWorld;
}

void Actor::AddChild(Actor* child) {
    if (child == nullptr)
        return;
    // A child that already had a parent is detached first, so its local transform becomes its old
    // world transform; then it joins the end of this list and is marked stale.
    if (child->mParent != nullptr)
        child->SetParent(nullptr);
    child->mParent = this;
    child->mWorldDirty = 1;
    mChildren.Append(child);
}

void Actor::DetachAllChildren() {
    while (!mChildren.IsEmpty()) {
        // This always takes the first child, so each pass must shrink the list or the loop would
        // not end; hence the removal by hand below.
        Actor* first = mChildren[0];
        const int32_t before = mChildren.Count();
        first->SetParent(nullptr);
        // A child whose parent pointer was copied elsewhere does not leave by itself.
        if (mChildren.Count() == before) {
            for (int32_t j = 1; j < mChildren.Count(); ++j)
                mChildren[j - 1] = mChildren[j];
            mChildren.SetSize(mChildren.Count() - 1);
        }
    }
    mChildren.SetSize(0);
}

void Actor::SetRoom(Room* room) {
    // Leaves before joining, so setting the same room again takes the actor out and puts it back.
    if (mRoom != nullptr)
        mRoom->RemoveActor(this);
    if (room != nullptr)
        room->AddActor(this);
    mRoom = room;
}

void Actor::AddLight(Light* light, float intensity, const Colour& colour) {
    // Slots already in the array are reused; otherwise the array grows by one, and the light is
    // dropped without notice when growing fails.
    if (mLightsInUse >= static_cast<uint32_t>(mLights.Count()) && !mLights.SetSize(mLights.Count() + 1))
        return;
    ActorLight& record = mLights[static_cast<int32_t>(mLightsInUse)];
    record.mLight = light;
    record.mIntensity = intensity;
    record.mColour = colour;
    ++mLightsInUse;
}

bool Actor::Draw(Camera& camera, uint32_t) {
    GrowArray<Colour>& diffuse = SavedDiffuse();
    GrowArray<Colour>& ambient = SavedAmbient();
    const int32_t lights = static_cast<int32_t>(mLightsInUse);
    // When the scratch arrays cannot grow, nothing is drawn, but true is still returned.
    if (diffuse.Count() < lights && (!diffuse.SetSize(lights) || !ambient.SetSize(lights)))
        return true;
    for (int32_t i = 0; i < lights; ++i) {
        Light* light = mLights[i].mLight;
        if (light == nullptr)
            continue;
        // The light's own colours are saved before scaling. An intensity of 0.5 turns a diffuse of
        // (1, 0.8, 0.6, 1) into (0.5, 0.4, 0.3, 0.5); the alpha is scaled too.
        diffuse[i] = light->mDiffuse;
        ambient[i] = light->mAmbient;
        light->mDiffuse = Scaled(light->mDiffuse, mLights[i].mIntensity);
        light->mAmbient = Scaled(light->mAmbient, mLights[i].mIntensity);
        camera.PushLight(light);
    }
    // The lights are pushed even for a hidden actor or one without a model, and are popped below
    // in both cases.
    if (mHidden == 0 && mModel != nullptr) {
        UpdateModelPlacement();
        mModel->Draw(camera);
    }
    // Null lights are skipped here as in the push loop, so the pops match the pushes in number;
    // each light gets back its saved colours by index.
    for (int32_t i = 0; i < lights; ++i) {
        Light* light = mLights[i].mLight;
        if (light == nullptr)
            continue;
        camera.PopLight();
        light->mDiffuse = diffuse[i];
        light->mAmbient = ambient[i];
    }
    return true;
}

void Actor::UpdateModelPlacement() {
    if (mModel == nullptr)
        return;
    RenderObject& model = *mModel;
    if (model.mPlacementMode != RenderObject::kPlaceByMatrix) {
        GetWorldTransform();
        const Vector3& position = mWorld.GetPosition();
        // The comparison uses the 0.0001 tolerance: a move of x from 1.00000 to 1.00005 leaves the
        // model as it is.
        if (Differs(model.mPosition.x, position.x) || Differs(model.mPosition.y, position.y) ||
            Differs(model.mPosition.z, position.z)) {
            model.mPosition = position;
            model.mWorldBoundsDirty = 1;
        }
        GetWorldTransform();
        const Quaternion& rotation = mWorld.GetRotation();
        if (Differs(model.mRotation.x, rotation.x) || Differs(model.mRotation.y, rotation.y) ||
            Differs(model.mRotation.z, rotation.z) || Differs(model.mRotation.w, rotation.w)) {
            model.mRotation = rotation;
            Matrix3 matrix;
            matrix.FromQuaternion(rotation);
            // Stored transposed: element (r, c) of the model's matrix takes element (c, r) of the
            // one built from the quaternion.
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c)
                    model.mRotationMatrix.m[r * 3 + c] = matrix.m[c * 3 + r];
            }
            model.mWorldBoundsDirty = 1;
        }
        GetWorldTransform();
        // Only the x component of the world scale is used, and it is compared exactly, unlike
        // position and rotation.
        const float scale = mWorld.GetScale().x;
        if (scale != model.mScale) {
            model.mScale = scale;
            model.mWorldBoundsDirty = 1;
        }
        return;
    }
    GetWorldTransform();
    model.mMatrix.FromMatrix43(mWorld.GetMatrix());
    model.mWorldBoundsDirty = 1;
}

void Actor::Dump(std::ostream& out) const {
    out << "Actor [" << mName << "]\n" << std::flush;
    out << "\tIn room  = ";
    if (mRoom != nullptr && mRoom->mGeometry)
        out << mRoom->mGeometry->GetName();
    out << "\n" << std::flush;
    for (int32_t i = 0; i < mChildren.Count(); ++i)
        out << "\tChild = " << i << static_cast<const void*>(mChildren[i]) << "\n" << std::flush;
}

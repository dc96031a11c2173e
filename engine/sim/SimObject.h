#pragma once

#include "engine/scene/Actor.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <memory>

class SimState;

// The kinds of simulation object, as the map's object chunks give them.
namespace simkind {
constexpr int32_t kNone = 0;
constexpr int32_t kStatic = 5;
constexpr int32_t kDoor = 6;
} // namespace simkind

// The simulation part of a placed object of a level: an actor with a placement state, a kind,
// the voxel cells its box touches and the mark of the room's ray cast. It owns its state.
class SimObject : public Actor {
public:
    explicit SimObject(const String& name);
    // Clears the active flag and deletes the state.
    ~SimObject() override;

    bool IsSimObject() const override { return true; }
    void EmptyHook(uint32_t) override {}

    // The per-update step run for objects queued on the scene manager's update list.
    virtual void Activate() { mActive = 1; }
    virtual void Deactivate() { mActive = 0; }
    virtual void SetRoom(Room* room);
    // Takes ownership of the state.
    virtual void SetState(SimState* state);
    // The state's position; the origin without a state.
    virtual Vector3 GetPosition() const;
    // The room's voxel grid places the object's box in its cells.
    virtual void UpdateCells();
    // The state takes the world transform's position and rotation.
    virtual void CopyTransformToState();

    // The centre of the model's box carried through the world transform; the origin without a
    // model.
    Vector3 GetWorldCentre();
    // The ray (its direction only; distances count from origin) against the model's box under the
    // state's scale, rotation and position. A negative distance means the origin is inside.
    bool IntersectRay(const Vector3& start, const Vector3& direction, const Vector3& origin,
                      Vector3& hitPoint, float& distance, Vector3& normal);
    // True when the cell range overlaps the inclusive range given on all three axes.
    bool OverlapsCells(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1) const;

    SimState* GetState() const { return mState.get(); }
    int32_t GetKind() const { return mKind; }
    void SetKind(int32_t kind) { mKind = kind; }
    bool IsActive() const { return mActive != 0; }

    int32_t mKind = simkind::kNone;
    // The inclusive voxel cell ranges of its room that its box covers: x0, x1, y0, y1, z0, z1.
    int32_t mCells[6] = {0, 0, 0, 0, 0, 0};
    uint32_t mRayMark = 0;

private:
    std::unique_ptr<SimState> mState;
    uint8_t mActive = 0;
};

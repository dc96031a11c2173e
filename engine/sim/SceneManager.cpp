/*
 * Keeps a fixed table of up to kMaxObjects simulation objects with a name table over them, two
 * pending lists, the current scene and a scaled clock. Objects enter through AddObject, which
 * CreateObject uses after building a prop from a map chunk. They leave through DeleteObjectAt,
 * which also strips them from both pending lists before deleting them. Update advances the clock,
 * activates each queued object, then removes queued ones by name. Clear deletes everything the
 * manager owns, and room and level lookups go through the current scene's rooms.
 */
#include "engine/sim/SceneManager.h"

#include "engine/sim/FloorTriangle.h"
#include "engine/sim/PropagationManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimProp.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/SimState.h"
#include "foundation/GameSettings.h"
#include "foundation/LogStream.h"

#include <algorithm>
#include <limits>

namespace {
struct ChunkKind {
    uint32_t mChunkId;
    int32_t mKind;
};
// Pairs each chunk id with the kind its objects get. KindForChunk and CreateObject scan it in
// order, and an id that is not listed matches no entry.
constexpr ChunkKind kChunkKinds[] = {
    {14, 5}, {15, 4}, {16, 6}, {17, 9}, {18, 10}, {19, 8}, {20, 7}, {21, 16}, {25, 17}, {33, 18},
};
} // namespace

SceneManager::SceneManager(ModelManager* models)
    : mModels(models), mPropagation(std::make_unique<PropagationManager>()) {}

SceneManager::~SceneManager() {
    Clear();
}

void SceneManager::QueueRemoval(SimObject* object) {
    // Prepended, so Update, which always takes the head, handles the most recently queued object
    // first.
    mRemovals.Prepend(object);
}

void SceneManager::QueueUpdate(SimObject* object) {
    mUpdates.Prepend(object);
}

bool SceneManager::AddObject(const String& name, SimObject* object) {
    // Checked before the name is inserted, so a refused object ends up in neither the table nor
    // the names.
    if (mCount >= kMaxObjects) {
        Log() << "SceneManager: all " << kMaxObjects << " object entries are taken, cannot add " << name
              << '\n';
        Log().Emit();
        return false;
    }
    if (!mNames.Insert(name, object))
        return false;
    mObjects[mCount++] = object;
    return true;
}

void SceneManager::SetScene(std::unique_ptr<SimScene> scene) {
    mScene = std::move(scene);
}

std::unique_ptr<SimScene> SceneManager::CreateScene(const String& name) {
    return std::make_unique<SimScene>(name);
}

int32_t SceneManager::IndexOf(const SimObject* object) const {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mObjects[i] == object)
            return i;
    }
    return -1;
}

void SceneManager::DeleteObjectAt(int32_t index) {
    SimObject* object = mObjects[index];
    // The last entry fills the gap. With 5 objects, deleting entry 1 moves entry 4 into slot 1 and
    // leaves 4 objects, so entry order is not kept.
    mObjects[index] = mObjects[mCount - 1];
    mObjects[--mCount] = nullptr;
    // A queued object must not be reached after it is gone.
    while (mRemovals.FindNode(object))
        mRemovals.Remove(object);
    // Each list is searched until the object is gone, since an object can be queued more than
    // once.
    while (mUpdates.FindNode(object))
        mUpdates.Remove(object);
    delete object;
}

void SceneManager::RemoveObject(const String& name) {
    const int32_t slot = mNames.FindSlot(name);
    if (slot < 0)
        return;
    SimObject* object = mNames.Remove(name);
    if (!object)
        return;
    const int32_t index = IndexOf(object);
    if (index >= 0)
        DeleteObjectAt(index);
}

void SceneManager::RemoveObject(SimObject* object) {
    const int32_t index = IndexOf(object);
    if (index < 0)
        return;
    mNames.RemoveValue(object);
    DeleteObjectAt(index);
}

void SceneManager::Update(uint32_t frameMilliseconds) {
    UpdateClock(frameMilliseconds);
    // Updates run before removals, so an object queued for both is activated and then deleted in
    // the same call.
    while (!mUpdates.IsEmpty()) {
        SimObject* object = mUpdates.Head()->Item();
        mUpdates.Remove(object);
        object->Activate();
    }
    while (!mRemovals.IsEmpty()) {
        SimObject* object = mRemovals.Head()->Item();
        mRemovals.Remove(object);
        // Copied because RemoveObject deletes the object the name came from.
        const String name = object->GetName();
        RemoveObject(name);
    }
}

int32_t SceneManager::KindForChunk(uint32_t chunkId) {
    for (const ChunkKind& entry : kChunkKinds) {
        if (entry.mChunkId == chunkId)
            return entry.mKind;
    }
    return simkind::kNone;
}

bool SceneManager::CreateObject(std::istream& in, const String& name, const String& roomName, uint32_t size,
                                uint32_t chunkId) {
    // The unique_ptr deletes the prop on every false return. Ownership passes to the table only
    // once AddObject accepts it.
    auto prop = std::make_unique<SimProp>(name);
    prop->SetState(new SimState);
    prop->SetRoomName(roomName);
    if (!prop->ReadChunk(in, size, mModels))
        return false;
    prop->AfterRead();
    for (const ChunkKind& entry : kChunkKinds) {
        if (entry.mChunkId == chunkId)
            prop->SetKind(entry.mKind);
    }
    if (!AddObject(name, prop.get()))
        return false;
    prop.release();
    return true;
}

SimRoom* SceneManager::FindRoomAt(const Vector3& point) const {
    if (!mScene)
        return nullptr;
    // Null until a room with a floor under the point is met; the first such room is taken whatever
    // its height.
    SimRoom* best = nullptr;
    float bestHeight = 0.0f;
    // Every room of a simulation scene is a SimRoom: the map loader makes no other kind.
    for (Room* room : mScene->mRooms) {
        auto* simRoom = static_cast<SimRoom*>(room);
        if (!simRoom || !simRoom->Contains(point))
            continue;
        FloorTriangle* floor = nullptr;
        float height = 0.0f;
        if (!simRoom->FindLevelUnder(point, floor, height) || !floor)
            continue;
        // The floor record's own height decides, a later room only when strictly higher.
        if (!best || floor->mBottom > bestHeight) {
            best = simRoom;
            bestHeight = floor->mBottom;
        }
    }
    return best;
}

SimLevel* SceneManager::FindLevelAt(const Vector3& point) const {
    SimRoom* room = FindRoomAt(point);
    if (!room)
        return nullptr;
    FloorTriangle* floor = nullptr;
    float height = 0.0f;
    return room->FindLevelUnder(point, floor, height);
}

SimRoom* SceneManager::FindRoomByName(const String& name) const {
    return mScene ? mScene->FindRoom(name) : nullptr;
}

SimLevel* SceneManager::FindLevel(const String& name) const {
    if (!mScene)
        return nullptr;
    for (Room* room : mScene->mRooms) {
        if (auto* simRoom = dynamic_cast<SimRoom*>(room)) {
            if (SimLevel* level = simRoom->FindLevel(name))
                return level;
        }
    }
    return nullptr;
}

void SceneManager::UpdateClock(uint32_t frameMilliseconds) {
    // Example: 16 ms at time scale 2 gives 32 ms. With a step limit of 100 the clock gains 32 ms,
    // with a limit of 20 only 20. Time is then the running millisecond total times 0.001, and
    // delta is its change since the last update.
    const auto scaled = static_cast<int64_t>(static_cast<float>(frameMilliseconds) * mTimeScale);
    const int64_t cap = GameSettings::Instance().mSceneStepLimit;
    mMilliseconds += static_cast<uint32_t>(std::min(scaled, cap));
    const float now = static_cast<float>(mMilliseconds) * 0.001f;
    mDelta = now - mTime;
    mTime = now;
}

void SceneManager::ResetClock() {
    mDelta = 0.0f;
    mTime = 0.0f;
}

void SceneManager::ShiftTime(float t) {
    // Replaces the last delta with t and moves the time by the difference: time 10, delta 0.016
    // and t 0.05 give time 10.034 and delta 0.05.
    mTime = mTime + t - mDelta;
    mDelta = t;
}

float SceneManager::DistanceSquaredToListener(const Vector3& point) const {
    const Vector3 d = mListener - point;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

void SceneManager::Clear() {
    // Objects are deleted directly here and both pending lists are emptied afterwards, so neither
    // list keeps a deleted pointer.
    for (int32_t i = 0; i < mCount; ++i) {
        delete mObjects[i];
        mObjects[i] = nullptr;
    }
    mCount = 0;
    mScene.reset();
    mNames.Reset();
    mRemovals.Clear();
    mUpdates.Clear();
}

void SceneManager::Reset() {
    Clear();
    mCount = 0;
    mFlag = 0;
}

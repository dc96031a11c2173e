#pragma once

#include "engine/sim/NameTable.h"
#include "foundation/PtrList.h"
#include "foundation/String.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>
#include <memory>

class FloorTriangle;
class ModelManager;
class PropagationManager;
class SimLevel;
class SimObject;
class SimRoom;
class SimScene;

// The access point to a loaded level's simulation side: the current simulation scene, the
// objects of the map's object list by index and by name, the objects whose update or removal
// waits for the next update, the scene clock and the listener. It exists only while a map is
// loaded, and owns its objects and its scene.
class SceneManager {
public:
    static constexpr int32_t kMaxObjects = 1024;

    // The models of the props it makes come from models (the application's model manager); with
    // none, props are made without models.
    explicit SceneManager(ModelManager* models = nullptr);
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    virtual ~SceneManager();

    virtual void QueueRemoval(SimObject* object);
    virtual void QueueUpdate(SimObject* object);
    // The object takes the next table entry and is entered under the name; a full table refuses
    // it with a log line and answers false (the caller keeps the object).
    virtual bool AddObject(const String& name, SimObject* object);
    virtual void SetFlag() { mFlag = 1; }

    // Takes ownership; the old scene is deleted.
    void SetScene(std::unique_ptr<SimScene> scene);
    SimScene* GetScene() const { return mScene.get(); }
    // A new scene of that name, not made current.
    static std::unique_ptr<SimScene> CreateScene(const String& name);

    SimObject* FindObject(const String& name) const { return mNames.Find(name); }
    int32_t GetObjectCount() const { return mCount; }
    SimObject* GetObject(int32_t index) const {
        return index >= 0 && index < mCount ? mObjects[index] : nullptr;
    }
    // Frees the name's slot and deletes the object it named, which also leaves both lists.
    void RemoveObject(const String& name);
    // Deletes this very object, whatever other objects share its name.
    void RemoveObject(SimObject* object);

    // The clock, then the queued updates, then the queued removals.
    void Update(uint32_t frameMilliseconds);

    // A prop read from an object chunk of the map, given its state, room name and the kind its
    // chunk id names, and added under its name. False, with nothing added, when its body does not
    // read or the table is full.
    bool CreateObject(std::istream& in, const String& name, const String& roomName, uint32_t size,
                      uint32_t chunkId);
    // The kind the objects of a chunk id get; kNone for ids without one.
    static int32_t KindForChunk(uint32_t chunkId);

    // The room holding the point whose floor under it is highest; null without a scene.
    SimRoom* FindRoomAt(const Vector3& point) const;
    // The level under the point in the room FindRoomAt gives.
    SimLevel* FindLevelAt(const Vector3& point) const;
    SimRoom* FindRoomByName(const String& name) const;
    SimLevel* FindLevel(const String& name) const;

    // The frame time scaled and capped by the game settings' step limit advances the clock.
    void UpdateClock(uint32_t frameMilliseconds);
    void ResetClock();
    void ShiftTime(float t);
    float GetTime() const { return mTime; }
    float GetDelta() const { return mDelta; }
    uint32_t GetMilliseconds() const { return mMilliseconds; }
    void SetTimeScale(float scale) { mTimeScale = scale; }

    void SetListenerPosition(const Vector3& point) { mListener = point; }
    const Vector3& GetListenerPosition() const { return mListener; }
    float DistanceSquaredToListener(const Vector3& point) const;

    // Deletes every object and the scene; empties the name table and both lists.
    void Clear();
    void Reset();

    ModelManager* GetModelManager() const { return mModels; }
    PropagationManager& GetPropagationManager() const { return *mPropagation; }
    const NameTable<SimObject>& GetNameTable() const { return mNames; }
    uint8_t GetFlag() const { return mFlag; }

private:
    // The table entry of the object, or -1.
    int32_t IndexOf(const SimObject* object) const;
    void DeleteObjectAt(int32_t index);

    int32_t mCount = 0;
    SimObject* mObjects[kMaxObjects] = {};
    NameTable<SimObject> mNames{kMaxObjects};
    uint8_t mFlag = 0;
    uint8_t mSecondFlag = 0;
    uint32_t mMilliseconds = 0;
    float mDelta = 0.0f;
    float mTime = 0.0f;
    float mTimeScale = 1.0f;
    PtrList<SimObject> mRemovals;
    PtrList<SimObject> mUpdates;
    std::unique_ptr<SimScene> mScene;
    Vector3 mListener{0.0f, 0.0f, 0.0f};
    ModelManager* mModels;
    std::unique_ptr<PropagationManager> mPropagation;
};

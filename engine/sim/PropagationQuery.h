#pragma once

#include "foundation/GrowArray.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>

class OcclusionSound;
class Room;
class SimPortal;

// Where a room walk reached a room: the entry point, what is left of the sound there and how it
// got there.
struct PropagationRecord {
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;
    float mRange = 0.0f;
    float mRangeSquared = 0.0f;
    float mStrength = 0.0f;
    const Room* mRoom = nullptr;
    int32_t mDepth = 0;
    // Set once the walk has passed a portal that is closed to walking.
    uint8_t mClosedPortal = 0;
};

// A sound spreading from its position through the rooms and portals of the level: one record
// per room reached. The records give the obstruction and occlusion of the sound for a listener,
// as the six EAX 2.0 buffer properties. Made and deleted only by the propagation manager.
class PropagationQuery {
public:
    // Its records first take the sound's radius, range and strength.
    static constexpr float kDefaultRadius = 500.0f;
    static constexpr float kDefaultRange = 2000.0f;
    static constexpr float kDefaultStrength = 100.0f;
    static constexpr int32_t kRecordGrowStep = 5;
    // Only a query reaching further than this is heard through its last record when no record of
    // the listener's room is in range.
    static constexpr float kFarRange = 5100.0f;

    // The values a listener hears without any obstruction or occlusion.
    static constexpr int32_t kNoObstruction = 0;
    static constexpr float kNoObstructionLFRatio = 0.0f;
    static constexpr int32_t kNoOcclusion = 0;
    static constexpr float kDefaultOcclusionLFRatio = 0.25f;
    static constexpr float kDefaultOcclusionRoomRatio = 0.5f;
    static constexpr int32_t kDefaultRoom = 0;
    // A listener in the sound's own room, heard through a closed portal.
    static constexpr int32_t kSameRoomObstruction = -1466;
    static constexpr float kSameRoomObstructionLFRatio = 0.64f / 3.0f;
    // Per portal passed, in thirds: depth d gives -4400 d / 3.
    static constexpr int32_t kOcclusionPerThreeDepths = -4400;
    static constexpr float kPortalOcclusionLFRatio = 0.64f;

    PropagationQuery(const PropagationQuery&) = delete;
    PropagationQuery& operator=(const PropagationQuery&) = delete;
    virtual ~PropagationQuery() = default;

    // The walk from the stored position.
    void Spread();
    // Spreads only while enabled.
    void SetPosition(const Vector3& position);
    void SpreadFrom(const Vector3& position);
    void SetEnabled(uint8_t flag);
    // A held query stays heard.
    void SetUnheard(uint8_t flag);
    // The six values for a listener at the position in the room key, through record index.
    void ComputeSoundValues(const Vector3& listenerPosition, const Room* listenerKey, int32_t recordIndex);
    void ApplyToSound(OcclusionSound& sound) const;
    // The occlusion and ratio of a wall material type; other types leave both as they were.
    static void MaterialOcclusion(int32_t type, int32_t& occlusion, float& ratio);

    int32_t GetRecordCount() const { return mRecords.Count(); }
    const PropagationRecord& GetRecord(int32_t index) const { return mRecords[index]; }

    float mRadius = kDefaultRadius;
    float mRange = kDefaultRange;
    float mStrength = kDefaultStrength;
    uint8_t mUnheard = 1;
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    float mReachedStrength = kDefaultStrength;
    uint8_t mEnabled = 0;
    int32_t mUnusedWord = 0;
    uint8_t mUnusedByte = 0;
    uint8_t mHeard = 0;
    uint8_t mHold = 0;
    int32_t mObstruction = kNoObstruction;
    float mObstructionLFRatio = kNoObstructionLFRatio;
    int32_t mOcclusion = kNoOcclusion;
    float mOcclusionLFRatio = kDefaultOcclusionLFRatio;
    float mOcclusionRoomRatio = kDefaultOcclusionRoomRatio;
    int32_t mRoom = kDefaultRoom;
    uint32_t mUnusedWords[3] = {0, 0, 0};
    // The room of the sound, given to the first record of every walk.
    const Room* mRoomKey = nullptr;
    uint32_t mUnusedKey = 0;
    GrowArray<PropagationRecord> mRecords{kRecordGrowStep};

private:
    friend class PropagationManager;
    PropagationQuery();

    // A new record beyond the portal from the record that reaches it with the most left; false
    // when no record of its rooms reaches it.
    bool ExtendThroughPortal(const SimPortal& portal);
    void ResetSoundValues();
};

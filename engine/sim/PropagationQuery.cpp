/*
 * Builds a sound's room walk and turns it into sound values. Spread starts from one record at the
 * query's own position, room, range and strength, then visits the records breadth-first; for each
 * portal of a record's room not yet crossed in this walk, ExtendThroughPortal adds a record in the
 * room on the other side with the range and strength left there. The file-scope work list and
 * record count hold the walk's state, so walks cannot overlap. ComputeSoundValues turns the record
 * a listener hears through into obstruction and occlusion values, which ApplyToSound hands to a
 * sound.
 */
#include "engine/sim/PropagationQuery.h"

#include "engine/scene/Room.h"
#include "engine/sim/OcclusionSound.h"
#include "engine/sim/SimPortal.h"
#include "foundation/FastSqrt.h"
#include "foundation/GameSettings.h"
#include "foundation/PtrList.h"

#include <cmath>

namespace {

// Every walk shares the portal work list and the record count: one walk must end before the
// next begins.
PtrList<SimPortal> gWorkList;
// Records in use during a walk; mRecords may hold more slots until Spread trims it to this count.
int32_t gRecordCount = 0;

// Per-axis distance under which a listener counts as standing on the sound.
constexpr float kSamePositionTolerance = 0.0001f;

// How much a wall of each material type muffles a sound.
struct MaterialOcclusionRow {
    int32_t mType;
    int32_t mOcclusion;
    float mRatio;
};

// Looked up by mType, not by position, and the first row with a matching type is used.
constexpr MaterialOcclusionRow kMaterialOcclusion[] = {
    {-1, -5000, 0.4f},  {0, -1200, 0.15f},  {1, -6000, 0.68f},  {2, -4000, 0.5f},   {3, -6000, 0.68f},
    {4, -6000, 0.68f},  {5, -6000, 0.68f},  {6, -6000, 0.68f},  {7, -6000, 0.68f},  {8, -6000, 0.68f},
    {9, -6000, 0.68f},  {10, -4000, 0.5f},  {11, -6000, 0.68f}, {12, -6000, 0.68f}, {13, -6000, 0.68f},
    {14, -6000, 0.68f}, {15, -6000, 0.68f}, {16, -1800, 0.71f}, {17, -5000, 0.4f},  {18, -5000, 0.4f},
    {19, -5000, 0.4f},  {20, -6000, 0.68f}, {21, -5000, 0.4f},
};

} // namespace

PropagationQuery::PropagationQuery() {
    // One slot from the start, which Spread fills as the walk's origin.
    mRecords.SetSize(1);
}

void PropagationQuery::Spread() {
    // Cleared first, since a portal still listed from the previous walk would otherwise be
    // skipped.
    gWorkList.Clear();
    // With no record slot and no way to add one, the walk does not start and the records stay as
    // they were.
    if (mRecords.Count() < 1 && !mRecords.SetSize(1))
        return;
    PropagationRecord& first = mRecords[0];
    first.mPosition = mPosition;
    first.mRadius = mRadius;
    first.mRange = mRange;
    // Squared once here so that Test can compare squared distances without a root.
    first.mRangeSquared = mRange * mRange;
    first.mStrength = mStrength;
    first.mRoom = mRoomKey;
    first.mDepth = 0;
    first.mClosedPortal = 0;
    gRecordCount = 1;

    const int32_t maxDepth = GameSettings::Instance().mRoomWalkDepth;
    // gRecordCount grows as portals are crossed, so the loop also visits the records it adds,
    // breadth-first; records at the settings' depth limit or with no room are not extended.
    for (int32_t k = 0; k < gRecordCount; ++k) {
        // Copied: extending may move the record array.
        const PropagationRecord record = mRecords[k];
        if (record.mDepth >= maxDepth || record.mRoom == nullptr)
            continue;
        const GrowArray<Portal*>& portals = record.mRoom->mPortals;
        for (int32_t p = 0; p < portals.Count(); ++p) {
            // Only simulation portals joining two distinct rooms count, each crossed at most once
            // per walk, which bounds the records at one plus the portals crossed.
            auto* portal = dynamic_cast<SimPortal*>(portals[p]);
            if (portal == nullptr || portal->mFirstRoom == nullptr || portal->mSecondRoom == nullptr ||
                portal->mFirstRoom == portal->mSecondRoom || gWorkList.FindNode(portal) != nullptr)
                continue;
            if (ExtendThroughPortal(*portal))
                gWorkList.Append(portal);
        }
    }
    // Drops the slots the walk did not fill.
    mRecords.SetSize(gRecordCount);
}

bool PropagationQuery::ExtendThroughPortal(const SimPortal& portal) {
    int32_t best = -1;
    float bestValue = 0.0f;
    Vector3 bestPoint{0.0f, 0.0f, 0.0f};
    float bestDistance = 0.0f;
    float bestRadius = 0.0f;
    // Every record already in either of the portal's rooms competes, not only the record being
    // visited.
    for (int32_t i = 0; i < gRecordCount; ++i) {
        const PropagationRecord& record = mRecords[i];
        if (record.mRoom != portal.mFirstRoom && record.mRoom != portal.mSecondRoom)
            continue;
        Vector3 reach{0.0f, 0.0f, 0.0f};
        float distance = 0.0f;
        if (portal.mCentreFlag != 0) {
            reach = portal.mCentre;
            distance = FastSqrt((reach - record.mPosition).LengthSquared());
        } else if (!portal.ClosestPointInRange(record.mPosition, record.mRange, reach, distance)) {
            continue;
        }
        // A foot inside the portal counts at any distance; beyond the record's range it would
        // carry a negative range on, or, where range and radius are equal, the whole strength.
        if (!(distance <= record.mRange))
            continue;
        float value = record.mStrength;
        float radius = 0.0f;
        // For example, radius 500, range 2000 and strength 100: at distance 200 the full 100
        // carries on with 300 of radius left, and at distance 1250 the value is (1 - 750 / 1500) ×
        // 100 = 50 with no radius left.
        if (distance <= record.mRadius) {
            radius = record.mRadius - distance;
        } else if (record.mRange != record.mRadius) {
            value =
                (1.0f - (distance - record.mRadius) / (record.mRange - record.mRadius)) * record.mStrength;
        }
        // With >= a later record wins a tie, and a value of 0 still qualifies because bestValue
        // starts at 0.
        if (value >= bestValue) {
            best = i;
            bestValue = value;
            bestPoint = reach;
            bestDistance = distance;
            bestRadius = radius;
        }
    }
    if (best < 0)
        return false;
    // A full array is grown by one; if that fails the portal is not crossed and Spread leaves it
    // off the work list, so a later record may try it again.
    if (gRecordCount >= mRecords.Count() && !mRecords.SetSize(gRecordCount + 1))
        return false;
    const PropagationRecord from = mRecords[best];
    PropagationRecord& added = mRecords[gRecordCount];
    added.mPosition = bestPoint;
    added.mRadius = bestRadius;
    added.mStrength = bestValue;
    // The range left after the distance walked: from range 2000 at distance 1250, 750 remain.
    added.mRange = from.mRange - bestDistance;
    if (portal.mWalkFlag == 0)
        added.mRange *= GameSettings::Instance().mClosedPortalRangeFactor;
    added.mRangeSquared = added.mRange * added.mRange;
    // The new record lies in whichever of the portal's rooms the chosen record is not in.
    added.mRoom = from.mRoom == portal.mFirstRoom ? portal.mSecondRoom : portal.mFirstRoom;
    added.mDepth = from.mDepth + 1;
    // Once any closed portal has been passed, every later record of that branch keeps the flag.
    added.mClosedPortal = (from.mClosedPortal != 0 || portal.mWalkFlag == 0) ? 1 : 0;
    ++gRecordCount;
    return true;
}

void PropagationQuery::SetPosition(const Vector3& position) {
    mPosition = position;
    if (mEnabled != 0)
        Spread();
}

void PropagationQuery::SpreadFrom(const Vector3& position) {
    mPosition = position;
    Spread();
}

void PropagationQuery::SetEnabled(uint8_t flag) {
    mEnabled = flag;
    // Any change to a held query's enabled flag clears mUnheard.
    if (mHold != 0)
        mUnheard = 0;
}

void PropagationQuery::SetUnheard(uint8_t flag) {
    mUnheard = mHold != 0 ? 0 : flag;
}

void PropagationQuery::ResetSoundValues() {
    mObstruction = kNoObstruction;
    mObstructionLFRatio = kNoObstructionLFRatio;
    mOcclusion = kNoOcclusion;
    mOcclusionLFRatio = kDefaultOcclusionLFRatio;
    mOcclusionRoomRatio = kDefaultOcclusionRoomRatio;
    mRoom = kDefaultRoom;
}

void PropagationQuery::ComputeSoundValues(const Vector3& listenerPosition, const Room* listenerKey,
                                          int32_t recordIndex) {
    // Every path starts from the defaults; the early returns keep them and leave mReachedStrength
    // as it was.
    ResetSoundValues();
    if (std::fabs(listenerPosition.x - mPosition.x) <= kSamePositionTolerance &&
        std::fabs(listenerPosition.y - mPosition.y) <= kSamePositionTolerance &&
        std::fabs(listenerPosition.z - mPosition.z) <= kSamePositionTolerance)
        return;
    if (recordIndex < 0 || recordIndex >= mRecords.Count())
        return;
    const PropagationRecord& record = mRecords[recordIndex];
    // A record reached only through walkable portals is heard without muffling, at the sound's
    // full strength.
    if (record.mClosedPortal == 0) {
        mReachedStrength = mStrength;
        return;
    }
    if (mRoomKey == listenerKey) {
        mObstruction = kSameRoomObstruction;
        mObstructionLFRatio = kSameRoomObstructionLFRatio;
    } else {
        // Integer division truncates: depth 2 gives -8800 / 3 = -2933.
        mOcclusion = kOcclusionPerThreeDepths * record.mDepth / 3;
        mOcclusionLFRatio = kPortalOcclusionLFRatio;
    }
    mReachedStrength = record.mStrength;
}

void PropagationQuery::ApplyToSound(OcclusionSound& sound) const {
    // The six values are passed in the order they are stored.
    sound.SetOcclusionProperties(mObstruction, mObstructionLFRatio, mOcclusion, mOcclusionLFRatio,
                                 mOcclusionRoomRatio, mRoom);
}

void PropagationQuery::MaterialOcclusion(int32_t type, int32_t& occlusion, float& ratio) {
    for (const MaterialOcclusionRow& row : kMaterialOcclusion) {
        if (row.mType == type) {
            occlusion = row.mOcclusion;
            ratio = row.mRatio;
            return;
        }
    }
}

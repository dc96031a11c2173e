/*
 * Keeps the renderer's copies of lights in fixed-size blocks whose records move from a free list
 * into id buckets. Both chains run through mLink, and a record leaves the free list before it
 * enters a bucket, so each record is on at most one. SetLightState is the entry point: it finds or
 * creates the copy, refreshes it when the light's revision differs, and then links or unlinks it.
 * Copies that are on sit in one of two doubly linked lists, chosen by the monochrome flag, with a
 * count kept for each.
 */
#include "renderer/LightManager.h"

#include <cmath>
#include <numbers>

// Starts with one block of kBlockSize records, so the first allocations need no growth.
LightManager::LightManager() {
    AddBlock();
}

LightManager::~LightManager() = default;

void LightManager::AddBlock() {
    std::vector<Light> block;
    block.reserve(kBlockSize);
    for (uint32_t i = 0; i < kBlockSize; ++i)
        block.emplace_back(Light::PoolRecord{});
    // The records go on the free list in block order, ahead of any left there.
    for (uint32_t i = kBlockSize; i-- > 0;) {
        block[i].mLink = mFreeList;
        mFreeList = &block[i];
    }
    // Moving the block keeps its records where they are.
    mBlocks.push_back(std::move(block));
}

Light* LightManager::AllocateLight() {
    // Grows by one block only when the free list is empty.
    if (mFreeList == nullptr)
        AddBlock();
    Light* copy = mFreeList;
    mFreeList = copy->mLink;
    copy->mLink = nullptr;
    copy->mPrevious = nullptr;
    copy->mNext = nullptr;
    copy->mSource = nullptr;
    // The all-ones revision and null source mark a record that has never been refreshed.
    copy->mRevision = 0xFFFFFFFFu;
    return copy;
}

Light* LightManager::FindLight(uint32_t id) {
    // A one-entry cache of the last hit is checked before the bucket walk.
    if (mLastFound != nullptr && mLastFound->mId == id)
        return mLastFound;
    // Ids hash by remainder, so id 60 goes to bucket 60 % 53 = 7 and id 7 shares it. A miss
    // returns null and leaves the cache alone.
    for (Light* copy = mIdTable[id % kBucketCount]; copy != nullptr; copy = copy->mLink) {
        if (copy->mId == id) {
            mLastFound = copy;
            return copy;
        }
    }
    return nullptr;
}

Light* LightManager::FindOrCreateLight(uint32_t id) {
    if (Light* found = FindLight(id))
        return found;
    // A new copy comes off the pool switched off, is put at the head of its bucket and becomes the
    // cached hit.
    Light* copy = AllocateLight();
    copy->mId = id;
    Light*& bucket = mIdTable[id % kBucketCount];
    copy->mLink = bucket;
    bucket = copy;
    mLastFound = copy;
    return copy;
}

void LightManager::SetLightState(const Light* light, bool on) {
    // A null light is ignored.
    if (light == nullptr)
        return;
    Light* copy = FindOrCreateLight(light->mId);
    // A fresh record has no source yet: it is refreshed even when the light's revision happens to
    // equal the record's initial one.
    if (copy->mRevision != light->mRevision || copy->mSource == nullptr) {
        copy->mRevision = light->mRevision;
        copy->mSource = light;
        copy->mIntensity = light->mIntensity;
        // The colours are stored already scaled by the intensity.
        copy->mAmbient = light->mAmbient * light->mIntensity;
        copy->mDiffuse = light->mDiffuse * light->mIntensity;
        copy->mSpecular = light->mSpecular * light->mIntensity;
        // A copy that is on moves to the other list when its monochrome flag changes.
        const bool relink = copy->mOn != 0 && (copy->mMonochrome != 0) != (light->mMonochrome != 0);
        // The list to leave is picked from the old flag, so the flag is written between the unlink
        // and the link.
        if (relink)
            UnlinkLight(copy);
        copy->mMonochrome = light->mMonochrome;
        if (relink)
            LinkLight(copy);
        for (int i = 0; i < 3; ++i)
            copy->mAttenuation[i] = light->mAttenuation[i];
        copy->mRange = light->mRange;
        // A kind above kLastKind leaves the copy's previous kind in place, and the switch's
        // default branch copies no geometry for it.
        if (light->mKind <= Light::kLastKind)
            copy->mKind = light->mKind;
        switch (light->mKind) {
        // Each kind copies only the geometry it uses, so a directional light's position is not
        // refreshed.
        case Light::kDirectional:
            copy->mDirection = light->mDirection;
            break;
        case Light::kPoint:
        case Light::kPointAttenuated:
        case Light::kPointAttenuated2:
            copy->mPosition = light->mPosition;
            break;
        case Light::kSpot:
        case Light::kSpotAttenuated:
        case Light::kSpotAttenuated2: {
            copy->mPosition = light->mPosition;
            copy->mDirection = light->mDirection;
            // Degrees become radians here: 60 degrees gives about 1.0472, squared sine 0.75 and
            // squared cosine 0.25.
            const float angle = light->mConeAngle * std::numbers::pi_v<float> * (1.0f / 180.0f);
            const float s = std::sin(angle);
            const float c = std::cos(angle);
            copy->mConeAngle = angle;
            copy->mConeSin2 = s * s;
            copy->mConeCos2 = c * c;
            break;
        }
        default:
            break;
        }
    }
    // The copy is linked or unlinked only when its state changes, so repeated calls never link it
    // twice or count it twice.
    if (!on && copy->mOn != 0)
        UnlinkLight(copy);
    else if (on && copy->mOn == 0)
        LinkLight(copy);
}

void LightManager::LinkLight(Light* copy) {
    // The copy must not already be in a list; it is pushed at the head of the list its flag
    // chooses.
    Light*& head = copy->mMonochrome != 0 ? mMonochromeList : mColouredList;
    uint32_t& count = copy->mMonochrome != 0 ? mMonochromeCount : mColouredCount;
    copy->mPrevious = nullptr;
    copy->mNext = head;
    if (head != nullptr)
        head->mPrevious = copy;
    head = copy;
    ++count;
    copy->mOn = 1;
}

// The neighbours are joined around the copy, and the head moves on if the copy was the head. The
// count never goes below zero.
void LightManager::UnlinkLight(Light* copy) {
    Light*& head = copy->mMonochrome != 0 ? mMonochromeList : mColouredList;
    uint32_t& count = copy->mMonochrome != 0 ? mMonochromeCount : mColouredCount;
    copy->mOn = 0;
    if (copy->mPrevious != nullptr)
        copy->mPrevious->mNext = copy->mNext;
    if (copy->mNext != nullptr)
        copy->mNext->mPrevious = copy->mPrevious;
    if (head == copy)
        head = copy->mNext;
    copy->mPrevious = nullptr;
    copy->mNext = nullptr;
    if (count > 0)
        --count;
}

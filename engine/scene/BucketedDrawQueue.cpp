/*
 * Sorts the queued entries into distance bands by inserting each one into its band's list, then
 * draws the bands from far to near and empties them for the next frame. The buckets keep their
 * arrays between frames; only their counts are reset.
 */
#include "engine/scene/BucketedDrawQueue.h"

#include "foundation/FastSqrt.h"
#include "renderer/Camera.h"

#include <cmath>

BucketedDrawQueue::BucketedDrawQueue() {
    mBuckets.SetSize(static_cast<int32_t>(kBucketCount));
}

uint32_t BucketedDrawQueue::Band(float key, float nearDistance, float farDistance) {
    const float range = farDistance - nearDistance;
    if (range == 0.0f)
        return 0;
    // The key is a squared distance, so its square root is taken. With near 1, far 33 and key 100:
    // (10 − 1) × 32 / 32 = 9, so the entry goes to band 9.
    const float band =
        std::nearbyint((FastSqrt(key) - nearDistance) * static_cast<float>(kBucketCount) / range);
    // NaN goes to the nearest band with the entries in front.
    if (!(band >= 0.0f))
        return 0;
    if (band >= static_cast<float>(kBucketCount))
        return kBucketCount - 1;
    return static_cast<uint32_t>(band);
}

void BucketedDrawQueue::Sort(Camera& camera) {
    for (uint32_t i = 0; i < mEntryCount; ++i) {
        DrawQueueEntry* entry = &mEntries[static_cast<int32_t>(i)];
        Bucket& bucket = mBuckets[static_cast<int32_t>(Band(entry->mKey, camera.mNear, camera.mFar))];
        // An entry that cannot get a slot is not drawn this frame.
        if (bucket.mCount == bucket.mEntries.Count() && !bucket.mEntries.SetSize(bucket.mCount + 1))
            continue;
        // Before the first entry with a strictly smaller key: equal keys keep their order.
        int32_t at = 0;
        while (at < bucket.mCount && !(bucket.mEntries[at]->mKey < entry->mKey))
            ++at;
        for (int32_t k = bucket.mCount; k > at; --k)
            bucket.mEntries[k] = bucket.mEntries[k - 1];
        bucket.mEntries[at] = entry;
        ++bucket.mCount;
    }
}

void BucketedDrawQueue::DrawAll(Camera& camera) {
    // Counts down from 31 to 0; the test comes before the decrement, so band 0 is drawn too.
    for (uint32_t band = kBucketCount; band-- > 0;) {
        Bucket& bucket = mBuckets[static_cast<int32_t>(band)];
        for (int32_t i = 0; i < bucket.mCount; ++i)
            DrawEntry(camera, *bucket.mEntries[i]);
        bucket.mCount = 0;
    }
}

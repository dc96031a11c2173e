#pragma once

#include "engine/scene/DrawQueue.h"
#include "foundation/GrowArray.h"

#include <cstdint>

// A draw queue that sorts by distance bands instead of exact distance: 32 equal bands between
// the camera's near and far distances, drawn from the farthest band to the nearest; within a
// band the farther entry first. The plan-map view gives its camera one.
class BucketedDrawQueue : public DrawQueue {
public:
    static constexpr uint32_t kBucketCount = 32;

    BucketedDrawQueue();
    ~BucketedDrawQueue() override = default;

    // Band of an entry at distance √key: (√key − near) × 32 / (far − near), rounded, kept within
    // 0..31. With far equal to near (no range to divide) every entry is in band 0.
    static uint32_t Band(float key, float nearDistance, float farDistance);

    void Sort(Camera& camera) override;
    void DrawAll(Camera& camera) override;

private:
    // The first mCount pointers are in use; the array keeps its size from frame to frame.
    struct Bucket {
        GrowArray<DrawQueueEntry*> mEntries;
        int32_t mCount = 0;
    };

    // Bucket 0 is the nearest band; each bucket in non-increasing order of key.
    GrowArray<Bucket> mBuckets;
};

#pragma once

#include "foundation/maths/LineSegment.h"

#include <cstdint>

// One wall line of a walkable level's floor plan; its own list node.
class FloorPlanEdge {
public:
    explicit FloorPlanEdge(const LineSegment& segment) : mSegment(segment) {}
    virtual ~FloorPlanEdge() = default;

    LineSegment mSegment;
    FloorPlanEdge* mNext = nullptr;
};

// The wall lines of one walkable level, in the order they were found. Owns its records.
class FloorPlanEdgeList {
public:
    FloorPlanEdgeList() = default;
    FloorPlanEdgeList(const FloorPlanEdgeList&) = delete;
    FloorPlanEdgeList& operator=(const FloorPlanEdgeList&) = delete;
    virtual ~FloorPlanEdgeList();

    void Append(const LineSegment& segment);
    // Unlinks and deletes the record; a record not in the list is left alone.
    void Remove(FloorPlanEdge* record);
    void Clear();

    uint32_t Count() const { return mCount; }
    FloorPlanEdge* Head() const { return mHead; }

private:
    uint32_t mCount = 0;
    FloorPlanEdge* mHead = nullptr;
    FloorPlanEdge* mTail = nullptr;
};

/*
 * Keeps a singly linked list of heap-allocated wall records with head and tail pointers and a
 * count. Append links at the tail, Remove walks from the head to find the predecessor, and Clear,
 * also run by the destructor, deletes every record.
 */
#include "engine/sim/FloorPlanEdgeList.h"

FloorPlanEdgeList::~FloorPlanEdgeList() {
    Clear();
}

void FloorPlanEdgeList::Append(const LineSegment& segment) {
    auto* record = new FloorPlanEdge(segment);
    if (mTail != nullptr)
        mTail->mNext = record;
    else
        mHead = record;
    mTail = record;
    ++mCount;
}

void FloorPlanEdgeList::Remove(FloorPlanEdge* record) {
    FloorPlanEdge* previous = nullptr;
    for (FloorPlanEdge* node = mHead; node != nullptr; previous = node, node = node->mNext) {
        if (node != record)
            continue;
        if (previous != nullptr)
            previous->mNext = node->mNext;
        else
            mHead = node->mNext;
        // Removing the last record moves the tail back to its predecessor, or to null when the
        // list empties.
        if (mTail == node)
            mTail = previous;
        --mCount;
        delete node;
        return;
    }
}

void FloorPlanEdgeList::Clear() {
    while (mHead != nullptr) {
        FloorPlanEdge* next = mHead->mNext;
        delete mHead;
        mHead = next;
    }
    mTail = nullptr;
    mCount = 0;
}

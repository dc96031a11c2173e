/*
 * Keeps a search-graph node's neighbour list and its per-search records, and stores the node as
 * one record. Records are found by search id in a linear scan and held through unique pointers, so
 * a pointer that GetSearchRecord returns stays valid while other records are appended, until that
 * id's record is removed. Write and Read use one order: position x, y, z, the neighbour count,
 * then each neighbour's node and cost.
 */
#include "engine/sim/PathNode.h"

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"

PathNode& PathNode::operator=(const PathNode& other) {
    // The node's own search records stay as they are, as in the copy constructor.
    if (this != &other) {
        mPosition = other.mPosition;
        mNeighbours = other.mNeighbours;
    }
    return *this;
}

void PathNode::AddNeighbour(int32_t neighbour, float cost) {
    mNeighbours.Append(PathNeighbour{neighbour, cost});
}

bool PathNode::SetNeighbour(int32_t i, int32_t neighbour) {
    if (i < 0 || i >= mNeighbours.Count())
        return false;
    mNeighbours[i].mNode = neighbour;
    return true;
}

PathSearchRecord* PathNode::FindSearchRecord(uint32_t searchId) const {
    for (const auto& record : mSearchRecords) {
        if (record->mSearchId == searchId)
            return record.get();
    }
    return nullptr;
}

PathSearchRecord* PathNode::GetSearchRecord(uint32_t searchId) {
    if (PathSearchRecord* record = FindSearchRecord(searchId))
        return record;
    auto record = std::make_unique<PathSearchRecord>();
    record->mSearchId = searchId;
    mSearchRecords.push_back(std::move(record));
    return mSearchRecords.back().get();
}

void PathNode::RemoveSearchRecord(uint32_t searchId) {
    // Only the first record with the id goes; returning right after the erase keeps the
    // invalidated iterator from being advanced.
    for (auto it = mSearchRecords.begin(); it != mSearchRecords.end(); ++it) {
        if ((*it)->mSearchId == searchId) {
            mSearchRecords.erase(it);
            return;
        }
    }
}

bool PathNode::Write(std::ostream& out) const {
    ByteWriter writer(out);
    writer.Write(mPosition.x);
    writer.Write(mPosition.y);
    writer.Write(mPosition.z);
    writer.Write(mNeighbours.Count());
    for (const PathNeighbour& entry : mNeighbours) {
        writer.Write(entry.mNode);
        writer.Write(entry.mCost);
    }
    return writer.Ok();
}

bool PathNode::Read(BoundedReader& in) {
    int32_t count = 0;
    if (!in.Read(mPosition.x) || !in.Read(mPosition.y) || !in.Read(mPosition.z) || !in.Read(count))
        return false;
    // A count of 10 needs 80 bytes left; a negative or larger count fails before SetSize can
    // allocate for it.
    if (count < 0 || !in.Fits(static_cast<uint64_t>(count), kNeighbourRecordSize))
        return in.Fail();
    if (!mNeighbours.SetSize(count))
        return in.Fail();
    for (PathNeighbour& entry : mNeighbours) {
        if (!in.Read(entry.mNode) || !in.Read(entry.mCost))
            return false;
    }
    return true;
}

#pragma once

#include "foundation/GrowArray.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <vector>

class BoundedReader;

// A node's state in one route search.
struct PathSearchRecord {
    uint32_t mSearchId = 0;
    uint8_t mClosed = 0;
    // -1: reached straight from the search's start point.
    int32_t mParent = -1;
    float mCost = std::numeric_limits<float>::max();
    int32_t mSteps = 0;
    float mEstimate = std::numeric_limits<float>::max();
};

struct PathNeighbour {
    int32_t mNode = -1;
    float mCost = 0.0f;
};

// One node of a level's search graph: a point on the floor, the nodes a walker can reach from it
// in a straight line, and the records of the searches under way.
class PathNode {
public:
    // Position (12) and the neighbour count; 8 bytes per neighbour follow.
    static constexpr uint64_t kFixedRecordSize = 16;
    static constexpr uint64_t kNeighbourRecordSize = 8;

    PathNode() = default;
    explicit PathNode(const Vector3& position) : mPosition(position) {}
    // Copies position and neighbours; search records belong to the node they were made on.
    PathNode(const PathNode& other) : mPosition(other.mPosition), mNeighbours(other.mNeighbours) {}
    PathNode& operator=(const PathNode& other);
    PathNode(PathNode&&) noexcept = default;
    PathNode& operator=(PathNode&&) noexcept = default;

    void AddNeighbour(int32_t neighbour, float cost);
    // False when i is not an entry.
    bool SetNeighbour(int32_t i, int32_t neighbour);
    // The first record of the search, appended fresh when there is none.
    PathSearchRecord* GetSearchRecord(uint32_t searchId);
    // The record of the search without making one; null when there is none.
    PathSearchRecord* FindSearchRecord(uint32_t searchId) const;
    void RemoveSearchRecord(uint32_t searchId);
    int32_t SearchRecordCount() const { return static_cast<int32_t>(mSearchRecords.size()); }

    bool Write(std::ostream& out) const;
    // The neighbour count is checked against the bytes left before the list is sized.
    bool Read(BoundedReader& in);

    Vector3 mPosition;
    GrowArray<PathNeighbour> mNeighbours{1};

private:
    std::vector<std::unique_ptr<PathSearchRecord>> mSearchRecords;
};

#pragma once

#include "engine/sim/FloorTriangle.h"
#include "engine/sim/WallSegment.h"
#include "foundation/GrowArray.h"

#include <cstdint>
#include <iosfwd>

class BoundedReader;
class KOBModel;

// A room's consolidated floor triangles and wall segments, shared by its levels, which refer to
// them by 16-bit index, and the counter from which floor and wall queries take their search ids.
class RoomSurfaces {
public:
    static constexpr int32_t kGrowStep = 60;
    // Levels, grid cells and floor-plan meshes index the records with 16 bits.
    static constexpr int32_t kMaxRecords = 0x10000;

    RoomSurfaces();

    // A fresh search id (increment, then use).
    uint32_t NextSearchId() { return static_cast<uint32_t>(++mSearchCounter); }

    // u32 floor count and the floor records, then u32 wall count and the wall records.
    bool Write(std::ostream& out) const;
    // A count of 0 leaves that array as it is. Each floor's face link is rebuilt from its id as
    // that face of the room's model; a count the stream cannot hold, a count beyond 16-bit
    // indexing, or an id the model does not have fails the read.
    bool Read(const KOBModel* roomModel, BoundedReader& in);

    // No block until a table is filled: a room read from the cache fills its tables at their size.
    GrowArray<FloorTriangle> mFloors{0};
    GrowArray<WallSegment> mWalls{0};
    int32_t mSearchCounter = 0;
};

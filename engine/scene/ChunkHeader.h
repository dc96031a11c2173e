#pragma once

#include "foundation/String.h"

#include <cstdint>

class BoundedReader;

// The chunk ids of the engine's binary model and level files; one number means one kind of chunk
// in every format.
namespace chunkid {
constexpr uint32_t kPortalEntry = 0;
constexpr uint32_t kLightEntry = 1;
constexpr uint32_t kMaterialEntry = 2;
constexpr uint32_t kModelBody = 3;
constexpr uint32_t kRoomGeometry = 4;
constexpr uint32_t kGeometry = 7;
constexpr uint32_t kMaterialList = 8;
constexpr uint32_t kPortalList = 9;
constexpr uint32_t kObjectList = 10;
constexpr uint32_t kRoomList = 11;
constexpr uint32_t kRoomEntry = 12;
constexpr uint32_t kLightList = 13;
constexpr uint32_t kPlanningLevels = 24;
constexpr uint32_t kTransitionLines = 34;
constexpr uint32_t kKobModelBody = 35;
} // namespace chunkid

// A chunk header: the size of the chunk's body (counted from the end of the whole header), the
// id and the name; a name "Version" (exactly) is followed by the version and the real name.
struct ChunkHeader {
    uint32_t mSize = 0;
    uint32_t mId = 0;
    String mName;
    uint32_t mVersion = 0;
};

// Reads one header; checks nothing beyond the stream holding it. False when the stream ends.
bool ReadChunkHeader(BoundedReader& in, ChunkHeader& header);
// Skips a chunk's body after its header: exactly size bytes, or to the end of the stream.
void SkipChunk(BoundedReader& in, const ChunkHeader& header);

// The simulation records of a map's room list: every room entry's header and record read into a
// fresh room, whose geometry is then built and queried. Inputs without a room list are taken as
// one bare record whose version is the first byte.
#include "engine/scene/ChunkHeader.h"
#include "engine/scene/MAPLoader.h"
#include "engine/sim/SimRoom.h"
#include "foundation/BoundedReader.h"
#include "foundation/String.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// What a room that read its record must hold together.
void Exercise(SimRoom& room) {
    for (const SimLevel& level : room.mLevels) {
        if (level.mSurfaces != &room.mSurfaces || level.mRoom != &room)
            std::abort();
        for (const FloorTriangle& triangle : level.mOwnFloor) {
            if (triangle.mFace == nullptr)
                std::abort();
        }
    }
    if (!room.BuildGeometry())
        return;
    FloorTriangle* triangle = nullptr;
    float height = 0.0f;
    room.FindLevelUnder(Vector3(0.0f, 65535.0f, 0.0f), triangle, height);
    for (const SimLevel& level : room.mLevels) {
        room.FindLevel(level.mName);
        GrowArray<Vector3> vertices;
        GrowArray<uint16_t> indices;
        level.BuildFloorPlanMesh(vertices, indices, 0.0f);
    }
}

bool ReadRoomList(BoundedReader& in) {
    String tag;
    ReadString(in.Stream(), tag);
    uint32_t headerWord = 0;
    if (!in.Read(headerWord) || !MAPLoader::FindChunk(in, chunkid::kRoomList))
        return false;
    uint32_t count = 0;
    if (!in.Read(count))
        return true;
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
        uint32_t id = 0;
        String name;
        uint32_t version = 0;
        if (!in.Read(id) || !ReadString(in.Stream(), name))
            return true;
        if (name == "Version" && (!in.Read(version) || !ReadString(in.Stream(), name)))
            return true;
        SimRoom room;
        if (room.Read(in, static_cast<int32_t>(version)))
            Exercise(room);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::PrepareProcess();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(bytes, std::ios::binary);
        BoundedReader reader(in);
        if (ReadRoomList(reader))
            return 0;
    }
    if (size == 0)
        return 0;
    std::istringstream in(bytes.substr(1), std::ios::binary);
    BoundedReader reader(in);
    SimRoom room;
    if (room.Read(reader, data[0] & 3))
        Exercise(room);
    return 0;
}

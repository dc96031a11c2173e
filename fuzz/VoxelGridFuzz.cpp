// A room's voxel grid in both of its forms: the cache record and the keyword text.
#include "engine/sim/VoxelGrid.h"
#include "foundation/BoundedReader.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Limits of a room of 300 faces and 20 portals.
constexpr uint32_t kFaces = 300;
constexpr uint32_t kPortals = 20;

std::string Record(const VoxelGrid& grid) {
    std::ostringstream out(std::ios::binary);
    if (!grid.Write(out))
        std::abort();
    return out.str();
}

std::string Text(const VoxelGrid& grid) {
    std::ostringstream out;
    if (!grid.WriteText(out))
        std::abort();
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::PrepareProcess();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(bytes, std::ios::binary);
        BoundedReader reader(in);
        VoxelGrid grid;
        if (grid.Read(reader, kFaces, kPortals)) {
            // A grid that reads writes a record that reads back to the very same bytes.
            const std::string first = Record(grid);
            std::istringstream again(first, std::ios::binary);
            BoundedReader againReader(again);
            VoxelGrid copy;
            if (!copy.Read(againReader, kFaces, kPortals) || Record(copy) != first)
                std::abort();
        } else if (grid.HasCells() || grid.IsInitialised()) {
            std::abort();
        }
    }
    {
        std::istringstream in(bytes);
        VoxelGrid grid;
        if (grid.ReadText(in, kFaces, kPortals)) {
            const std::string first = Text(grid);
            std::istringstream again(first);
            VoxelGrid copy;
            if (!copy.ReadText(again, kFaces, kPortals) || Text(copy) != first)
                std::abort();
        } else if (grid.HasCells()) {
            std::abort();
        }
    }
    return 0;
}

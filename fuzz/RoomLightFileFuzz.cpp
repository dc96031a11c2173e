// The room light file beside a map, read into the sample level built once with its light dump:
// whatever the bytes, every cell is left naming lights its room has, and a file that reads is
// one this system writes back the same way every time.
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "engine/sim/VoxelGrid.h"
#include "foundation/FileName.h"
#include "foundation/FoundFile.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

struct BuiltLevel {
    fuzzsupport::InputDir dir{"qv-roomlights-"};
    SceneManager manager;
    VarnekMAPLoader loader{&manager, nullptr};
    SimScene* scene = nullptr;

    BuiltLevel() {
        const fs::path maps = fs::path(QVEDITOR_SAMPLEDATA_DIR) / "data" / "map";
        fs::copy_file(maps / "sample.map", dir.path / "sample.map");
        fs::copy_file(maps / "sample.dmp", dir.path / "sample.dmp");
        const FileName map((dir.path / "sample.map").string().c_str());
        std::unique_ptr<SimScene> loaded = loader.LoadScene(map);
        if (!loaded)
            std::abort();
        scene = loaded.get();
        manager.SetScene(std::move(loaded));
        scene->Build(&manager, &loader, map, true);
    }
};

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool CellsNameTheirRoomsLights(const SimScene& scene) {
    for (const Room* room : scene.mRooms) {
        const auto* simRoom = dynamic_cast<const SimRoom*>(room);
        if (simRoom == nullptr)
            return false;
        const auto lights = static_cast<uint32_t>(room->mLights.Count());
        const VoxelGrid& grid = simRoom->mVoxelGrid;
        for (int32_t x = 0; x < grid.GetXCells(); ++x) {
            for (int32_t y = 0; y < grid.GetYCells(); ++y) {
                for (int32_t z = 0; z < grid.GetZCells(); ++z) {
                    for (uint16_t light : grid.GetCell(x, y, z)->mLights) {
                        if (light != VoxelCell::kNoLight && light >= lights)
                            return false;
                    }
                }
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::PrepareProcess();
    static BuiltLevel level;
    const fs::path input = level.dir.path / "input.rlv";
    fuzzsupport::WriteInput(input, data, size);
    const FileName inputName(input.string().c_str());
    const bool read = level.scene->ReadRoomLightFile(FoundFile(inputName));
    if (!CellsNameTheirRoomsLights(*level.scene))
        std::abort();
    if (!read)
        return 0;
    // What was read is written, reads back, and is written again byte for byte.
    const fs::path first = level.dir.path / "first.rlv";
    const fs::path second = level.dir.path / "second.rlv";
    const FileName firstName(first.string().c_str());
    const FileName secondName(second.string().c_str());
    if (!level.scene->WriteRoomLightFile(firstName) ||
        !level.scene->ReadRoomLightFile(FoundFile(firstName)) ||
        !level.scene->WriteRoomLightFile(secondName) || Bytes(first) != Bytes(second))
        std::abort();
    return 0;
}

// The simulation cache reader over the rooms and portals of the sample level. An input that is a
// map (the seeds) takes the map road first and has its own cache, and cuts of it, read back;
// any other input is read as a cache of the sample level. A cache the reader refuses must
// leave nothing behind: the map road then builds the rooms as if no cache had been tried.
#include "engine/scene/LitModel.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/LogStream.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

struct Loaded {
    SceneManager manager;
    VarnekMAPLoader loader{&manager, nullptr};
    SimScene* scene = nullptr;

    explicit Loaded(const std::string& map) {
        std::unique_ptr<SimScene> loaded =
            loader.LoadSceneBytes(map.data(), static_cast<uint32_t>(map.size()));
        if (!loaded)
            return;
        scene = loaded.get();
        manager.SetScene(std::move(loaded));
        for (Room* room : scene->mRooms) {
            if (auto* simRoom = dynamic_cast<SimRoom*>(room))
                simRoom->ComputeBounds();
        }
    }
};

const std::string& SampleMap() {
    static const std::string bytes = [] {
        std::ifstream in(QVEDITOR_SAMPLEDATA_DIR "/data/map/sample.map", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

bool LooksLikeMap(const std::string& bytes) {
    return bytes.size() >= 8 && bytes.compare(0, 4, SampleMap(), 0, 4) == 0;
}

// Reads the cache (header included) into a fresh load of the map; on refusal the rooms must be
// empty again and the map road must still read.
void ReadInto(const std::string& map, const std::string& cache) {
    Loaded load(map);
    if (load.scene == nullptr)
        return;
    std::istringstream in(cache, std::ios::binary);
    BoundedReader reader(in);
    float version = 0.0f;
    uint32_t word = 0;
    if (!reader.Read(version) || !reader.Read(word) || version != SimScene::kCacheVersion)
        return;
    if (load.scene->ReadCache(&load.manager, reader))
        return;
    load.scene->ClearCacheData();
    for (Room* room : load.scene->mRooms) {
        auto* simRoom = dynamic_cast<SimRoom*>(room);
        if (simRoom == nullptr || simRoom->mLevels.Count() != 0 || simRoom->mSurfaces.mFloors.Count() != 0 ||
            !simRoom->mPlanningLevels.empty())
            std::abort();
    }
    load.loader.LoadSimData(load.scene);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Log().SetDebugOutput(false), true);
    (void)quiet;
    if (size > 0xFFFFFFFFu)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!LooksLikeMap(bytes)) {
        ReadInto(SampleMap(), bytes);
        return 0;
    }
    std::string cache;
    {
        Loaded load(bytes);
        if (load.scene == nullptr || !load.loader.LoadSimData(load.scene))
            return 0;
        std::ostringstream out(std::ios::binary);
        ByteWriter writer(out);
        writer.Write(SimScene::kCacheVersion);
        writer.Write<uint32_t>(0);
        if (!load.scene->WriteCache(&load.manager, out))
            return 0;
        cache = out.str();
    }
    // The whole cache, then cuts of it, each into a fresh load of the same map.
    ReadInto(bytes, cache);
    const size_t step = cache.size() / 64 + 1;
    for (size_t cut = 0; cut < cache.size(); cut += step)
        ReadInto(bytes, cache.substr(0, cut));
    return 0;
}

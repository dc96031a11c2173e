// Writes the simulation cache of a map as a build writes it, for the cache fuzzer's seeds: the
// map is built in a folder of its own (a build writes its cache and room lights beside the map),
// and only the cache is kept, in the output folder.
// Usage: SimCacheSeed MAP OUTDIR
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MAP OUTDIR\n", argv[0]);
        return 2;
    }
    Log().SetDebugOutput(false);
    const fs::path out(argv[2]);
    const fs::path work = out / "build";
    std::error_code error;
    fs::remove_all(work, error);
    fs::create_directories(work);
    const fs::path map = work / fs::path(argv[1]).filename();
    fs::copy_file(argv[1], map);
    fs::path cache = map;
    cache.replace_extension(".DKC");
    {
        SceneManager manager;
        VarnekMAPLoader loader(&manager, nullptr);
        std::unique_ptr<SimScene> loaded = loader.LoadScene(FileName(map.string().c_str()));
        if (loaded == nullptr) {
            std::fprintf(stderr, "%s: cannot load %s\n", argv[0], argv[1]);
            return 1;
        }
        SimScene* scene = loaded.get();
        manager.SetScene(std::move(loaded));
        scene->Build(&manager, &loader, FileName(map.string().c_str()), true);
    }
    if (!fs::exists(cache)) {
        std::fprintf(stderr, "%s: the build of %s wrote no cache\n", argv[0], argv[1]);
        return 1;
    }
    fs::rename(cache, out / cache.filename());
    fs::remove_all(work);
    return 0;
}

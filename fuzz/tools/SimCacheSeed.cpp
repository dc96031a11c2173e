// Writes a file that a build of a map writes beside it, for a fuzzer's seeds: the simulation cache
// (extension DKC, the default) or the room light file (rlv). The map is built in a folder of its
// own with the light dump that lies beside it, as a level is, and only the file asked for is
// kept, in the output folder.
// Usage: SimCacheSeed MAP OUTDIR [EXTENSION]
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s MAP OUTDIR [EXTENSION]\n", argv[0]);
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
    const fs::path dump = fs::path(argv[1]).replace_extension(".dmp");
    if (fs::exists(dump))
        fs::copy_file(dump, fs::path(map).replace_extension(".dmp"));
    fs::path kept = map;
    kept.replace_extension(std::string(".") + (argc == 4 ? argv[3] : "DKC"));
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
    if (!fs::exists(kept)) {
        std::fprintf(stderr, "%s: the build of %s wrote no %s\n", argv[0], argv[1], kept.filename().c_str());
        return 1;
    }
    fs::rename(kept, out / kept.filename());
    fs::remove_all(work);
    return 0;
}

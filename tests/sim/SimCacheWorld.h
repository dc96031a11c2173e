#pragma once

// What the simulation-cache suites share: one load of a map through the build, and the
// comparison of two worlds that both roads (map and cache) must agree on.
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/FileName.h"
#include "tests/support/LogCapture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace simcachetest {

namespace fs = std::filesystem;

inline constexpr const char* kMapLine = "SimScene::Build() - Loading room data from .MAP\n";

bool HasLine(const std::vector<std::string>& lines, const std::string& part);
fs::path CacheOf(const fs::path& map);
// Everything both roads must agree on, field by field, room by room.
void ExpectSameWorld(SimScene& a, SimScene& b);

// One load of a map: a loader, a scene manager holding the scene, and the build's log.
struct Load {
    explicit Load(const fs::path& map) : path(map.string()) {
        auto loaded = loader.LoadScene(FileName(path.c_str()));
        if (loaded == nullptr)
            return;
        scene = loaded.get();
        manager.SetScene(std::move(loaded));
        qvtest::LogCapture capture;
        scene->Build(&manager, &loader, FileName(path.c_str()), true);
        log = capture.Lines();
    }
    bool FromMap() const { return HasLine(log, kMapLine); }

    std::string path;
    SceneManager manager;
    VarnekMAPLoader loader{&manager, nullptr};
    SimScene* scene = nullptr;
    std::vector<std::string> log;
};

} // namespace simcachetest

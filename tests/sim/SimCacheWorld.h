#pragma once

// What the simulation-cache suites share: one load of a map through the build, and the
// comparison of two worlds that both roads (map and cache) must agree on.
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/ByteWriter.h"
#include "foundation/FileName.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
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

// The cache file the load's scene writes, header included.
inline std::string CacheBytes(Load& load) {
    std::ostringstream out(std::ios::binary);
    ByteWriter writer(out);
    writer.Write(SimScene::kCacheVersion);
    writer.Write<uint32_t>(0);
    EXPECT_TRUE(load.scene->WriteCache(&load.manager, out));
    return out.str();
}

// Maps in a folder of the test's own, so that caches written beside them never reach the shared
// data tree.
class MapFolderTest : public ::testing::Test {
protected:
    // A copy of the sample map.
    fs::path CopySample() {
        const fs::path map = dir / "sample.map";
        fs::copy_file(qvtest::SampleDataDir() / "data" / "map" / "sample.map", map,
                      fs::copy_options::overwrite_existing);
        return map;
    }
    // A level of `rooms` rooms in a line, from the sample-data generator.
    fs::path Generated(int rooms) {
        const fs::path map = dir / ("line" + std::to_string(rooms) + ".map");
        const std::string command = qvtest::Quoted(qvtest::Python3()) + ' ' +
                                    qvtest::Quoted(qvtest::SourceDir() / "sampledata" / "generate_level.py") +
                                    ' ' + qvtest::Quoted(map) + ' ' + std::to_string(rooms);
        EXPECT_EQ(qvtest::RunCommand(command), 0) << command;
        return map;
    }

    qvtest::TempDir dir;
};

} // namespace simcachetest

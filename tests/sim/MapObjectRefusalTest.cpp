// A map whose object list holds a damaged entry fails the load whole: no object read before the
// damaged entry stays in the scene manager (what it held before the load does), and the refusal
// names the map and the entry.
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimProp.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/FileName.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void PutU32(std::string& bytes, size_t at, uint32_t value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

uint32_t GetU32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The sample map's fourth object entry, "04_shelf" (chunk 17), after three entries the scene
// manager takes: where its header starts and where its body starts.
struct Entry {
    size_t header = 0;
    size_t body = 0;
};

Entry FindShelf(const std::string& map) {
    const std::string name("04_shelf\0", 9);
    const size_t at = map.find(name);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(map.find(name, at + 1), std::string::npos);
    Entry entry;
    // Header: body size, chunk id, the name's count word, the name.
    entry.header = at - 12;
    entry.body = at + name.size();
    EXPECT_EQ(GetU32(map, entry.header + 4), 17u);
    EXPECT_EQ(GetU32(map, entry.header + 8), 9u);
    return entry;
}

TEST(MapObjectRefusal, ADamagedObjectEntryLeavesNoObjectBehindAndNamesTheMapAndTheEntry) {
    qvtest::TempDir dir;
    const std::string good = qvtest::ReadFileBytes(qvtest::SampleDataDir() / "data" / "map" / "sample.map");
    const Entry shelf = FindShelf(good);
    const uint32_t bodySize = GetU32(good, shelf.header);

    struct Case {
        const char* name;
        size_t at;
        std::string with;
        const char* entry; // how the log line names the entry
    };
    std::string huge(4, '\0');
    PutU32(huge, 0, 0x7FFFFFF0u);
    std::string longerThanBody(4, '\0');
    PutU32(longerThanBody, 0, bodySize + 1);
    const std::vector<Case> cases = {
        {"entry size beyond the map", shelf.header, huge, "object entry 4 (04_shelf)"},
        {"model name longer than the entry", shelf.body, longerThanBody, "object entry 4 (04_shelf)"},
        {"entry name beyond the map", shelf.header + 8, huge, "object entry 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        bytes.replace(c.at, c.with.size(), c.with);
        const std::filesystem::path map = dir / "damaged.map";
        qvtest::WriteFileBytes(map, bytes);

        qvtest::LogCapture log;
        SceneManager manager;
        // An object the manager held before the load, named like the map's first: it stays.
        auto* before = new SimProp("1_crate");
        ASSERT_TRUE(manager.AddObject("1_crate", before));
        VarnekMAPLoader loader(&manager, nullptr);
        EXPECT_EQ(loader.LoadScene(FileName(map.string().c_str())), nullptr);
        EXPECT_EQ(manager.GetObjectCount(), 1);
        EXPECT_EQ(manager.GetObject(0), before);
        EXPECT_EQ(manager.FindObject("1_crate"), before);
        for (const char* earlier : {"2_door", "3_table"})
            EXPECT_EQ(manager.FindObject(earlier), nullptr) << earlier;
        const std::vector<std::string> lines = log.Lines();
        const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("VarnekMAPLoader") != std::string::npos &&
                   line.find(map.string()) != std::string::npos && line.find(c.entry) != std::string::npos;
        });
        EXPECT_TRUE(named) << ::testing::PrintToString(lines);
    }

    // The good control: every object the list holds for the scene manager.
    const std::filesystem::path map = dir / "sample.map";
    qvtest::WriteFileBytes(map, good);
    qvtest::LogCapture log;
    SceneManager manager;
    VarnekMAPLoader loader(&manager, nullptr);
    auto scene = loader.LoadScene(FileName(map.string().c_str()));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(manager.GetObjectCount(), 7);
    EXPECT_NE(manager.FindObject("04_shelf"), nullptr);
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("object entry"), std::string::npos) << line;
}

} // namespace

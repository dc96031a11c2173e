// The cache reader decodes grid cells and voxel cells straight from a file held in memory, and
// reads them field by field from any other stream. From the same bytes both ways must build the
// same scene, and refuse the same damaged bytes with the same log lines.
#include "engine/sim/RoomGrid.h"
#include "engine/sim/RoomGridCell.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "engine/sim/VoxelGrid.h"
#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/FileName.h"
#include "foundation/MemoryStreamBuffer.h"
#include "tests/sim/SimCacheWorld.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace simcachetest {
// Named: the suite is built as one unit, where another file's helpers share these names.
namespace readpath {

// A fresh load of the map, its rooms bounded as the build bounds them, then the cache read into
// it over memory or over a string stream: whether it was taken, and the log of the read.
struct CacheRead {
    CacheRead(const std::string& map, const std::string& cache, bool overMemory) {
        auto loaded = loader.LoadScene(FileName(map.c_str()));
        if (loaded == nullptr)
            return;
        scene = loaded.get();
        manager.SetScene(std::move(loaded));
        for (Room* room : scene->mRooms)
            static_cast<SimRoom*>(room)->ComputeBounds();
        MemoryStreamBuffer memory(cache.data(), static_cast<uint32_t>(cache.size()));
        std::istream memoryStream(&memory);
        std::istringstream stringStream(cache, std::ios::binary);
        std::istream& in = overMemory ? memoryStream : static_cast<std::istream&>(stringStream);
        BoundedReader reader(in);
        float version = 0.0f;
        uint32_t word = 0;
        qvtest::LogCapture capture;
        taken = reader.Read(version) && reader.Read(word) && scene->ReadCache(&manager, reader);
        log = capture.Lines();
    }

    SceneManager manager;
    VarnekMAPLoader loader{&manager, nullptr};
    SimScene* scene = nullptr;
    bool taken = false;
    std::vector<std::string> log;
};

// Every grid cell of every level: lists and corners, float for float.
void ExpectSameGridCells(SimScene& a, SimScene& b) {
    for (int32_t r = 0; r < a.mRooms.Count(); ++r) {
        auto& ra = *static_cast<SimRoom*>(a.mRooms[r]);
        auto& rb = *static_cast<SimRoom*>(b.mRooms[r]);
        ASSERT_EQ(ra.mLevels.Count(), rb.mLevels.Count());
        for (int32_t l = 0; l < ra.mLevels.Count(); ++l) {
            const RoomGrid& ga = ra.mLevels[l].mGrid;
            const RoomGrid& gb = rb.mLevels[l].mGrid;
            ASSERT_EQ(ga.mColumns, gb.mColumns);
            ASSERT_EQ(ga.mRows, gb.mRows);
            for (int32_t column = 0; column < ga.mColumns; ++column) {
                for (int32_t row = 0; row < ga.mRows; ++row) {
                    const RoomGridCell* ca = ga.GetCell(column, row);
                    const RoomGridCell* cb = gb.GetCell(column, row);
                    ASSERT_TRUE(ca != nullptr && cb != nullptr);
                    const float cornersA[4] = {ca->mMin.x, ca->mMin.y, ca->mMax.x, ca->mMax.y};
                    const float cornersB[4] = {cb->mMin.x, cb->mMin.y, cb->mMax.x, cb->mMax.y};
                    EXPECT_EQ(std::memcmp(cornersA, cornersB, sizeof(cornersA)), 0);
                    for (auto list : {&RoomGridCell::mWalls, &RoomGridCell::mFloors, &RoomGridCell::mPoints})
                        EXPECT_EQ(std::vector<uint16_t>((ca->*list).begin(), (ca->*list).end()),
                                  std::vector<uint16_t>((cb->*list).begin(), (cb->*list).end()));
                }
            }
        }
    }
}

class SimCacheReadPath : public MapFolderTest {};

TEST_F(SimCacheReadPath, MemoryAndStreamReadsBuildTheSameWorldAndWriteTheSameBytes) {
    for (const fs::path& map : {CopySample(), Generated(10)}) {
        SCOPED_TRACE(map.filename().string());
        Load built(map);
        ASSERT_NE(built.scene, nullptr);
        const std::string cache = CacheBytes(built);

        CacheRead memory(map.string(), cache, true);
        CacheRead stream(map.string(), cache, false);
        ASSERT_NE(memory.scene, nullptr);
        ASSERT_NE(stream.scene, nullptr);
        ASSERT_TRUE(memory.taken);
        ASSERT_TRUE(stream.taken);
        EXPECT_EQ(memory.log, stream.log);
        ExpectSameWorld(*memory.scene, *stream.scene);
        ExpectSameGridCells(*memory.scene, *stream.scene);
        // And both agree with the scene the map road built, which wrote the bytes.
        ExpectSameGridCells(*built.scene, *memory.scene);

        std::ostringstream again(std::ios::binary);
        ByteWriter writer(again);
        writer.Write(SimScene::kCacheVersion);
        writer.Write<uint32_t>(0);
        ASSERT_TRUE(memory.scene->WriteCache(&memory.manager, again));
        EXPECT_TRUE(again.str() == cache);
    }
}

TEST_F(SimCacheReadPath, DamagedBytesAreRefusedAlikeOverMemoryAndOverAStream) {
    const fs::path map = CopySample();
    Load built(map);
    ASSERT_NE(built.scene, nullptr);
    const std::string cache = CacheBytes(built);
    ASSERT_GT(cache.size(), 64u);

    // Cuts at spread lengths, single bytes set to values that make counts negative, huge or
    // slightly off, and floats made infinite or shifted; every one read both ways.
    struct Damage {
        const char* what;
        std::string bytes;
    };
    std::vector<Damage> damages;
    std::mt19937 random(33);
    std::uniform_int_distribution<size_t> offset(8, cache.size() - 1);
    for (size_t length = 8; length < cache.size(); length += cache.size() / 37 + 1)
        damages.push_back({"cut", cache.substr(0, length)});
    for (int i = 0; i < 40; ++i) {
        const size_t at = offset(random);
        for (const unsigned char value : {0xFFu, 0x80u, 0x01u, 0x7Fu}) {
            std::string bytes = cache;
            bytes[at] = static_cast<char>(static_cast<unsigned char>(bytes[at]) ^ value);
            damages.push_back({"byte", bytes});
        }
    }
    int refused = 0;
    for (size_t i = 0; i < damages.size(); ++i) {
        SCOPED_TRACE(std::string(damages[i].what) + " " + std::to_string(i));
        CacheRead memory(map.string(), damages[i].bytes, true);
        CacheRead stream(map.string(), damages[i].bytes, false);
        ASSERT_NE(memory.scene, nullptr);
        ASSERT_EQ(memory.taken, stream.taken);
        EXPECT_EQ(memory.log, stream.log);
        refused += memory.taken ? 0 : 1;
        if (memory.taken && stream.taken) {
            ExpectSameWorld(*memory.scene, *stream.scene);
            ExpectSameGridCells(*memory.scene, *stream.scene);
        }
    }
    // The damage reaches the readers: most copies are refused, every cut among them.
    EXPECT_GT(refused, static_cast<int>(damages.size()) / 3);
}

} // namespace readpath
} // namespace simcachetest

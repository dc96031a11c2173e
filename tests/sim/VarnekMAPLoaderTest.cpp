/*
 * Tests for VarnekMAPLoader that build map byte streams from ByteBuilder pieces, then drive
 * LoadSceneBytes, LoadSimData, FindChunk, ReadRoomHeader and SimScene::Build over them. Each chunk
 * is framed as a body-size word, an id word and a counted name, followed by the body.
 * LoadSceneBytes must run first, reading the tag, the header word and the lists up to and
 * including the object list. LoadSimData and FindChunk then read on from where that stream
 * stopped. The fixture keeps the bytes in a member so that they outlive the load call while these
 * later reads use them.
 */
#include "engine/sim/VarnekMAPLoader.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimProp.h"
#include "engine/sim/SimScene.h"
#include "foundation/BoundedReader.h"
#include "foundation/FileName.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using qvtest::ByteBuilder;

// A chunk: its header (size of the body, id, name) and the body.
ByteBuilder Chunk(uint32_t id, const char* name, const ByteBuilder& body) {
    // The size word counts only the body, not the id or the name. For example, Chunk(11, "Rooms",
    // U32(0)) writes a size of 4.
    return ByteBuilder().U32(static_cast<uint32_t>(body.Size())).U32(id).Text(name).Append(body);
}

ByteBuilder PropBody(const char* model, float x, float y, float z) {
    // The body is the counted model name followed by twelve floats: an identity 3x3 matrix and
    // then the position. That is 48 bytes after the name.
    return ByteBuilder().Text(model).F32s({1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z});
}

// A map without rooms: tag, header word, empty material, geometry, portal and light lists, and
// the object list given.
ByteBuilder SceneChunks(const std::vector<ByteBuilder>& objects, const char* tag = "BeginMap v2.1") {
    ByteBuilder map;
    // The header word comes straight after the tag; the object test reads it back as mHeaderWord.
    map.Text(tag).U32(0x5A5A0001);
    map.Append(Chunk(8, "Materials", ByteBuilder().U32(0)));
    map.Append(Chunk(7, "Geometry", ByteBuilder().U32(0)));
    // The portal and light lists are written by hand, in the same framing that Chunk uses: a size
    // of 4, the id, the name and a zero count.
    map.U32(4).U32(9).Text("Portals").U32(0);
    map.U32(4).U32(13).Text("Lights").U32(0);
    ByteBuilder list;
    list.U32(static_cast<uint32_t>(objects.size()));
    for (const ByteBuilder& object : objects)
        list.Append(object);
    // The object list's size covers its count word and every object chunk, so a reader that skips
    // the list by its size lands on whatever is appended after it.
    map.U32(static_cast<uint32_t>(list.Size())).U32(10).Text("Objects").Append(list);
    return map;
}

ByteBuilder RoomList(uint32_t count) {
    return Chunk(11, "Rooms", ByteBuilder().U32(count));
}

ByteBuilder TransitionLines() {
    return Chunk(34, "Lines",
                 ByteBuilder()
                     .U32(2)
                     .Text("stairs_a")
                     .F32s({1, 2, 3, 4, 5, 6})
                     .Text("ladder_b")
                     .F32s({7, 8, 9, 10, 11, 12}));
}

ByteBuilder PlanningLevels() {
    // The body word 0xABCD is read back after FindChunk(24) to show that the reader stands just
    // past this chunk's header.
    return Chunk(24, "Planning", ByteBuilder().U32(0xABCD));
}

ByteBuilder Other(uint32_t id) {
    // The nine filler bytes must be skipped by the header's size word for the reads after this
    // chunk to line up.
    return Chunk(id, "Other", ByteBuilder().Fill(9, 0x11));
}

class MapFixture : public ::testing::Test {
protected:
    // Each call replaces mBytes, so a scene from an earlier Load must not be read on after a later
    // one.
    std::unique_ptr<SimScene> Load(const ByteBuilder& map) {
        mBytes = map.Str();
        return loader.LoadSceneBytes(mBytes.data(), static_cast<uint32_t>(mBytes.size()));
    }
    std::string mBytes;
    SceneManager manager;
    VarnekMAPLoader loader{&manager, nullptr};
};

// The tag passes when it holds "BeginMap" anywhere and ends with "v2.1". "xxBeginMapyyv2.1"
// passes; a trailing "x", a missing "Begin" or "v2.0" fails.
TEST_F(MapFixture, TheTagMustHoldBeginMapAndEndWithTheVersion) {
    struct Case {
        const char* tag;
        bool ok;
    };
    const Case cases[] = {
        {"BeginMap v2.1", true}, {"xxBeginMapyyv2.1", true}, {"BeginMap v2.1x", false},
        {"Map v2.1", false},     {"BeginMap v2.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(Load(SceneChunks({}, c.tag)) != nullptr, c.ok);
    }
}

// Chunks 14, 16 and 20 become objects, with kinds 5, 6 and 7. Chunks 22 and 21 are skipped. The
// door's six trailing bytes show that extra body bytes are stepped over.
TEST_F(MapFixture, ObjectChunksFourteenToTwentyBecomeSceneManagerObjects) {
    const std::vector<ByteBuilder> objects = {
        Chunk(14, "3_crate", PropBody("NONE", 1, 2, 3)),
        Chunk(16, "07_door", PropBody("NONE", 4, 5, 6).Fill(6, 0)),
        Chunk(22, "5_skipped", ByteBuilder().Fill(17, 0x33)),
        Chunk(20, "chair", PropBody("NONE", 0, 0, 0)),
        Chunk(21, "8_not_an_object_here", PropBody("NONE", 0, 0, 0)),
    };
    auto scene = Load(SceneChunks(objects).Append(RoomList(0)).Append(TransitionLines()));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetName(), "Scene0");
    EXPECT_EQ(scene->mHeaderWord, 0x5A5A0001u);
    ASSERT_EQ(manager.GetObjectCount(), 3);
    struct Expected {
        const char* name;
        const char* room;
        int32_t kind;
    };
    // The room name is the number before the first underscore, without leading zeros: "07_door"
    // gives "7". A name without that prefix, such as "chair", gets "NONE".
    const Expected expected[] = {{"3_crate", "3", 5}, {"07_door", "7", 6}, {"chair", "NONE", 7}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        auto* prop = dynamic_cast<SimProp*>(manager.GetObject(i));
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->GetName(), expected[i].name);
        EXPECT_EQ(prop->GetRoomName(), expected[i].room);
        EXPECT_EQ(prop->GetKind(), expected[i].kind);
    }
    // The stream stands after the object list: the room list follows.
    EXPECT_TRUE(loader.LoadSimData(scene.get()));
}

// With no SceneManager, the object chunk is skipped by its size, so the stream still stands at the
// room list and FindChunk(11) finds it.
TEST_F(MapFixture, WithoutASceneManagerObjectChunksAreSkipped) {
    VarnekMAPLoader alone(nullptr, nullptr);
    const std::string bytes =
        SceneChunks({Chunk(14, "3_crate", PropBody("NONE", 1, 2, 3))}).Append(RoomList(0)).Str();
    auto scene = alone.LoadSceneBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(alone.FindChunk(11));
}

TEST_F(MapFixture, AnObjectBodyShorterThanItsNameAndPlacementFailsTheLoad) {
    // The header says 30 bytes: the name's count word and bytes (9) and the matrix (48) do not fit.
    ByteBuilder shortObject;
    // The declared size of 30 is less than the name and placement need. The load returns null and
    // adds no object to the manager.
    shortObject.U32(30).U32(14).Text("1_box").Append(PropBody("NONE", 0, 0, 0));
    EXPECT_EQ(Load(SceneChunks({shortObject})), nullptr);
    EXPECT_EQ(manager.GetObjectCount(), 0);
    // The good control.
    EXPECT_NE(Load(SceneChunks({Chunk(14, "1_box", PropBody("NONE", 0, 0, 0))})), nullptr);
}

// The room list, the transition lines and the planning levels are found by a forward search,
// whatever lies between them; one that lies before an earlier one is not found.
TEST_F(MapFixture, ChunksAfterTheObjectListAreFoundOnlyInReadingOrder) {
    // simData is LoadSimData's expected result. planning says whether FindChunk(24) still succeeds
    // afterwards. logLine, when set, is the expected last log line.
    struct Case {
        const char* order;
        std::vector<ByteBuilder> chunks;
        bool simData;
        bool planning;
        const char* logLine;
    };
    const Case cases[] = {
        {"11 34 24", {RoomList(0), TransitionLines(), PlanningLevels()}, true, true, nullptr},
        {"others between",
         {Other(50), RoomList(0), Other(22), TransitionLines(), Other(3), PlanningLevels()},
         true,
         true,
         nullptr},
        {"24 34 11",
         {PlanningLevels(), TransitionLines(), RoomList(0)},
         false,
         false,
         "VarnekMAPLoader: Couldn't find TransitionLine List ID\n"},
        {"11 24 34", {RoomList(0), PlanningLevels(), TransitionLines()}, true, false, nullptr},
        {"34 11 24",
         {TransitionLines(), RoomList(0), PlanningLevels()},
         false,
         false,
         "VarnekMAPLoader: Couldn't find TransitionLine List ID\n"},
        {"no room list",
         {TransitionLines(), PlanningLevels()},
         false,
         false,
         "VarnekMAPLoader: Couldn't find Room List ID\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        ByteBuilder map = SceneChunks({});
        for (const ByteBuilder& chunk : c.chunks)
            map.Append(chunk);
        // A fresh loader for each case, so each search starts on its own stream.
        VarnekMAPLoader reader(&manager, nullptr);
        const std::string bytes = map.Str();
        auto scene = reader.LoadSceneBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_NE(scene, nullptr);
        // The capture starts after the scene load, so it holds only the lines logged by
        // LoadSimData.
        qvtest::LogCapture log;
        EXPECT_EQ(reader.LoadSimData(scene.get()), c.simData);
        if (c.logLine) {
            ASSERT_FALSE(log.Lines().empty());
            EXPECT_EQ(log.Lines().back(), c.logLine);
        }
        if (c.simData) {
            // Each transition line is a name and six floats; ladder_b's sixth float, 12, lands in
            // mEndB.z.
            ASSERT_EQ(scene->GetMapTransitionLines().size(), 2u);
            EXPECT_EQ(scene->GetMapTransitionLines()[1].mName, "ladder_b");
            EXPECT_EQ(scene->GetMapTransitionLines()[1].mEndB.z, 12.0f);
        }
        EXPECT_EQ(reader.FindChunk(24), c.planning);
        if (c.planning) {
            uint32_t body = 0;
            // After FindChunk(24) the reader stands at the planning body, so its next word is
            // 0xABCD.
            ASSERT_TRUE(reader.GetReader()->Read(body));
            EXPECT_EQ(body, 0xABCDu);
        }
    }
}

// A room entry is an id word of 12 and a counted name. The name "Version" is followed by a version
// word and then the real name. An entry id of 13 fails the header read. A count larger than the
// bytes left is refused before any entry is read.
TEST_F(MapFixture, RoomListFaultsAreLoggedWithTheirOwnLines) {
    struct Case {
        const char* what;
        ByteBuilder roomList;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a room the map does not have",
         Chunk(11, "Rooms", ByteBuilder().U32(1).U32(12).Text("5").Fill(20, 0)),
         {" LoadSimRooms: room count 1\n", "VarnekMAPLoader ERROR: Room 5 in room list but not in map\n"}},
        {"a versioned room the map does not have",
         Chunk(11, "Rooms", ByteBuilder().U32(1).U32(12).Text("Version").U32(2).Text("9").Fill(20, 0)),
         {" LoadSimRooms: room count 1\n", "VarnekMAPLoader ERROR: Room 9 in room list but not in map\n"}},
        {"a room entry of another id",
         Chunk(11, "Rooms", ByteBuilder().U32(1).U32(13).Text("5").Fill(20, 0)),
         {" LoadSimRooms: room count 1\n", "VarnekMapLoader: Failed to read room header for room\n"}},
        {"a room count the map cannot hold",
         Chunk(11, "Rooms", ByteBuilder().U32(0x7FFFFFFF).U32(12)),
         {" LoadSimRooms: room count 2147483647\n",
          "VarnekMAPLoader: Room list of 2147483647 rooms does not fit in the map\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto scene = Load(SceneChunks({}).Append(c.roomList).Append(TransitionLines()));
        ASSERT_NE(scene, nullptr);
        // The expected lines are compared whole and in order, so an extra log line fails the case.
        qvtest::LogCapture log;
        EXPECT_FALSE(loader.LoadSimData(scene.get()));
        EXPECT_EQ(log.Lines(), c.lines);
    }
}

// The count 0x10000000, or 268435456, is refused against the bytes left, before any line is read,
// so no line is stored.
TEST_F(MapFixture, ALyingTransitionLineCountFailsWithoutReadingOn) {
    auto scene =
        Load(SceneChunks({}).Append(RoomList(0)).Append(Chunk(34, "Lines", ByteBuilder().U32(0x10000000))));
    ASSERT_NE(scene, nullptr);
    qvtest::LogCapture log;
    EXPECT_FALSE(loader.LoadSimData(scene.get()));
    EXPECT_TRUE(scene->GetMapTransitionLines().empty());
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back(),
              "VarnekMAPLoader: Transition line list of 268435456 lines does not fit in the map\n");
}

TEST_F(MapFixture, LoadSimDataWithoutASceneIsLogged) {
    qvtest::LogCapture log;
    EXPECT_FALSE(loader.LoadSimData(nullptr));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "#################### Bad Scene ############################\n");
}

// ReadRoomHeader sets version to 0 when no "Version" entry comes first, overwriting the 99. The
// third call fails because the bytes have run out.
TEST_F(MapFixture, ReadRoomHeaderTakesTheVersionBeforeTheRealName) {
    auto scene = Load(SceneChunks({})
                          .Append(ByteBuilder().U32(12).Text("Version").U32(3).Text("42"))
                          .Append(ByteBuilder().U32(12).Text("17")));
    ASSERT_NE(scene, nullptr);
    String name;
    uint32_t version = 99;
    ASSERT_TRUE(loader.ReadRoomHeader(name, version));
    EXPECT_EQ(name, "42");
    EXPECT_EQ(version, 3u);
    ASSERT_TRUE(loader.ReadRoomHeader(name, version));
    EXPECT_EQ(name, "17");
    EXPECT_EQ(version, 0u);
    EXPECT_FALSE(loader.ReadRoomHeader(name, version));
}

TEST_F(MapFixture, BuildReadsTheRoomDataAndLogsOnlyWhatRuns) {
    auto owned = Load(SceneChunks({Chunk(16, "4_door", PropBody("NONE", 0, 0, 0))})
                          .Append(RoomList(0))
                          .Append(TransitionLines()));
    ASSERT_NE(owned, nullptr);
    SimScene* scene = owned.get();
    // The manager takes ownership of the scene; the raw pointer kept above stays valid only while
    // the manager holds it.
    manager.SetScene(std::move(owned));
    qvtest::LogCapture log;
    // The path names no file, so Build works only from the loaded map data. The logged lines show
    // which steps ran.
    scene->Build(&manager, &loader, FileName("/nonexistent/level.map"), true);
    // Without rooms no map line finds its levels; the portal lines, floor plans and icons come
    // after, on the map road.
    const std::vector<std::string>& lines = log.Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "SimScene::Build() - Loading room data from .MAP\n");
    EXPECT_EQ(lines[1], " LoadSimRooms: room count 0\n");
    for (int i = 0; i < 2; ++i) {
        const std::string line = lines[static_cast<std::size_t>(2 + i)];
        const std::string start = std::string("SIMSCENE ERROR: TransitionLine ") +
                                  (i == 0 ? "stairs_a" : "ladder_b") +
                                  " cannot find a point on one of its levels: point <";
        EXPECT_EQ(line.substr(0, start.size()), start);
        EXPECT_NE(line.find("> bad point <"), std::string::npos);
        // Each transition-line error ends with "> bad" and a newline, the last six characters of
        // the line.
        EXPECT_EQ(line.substr(line.size() - 6), "> bad\n");
    }
    EXPECT_EQ(lines[4], "SimScene::Build() - Creating transition lines\n");
    // No transition line is created, although both map lines are still held by the scene.
    EXPECT_EQ(scene->GetTransitionLineCount(), 0);
    EXPECT_EQ(scene->GetMapTransitionLines().size(), 2u);
    // No room "4" exists: the door stays out of every room.
    EXPECT_EQ(manager.GetObject(0)->GetRoom(), nullptr);
}

} // namespace

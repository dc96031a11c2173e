/*
 * Tests MAPLoader on a sample map checked against its expected-values data, on small byte edits of
 * that map, and on generated maps of rooms in a line. An edit finds an encoded name in the bytes
 * and overwrites a 4-byte value at a fixed offset from it. A chunk's id sits 4 bytes before its
 * name, and a portal's point count, corners and two room numbers follow its name. Each load runs
 * with the log captured, so a failure is judged both by whether a scene comes back and by the text
 * logged. Further tests cover the header tag, room numbers taken from object names, forward-only
 * chunk search, every truncation, random bit flips and the portal walk that gathers visible rooms.
 */
#include "engine/scene/MAPLoader.h"

#include "engine/scene/Actor.h"
#include "engine/scene/ChunkHeader.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/Portal.h"
#include "engine/scene/Room.h"
#include "engine/scene/SceneLight.h"
#include "foundation/BoundedReader.h"
#include "foundation/FileName.h"
#include "renderer/Camera.h"
#include "tests/scene/SceneRecorder.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::filesystem::path SampleMap() {
    return qvtest::SampleDataDir() / "data" / "map" / "sample.map";
}

std::string SampleBytes() {
    return qvtest::ReadFileBytes(SampleMap());
}

std::string Joined(const qvtest::LogCapture& log) {
    std::string out;
    for (const std::string& line : log.Lines())
        out += line;
    return out;
}

struct Loaded {
    std::unique_ptr<MapScene> scene;
    std::string log;
};

// Loads from memory. The capture lives only for this call, so the returned log holds just this
// load's lines.
Loaded LoadBytes(const std::string& bytes) {
    std::istringstream stream(bytes);
    qvtest::LogCapture capture;
    MAPLoader loader;
    Loaded out;
    out.scene = loader.LoadMapStream(stream);
    out.log = Joined(capture);
    return out;
}

std::string U32Bytes(uint32_t v) {
    return qvtest::ByteBuilder().U32(v).Str();
}

std::string StringBytes(const char* text) {
    return qvtest::ByteBuilder().Text(text).Str();
}

// Replaces the only occurrence of from; the test fails when there is not exactly one.
std::string ReplaceOnce(std::string bytes, const std::string& from, const std::string& to) {
    // When from is missing, the bytes come back unchanged and the failed expectation marks the
    // test.
    const std::size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(bytes.find(from, at + 1), std::string::npos);
    if (at != std::string::npos)
        bytes.replace(at, from.size(), to);
    return bytes;
}

// A portal entry's fields after its name: point count, corners, room A, room B.
std::size_t PortalFields(const std::string& bytes, const char* name) {
    // Past the name come a 4-byte count and four corners of three floats (48 bytes), so the first
    // room is at +52 and the second at +56.
    const std::string text = StringBytes(name);
    return bytes.find(text) + text.size();
}

void PatchU32(std::string& bytes, std::size_t at, uint32_t value) {
    // Overwrites exactly four bytes, the width of one encoded U32, so the file length and every
    // later offset stay put.
    bytes.replace(at, 4, U32Bytes(value));
}

std::vector<float> Floats(const std::vector<double>& values) {
    return std::vector<float>(values.begin(), values.end());
}

std::vector<float> Floats(const Vector3& v) {
    return {v.x, v.y, v.z};
}

std::vector<float> Floats(const Colour& a, const Colour& b, const Colour& c) {
    return {a.r, a.g, a.b, a.a, b.r, b.g, b.b, b.a, c.r, c.g, c.b, c.a};
}

const char* RoomName(const Room* room) {
    // A room is named by its geometry. A null room or null geometry gives "", which matches an
    // expected empty name such as an actor with no room.
    return room != nullptr && room->mGeometry != nullptr ? room->mGeometry->GetName().Text() : "";
}

void ExpectLight(const SceneLight& light, const qvtest::JsonValue& expected) {
    SCOPED_TRACE(expected["name"].Text());
    // Floats are compared exactly. Expected doubles are narrowed to float first, so values stored
    // as floats match bit for bit.
    EXPECT_STREQ(light.mName.Text(), expected["name"].Text().c_str());
    EXPECT_EQ(light.mKind, expected["kind"].Integer());
    EXPECT_EQ(Floats(light.mDirection), Floats(expected["direction"].Numbers()));
    EXPECT_EQ(Floats(light.mPosition), Floats(expected["position"].Numbers()));
    EXPECT_EQ((std::vector<float>{light.mConeAngle, light.mConeSin2, light.mConeCos2}),
              Floats(expected["cone"].Numbers()));
    EXPECT_EQ((std::vector<float>{light.mAttenuation[0], light.mAttenuation[1], light.mAttenuation[2]}),
              Floats(expected["attenuation"].Numbers()));
    EXPECT_EQ(light.mRange, static_cast<float>(expected["range"].Number()));
    EXPECT_EQ(Floats(light.mAmbient, light.mDiffuse, light.mSpecular), Floats(expected["colours"].Numbers()));
    EXPECT_EQ((std::vector<float>{light.mOrientation.x, light.mOrientation.y, light.mOrientation.z,
                                  light.mOrientation.w}),
              Floats(expected["orientation"].Numbers()));
    EXPECT_EQ(light.mOn, expected["on"].Integer());
}

} // namespace

TEST(MAPLoader, SampleLevelGivesTheGeneratorsRoomsPortalsLightsAndActors) {
    const qvtest::JsonValue expected = qvtest::ExpectedValues(SampleMap());
    qvtest::LogCapture capture;
    MAPLoader loader;
    std::unique_ptr<MapScene> scene = loader.LoadMap(FileName(SampleMap().c_str()), false);
    ASSERT_NE(scene, nullptr) << Joined(capture);

    const std::vector<std::string> roomNames = expected["room_names"].Texts();
    ASSERT_EQ(scene->mRooms.Count(), static_cast<int32_t>(roomNames.size()));
    for (int32_t i = 0; i < scene->mRooms.Count(); ++i) {
        const std::string& name = roomNames[static_cast<size_t>(i)];
        SCOPED_TRACE(name);
        const Room& room = *scene->mRooms[i];
        EXPECT_STREQ(RoomName(&room), name.c_str());
        EXPECT_EQ(room.mScene, scene.get());
        const BoundingBox& box = room.mGeometry->mVertexBox;
        EXPECT_EQ(Floats(box.min), Floats(expected["room_" + name + "_min"].Numbers()));
        EXPECT_EQ(Floats(box.max), Floats(expected["room_" + name + "_max"].Numbers()));
        // Maps each of the room's portal pointers to its index in the scene's portal table, so the
        // room's list can be compared as numbers.
        std::vector<int64_t> portals;
        for (const Portal* portal : room.mPortals) {
            for (int32_t k = 0; k < scene->mPortals.Count(); ++k) {
                if (scene->mPortals[k] == portal)
                    portals.push_back(k);
            }
        }
        EXPECT_EQ(portals, expected["room_portals"][name].Integers());
    }

    const std::vector<std::string> portalNames = expected["portal_names"].Texts();
    const qvtest::JsonValue::List portalRooms = expected["portal_rooms"].Items();
    const qvtest::JsonValue::List corners = expected["portal_corners"].Items();
    ASSERT_EQ(scene->mPortals.Count(), static_cast<int32_t>(portalNames.size()));
    for (int32_t i = 0; i < scene->mPortals.Count(); ++i) {
        const Portal& portal = *scene->mPortals[i];
        SCOPED_TRACE(portalNames[static_cast<size_t>(i)]);
        EXPECT_STREQ(portal.mName.Text(), portalNames[static_cast<size_t>(i)].c_str());
        const std::vector<std::string> ends = portalRooms[static_cast<size_t>(i)].Texts();
        EXPECT_STREQ(RoomName(portal.mFirstRoom), ends[0].c_str());
        EXPECT_STREQ(RoomName(portal.mSecondRoom), ends[1].c_str());
        std::vector<float> read;
        for (const Vector3& corner : portal.mCorners) {
            for (float v : Floats(corner))
                read.push_back(v);
        }
        EXPECT_EQ(read, Floats(corners[static_cast<size_t>(i)].Numbers()));
        // The plane runs through the corners; the bounds hold them.
        for (const Vector3& corner : portal.mCorners) {
            // The plane keeps normal·p + d = 0 for each corner within 1e-3. The bounding sphere's
            // radius gets 0.01% slack plus 1e-3 for rounding.
            EXPECT_NEAR(Vector3::Dot(portal.mPlane.normal, corner) + portal.mPlane.d, 0.0f, 1e-3f);
            EXPECT_LE(std::sqrt(DistanceSquared(corner, portal.mBounds.centre)),
                      portal.mBounds.radius * 1.0001f + 1e-3f);
        }
    }

    const std::vector<std::string> lightNames = expected["light_names"].Texts();
    ASSERT_EQ(scene->mLights.Count(), static_cast<int32_t>(lightNames.size()));
    for (int32_t i = 0; i < scene->mLights.Count(); ++i)
        EXPECT_STREQ(scene->mLights[i]->mName.Text(), lightNames[static_cast<size_t>(i)].c_str());
    // The kind-0 light is the scene's ambient light and stays in the light table.
    EXPECT_EQ(scene->mAmbientLight,
              scene->mLights[static_cast<int32_t>(expected["ambient_index"].Integer())]);
    ExpectLight(*scene->mAmbientLight, expected["ambient"]);
    ExpectLight(*scene->mLights[2], expected["lamp"]);
    ExpectLight(*scene->mLights[4], expected["spot"]);
    // Versions 0 and 1 are read and dropped: the lights stay as constructed.
    const SceneLight constructed;
    for (int32_t i : {0, 1}) {
        EXPECT_EQ(scene->mLights[i]->mKind, constructed.mKind);
        EXPECT_EQ(Floats(scene->mLights[i]->mPosition), Floats(constructed.mPosition));
    }

    const qvtest::JsonValue::List actors = expected["actors"].Items();
    ASSERT_EQ(scene->mActors.Count(), static_cast<int32_t>(actors.size()));
    for (int32_t i = 0; i < scene->mActors.Count(); ++i) {
        Actor& actor = *scene->mActors[i];
        const qvtest::JsonValue& want = actors[static_cast<size_t>(i)];
        SCOPED_TRACE(want["name"].Text());
        EXPECT_STREQ(actor.GetName().Text(), want["name"].Text().c_str());
        EXPECT_STREQ(RoomName(actor.GetRoom()), want["room"].Text().c_str());
        EXPECT_NE(actor.GetModel(), nullptr);
        Transform& local = actor.GetLocalTransform();
        EXPECT_EQ(Floats(local.GetPosition()), Floats(want["position"].Numbers()));
        const std::vector<double> scale = want["scale"].Numbers();
        const Vector3& readScale = local.GetScale();
        EXPECT_NEAR(readScale.x, scale[0], 1e-5);
        EXPECT_NEAR(readScale.y, scale[1], 1e-5);
        EXPECT_NEAR(readScale.z, scale[2], 1e-5);
        // A turn about y by the given angle: the rotation's w and y parts.
        const double half = want["degrees"].Number() * M_PI / 360.0;
        const Quaternion& q = local.GetRotation();
        EXPECT_NEAR(std::fabs(q.w), std::fabs(std::cos(half)), 1e-5);
        EXPECT_NEAR(std::fabs(q.y), std::fabs(std::sin(half)), 1e-5);
        EXPECT_NEAR(q.x, 0.0, 1e-5);
        EXPECT_NEAR(q.z, 0.0, 1e-5);
        // An actor placed in a room must not be hidden.
        if (actor.GetRoom() != nullptr) {
            EXPECT_EQ(actor.mHidden, 0);
        }
    }
}

TEST(MAPLoader, TagMustContainBeginMapAndEndWithTheVersion) {
    struct Case {
        const char* tag;
        bool passes;
    };
    // The tag passes when "BeginMap", in that exact case, appears anywhere and "v2.1" ends the
    // text. No space is needed between them, but a split word, lowercase, a trailing character or
    // another version fails.
    const Case cases[] = {
        {"BeginMap v2.1", true},
        {"xxBeginMapxx v2.1", true},
        {"BeginMapv2.1", true},
        {"BeginMap v2.1x", false},
        {"BeginMap v2.0", false},
        {"beginmap v2.1", false},
        {"Begin Map v2.1", false},
        {"v2.1", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        std::istringstream stream(StringBytes(c.tag));
        BoundedReader in(stream);
        MAPLoader loader;
        EXPECT_EQ(loader.CheckHeader(in), c.passes);
    }
}

TEST(MAPLoader, RoomNameOfAnObjectIsTheNumberBeforeItsFirstUnderscore) {
    struct Case {
        const char* name;
        const char* room;
    };
    // The text before the first underscore is read as a signed number. "07" gives "7" and "-4"
    // keeps its sign. No underscore gives "NONE", a prefix without digits gives "0", and a value
    // past the int range is held at 2147483647.
    const Case cases[] = {
        {"07_chair", "7"}, {"3_chair", "3"}, {"12_a_b", "12"}, {"chair", "NONE"},
        {"_x", "0"},       {"ab_c", "0"},    {"-4_x", "-4"},   {"99999999999_x", "2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(MAPLoader::GetRoomName(String(c.name)).Text(), c.room);
    }
}

// A sample map with one thing changed, and what the load must then give.
TEST(MAPLoader, DamagedEntriesFailTheLoadWithTheirOwnLineAndGoodOnesStillLoad) {
    const std::string good = SampleBytes();
    std::string threeCorners = good;
    // The log lines below show door as portal 0 and win as portal 1. Their point counts are set to
    // 3 and 5 where 4 are required.
    PatchU32(threeCorners, PortalFields(good, "door"), 3);
    std::string fiveCorners = good;
    PatchU32(fiveCorners, PortalFields(good, "win"), 5);
    std::string missingRoom = good;
    // Offset +56 is the arch's second room. No room is numbered 7, and that failure logs nothing.
    PatchU32(missingRoom, PortalFields(good, "arch") + 4 + 48 + 4, 7);
    std::string badPortalList = good;
    // Four bytes before a chunk's encoded name is its id, so each list gets an id it does not
    // expect.
    PatchU32(badPortalList, good.find(StringBytes("Portals")) - 4, 99);
    std::string badObjectList = good;
    PatchU32(badObjectList, good.find(StringBytes("Objects")) - 4, 11);
    std::string badLightList = good;
    PatchU32(badLightList, good.find(StringBytes("Lights")) - 4, 12);
    std::string badGeometry = good;
    PatchU32(badGeometry, good.find(StringBytes("Geometry")) - 4, 8);
    std::string lightVersion = good;
    {
        // The Light2_wall entry's header: "Version", its version, then its name.
        const std::string name = StringBytes("Light2_wall");
        PatchU32(lightVersion, good.find(name) - 4, 4);
    }
    // The object's stored size leaves no room for its model name and placement.
    std::string shortObject = good;
    {
        const std::string name = StringBytes("1_crate");
        PatchU32(shortObject, good.find(name) - 8, 20);
    }

    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
        const char* log;
    };
    // A case with an empty log text must fail without logging. Otherwise its text must appear
    // somewhere in the captured log.
    const Case cases[] = {
        {"unchanged", good, true, ""},
        {"portal with 3 points", threeCorners, false, "MAPLoader: Portal 0door has 3 points, not 4.\n"},
        {"portal with 5 points", fiveCorners, false, "MAPLoader: Portal 1win has 5 points, not 4.\n"},
        {"portal to a missing room", missingRoom, false, ""},
        {"portal list id", badPortalList, false, "MAPLoader: Error reading portal list.\n"},
        {"object list id", badObjectList, false, "MAPLoader: Error reading object list header.\n"},
        {"light list id", badLightList, false, "MAPLoader: Error reading light list.\n"},
        {"geometry list id", badGeometry, false, "MAPLoader: Error loading geometry chunk header\n"},
        {"light record version 4", lightVersion, false,
         "MAPLoader: Light Light2_wall has unknown record version 4.\n"},
        {"object shorter than its name and placement", shortObject, false,
         "MAPLoader: Object 1_crate is shorter than its model name and placement.\n"},
        {"light named Light5", ReplaceOnce(good, StringBytes("Light1_ceiling"), StringBytes("Light5")), false,
         "** LightData named Light5 is labeled improperly!\n"},
        {"light of a missing room", ReplaceOnce(good, StringBytes("Light1_ceiling"), StringBytes("Light8_x")),
         false, "** LightData named Light8_x : Could not find its room!\n"},
        {"tag without BeginMap",
         ReplaceOnce(good, StringBytes("BeginMap sample v2.1"), StringBytes("Map v2.1")), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded loaded = LoadBytes(c.bytes);
        EXPECT_EQ(loaded.scene != nullptr, c.loads);
        // An empty text is found in any log, so the next check adds the stricter demand that
        // silent failures log nothing at all.
        EXPECT_EQ(loaded.log.find(c.log) != std::string::npos, true) << loaded.log;
        if (!c.loads && std::string(c.log).empty()) {
            EXPECT_EQ(loaded.log, "");
        }
    }
}

TEST(MAPLoader, PortalWithTheSameRoomTwiceIsAddedToThatRoomOnce) {
    std::string bytes = SampleBytes();
    // This is the door's first-room field. The second room, 4 bytes on, is set to 1 as well, so
    // the door leads from room 1 back into it.
    const std::size_t rooms = PortalFields(bytes, "door") + 4 + 48;
    PatchU32(bytes, rooms + 4, 1);
    const Loaded loaded = LoadBytes(bytes);
    ASSERT_NE(loaded.scene, nullptr) << loaded.log;
    const Room& first = *loaded.scene->mRooms[0];
    const Room& second = *loaded.scene->mRooms[1];
    // Room 1 lists the door once even though both ends name it.
    ASSERT_EQ(first.mPortals.Count(), 1);
    EXPECT_EQ(first.mPortals[0], loaded.scene->mPortals[0]);
    EXPECT_EQ(loaded.scene->mPortals[0]->mFirstRoom, &first);
    EXPECT_EQ(loaded.scene->mPortals[0]->mSecondRoom, &first);
    // Room 2 keeps only the window.
    ASSERT_EQ(second.mPortals.Count(), 1);
    EXPECT_EQ(second.mPortals[0], loaded.scene->mPortals[1]);
}

TEST(MAPLoader, PortalsMatchRoomNamesAsTextAndLightsAsNumbers) {
    // Room 3's geometry renamed "03" (the geometry list's size is only checked for 0).
    const std::string good = SampleBytes();
    // The geometry chunk's version 3 followed by the name "3" appears exactly once, so only that
    // room's name changes.
    const std::string from = StringBytes("Version") + U32Bytes(3) + StringBytes("3");
    const std::string to = StringBytes("Version") + U32Bytes(3) + StringBytes("03");
    const std::string renamed = ReplaceOnce(good, from, to);

    // The arch names room 3, which text does not find in "03".
    const Loaded failed = LoadBytes(renamed);
    EXPECT_EQ(failed.scene, nullptr);
    EXPECT_EQ(failed.log, "");

    // With the arch leading to room 2 instead, the light numbered 3 finds "03" by number, and the
    // object 3_table finds no room named "3" but still loads.
    std::string bytes = renamed;
    // Points the arch's second room at 2, which exists, so the only mismatch left is the renamed
    // room.
    PatchU32(bytes, PortalFields(bytes, "arch") + 4 + 48 + 4, 2);
    const Loaded loaded = LoadBytes(bytes);
    ASSERT_NE(loaded.scene, nullptr) << loaded.log;
    // FindRoom matches the new name "03" as text.
    EXPECT_NE(loaded.scene->FindRoom("03"), nullptr);
    for (const Actor* actor : loaded.scene->mActors) {
        if (actor->GetName() == "3_table") {
            EXPECT_EQ(actor->GetRoom(), nullptr);
        }
    }
}

namespace {

// Runs the scene lists and then searches the rest of the stream, as the editor's loader does.
class SearchingLoader : public MAPLoader {
public:
    // Returns an empty vector when the header or scene body fails. Otherwise it returns one flag
    // per id. A found chunk's body is skipped, so the next search starts at the following header.
    std::vector<bool> LoadThenFind(std::istream& stream, const std::vector<uint32_t>& ids) {
        BoundedReader in(stream);
        MapScene scene;
        std::vector<bool> found;
        if (!CheckHeader(in) || !LoadSceneBody(in, scene))
            return found;
        for (uint32_t id : ids) {
            ChunkHeader header;
            found.push_back(FindChunk(in, id, &header));
            // The reader of the chunk takes its body.
            if (found.back())
                in.Skip(header.mSize);
        }
        return found;
    }
};

std::string Chunk(uint32_t id, const char* name, const std::string& body) {
    // The layout is the body's size, the id, the name, then the body. This is why a chunk's id
    // sits 4 bytes before its name in the map tests.
    return qvtest::ByteBuilder().U32(static_cast<uint32_t>(body.size())).U32(id).Text(name).Raw(body).Str();
}

} // namespace

TEST(MAPLoader, FindChunkSearchesForwardOnly) {
    const std::string a = Chunk(40, "Other", "xyz");
    // Each body is a single count of 0.
    const std::string rooms = Chunk(chunkid::kRoomList, "Rooms", U32Bytes(0));
    const std::string lines = Chunk(chunkid::kTransitionLines, "Lines", U32Bytes(0));
    const std::string levels = Chunk(chunkid::kPlanningLevels, "Levels", U32Bytes(0));
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<bool> found;
    };
    // A search passes over chunks it does not want and cannot go back. Once a later chunk is found
    // first, those it skipped are reported missing.
    const Case cases[] = {
        {"11, 34, 24 in order", a + rooms + a + lines + levels, {true, true, true}},
        {"24 first", levels + rooms + lines, {true, true, false}},
        {"reversed", levels + lines + rooms, {true, false, false}},
        {"no such chunk", a + a, {false, false, false}},
        {"body past the end", a + Chunk(40, "Long", "").substr(0, 4) + U32Bytes(40), {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream stream(c.bytes);
        BoundedReader in(stream);
        std::vector<bool> found;
        for (uint32_t id : {chunkid::kRoomList, chunkid::kTransitionLines, chunkid::kPlanningLevels}) {
            found.push_back(MAPLoader::FindChunk(in, id));
            // Each body is a count of 0, which the chunk's reader takes.
            uint32_t count = 0;
            if (found.back()) {
                // Reading the count takes the body, leaving the stream at the next header.
                EXPECT_TRUE(in.Read(count));
            }
        }
        EXPECT_EQ(found, c.found);
    }
}

TEST(MAPLoader, SampleLevelHoldsTheRoomListAndTransitionLinesAfterItsObjects) {
    const std::string bytes = SampleBytes();
    {
        std::istringstream stream(bytes);
        SearchingLoader loader;
        // In the sample, the room list comes before the transition lines, and both follow the
        // objects read by LoadSceneBody.
        EXPECT_EQ(loader.LoadThenFind(stream, {chunkid::kRoomList, chunkid::kTransitionLines}),
                  (std::vector<bool>{true, true}));
    }
    {
        // Once past the room list, a search for it runs to the end of the file.
        std::istringstream stream(bytes);
        SearchingLoader loader;
        EXPECT_EQ(loader.LoadThenFind(stream, {chunkid::kTransitionLines, chunkid::kRoomList}),
                  (std::vector<bool>{true, false}));
    }
}

TEST(MAPLoader, EveryCutOfTheSampleMapFailsCleanlyUntilItsObjectsAreComplete) {
    const std::string good = SampleBytes();
    // The chunk named "Unread" follows the objects; its size and id lie 8 bytes before its name,
    // so objectsEnd is where that chunk starts. Every cut before it must fail and every cut at or
    // after it must load.
    const std::size_t objectsEnd = good.find(StringBytes("Unread")) - 8;
    qvtest::LogCapture quiet;
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        std::istringstream stream(good.substr(0, cut));
        MAPLoader loader;
        const bool loaded = loader.LoadMapStream(stream) != nullptr;
        ASSERT_EQ(loaded, cut >= objectsEnd) << "cut at " << cut;
    }
}

TEST(MAPLoader, RandomByteFlipsOfTheSampleMapNeverCrash) {
    const std::string good = SampleBytes();
    // A fixed seed makes every run flip the same bits.
    std::mt19937 random(1234);
    std::uniform_int_distribution<std::size_t> offset(0, good.size() - 1);
    std::uniform_int_distribution<int> bit(0, 7);
    qvtest::LogCapture quiet;
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        // Rounds cycle through 1, 2, 3 and 4 flips, each toggling one random bit of one random
        // byte.
        const int flips = 1 + round % 4;
        for (int k = 0; k < flips; ++k)
            bytes[offset(random)] ^= static_cast<char>(1 << bit(random));
        std::istringstream stream(bytes);
        MAPLoader loader;
        loaded += loader.LoadMapStream(stream) != nullptr ? 1 : 0;
    }
    // Most flips land in floats and names that any value of fits.
    EXPECT_GT(loaded, 0);
}

TEST(MAPLoader, LoadedLineOfRoomsIsWalkedThroughItsDoorsUntilOneIsClosed) {
    scenetest::RecordingRenderer renderer;
    renderer.Start();
    MAPLoader loader;
    const auto path = qvtest::SampleDataDir() / "data" / "map" / "line3.map";
    std::unique_ptr<MapScene> scene = loader.LoadMap(FileName(path.c_str()), false);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->mRooms.Count(), 3);
    Camera camera;
    // The camera starts in the first room at (20, 125, 200), looks along +x with y up, and uses a
    // 640 by 480 viewport.
    camera.mPosition = Vector3(20.0f, 125.0f, 200.0f);
    camera.mTarget = camera.mPosition + Vector3(1.0f, 0.0f, 0.0f);
    camera.mUp = Vector3(0.0f, 1.0f, 0.0f);
    camera.mLookAt = 1;
    camera.mNear = 1.0f;
    camera.mFar = 10000.0f;
    camera.mViewport[0] = 0;
    camera.mViewport[1] = 640;
    camera.mViewport[2] = 0;
    camera.mViewport[3] = 480;
    camera.Update();
    camera.mRoom = scene->mRooms[0];

    // Each door leads one room further: rooms 1, 2, 3 at depths 0, 1, 2.
    scene->CollectVisibleRooms(camera);
    ASSERT_EQ(scene->VisibleCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(scene->VisibleRoom(i), scene->mRooms[i]);
        EXPECT_EQ(scene->VisibleRoom(i)->mViewRegion.mDepth, i);
    }
    // A closed door still shows the room behind it but the walk stops there: closing the second
    // door keeps room 3; closing the first leaves room 3 unreached.
    scene->mPortals[1]->mOpen = 0;
    scene->CollectVisibleRooms(camera);
    EXPECT_EQ(scene->VisibleCount(), 3);
    scene->mPortals[0]->mOpen = 0;
    scene->CollectVisibleRooms(camera);
    EXPECT_EQ(scene->VisibleCount(), 2);
}

TEST(MAPLoader, GeneratedLinesOfRoomsLoadWithEveryRoomJoinedToTheNext) {
    // The 300-room map shows the same pattern holding at scale.
    for (int rooms : {3, 300}) {
        SCOPED_TRACE(rooms);
        const auto path =
            qvtest::SampleDataDir() / "data" / "map" / ("line" + std::to_string(rooms) + ".map");
        MAPLoader loader;
        std::unique_ptr<MapScene> scene = loader.LoadMap(FileName(path.c_str()), false);
        ASSERT_NE(scene, nullptr);
        // A room, a lamp and a crate per room, a door between neighbours, and the ambient light.
        ASSERT_EQ(scene->mRooms.Count(), rooms);
        ASSERT_EQ(scene->mPortals.Count(), rooms - 1);
        EXPECT_EQ(scene->mLights.Count(), rooms + 1);
        // The ambient light comes last, after one lamp per room, at index rooms.
        EXPECT_EQ(scene->mAmbientLight, scene->mLights[rooms]);
        ASSERT_EQ(scene->mActors.Count(), rooms);
        for (int32_t i = 0; i < rooms; ++i) {
            EXPECT_STREQ(RoomName(scene->mRooms[i]), std::to_string(i + 1).c_str());
            EXPECT_EQ(scene->mActors[i]->GetRoom(), scene->mRooms[i]);
        }
        for (int32_t k = 0; k + 1 < rooms; ++k) {
            // Portal k joins room k to room k + 1, in that order.
            EXPECT_EQ(scene->mPortals[k]->mFirstRoom, scene->mRooms[k]);
            EXPECT_EQ(scene->mPortals[k]->mSecondRoom, scene->mRooms[k + 1]);
        }
    }
}

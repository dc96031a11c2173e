#include "engine/scene/LitModel.h"
#include "engine/scene/ModelMesh.h"
#include "engine/scene/Portal.h"
#include "engine/scene/SceneLight.h"
#include "engine/sim/PortalPolygon.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimPortal.h"
#include "engine/sim/SimProp.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/Colour.h"
#include "foundation/FileName.h"
#include "tests/sim/SimFixtures.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using simtest::SampleMap;

// The object kinds by chunk id, as the map's object list numbers them.
int32_t KindOf(int64_t chunk) {
    switch (chunk) {
    case 14:
        return 5;
    case 15:
        return 4;
    case 16:
        return 6;
    case 17:
        return 9;
    case 18:
        return 10;
    case 19:
        return 8;
    case 20:
        return 7;
    default:
        return 0;
    }
}

// The number before the first "_" as decimal text, "NONE" without one.
std::string RoomNameOf(const std::string& name) {
    const auto underscore = name.find('_');
    if (underscore == std::string::npos)
        return "NONE";
    return std::to_string(std::stoi(name.substr(0, underscore)));
}

class SampleLevel : public ::testing::Test {
protected:
    void SetUp() override {
        expected = qvtest::ExpectedValues(SampleMap());
        // A copy, so that the cache and room light file the build writes beside the map stay
        // out of the shared data tree.
        std::filesystem::copy_file(SampleMap(), map);
        auto scene = loader.LoadScene(FileName(map.string().c_str()));
        ASSERT_NE(scene, nullptr);
        current = scene.get();
        manager.SetScene(std::move(scene));
    }
    void Build() {
        qvtest::LogCapture log;
        current->Build(&manager, &loader, FileName(map.string().c_str()), true);
        buildLog = log.Lines();
    }

    qvtest::TempDir dir;
    std::filesystem::path map = dir / "sample.map";
    qvtest::JsonValue expected;
    SceneManager manager;
    VarnekMAPLoader loader{&manager, nullptr};
    SimScene* current = nullptr;
    std::vector<std::string> buildLog;
};

TEST_F(SampleLevel, RoomsAndPortalsAreNumberedAndEnteredByName) {
    EXPECT_EQ(current->GetName(), "Scene0");
    EXPECT_EQ(current->mHeaderWord, static_cast<uint32_t>(expected["header_word"].Integer()));
    const std::vector<std::string> rooms = expected["room_names"].Texts();
    ASSERT_EQ(current->mRooms.Count(), static_cast<int32_t>(rooms.size()));
    // Rooms take the running number first, in map order, then the portals.
    for (size_t i = 0; i < rooms.size(); ++i) {
        SCOPED_TRACE(rooms[i]);
        auto* room = static_cast<SimRoom*>(current->mRooms[static_cast<int32_t>(i)]);
        EXPECT_EQ(current->FindRoom(rooms[i].c_str()), room);
        EXPECT_EQ(room->mRoomNumber, i);
        EXPECT_EQ(manager.FindRoomByName(rooms[i].c_str()), room);
    }
    const std::vector<std::string> portals = expected["portal_names"].Texts();
    const auto portalRooms = expected["portal_rooms"].Items();
    const auto corners = expected["portal_corners"].Items();
    ASSERT_EQ(current->mPortals.Count(), static_cast<int32_t>(portals.size()));
    for (size_t i = 0; i < portals.size(); ++i) {
        SCOPED_TRACE(portals[i]);
        auto* portal = dynamic_cast<SimPortal*>(current->mPortals[static_cast<int32_t>(i)]);
        ASSERT_NE(portal, nullptr);
        EXPECT_EQ(current->FindPortal(portals[i].c_str()), portal);
        EXPECT_EQ(portal->mId, rooms.size() + i);
        const std::vector<std::string> ends = portalRooms[i].Texts();
        EXPECT_EQ(portal->mFirstRoom, current->FindRoom(ends[0].c_str()));
        EXPECT_EQ(portal->mSecondRoom, current->FindRoom(ends[1].c_str()));
        // Door and window flags from the letters of the lower-cased name.
        std::string lower = portals[i];
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(portal->IsDoor(), lower.find('d') != std::string::npos);
        EXPECT_EQ(portal->IsWindow(), lower.find('w') != std::string::npos);
        // The centre and the polygon from the four corners.
        const std::vector<double> c = corners[i].Numbers();
        ASSERT_EQ(c.size(), 12u);
        EXPECT_NEAR(portal->mCentre.x, (c[0] + c[3] + c[6] + c[9]) / 4, 1e-3);
        EXPECT_NEAR(portal->mCentre.y, (c[1] + c[4] + c[7] + c[10]) / 4, 1e-3);
        EXPECT_NEAR(portal->mCentre.z, (c[2] + c[5] + c[8] + c[11]) / 4, 1e-3);
        ASSERT_EQ(portal->GetPolygon().GetCount(), 4);
        Vector3 third;
        ASSERT_TRUE(portal->GetPolygon().GetPoint(2, third));
        EXPECT_EQ(third.x, static_cast<float>(c[6]));
        EXPECT_EQ(third.z, static_cast<float>(c[8]));
        EXPECT_TRUE(portal->GetPolygon().Contains(portal->mCentre));
    }
}

TEST_F(SampleLevel, ObjectChunksBecomePropsOfTheirKindAndRoomName) {
    std::vector<qvtest::JsonValue> objects;
    for (const qvtest::JsonValue& object : expected["objects"].Items()) {
        const int64_t chunk = object["chunk"].Integer();
        if (chunk >= 14 && chunk <= 20)
            objects.push_back(object);
    }
    ASSERT_EQ(manager.GetObjectCount(), static_cast<int32_t>(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i) {
        const std::string name = objects[i]["name"].Text();
        SCOPED_TRACE(name);
        auto* prop = dynamic_cast<SimProp*>(manager.GetObject(static_cast<int32_t>(i)));
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->GetName(), name.c_str());
        EXPECT_EQ(manager.FindObject(name.c_str()), prop);
        EXPECT_EQ(prop->GetKind(), KindOf(objects[i]["chunk"].Integer()));
        EXPECT_EQ(prop->GetModelName(), objects[i]["model"].Text().c_str());
        EXPECT_EQ(prop->GetRoomName(), RoomNameOf(name).c_str());
        EXPECT_NE(prop->GetState(), nullptr);
    }
}

TEST_F(SampleLevel, BuildReadsEveryRoomRecordAndTheTransitionLines) {
    Build();
    ASSERT_GE(buildLog.size(), 2u);
    EXPECT_EQ(buildLog[0], "SimScene::Build() - Loading room data from .MAP\n");
    EXPECT_EQ(buildLog[1], " LoadSimRooms: room count 4\n");

    for (const std::string& name : expected["sim_room_order"].Texts()) {
        SCOPED_TRACE(name);
        const qvtest::JsonValue record = expected["sim_rooms"][name];
        SimRoom* room = current->FindRoom(name.c_str());
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->mMapFlag0, record["flag0"].Integer());
        EXPECT_EQ(room->mMapFlag1, record["flag1"].Integer());
        EXPECT_EQ(room->mMapFlag2, record["flag2"].Integer());
        EXPECT_EQ(room->mHasPointPair, record["has_pair"].Integer());
        const std::vector<double> pair = record["pair"].Numbers();
        if (!pair.empty()) {
            EXPECT_EQ(room->mPointA.x, static_cast<float>(pair[0]));
            EXPECT_EQ(room->mPointB.z, static_cast<float>(pair[5]));
        }
        const auto levels = record["levels"].Items();
        ASSERT_EQ(room->mLevels.Count(), static_cast<int32_t>(levels.size()));
        for (size_t i = 0; i < levels.size(); ++i) {
            const SimLevel& level = room->mLevels[static_cast<int32_t>(i)];
            EXPECT_EQ(level.mName, levels[i]["name"].Text().c_str());
            EXPECT_EQ(level.mRoom, room);
            EXPECT_EQ(level.mVolumes.Count(), levels[i]["volume_count"].Integer());
            const std::vector<double> planning = levels[i]["planning"].Numbers();
            ASSERT_EQ(level.mPlanningLevels.Count(), static_cast<int32_t>(planning.size()));
            for (size_t j = 0; j < planning.size(); ++j)
                EXPECT_EQ(level.mPlanningLevels[static_cast<int32_t>(j)], static_cast<float>(planning[j]));
            EXPECT_EQ(manager.FindLevel(level.mName) != nullptr, true);
        }
        const std::vector<double> heights = record["planning"].Numbers();
        ASSERT_EQ(room->mPlanningHeights.Count() * 2, static_cast<int32_t>(heights.size()));
        for (int32_t j = 0; j < room->mPlanningHeights.Count(); ++j) {
            EXPECT_EQ(room->mPlanningHeights[j].mNumber, static_cast<float>(heights[2 * j]));
            EXPECT_EQ(room->mPlanningHeights[j].mHeight, static_cast<float>(heights[2 * j + 1]));
        }
        const std::vector<double> hidden = record["hidden"].Numbers();
        ASSERT_EQ(room->mHiddenLevels.Count(), static_cast<int32_t>(hidden.size()));
        for (size_t j = 0; j < hidden.size(); ++j)
            EXPECT_EQ(room->mHiddenLevels[static_cast<int32_t>(j)], static_cast<float>(hidden[j]));
    }

    const auto lines = expected["transition_lines"].Items();
    const std::vector<MapTransitionLine>& read = current->GetMapTransitionLines();
    ASSERT_EQ(read.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(read[i].mName, lines[i]["name"].Text().c_str());
        const std::vector<double> a = lines[i]["a"].Numbers();
        const std::vector<double> b = lines[i]["b"].Numbers();
        EXPECT_EQ(read[i].mEndA.x, static_cast<float>(a[0]));
        EXPECT_EQ(read[i].mEndA.y, static_cast<float>(a[1]));
        EXPECT_EQ(read[i].mEndB.y, static_cast<float>(b[1]));
        EXPECT_EQ(read[i].mEndB.z, static_cast<float>(b[2]));
    }
}

TEST_F(SampleLevel, BuildPutsEachPropIntoTheRoomItsNameGives) {
    Build();
    for (int32_t i = 0; i < manager.GetObjectCount(); ++i) {
        auto* prop = dynamic_cast<SimProp*>(manager.GetObject(i));
        ASSERT_NE(prop, nullptr);
        SCOPED_TRACE(prop->GetName().Text());
        SimRoom* room = current->FindRoom(prop->GetRoomName());
        EXPECT_EQ(prop->GetRoom(), room);
        if (room) {
            EXPECT_NE(room->mSimObjects.FindNode(prop), nullptr);
        }
    }
    // "9_vase" names a room the level does not have.
    EXPECT_EQ(manager.FindObject("9_vase")->GetRoom(), nullptr);
    EXPECT_NE(manager.FindObject("04_shelf")->GetRoom(), nullptr);
    // Clearing the manager takes every prop out of its room before the rooms go.
    manager.Clear();
}

// The light dump beside the map lights the rooms: its ambient colour becomes the scene's, and each
// room holds the lights the dump gives it, in the dump's order, a point light with attenuation
// read as a plain one.
TEST_F(SampleLevel, BuildLightsTheRoomsFromTheLightDumpBesideTheMap) {
    const std::filesystem::path dump = std::filesystem::path(SampleMap()).replace_extension("dmp");
    const qvtest::JsonValue lights = qvtest::ExpectedValues(dump);
    std::filesystem::copy_file(dump, dir / "sample.dmp");
    Build();
    const std::vector<double> ambient = lights["ambient"].Numbers();
    ASSERT_EQ(ambient.size(), 4u);
    EXPECT_FLOAT_EQ(current->mAmbientLight->mAmbient.r, static_cast<float>(ambient[0]));
    EXPECT_FLOAT_EQ(current->mAmbientLight->mAmbient.g, static_cast<float>(ambient[1]));
    EXPECT_FLOAT_EQ(current->mAmbientLight->mAmbient.b, static_cast<float>(ambient[2]));
    int lit = 0;
    for (const std::string& name : expected["sim_room_order"].Texts()) {
        SCOPED_TRACE(name);
        const Room* room = current->FindRoom(String(name.c_str()));
        ASSERT_NE(room, nullptr);
        const qvtest::JsonValue::List want =
            lights["rooms"].Has(name) ? lights["rooms"][name].Items() : qvtest::JsonValue::List{};
        ASSERT_EQ(room->mLights.Count(), static_cast<int32_t>(want.size()));
        for (size_t i = 0; i < want.size(); ++i) {
            const SceneLight* light = room->mLights[static_cast<int32_t>(i)];
            EXPECT_EQ(std::string(light->mName.Text()), want[i]["name"].Text());
            EXPECT_EQ(light->mKind, static_cast<uint32_t>(want[i]["kind"].Integer()));
        }
        lit += room->mLights.Count() > 0 ? 1 : 0;
    }
    EXPECT_EQ(lit, 4) << "every room of the sample level has a light";
}

// The sample level loaded and built in a folder of its own, beside the given light dump or none
// (the copy keeps the name "sample.map", so the build finds the dump as "sample.dmp").
struct LitSampleLevel : simtest::BuiltLevel {
    explicit LitSampleLevel(const std::string* dump) : BuiltLevel(SampleMap(), Beside(dump)) {}

    static std::vector<simtest::BesideFile> Beside(const std::string* dump) {
        if (dump == nullptr)
            return {};
        return {{"sample.dmp", *dump}};
    }
    // Every vertex colour of every room's geometry, in room order.
    std::vector<Colour> RoomColours() const {
        std::vector<Colour> colours;
        for (const Room* room : scene->mRooms) {
            for (uint32_t p = 0; room->mGeometry && p < room->mGeometry->GetPartCount(); ++p) {
                for (const Colour& colour : room->mGeometry->GetPart(p)->mColours)
                    colours.push_back(colour);
            }
        }
        return colours;
    }
    int32_t RoomLightCount() const {
        int32_t count = 0;
        for (const Room* room : scene->mRooms)
            count += room->mLights.Count();
        return count;
    }
};

bool SameColours(const std::vector<Colour>& a, const std::vector<Colour>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Colour& x, const Colour& y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    });
}

// Where a field of the index-th light record of a dump starts: past the header (u32, four floats,
// u32, count), and in each record the room name's and the light name's count and text, then the
// light's 121 bytes. `field` counts from the kind word's end: direction 0, position 12, cone 24,
// attenuation 36, range 48, ambient 52, diffuse 68, specular 84, orientation 100.
size_t LightFieldOffset(const std::string& dump, uint32_t index, size_t field) {
    size_t at = 28;
    for (uint32_t i = 0;; ++i) {
        at += 4 + qvtest::U32At(dump, at);
        at += 4 + qvtest::U32At(dump, at);
        if (i == index)
            return at + 4 + field;
        at += 121;
    }
}

// A light dump holding a value that no tool writes (not a number, an infinity) anywhere in it is
// left out whole: the level is lit as if it had no dump, and the log names the file. The dump as
// generated still lights the level, and so does one whose ambient is far above 1, which the
// format does not bound (the lighting clamps it).
TEST(SampleLevelLightDump, ADumpHoldingANonFiniteValueIsLeftOutAndTheLevelLitWithoutIt) {
    const std::filesystem::path dumpFile = std::filesystem::path(SampleMap()).replace_extension("dmp");
    const std::string good = qvtest::ReadFileBytes(dumpFile);
    const uint32_t records = qvtest::U32At(good, 24);
    ASSERT_GE(records, 2u);

    const LitSampleLevel without(nullptr);
    ASSERT_NE(without.scene, nullptr);
    const std::vector<Colour> unlit = without.RoomColours();
    ASSERT_FALSE(unlit.empty());
    EXPECT_EQ(without.RoomLightCount(), 0);

    const LitSampleLevel control(&good);
    ASSERT_NE(control.scene, nullptr);
    const int32_t lights = control.RoomLightCount();
    EXPECT_GT(lights, 0);
    EXPECT_FALSE(SameColours(control.RoomColours(), unlit)) << "the sample dump changes how the rooms look";

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        size_t offset;
        float value;
        bool refused;
    };
    const Case cases[] = {
        {"ambient alpha not a number", 16, nan, true},
        {"ambient red infinite", 4, inf, true},
        {"first light's position x infinite", LightFieldOffset(good, 0, 12), inf, true},
        {"last light's specular blue minus infinity", LightFieldOffset(good, records - 1, 84 + 8), -inf,
         true},
        {"last light's orientation w not a number", LightFieldOffset(good, records - 1, 100 + 12), nan, true},
        {"ambient red 1e20", 4, 1e20f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = good;
        damaged.replace(c.offset, 4, qvtest::ByteBuilder().F32(c.value).Str());
        const LitSampleLevel level(&damaged);
        ASSERT_NE(level.scene, nullptr);
        const std::string refusal =
            "SimScene::Build() - Light dump " + (level.dir / "sample.dmp").string() +
            " holds a value that is not a finite number, lighting the level without it\n";
        const bool logged = std::find(level.log.begin(), level.log.end(), refusal) != level.log.end();
        EXPECT_EQ(logged, c.refused);
        const Colour& ambient = level.scene->mAmbientLight->mAmbient;
        if (c.refused) {
            // The ambient light the map set, as a level without a dump keeps it.
            const Colour& mapAmbient = without.scene->mAmbientLight->mAmbient;
            EXPECT_TRUE(SameColours({ambient}, {mapAmbient}));
            EXPECT_EQ(level.RoomLightCount(), 0);
            EXPECT_TRUE(SameColours(level.RoomColours(), unlit));
        } else {
            EXPECT_EQ(ambient.r, c.value);
            EXPECT_EQ(level.RoomLightCount(), lights);
            for (const Colour& colour : level.RoomColours())
                ASSERT_TRUE(colour.r >= 0.0f && colour.r <= 1.0f) << colour.r;
        }
    }
}

// Every prefix of the map, and the map with bytes changed, loads cleanly or fails cleanly, on the
// whole editor road.
void LoadWhole(const std::string& bytes) {
    SceneManager manager;
    VarnekMAPLoader loader(&manager, nullptr);
    auto scene = loader.LoadSceneBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (!scene)
        return;
    SimScene* current = scene.get();
    manager.SetScene(std::move(scene));
    loader.LoadSimData(current);
    current->PlaceObjectsInRooms(manager);
    current->AttachDoorsToPortals();
}

TEST(SampleLevelDamage, EveryCutAndRandomByteChangesFailCleanly) {
    qvtest::LogCapture quiet;
    const std::string whole = qvtest::ReadFileBytes(SampleMap());
    ASSERT_GT(whole.size(), 1000u);
    // Every cut from the object list on, where this road reads differently from the scene's own;
    // the portal and light lists are cut more sparsely, the model geometry before them (the model
    // reader's) sparser still.
    const size_t portals = whole.find("Portals");
    const size_t objects = whole.find("Objects");
    ASSERT_NE(portals, std::string::npos);
    ASSERT_NE(objects, std::string::npos);
    for (size_t cut = 0; cut < whole.size();) {
        LoadWhole(whole.substr(0, cut));
        cut += cut + 12 >= objects ? 1 : cut + 12 >= portals ? 7 : 97;
    }
    std::mt19937 random(20261214);
    for (int round = 0; round < 200; ++round) {
        std::string damaged = whole;
        const int changes = 1 + round % 4;
        for (int i = 0; i < changes; ++i)
            damaged[random() % damaged.size()] = static_cast<char>(random() & 0xFF);
        LoadWhole(damaged);
    }
    // The good control.
    SceneManager manager;
    VarnekMAPLoader loader(&manager, nullptr);
    auto scene = loader.LoadSceneBytes(whole.data(), static_cast<uint32_t>(whole.size()));
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(loader.LoadSimData(scene.get()));
}

// Long room lines written by the sample-data generator: 300 rooms fill the room table, a 301st
// is refused by name and fails the load.
TEST(LongLevel, ThreeHundredRoomsLoadAndAThreeHundredAndFirstFailsTheLoad) {
    qvtest::TempDir dir;
    const std::string script = (qvtest::SourceDir() / "sampledata" / "generate_level.py").string();
    for (int rooms : {300, 301}) {
        SCOPED_TRACE(rooms);
        const std::filesystem::path file = dir / ("line" + std::to_string(rooms) + ".map");
        ASSERT_EQ(qvtest::RunCommand(qvtest::Quoted(qvtest::Python3()) + " " + qvtest::Quoted(script) + " " +
                                     qvtest::Quoted(file) + " " + std::to_string(rooms)),
                  0);
        qvtest::LogCapture log;
        SceneManager manager;
        VarnekMAPLoader loader(&manager, nullptr);
        auto scene = loader.LoadScene(FileName(file.string().c_str()));
        if (rooms == 300) {
            ASSERT_NE(scene, nullptr);
            EXPECT_EQ(scene->mRooms.Count(), 300);
            EXPECT_NE(scene->FindRoom("300"), nullptr);
            EXPECT_EQ(manager.GetObjectCount(), 300);
            EXPECT_TRUE(loader.LoadSimData(scene.get()));
        } else {
            EXPECT_EQ(scene, nullptr);
            EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(),
                                "NameTable: all 300 slots are taken, cannot enter 301\n"),
                      log.Lines().end());
        }
    }
}

} // namespace

#pragma once

#include "engine/scene/Actor.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/ModelManager.h"
#include "engine/sim/PlanningLevel.h"
#include "engine/sim/PortalPolygon.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimPortal.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "foundation/DataFile.h"
#include "foundation/maths/Plane.h"
#include "foundation/maths/Transform.h"
#include "tests/sim/SimFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/render/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace linetest {

using simtest::Triangle;

inline constexpr double kPi = 3.14159265358979323846;

// While it lives, planning levels take their icon models from the sample tree's models.
class IconModels {
public:
    IconModels() {
        mRenderer.Start();
        DataFile::IndexPaths paths;
        paths.installation = qvtest::SampleDataDir().c_str();
        paths.dataDirectory = "\\data";
        paths.main = {String((qvtest::SampleDataDir() / "data" / "models").c_str())};
        DataFile::BuildIndex(String(), paths);
        mRenderer.AddSearchPath(String((qvtest::SampleDataDir() / "data" / "models").c_str()));
        PlanningLevel::SetIconModelManager(&mModels);
    }
    // The renderer finds files only on its search paths.
    void AddSearchPath(const std::filesystem::path& folder) {
        mRenderer.AddSearchPath(String(folder.c_str()));
    }
    ~IconModels() {
        PlanningLevel::SetIconModelManager(nullptr);
        DataFile::ClearIndex();
    }
    IconModels(const IconModels&) = delete;
    IconModels& operator=(const IconModels&) = delete;

private:
    recording::RecordingRenderer mRenderer;
    ModelManager mModels;
};

struct LevelDescription {
    std::string name;
    std::vector<float> planning;
    std::vector<Triangle> floors;
};

// A simulation scene held by a scene manager, filled by hand: rooms with walkable levels and
// floors, planning levels and portals, without a map.
class LineWorld {
    // First, so that the scene's floors go before the faces they point to.
    std::deque<std::unique_ptr<KOBModel>> mModels;

public:
    LineWorld() {
        auto scene = SceneManager::CreateScene("Scene0");
        mScene = scene.get();
        manager.SetScene(std::move(scene));
    }

    SimScene& Scene() { return *mScene; }

    // A room named after its geometry model, whose box is min-max.
    SimRoom* AddRoom(const char* name, const Vector3& min, const Vector3& max) {
        auto* room = new SimRoom;
        auto model = std::make_unique<KOBModel>();
        model->SetName(name);
        model->mVertexBox.SetFromCorners(min, max);
        room->mGeometry = std::move(model);
        room->mScene = mScene;
        room->mBounds.SetFromCorners(min, max);
        mScene->mRooms.SetSize(mScene->mRooms.Count() + 1);
        mScene->mRooms[mScene->mRooms.Count() - 1] = room;
        EXPECT_TRUE(mScene->EnterRoom(name, room));
        return room;
    }

    // All the room's levels at once: the level array may move while it grows.
    void SetLevels(SimRoom* room, const std::vector<LevelDescription>& levels) {
        std::vector<Triangle> all;
        for (const LevelDescription& description : levels)
            all.insert(all.end(), description.floors.begin(), description.floors.end());
        mModels.push_back(simtest::FaceModel(all));
        const KOBModel& model = *mModels.back();
        room->mSurfaces.mFloors.SetSize(static_cast<int32_t>(all.size()));
        for (int32_t i = 0; i < room->mSurfaces.mFloors.Count(); ++i)
            room->mSurfaces.mFloors[i].Set(model.GetFace(static_cast<uint32_t>(i)), static_cast<uint16_t>(i));
        room->mLevels.SetSize(static_cast<int32_t>(levels.size()));
        uint16_t next = 0;
        for (std::size_t l = 0; l < levels.size(); ++l) {
            SimLevel& level = room->mLevels[static_cast<int32_t>(l)];
            level = SimLevel();
            level.mName = levels[l].name.c_str();
            level.mRoom = room;
            level.mSurfaces = &room->mSurfaces;
            for (float number : levels[l].planning)
                level.mPlanningLevels.Append(number);
            for (std::size_t t = 0; t < levels[l].floors.size(); ++t)
                level.AddFloorTriangle(next++);
        }
    }

    PlanningLevel* AddPlanning(SimRoom* room, float number, float height) {
        room->mPlanningHeights.Append({number, height});
        SimRoom::PlanningLevelPtr level(new PlanningLevel, [](PlanningLevel* p) { delete p; });
        level->mLevelNumber = number;
        level->mHeight = height;
        room->mPlanningLevels.push_back(std::move(level));
        return room->mPlanningLevels.back().get();
    }

    // A portal through the four corners, its plane through the first three.
    SimPortal* AddPortal(const char* name, const std::vector<Vector3>& corners, SimRoom* first,
                         SimRoom* second) {
        auto* portal = new SimPortal;
        portal->mName = name;
        portal->ParseNameFlags();
        for (int i = 0; i < 4; ++i)
            portal->mCorners[i] = corners[static_cast<std::size_t>(i)];
        portal->mFirstRoom = first;
        portal->mSecondRoom = second;
        portal->ComputeCentre();
        portal->mPlane = Plane(corners[0], corners[1], corners[2]);
        portal->ComputeEdgePlanes();
        portal->GetPolygon().Set(4, portal->mCorners);
        mScene->mPortals.SetSize(mScene->mPortals.Count() + 1);
        mScene->mPortals[mScene->mPortals.Count() - 1] = portal;
        EXPECT_TRUE(mScene->EnterPortal(name, portal));
        first->AddPortal(portal);
        if (second != first)
            second->AddPortal(portal);
        return portal;
    }

    SceneManager manager;

private:
    SimScene* mScene = nullptr;
};

// An icon as a planning level must hold it: its name, position, turn about the up axis and scale.
struct Icon {
    const char* name;
    Vector3 position;
    double angle;
    float scale;
};

inline void ExpectIcons(const PlanningLevel& level, const std::vector<Icon>& icons) {
    ASSERT_EQ(level.GetIconCount(), icons.size());
    for (uint32_t i = 0; i < level.GetIconCount(); ++i) {
        const Icon& want = icons[i];
        SCOPED_TRACE(want.name);
        Actor* icon = level.GetIcon(i);
        EXPECT_EQ(icon->GetName(), want.name);
        Transform& local = icon->GetLocalTransform();
        const Vector3 position = local.GetPosition();
        EXPECT_FLOAT_EQ(position.x, want.position.x);
        EXPECT_FLOAT_EQ(position.y, want.position.y);
        EXPECT_FLOAT_EQ(position.z, want.position.z);
        // A turn about the up axis by the angle: (0, sin a/2, 0, cos a/2).
        const Quaternion rotation = local.GetRotation();
        EXPECT_NEAR(rotation.x, 0.0, 1e-6);
        EXPECT_NEAR(rotation.y, std::sin(want.angle / 2), 1e-5);
        EXPECT_NEAR(rotation.z, 0.0, 1e-6);
        EXPECT_NEAR(rotation.w, std::cos(want.angle / 2), 1e-5);
        const Vector3 scale = local.GetScale();
        EXPECT_FLOAT_EQ(scale.x, want.scale);
        EXPECT_FLOAT_EQ(scale.y, want.scale);
        EXPECT_FLOAT_EQ(scale.z, want.scale);
    }
}

} // namespace linetest

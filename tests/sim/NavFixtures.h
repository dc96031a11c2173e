#pragma once

#include "engine/scene/KOBModel.h"
#include "engine/sim/RoomSurfaces.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/TransitionLine.h"
#include "engine/sim/WallSegment.h"
#include "tests/sim/SimFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace navtest {

using simtest::Triangle;

inline bool SamePosition(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// An upright wall from a to b (x, z) whose front faces n.
struct Wall {
    Vector2 a, b;
    float bottom, top;
    Vector2 n;
};

inline WallSegment MakeWall(const Wall& w) {
    WallSegment wall;
    wall.SetFromBox(Vector3(w.a.x, w.bottom, w.a.y), Vector3(w.b.x, w.top, w.b.y),
                    Vector3(w.n.x, 0.0f, w.n.y));
    return wall;
}

using simtest::Square;

// Whether no path node keeps a search record.
inline bool NoRecords(const SimLevel& level) {
    for (const PathNode& node : level.mPathNodes) {
        if (node.SearchRecordCount() != 0)
            return false;
    }
    return true;
}

// Four walls around the rectangle, facing out.
inline void AddPillar(std::vector<Wall>& walls, float x0, float z0, float x1, float z1, float top = 300.0f) {
    walls.push_back({{x0, z0}, {x1, z0}, 0.0f, top, {0, -1}});
    walls.push_back({{x1, z0}, {x1, z1}, 0.0f, top, {1, 0}});
    walls.push_back({{x1, z1}, {x0, z1}, 0.0f, top, {0, 1}});
    walls.push_back({{x0, z1}, {x0, z0}, 0.0f, top, {-1, 0}});
}

// One walkable level of the floors and walls, with its grid built.
struct TestLevel {
    TestLevel(const std::vector<Triangle>& floors, const std::vector<Wall>& walls)
        : model(simtest::FaceModel(floors)) {
        surfaces.mFloors.SetSize(static_cast<int32_t>(model->GetFaceCount()));
        for (int32_t i = 0; i < surfaces.mFloors.Count(); ++i)
            surfaces.mFloors[i].Set(model->GetFace(static_cast<uint32_t>(i)), static_cast<uint16_t>(i));
        surfaces.mWalls.SetSize(static_cast<int32_t>(walls.size()));
        for (int32_t i = 0; i < surfaces.mWalls.Count(); ++i)
            surfaces.mWalls[i] = MakeWall(walls[static_cast<std::size_t>(i)]);
        level.mName = "TestLevel";
        level.mSurfaces = &surfaces;
        for (int32_t i = 0; i < surfaces.mFloors.Count(); ++i)
            level.AddFloorTriangle(static_cast<uint16_t>(i));
        for (int32_t i = 0; i < surfaces.mWalls.Count(); ++i)
            level.mWalls.Append(static_cast<uint16_t>(i));
        EXPECT_TRUE(level.BuildGrid());
    }

    std::unique_ptr<KOBModel> model;
    RoomSurfaces surfaces;
    SimLevel level;
};

// A flat square floor of the side with square pillars of the size scattered on a lattice, each
// kept out of the others' way so that walkers fit between them.
struct FlatLevelSpec {
    float side;
    int pillars;
    float pillarSize;
    uint32_t seed;
};

inline std::vector<Wall> ScatteredPillars(const FlatLevelSpec& spec, std::vector<Vector2>& centres) {
    std::mt19937 random(spec.seed);
    const float cell = spec.pillarSize * 4.0f;
    const int lattice = static_cast<int>(spec.side / cell);
    std::vector<int> slots;
    for (int i = 1; i + 1 < lattice * lattice; ++i) {
        if (i % lattice != 0 && i % lattice != lattice - 1 && i / lattice != lattice - 1)
            slots.push_back(i);
    }
    std::shuffle(slots.begin(), slots.end(), random);
    std::vector<Wall> walls;
    for (int k = 0; k < spec.pillars && k < static_cast<int>(slots.size()); ++k) {
        const float cx = (static_cast<float>(slots[static_cast<std::size_t>(k)] % lattice) + 0.5f) * cell;
        const float cz = (static_cast<float>(slots[static_cast<std::size_t>(k)] / lattice) + 0.5f) * cell;
        const float h = spec.pillarSize / 2.0f;
        AddPillar(walls, cx - h, cz - h, cx + h, cz + h);
        centres.emplace_back(cx, cz);
    }
    return walls;
}

// The level's path nodes generated, connected and compacted, as the map road leaves them.
struct PathNodeWorld {
    PathNodeWorld(const std::vector<Wall>& walls, float side)
        : fixture(Square(0, 0, side, side, 0), walls), scene("Scene0"), side(side) {
        scene.GenerateLevelPathNodes(fixture.level, nullptr, nullptr);
        scene.ConnectLevelNodes(fixture.level);
        scene.CompactLevelNodes(fixture.level);
    }
    TestLevel fixture;
    SimScene scene;
    float side;
};

// Pillars of 60 on every slot of a lattice of `cell`, skipping those the mask leaves out.
inline std::vector<Wall> LatticePillars(float side, float cell, uint32_t mask) {
    std::vector<Wall> walls;
    const int slots = static_cast<int>(side / cell);
    for (int i = 0; i < slots; ++i) {
        for (int j = 0; j < slots; ++j) {
            if (((mask >> ((i * slots + j) % 32)) & 1u) == 0)
                continue;
            const float cx = (static_cast<float>(i) + 0.5f) * cell,
                        cz = (static_cast<float>(j) + 0.5f) * cell;
            AddPillar(walls, cx - 30.0f, cz - 30.0f, cx + 30.0f, cz + 30.0f);
        }
    }
    return walls;
}

} // namespace navtest

namespace navtest {

// Test levels joined by transition lines in one scene, with the navigation graph generated over
// all of them as the scene's passes do: nodes, connections and compaction on every level, then
// the line connections.
struct LinkedLevels {
    LinkedLevels() : scene("Scene0") {}

    SimLevel& Add(const std::vector<Triangle>& floors, const std::vector<Wall>& walls, const char* name) {
        levels.push_back(std::make_unique<TestLevel>(floors, walls));
        levels.back()->level.mName = name;
        return levels.back()->level;
    }

    // A line from start to end whose normal points into `first`, at floor height 0.
    TransitionLine* Link(SimLevel& first, SimLevel& second, const Vector2& start, const Vector2& end) {
        auto line = std::make_unique<TransitionLine>(start, end);
        const Vector2 middle((start.x + end.x) / 2.0f, (start.y + end.y) / 2.0f);
        const Vector3 inside = (first.mBox.min + first.mBox.max) * 0.5f;
        if ((inside.x - middle.x) * line->mNormal.x + (inside.z - middle.y) * line->mNormal.y < 0.0f)
            line->FlipNormal();
        line->mLevelA = &first;
        line->mLevelB = &second;
        line->mHeight = 0.0f;
        TransitionLine* raw = line.get();
        EXPECT_GE(scene.AddTransitionLine(std::move(line)), 0);
        first.mLines.Append(raw);
        second.mLines.Append(raw);
        return raw;
    }

    void Generate() {
        for (auto& l : levels)
            scene.GenerateLevelPathNodes(l->level, nullptr, nullptr);
        for (auto& l : levels)
            scene.ConnectLevelNodes(l->level);
        for (auto& l : levels)
            scene.CompactLevelNodes(l->level);
        for (auto& l : levels)
            scene.BuildLevelLineConnections(l->level);
    }

    std::vector<std::unique_ptr<TestLevel>> levels;
    SimScene scene;
};

} // namespace navtest

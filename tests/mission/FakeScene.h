#pragma once

#include "engine/scene/Room.h"
#include "mission/PlanSceneServices.h"

#include <deque>
#include <memory>

namespace missiontest {

// A level made of boxes, installed as the scene while it lives. Each level covers a rectangle in
// x and z; part of it (the floor rectangle) has a floor at its height, and it stands in a room
// of its own. A point outside every level lies in no room.
class FakeScene : public PlanSceneServices {
public:
    struct Level {
        float minX, minZ, maxX, maxZ;
        float floorHeight;
        // Where the floor triangles lie; outside it the level has no floor under a point.
        float floorMinX, floorMinZ, floorMaxX, floorMaxZ;
        Vector3 normal{0.0f, 1.0f, 0.0f};
        std::shared_ptr<Room> room = std::make_shared<Room>();
    };

    FakeScene() { SetPlanSceneServices(this); }
    ~FakeScene() override { SetPlanSceneServices(nullptr); }

    // A level whose floor covers all of it.
    Level& AddLevel(float minX, float minZ, float maxX, float maxZ, float height) {
        levels.push_back({minX, minZ, maxX, maxZ, height, minX, minZ, maxX, maxZ});
        return levels.back();
    }

    SimLevel* FindLevelAt(const Vector3& p) override {
        for (Level& l : levels)
            if (p.x >= l.minX && p.x <= l.maxX && p.z >= l.minZ && p.z <= l.maxZ)
                return reinterpret_cast<SimLevel*>(&l);
        return nullptr;
    }
    float GetTime() override { return 0.0f; }
    bool ProjectToFloor(SimLevel* level, Vector3& p) override {
        const Level* l = Of(level);
        if (!l || !OnFloor(*l, p))
            return false;
        p.y = l->floorHeight;
        return true;
    }
    bool FindFloorNormal(SimLevel* level, const Vector3& p, Vector3& normal) override {
        const Level* l = Of(level);
        if (!l || !OnFloor(*l, p))
            return false;
        normal = l->normal;
        return true;
    }
    float GetLevelHeight(SimLevel* level) override { return Of(level) ? Of(level)->floorHeight : 0.0f; }
    bool GetLevelCentre(SimLevel* level, Vector3& centre) override {
        const Level* l = Of(level);
        if (!l)
            return false;
        centre = Vector3((l->minX + l->maxX) * 0.5f, l->floorHeight, (l->minZ + l->maxZ) * 0.5f);
        return true;
    }
    Room* GetLevelRoom(SimLevel* level) override { return Of(level) ? Of(level)->room.get() : nullptr; }
    Room* FindRoomAt(const Vector3& p) override { return GetLevelRoom(FindLevelAt(p)); }

    // Stable addresses: levels and rooms are handed out as pointers.
    std::deque<Level> levels;

private:
    static Level* Of(SimLevel* level) { return reinterpret_cast<Level*>(level); }
    static bool OnFloor(const Level& l, const Vector3& p) {
        return p.x >= l.floorMinX && p.x <= l.floorMaxX && p.z >= l.floorMinZ && p.z <= l.floorMaxZ;
    }
};

} // namespace missiontest

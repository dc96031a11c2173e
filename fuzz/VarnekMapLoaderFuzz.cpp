// Whole maps through the editor's road: the simulation scene with its rooms and portals, the
// scene manager's objects, then the room records and transition lines, the portals' lines and the
// level icons. Every answer must be a clean one; what loaded must hold together.
#include "engine/scene/LitModel.h"
#include "engine/scene/Portal.h"
#include "engine/scene/Room.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/TransitionLine.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::PrepareProcess();
    if (size > 0xFFFFFFFFu)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    SceneManager manager;
    VarnekMAPLoader loader(&manager, nullptr);
    std::unique_ptr<SimScene> scene =
        loader.LoadSceneBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (!scene)
        return 0;
    for (Portal* portal : scene->mPortals) {
        if (portal == nullptr || portal->mFirstRoom == nullptr || portal->mSecondRoom == nullptr)
            std::abort();
        if (portal->mName.Length() != 0 && scene->FindPortal(portal->mName) == nullptr)
            std::abort();
    }
    // An empty name is the tables' free-slot name, so only named rooms must be found.
    for (Room* room : scene->mRooms) {
        if (room == nullptr || room->mGeometry == nullptr)
            std::abort();
        const String& name = room->mGeometry->GetName();
        if (name.Length() != 0 && scene->FindRoom(name) == nullptr)
            std::abort();
    }
    SimScene* current = scene.get();
    manager.SetScene(std::move(scene));
    for (Room* room : current->mRooms)
        static_cast<SimRoom*>(room)->ComputeBounds();
    current->SetBuildManager(&manager);
    loader.LoadSimData(current);
    current->SetBuildManager(nullptr);
    current->PlaceObjectsInRooms(manager);
    current->AttachDoorsToPortals();
    current->CreatePortalTransitionLines();
    current->AddLevelChangeIcons();
    current->CollectWalkableLines();
    // Every line joins two levels that list it, and its id is its place.
    for (int32_t i = 0; i < current->GetTransitionLineCount(); ++i) {
        const TransitionLine* line = current->GetTransitionLine(i);
        if (line == nullptr || line->mId != i || line->mLevelA == nullptr || line->mLevelB == nullptr ||
            line->mLevelA == line->mLevelB)
            std::abort();
        for (const SimLevel* level : {line->mLevelA, line->mLevelB}) {
            bool listed = false;
            for (const TransitionLine* each : level->mLines)
                listed = listed || each == line;
            if (!listed)
                std::abort();
        }
    }
    for (int32_t i = 0; i < manager.GetObjectCount(); ++i) {
        if (manager.GetObject(i) == nullptr)
            std::abort();
    }
    manager.FindRoomAt(Vector3(0.0f, 0.0f, 0.0f));
    return 0;
}

// Whole maps through the editor's road: the simulation scene with its rooms and portals, the
// scene manager's objects, then the room records and transition lines. Every answer must be a
// clean one; what loaded must hold together.
#include "engine/scene/LitModel.h"
#include "engine/scene/Portal.h"
#include "engine/scene/Room.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/LogStream.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Log().SetDebugOutput(false), true);
    (void)quiet;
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
    loader.LoadSimData(current);
    current->PlaceObjectsInRooms(manager);
    current->AttachDoorsToPortals();
    for (int32_t i = 0; i < manager.GetObjectCount(); ++i) {
        if (manager.GetObject(i) == nullptr)
            std::abort();
    }
    manager.FindRoomAt(Vector3(0.0f, 0.0f, 0.0f));
    return 0;
}

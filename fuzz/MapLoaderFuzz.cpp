// Whole map files through the plain map loader, then a forward chunk search over the same bytes.
// A scene that loads must hold what it points to: every portal joins two of its rooms and each of
// them lists the portal; every actor stands in one of its rooms or in none; the ambient light is
// set and every light slot is filled.
#include "engine/scene/Actor.h"
#include "engine/scene/ChunkHeader.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/MAPLoader.h"
#include "engine/scene/Portal.h"
#include "engine/scene/Room.h"
#include "engine/scene/SceneLight.h"
#include "foundation/BoundedReader.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

bool HoldsRoom(const Scene& scene, const Room* room) {
    for (const Room* held : scene.mRooms) {
        if (held == room)
            return true;
    }
    return false;
}

bool ListsPortal(const Room& room, const Portal* portal) {
    for (const Portal* held : room.mPortals) {
        if (held == portal)
            return true;
    }
    return false;
}

void CheckScene(const MapScene& scene) {
    for (const Room* room : scene.mRooms) {
        if (room == nullptr || room->mGeometry == nullptr || room->mScene != &scene)
            std::abort();
    }
    for (const Portal* portal : scene.mPortals) {
        if (portal == nullptr || !HoldsRoom(scene, portal->mFirstRoom) ||
            !HoldsRoom(scene, portal->mSecondRoom))
            std::abort();
        if (!ListsPortal(*portal->mFirstRoom, portal) || !ListsPortal(*portal->mSecondRoom, portal))
            std::abort();
    }
    for (const SceneLight* light : scene.mLights) {
        if (light == nullptr)
            std::abort();
    }
    if (scene.mAmbientLight == nullptr)
        std::abort();
    for (const Actor* actor : scene.mActors) {
        if (actor == nullptr || actor->GetModel() == nullptr)
            std::abort();
        if (actor->GetRoom() != nullptr && !HoldsRoom(scene, actor->GetRoom()))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::PrepareProcess();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(bytes, std::ios::binary);
        MAPLoader loader;
        if (std::unique_ptr<MapScene> scene = loader.LoadMapStream(in))
            CheckScene(*scene);
    }
    {
        std::istringstream in(bytes, std::ios::binary);
        BoundedReader reader(in);
        for (uint32_t id : {chunkid::kRoomList, chunkid::kTransitionLines, chunkid::kPlanningLevels}) {
            ChunkHeader header;
            if (MAPLoader::FindChunk(reader, id, &header))
                reader.Skip(header.mSize);
        }
    }
    return 0;
}

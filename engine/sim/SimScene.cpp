#include "engine/sim/SimScene.h"

#include "engine/scene/Actor.h"
#include "engine/scene/Portal.h"
#include "engine/scene/Room.h"
#include "engine/scene/SceneLight.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimPortal.h"
#include "engine/sim/SimProp.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/TransitionLine.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/BoundedReader.h"
#include "foundation/FileName.h"
#include "foundation/GameSettings.h"
#include "foundation/LogStream.h"
#include "foundation/MappedFileStream.h"
#include "renderer/Renderer.h"

#include <memory>

namespace {
// A door stands in a portal when it is at most 10 units from it.
constexpr float kDoorDistanceSquared = 100.0f;
constexpr const char* kAmbientName = "lightAmbient";
} // namespace

SimScene::SimScene(const String& name) : mName(name) {}

SimScene::~SimScene() {
    // Actors first: a room's destructor would otherwise have to tell them it is going.
    for (Actor* actor : mActors)
        delete actor;
    for (Room* room : mRooms)
        delete room;
    for (Portal* portal : mPortals)
        delete portal;
}

void SimScene::Build(SceneManager* manager, VarnekMAPLoader* loader, const FileName& mapPath,
                     bool placeObjects, const String* texturePath) {
    if (texturePath && gRenderer)
        gRenderer->AddSearchPath(*texturePath);

    for (Room* room : mRooms) {
        if (auto* simRoom = dynamic_cast<SimRoom*>(room))
            simRoom->ComputeBounds();
    }

    Log() << "SimScene::Build() - Loading room data from .MAP\n";
    Log().Emit();
    if (loader) {
        // The map's lines find their levels through the manager as they are read.
        mBuildManager = manager;
        loader->LoadSimData(this);
        mBuildManager = nullptr;
    } else {
        Log() << "SIMSCENE ERROR: no map loader to read the room data from\n";
        Log().Emit();
    }

    if (placeObjects && manager) {
        PlaceObjectsInRooms(*manager);
        AttachDoorsToPortals();
    }

    ReadLightDump(mapPath);

    // Only rooms built from the map make their lines and draw their floor plans; a cache holds
    // them ready.
    if (loader) {
        Log() << "SimScene::Build() - Creating transition lines\n";
        Log().Emit();
        CreatePortalTransitionLines();
        for (Room* room : mRooms) {
            if (auto* simRoom = dynamic_cast<SimRoom*>(room))
                simRoom->BuildFloorPlan();
        }
        AddLevelChangeIcons();
        if (GameSettings::Instance().mBuildNavigationGraph)
            GenerateNavigationGraph(manager);
    }

    CollectWalkableLines();
}

void SimScene::PlaceObjectsInRooms(SceneManager& manager) {
    for (int32_t i = 0; i < manager.GetObjectCount(); ++i) {
        auto* prop = dynamic_cast<SimProp*>(manager.GetObject(i));
        if (!prop)
            continue;
        prop->SetRoom(FindRoom(prop->GetRoomName()));
    }
}

void SimScene::AttachDoorsToPortals() {
    for (Portal* portal : mPortals) {
        auto* simPortal = dynamic_cast<SimPortal*>(portal);
        if (!simPortal || !simPortal->IsDoor())
            continue;
        // The copies keep the walk steady whatever a door's attachment does to the room's list.
        auto attach = [simPortal](Room* room, bool fromCentre) {
            if (!room)
                return;
            PtrList<Actor> actors(room->mActors);
            for (auto* node = actors.Head(); node; node = node->Next()) {
                auto* object = dynamic_cast<SimObject*>(node->Item());
                if (!object || object->GetKind() != simkind::kDoor)
                    continue;
                const Vector3 position = object->GetWorldCentre();
                Vector3 near = simPortal->mCentre;
                if (!fromCentre)
                    simPortal->ClosestPoint(position, near);
                if ((position - near).LengthSquared() <= kDoorDistanceSquared)
                    simPortal->AddDoor(object);
            }
        };
        attach(simPortal->mFirstRoom, false);
        if (simPortal->mSecondRoom != simPortal->mFirstRoom)
            attach(simPortal->mSecondRoom, true);
    }
}

void SimScene::ReadLightDump(const FileName& mapPath) {
    FileName dumpName(mapPath);
    dumpName.SetExtension("dmp");
    MappedFileStream file;
    if (dumpName.Exists() && file.Open(dumpName) && file.Stream()) {
        BoundedReader in(*file.Stream());
        uint32_t ignored = 0;
        float ambient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        uint32_t count = 0;
        bool ok = in.Read(ignored) && in.ReadArray(ambient, 4) && in.Read(ignored) && in.Read(count);
        if (ok) {
            mAmbientLight->mAmbient = Colour(ambient[0], ambient[1], ambient[2], ambient[3]);
            mAmbientLight->mName = kAmbientName;
        }
        bool ambientSeen = false;
        // Each record holds at least its room name's count word and the light's record.
        for (uint32_t i = 0; ok && i < count; ++i) {
            if (!in.Fits(1, 4 + Light::kRecordSize))
                break;
            String roomName;
            if (!ReadString(in.Stream(), roomName))
                break;
            auto light = std::make_unique<SceneLight>();
            if (!light->Read(in.Stream()))
                break;
            if (light->mKind == Light::kAmbient) {
                if (!ambientSeen) {
                    mAmbientLight->mAmbient = light->mAmbient;
                    mAmbientLight->mName = kAmbientName;
                    ambientSeen = true;
                }
                continue;
            }
            if (light->mKind == Light::kPointAttenuated)
                light->mKind = Light::kPoint;
            if (SimRoom* room = FindRoom(roomName))
                static_cast<Room*>(room)->AddSceneLight(light.release());
        }
    }
    ComputeLighting(1);
}

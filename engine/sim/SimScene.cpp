#include "engine/sim/SimScene.h"

#include "engine/scene/Actor.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/Portal.h"
#include "engine/scene/Room.h"
#include "engine/scene/SceneLight.h"
#include "engine/sim/CacheFields.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimPortal.h"
#include "engine/sim/SimProp.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/TransitionLine.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/ExactCast.h"
#include "foundation/FileBytes.h"
#include "foundation/FileName.h"
#include "foundation/FoundFile.h"
#include "foundation/GameSettings.h"
#include "foundation/LogStream.h"
#include "foundation/ReplacingFile.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {
// A door stands in a portal when it is at most 10 units from it.
constexpr float kDoorDistanceSquared = 100.0f;
constexpr const char* kAmbientName = "lightAmbient";

// The simulation object the actor is, if any. Nearly every actor in a room is exactly a prop, whose
// type answers without the cast's walk through the class hierarchy.
SimObject* SimObjectOf(Actor* actor) {
    if (actor != nullptr && typeid(*actor) == typeid(SimProp))
        return static_cast<SimProp*>(actor);
    return dynamic_cast<SimObject*>(actor);
}
// Whether the zero-ended text is the name's text, without measuring it first.
bool SameName(const char* text, std::string_view name) {
    return std::strncmp(text, name.data(), name.size()) == 0 && text[name.size()] == '\0';
}
bool FiniteColour(const Colour& c) {
    return simcache::Finite(c.r) && simcache::Finite(c.g) && simcache::Finite(c.b) && simcache::Finite(c.a);
}
// Every number of a light's record, as the dump holds it.
bool FiniteLight(const Light& light) {
    return simcache::Finite(light.mDirection) && simcache::Finite(light.mPosition) &&
           simcache::Finite(light.mConeAngle) && simcache::Finite(light.mConeSin2) &&
           simcache::Finite(light.mConeCos2) &&
           std::all_of(std::begin(light.mAttenuation), std::end(light.mAttenuation),
                       [](float v) { return simcache::Finite(v); }) &&
           simcache::Finite(light.mRange) && FiniteColour(light.mAmbient) && FiniteColour(light.mDiffuse) &&
           FiniteColour(light.mSpecular) && simcache::Finite(light.mOrientation.x) &&
           simcache::Finite(light.mOrientation.y) && simcache::Finite(light.mOrientation.z) &&
           simcache::Finite(light.mOrientation.w);
}
} // namespace

bool SimScene::sBuildBinary = false;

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

bool SimScene::EnterRoom(const String& name, SimRoom* room) {
    if (!mRoomTable.Insert(name, room))
        return false;
    int32_t slot = -1;
    if (name.HasBuffer() && name.Length() > 0) {
        // With no name held twice, the first holder is the one just entered.
        slot = mRoomTable.FindSlot(name);
        if (slot < 0 || mRoomTable.ValueAt(slot) != room)
            mRoomNameHeldTwice = true;
    }
    mRoomSlots.push_back(slot);
    return true;
}

SimRoom* SimScene::FindRoomByText(std::string_view name, uint32_t order) const {
    if (!mRoomNameHeldTwice && order < mRoomSlots.size()) {
        const int32_t slot = mRoomSlots[order];
        // A name held once is found at its one slot, as the index finds it.
        if (slot >= 0 && SameName(mRoomTable.NameAt(slot).Text(), name))
            return mRoomTable.ValueAt(slot);
    }
    return FindRoomByText(name);
}

SimRoom* SimScene::FindRoomFrom(const String& name, uint32_t& order) const {
    const char* text = name.HasBuffer() ? name.Text() : nullptr;
    if (mRoomNameHeldTwice || text == nullptr || text[0] == '\0')
        return FindRoom(name);
    for (uint32_t next = order; next < order + 2 && next < mRoomSlots.size(); ++next) {
        const int32_t slot = mRoomSlots[next];
        if (slot >= 0 && std::strcmp(mRoomTable.NameAt(slot).Text(), text) == 0) {
            order = next;
            return mRoomTable.ValueAt(slot);
        }
    }
    return FindRoomByText(text);
}

SimRoom* SimScene::FindRoomByTextFrom(std::string_view name, uint32_t& order) const {
    if (!mRoomNameHeldTwice) {
        for (uint32_t next = order; next < order + 2 && next < mRoomSlots.size(); ++next) {
            const int32_t slot = mRoomSlots[next];
            if (slot >= 0 && SameName(mRoomTable.NameAt(slot).Text(), name)) {
                order = next;
                return mRoomTable.ValueAt(slot);
            }
        }
    }
    return FindRoomByText(name);
}

void SimScene::Build(SceneManager* manager, VarnekMAPLoader* loader, const FileName& mapPath,
                     bool placeObjects, const String* texturePath) {
    if (texturePath && gRenderer)
        gRenderer->AddSearchPath(*texturePath);

    // Names a direct ReadCache call may have left belong to no build.
    mCacheRoomNames.clear();
    mCacheRoomNameStorage.clear();
    mCacheRooms.clear();
    FileName cacheName(mapPath);
    cacheName.SetExtension("DKC");
    // Read whole rather than mapped: one copy costs less than setting up and tearing down a map.
    FileBytes cache;
    std::istream* cacheStream = OpenCache(cacheName, mapPath, cache);
    bool fromMap = cacheStream == nullptr;

    for (Room* room : mRooms) {
        if (auto* simRoom = ExactOrDynamicCast<SimRoom>(room))
            simRoom->ComputeBounds();
    }

    if (!fromMap) {
        // OpenCache has read the header.
        BoundedReader in(*cacheStream);
        if (!ReadCache(manager, in)) {
            Log() << "SimScene::Build() - Cache " << cacheName << " abandoned, building from .MAP\n";
            Log().Emit();
            ClearCacheData();
            fromMap = true;
        }
    }

    bool mapRead = false;
    if (fromMap) {
        Log() << "SimScene::Build() - Loading room data from .MAP\n";
        Log().Emit();
        if (loader) {
            // The map's lines find their levels through the manager as they are read.
            mBuildManager = manager;
            mapRead = loader->LoadSimData(this);
            mBuildManager = nullptr;
        } else {
            Log() << "SIMSCENE ERROR: no map loader to read the room data from\n";
            Log().Emit();
        }
    }

    if (placeObjects && manager) {
        PlaceObjectsInRooms(*manager);
        AttachDoorsToPortals();
    }

    // Both light steps ask after the dump; a missing one costs a search of every folder above it.
    FileName dumpName(mapPath);
    dumpName.SetExtension("dmp");
    const FoundFile dump(dumpName);
    ReadLightDump(dump);
    LoadRoomLightPairs(mapPath, fromMap, dump);

    // Lines, floor plans, icons and the navigation graph come ready from a cache.
    if (fromMap && loader) {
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
        // A map whose room data did not read whole leaves no cache to be trusted next time.
        if (mapRead)
            WriteCacheFile(manager, cacheName);
    }

    CollectWalkableLines();
    std::vector<std::string_view>().swap(mCacheRoomNames);
    std::vector<String>().swap(mCacheRoomNameStorage);
    std::vector<SimRoom*>().swap(mCacheRooms);
}

void SimScene::PlaceObjectsInRooms(SceneManager& manager) {
    // Objects come as a rule room by room, in the rooms' order.
    uint32_t order = 0;
    for (int32_t i = 0; i < manager.GetObjectCount(); ++i) {
        auto* prop = ExactOrDynamicCast<SimProp>(manager.GetObject(i));
        if (!prop)
            continue;
        prop->SetRoom(FindRoomFrom(prop->GetRoomName(), order));
    }
}

void SimScene::AttachDoorsToPortals() {
    // A copy of a room's list keeps the walk steady whatever a door's attachment does to it.
    std::vector<Actor*> actors;
    for (Portal* portal : mPortals) {
        auto* simPortal = ExactOrDynamicCast<SimPortal>(portal);
        if (!simPortal || !simPortal->IsDoor())
            continue;
        auto attach = [simPortal, &actors](Room* room, bool fromCentre) {
            if (!room)
                return;
            actors.clear();
            for (auto* node = room->mActors.Head(); node; node = node->Next())
                actors.push_back(node->Item());
            for (Actor* actor : actors) {
                SimObject* object = SimObjectOf(actor);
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
    ReadLightDump(FoundFile(dumpName));
}

void SimScene::ReadLightDump(const FoundFile& dump) {
    FileBytes file;
    std::istream* stream = dump.Exists() ? dump.Open(file) : nullptr;
    if (stream != nullptr) {
        BoundedReader in(*stream);
        uint32_t ignored = 0;
        float ambient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        uint32_t count = 0;
        const bool headerRead =
            in.Read(ignored) && in.ReadArray(ambient, 4) && in.Read(ignored) && in.Read(count);
        bool finite = !headerRead || std::all_of(std::begin(ambient), std::end(ambient),
                                                 [](float v) { return simcache::Finite(v); });
        // Read whole before any of it is used: a dump with a value no tool writes is left out as a
        // whole. A dump cut short keeps the records read before the cut.
        std::vector<std::pair<String, std::unique_ptr<SceneLight>>> records;
        // Each record holds at least its room name's count word and the light's record.
        for (uint32_t i = 0; headerRead && finite && i < count; ++i) {
            if (!in.Fits(1, 4 + Light::kRecordSize))
                break;
            String roomName;
            if (!ReadString(in.Stream(), roomName))
                break;
            auto light = std::make_unique<SceneLight>();
            if (!light->Read(in.Stream()))
                break;
            finite = FiniteLight(*light);
            records.emplace_back(std::move(roomName), std::move(light));
        }
        if (!finite) {
            Log() << "SimScene::Build() - Light dump " << dump.Name()
                  << " holds a value that is not a finite number, lighting the level without it\n";
            Log().Emit();
        } else if (headerRead) {
            mAmbientLight->mAmbient = Colour(ambient[0], ambient[1], ambient[2], ambient[3]);
            mAmbientLight->mName = kAmbientName;
            bool ambientSeen = false;
            for (auto& [roomName, light] : records) {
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
    }
    ComputeLighting(1);
}

void SimScene::LoadRoomLightPairs(const FileName& mapPath, bool rebuild, const FoundFile& dump) {
    FileName lightName(mapPath);
    lightName.SetExtension("rlv");
    if (!rebuild) {
        // Nothing is older than a dump that is not there.
        const FoundFile lightFile(lightName);
        if (lightFile.Exists() && !(dump.Exists() && lightFile.IsOlderThan(dump))) {
            if (ReadRoomLightFile(lightFile))
                return;
            Log() << "SimScene::Build() - Room light file " << lightName
                  << " does not match the rooms, rebuilding it\n";
            Log().Emit();
        }
    }
    for (Room* room : mRooms) {
        if (auto* simRoom = dynamic_cast<SimRoom*>(room))
            simRoom->AssignCellLights();
    }
    WriteRoomLightFile(lightName);
}

bool SimScene::ReadRoomLightFile(const FoundFile& lightFile) {
    FileBytes file;
    std::istream* stream = lightFile.Open(file);
    if (stream == nullptr)
        return false;
    BoundedReader in(*stream);
    uint32_t ignored = 0;
    uint32_t count = 0;
    if (!in.Read(ignored) || !in.Read(count) || count != static_cast<uint32_t>(mRooms.Count()))
        return false;
    // The file lists the rooms in the scene's order: while each name finds the room at its own
    // place, none can have come before, and only after one out of place are the rooms read looked
    // through.
    std::vector<SimRoom*> seen;
    seen.reserve(count);
    bool inOrder = true;
    String name;
    for (uint32_t i = 0; i < count; ++i) {
        SimRoom* room = nullptr;
        // The cache's block i was read under a name of this text: its room, without a lookup.
        if (i < mCacheRooms.size() && mCacheRooms[i] != nullptr &&
            simcache::SkipNameOf(in, mCacheRoomNames[i])) {
            room = mCacheRooms[i];
        } else {
            if (!simcache::ReadName(in, name) || !in.Ok())
                return false;
            room = name.Length() > 0 ? FindRoom(name) : nullptr;
        }
        if (room == nullptr)
            return false;
        inOrder = inOrder && static_cast<Room*>(room) == mRooms[static_cast<int32_t>(i)];
        if (!inOrder && std::find(seen.begin(), seen.end(), room) != seen.end())
            return false;
        seen.push_back(room);
        if (!room->ReadCellLights(in))
            return false;
    }
    return in.Ok() && in.BytesLeft() == 0;
}

bool SimScene::WriteRoomLightFile(const FileName& lightName) {
    ReplacingFile file;
    if (!file.Open(lightName.Text())) {
        Log() << "SimScene::Build() - Cannot create room light file " << lightName << '\n';
        Log().Emit();
        return false;
    }
    ByteWriter writer(file.Stream());
    writer.Write<uint32_t>(1);
    writer.Write(static_cast<uint32_t>(mRooms.Count()));
    for (Room* room : mRooms) {
        auto* simRoom = dynamic_cast<SimRoom*>(room);
        if (simRoom == nullptr)
            return false;
        WriteString(file.Stream(), simcache::RoomName(simRoom));
        if (!simRoom->WriteCellLights(file.Stream()))
            return false;
    }
    if (!writer.Ok() || !file.Commit()) {
        Log() << "SimScene::Build() - Cannot write room light file " << lightName << '\n';
        Log().Emit();
        return false;
    }
    return true;
}

/*
 * Loads a map stream into a new SimScene. LoadScene opens a file and LoadSceneBytes wraps a memory
 * buffer; both go through LoadOpenStream, which checks the header, reads the scene body and keeps
 * the reader for later. The creation hooks below make rooms, portals and models and pass object
 * chunks to the scene manager, recording accepted objects so a failed load can remove them newest
 * first. A room or portal name the scene refuses sets mTableRefused, which fails the load once the
 * body is read. LoadSimData then reads the room list and transition lines through the reader a
 * successful load leaves open.
 */
#include "engine/sim/VarnekMAPLoader.h"

#include "engine/scene/ChunkHeader.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelManager.h"
#include "engine/sim/PortalPolygon.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimPortal.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "foundation/BoundedReader.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"
#include "foundation/MemoryStreamBuffer.h"
#include "renderer/MessageDialog.h"
#include "renderer/Renderer.h"
#include "renderer/SurfaceManager.h"

#include <istream>

namespace {

constexpr const char* kSceneName = "Scene0";
// A room entry holds at least its id and an empty name's count word.
constexpr uint64_t kMinRoomEntry = 8;
// A transition line holds at least an empty name's count word and its two ends.
constexpr uint64_t kMinTransitionLine = 4 + 24;

// Keeps the progress callback set to something callable.
void NullLoadCallback() {}

void LogLine(const char* text) {
    Log() << text;
    Log().Emit();
}

bool ReadVector(BoundedReader& in, Vector3& v) {
    return in.Read(v.x) && in.Read(v.y) && in.Read(v.z);
}

} // namespace

VarnekMAPLoader::VarnekMAPLoader(SceneManager* sceneManager, ModelManager* models)
    : mSceneManager(sceneManager), mModels(models) {
    SetProgressCallback(NullLoadCallback);
}

VarnekMAPLoader::~VarnekMAPLoader() {
    Close();
}

// Reader first, then the stream it reads, then the buffer under that stream, so nothing is torn
// down beneath a user.
void VarnekMAPLoader::Close() {
    mReader.reset();
    mMemoryStream.reset();
    mMemoryBuffer.reset();
    mFile.Close();
}

std::unique_ptr<SimScene> VarnekMAPLoader::LoadScene(const FileName& path) {
    // Drops any reader and streams left from an earlier load.
    Close();
    FileName file(path);
    // With a renderer, FindFile resolves path into file; without one the path is opened as given.
    if (gRenderer != nullptr && !gRenderer->FindFile(file, path)) {
        gRenderer->ShowMessage("Cannot find a model!", MessageIcon::FileError);
        return nullptr;
    }
    if (mFile.Open(file) == nullptr || mFile.Stream() == nullptr)
        return nullptr;
    // mMapName appears in every object error logged during the load.
    mMapName = file.Text();
    return LoadOpenStream(*mFile.Stream());
}

std::unique_ptr<SimScene> VarnekMAPLoader::LoadSceneBytes(const char* data, uint32_t size,
                                                          const String& name) {
    Close();
    mMapName = name;
    // Buffer and stream are members so they outlive this call for a later LoadSimData.
    mMemoryBuffer = std::make_unique<MemoryStreamBuffer>(data, size);
    mMemoryStream = std::make_unique<std::istream>(mMemoryBuffer.get());
    return LoadOpenStream(*mMemoryStream);
}

std::unique_ptr<SimScene> VarnekMAPLoader::LoadOpenStream(std::istream& stream) {
    // Per-load state starts clean: refusal flag, entry counter and accepted-object list.
    ResetMaterials();
    mTableRefused = false;
    mObjectEntry = 0;
    mLoadedObjects.clear();
    mReader = std::make_unique<BoundedReader>(stream);
    if (!CheckHeader(*mReader)) {
        Close();
        return nullptr;
    }
    auto scene = std::make_unique<SimScene>(kSceneName);
    // Surface ids restart for each scene loaded.
    if (gRenderer != nullptr && gRenderer->GetSurfaceManager() != nullptr)
        gRenderer->GetSurfaceManager()->ResetSurfaceIds();
    SetProgressCallback(NullLoadCallback);
    // A refused room or portal name fails the load even when the body itself read fine.
    if (!LoadSceneBody(*mReader, *scene) || mTableRefused) {
        // Objects this load gave the manager are taken back before the reader is dropped.
        RemoveLoadedObjects();
        Close();
        return nullptr;
    }
    // Cleared on success so a later failed load cannot remove these objects.
    mLoadedObjects.clear();
    scene->FinishLoad();
    return scene;
}

bool VarnekMAPLoader::ReadHeaderWord(BoundedReader& in, Scene& scene) {
    uint32_t word = 0;
    if (!in.Read(word))
        return false;
    // A scene that is not a SimScene still consumes the word but keeps nothing.
    if (auto* simScene = dynamic_cast<SimScene*>(&scene))
        simScene->mHeaderWord = word;
    return true;
}

bool VarnekMAPLoader::LoadObject(BoundedReader& in, Scene& scene) {
    return LoadSceneObject(in, scene);
}

bool VarnekMAPLoader::LoadSceneObject(BoundedReader& in, Scene&) {
    // Counted from 1 and before reading, so the first entry logs as entry 1 even if its header
    // fails.
    ++mObjectEntry;
    String name;
    // Used when ReadSceneObject fails without giving a reason of its own.
    const char* why = "cannot be read";
    if (ReadSceneObject(in, name, why))
        return true;
    Log() << "VarnekMAPLoader ERROR: Map " << mMapName << ": object entry " << mObjectEntry;
    if (name.Length() > 0)
        Log() << " (" << name << ")";
    Log() << ' ' << why << '\n';
    Log().Emit();
    return false;
}

bool VarnekMAPLoader::ReadSceneObject(BoundedReader& in, String& name, const char*& why) {
    ChunkHeader header;
    if (!ReadChunkHeader(in, header)) {
        why = "has a header cut short";
        return false;
    }
    name = header.mName;
    const String roomName = GetRoomName(header.mName);
    // Object-range ids go to the manager only when there is one; otherwise they are skipped like
    // any other chunk.
    if (header.mId >= kFirstObjectChunk && header.mId <= kLastObjectChunk && mSceneManager != nullptr) {
        // The body is the scene manager's to read; one it cannot read fails the list.
        if (!in.Fits(header.mSize, 1)) {
            // Checked before the manager reads, so a size past the map's end never reaches it.
            why = "is larger than the rest of the map";
            return in.Fail();
        }
        // Bytes that must remain after the body: 100 left and size 30 gives 70.
        const uint64_t end = in.BytesLeft() - header.mSize;
        if (!mSceneManager->CreateObject(in.Stream(), header.mName, roomName, header.mSize, header.mId)) {
            why = "was refused by the scene manager";
            return in.Fail();
        }
        // The manager appends what it takes.
        mLoadedObjects.push_back(mSceneManager->GetObject(mSceneManager->GetObjectCount() - 1));
        // The manager must consume exactly mSize bytes; reading short or long fails the entry.
        if (!in.Ok() || in.BytesLeft() != end) {
            why = "does not end where its header says";
            return in.Fail();
        }
        return true;
    }
    // Chunks not handed to the manager are passed over whole.
    if (!in.Skip(header.mSize)) {
        why = "is larger than the rest of the map";
        return false;
    }
    return true;
}

void VarnekMAPLoader::RemoveLoadedObjects() {
    if (mSceneManager != nullptr) {
        // Newest first, the reverse of creation order.
        for (auto object = mLoadedObjects.rbegin(); object != mLoadedObjects.rend(); ++object)
            mSceneManager->RemoveObject(*object);
    }
    mLoadedObjects.clear();
}

void VarnekMAPLoader::OnPortalLoaded(Scene&, Portal& portal) {
    // Every portal gets its bounds; a SimPortal also gets its centre and a polygon built from its
    // corners.
    portal.ComputeBounds();
    if (auto* simPortal = dynamic_cast<SimPortal*>(&portal)) {
        simPortal->ComputeCentre();
        simPortal->GetPolygon().Set(Portal::kCorners, portal.mCorners);
    }
}

Room* VarnekMAPLoader::CreateRoom(Scene& scene, std::unique_ptr<LitModel> model) {
    auto* room = new SimRoom;
    // A room without a model is entered under an empty name.
    const String name = model ? model->GetName() : String("");
    room->mGeometry = std::move(model);
    room->mScene = &scene;
    scene.mRooms.SetSize(scene.mRooms.Count() + 1);
    scene.mRooms[scene.mRooms.Count() - 1] = room;
    if (auto* simScene = dynamic_cast<SimScene*>(&scene)) {
        // Rooms and portals draw ids from the same scene counter, so the two share one numbering.
        room->mRoomNumber = simScene->TakeObjectId();
        // Refusal does not stop the body read; LoadOpenStream checks the flag afterwards.
        if (!simScene->EnterRoom(name, room))
            mTableRefused = true;
    }
    return room;
}

std::unique_ptr<LitModel> VarnekMAPLoader::CreateModel() {
    return std::make_unique<KOBModel>();
}

Portal* VarnekMAPLoader::CreatePortal(Scene& scene, const String& name) {
    auto* portal = new SimPortal;
    portal->mName = name;
    // Flags come from the name, so the name is set first.
    portal->ParseNameFlags();
    if (auto* simScene = dynamic_cast<SimScene*>(&scene)) {
        portal->mId = simScene->TakeObjectId();
        if (!simScene->EnterPortal(name, portal))
            mTableRefused = true;
    }
    return portal;
}

void VarnekMAPLoader::OnModelLoaded(LitModel&, std::unique_ptr<LitModel>& owned) {
    // A room's geometry belongs to its room; the other models go to the application's manager.
    if (owned != nullptr && mModels != nullptr)
        mModels->AddModel(owned.release());
}

bool VarnekMAPLoader::FindChunk(uint32_t id) {
    // False when no reader is open, that is before a load or after a failed one.
    return mReader != nullptr && MAPLoader::FindChunk(*mReader, id);
}

bool VarnekMAPLoader::ReadRoomHeader(String& name, uint32_t& version) {
    if (mReader == nullptr)
        return false;
    BoundedReader& in = *mReader;
    uint32_t id = 0;
    // Each room entry must open with the room-entry chunk id.
    if (!in.Read(id) || id != chunkid::kRoomEntry)
        return false;
    if (!ReadString(in.Stream(), name))
        return false;
    version = 0;
    // An optional prefix: the word "Version", a version number, then the real name; without it
    // version stays 0.
    if (name == "Version") {
        if (!in.Read(version) || !ReadString(in.Stream(), name))
            return false;
    }
    return true;
}

bool VarnekMAPLoader::LoadSimData(SimScene* scene) {
    if (scene == nullptr) {
        LogLine("#################### Bad Scene ############################\n");
        return false;
    }
    // Lines are read only after all rooms are.
    return LoadSimRooms(*scene) && LoadTransitionLines(*scene);
}

bool VarnekMAPLoader::LoadSimRooms(SimScene& scene) {
    if (!FindChunk(chunkid::kRoomList)) {
        LogLine("VarnekMAPLoader: Couldn't find Room List ID\n");
        return false;
    }
    BoundedReader& in = *mReader;
    uint32_t count = 0;
    if (!in.Read(count))
        return false;
    Log() << " LoadSimRooms: room count " << count << '\n';
    Log().Emit();
    // Each room entry needs at least 8 bytes, so a count of 1000 needs 8000 left; huge counts fail
    // before the loop.
    if (!in.Fits(count, kMinRoomEntry)) {
        Log() << "VarnekMAPLoader: Room list of " << count << " rooms does not fit in the map\n";
        Log().Emit();
        return in.Fail();
    }
    for (uint32_t i = 0; i < count; ++i) {
        String name;
        uint32_t version = 0;
        if (!ReadRoomHeader(name, version)) {
            LogLine("VarnekMapLoader: Failed to read room header for room\n");
            return false;
        }
        // The room must already exist in the scene under this name from the body load.
        SimRoom* room = scene.FindRoom(name);
        if (room == nullptr) {
            Log() << "VarnekMAPLoader ERROR: Room " << name << " in room list but not in map" << '\n';
            Log().Emit();
            return false;
        }
        // The voxel grid is built only after the room's data and geometry both succeeded.
        if (!room->Read(in, static_cast<int32_t>(version)) || !room->BuildGeometry())
            return false;
        room->BuildVoxelGrid();
    }
    return true;
}

bool VarnekMAPLoader::LoadTransitionLines(SimScene& scene) {
    if (!FindChunk(chunkid::kTransitionLines)) {
        LogLine("VarnekMAPLoader: Couldn't find TransitionLine List ID\n");
        return false;
    }
    BoundedReader& in = *mReader;
    uint32_t count = 0;
    if (!in.Read(count))
        return false;
    // At least 28 bytes per line must remain.
    if (!in.Fits(count, kMinTransitionLine)) {
        Log() << "VarnekMAPLoader: Transition line list of " << count << " lines does not fit in the map\n";
        Log().Emit();
        return in.Fail();
    }
    for (uint32_t i = 0; i < count; ++i) {
        String name;
        Vector3 a;
        Vector3 b;
        // A failed read stops the list; lines already created stay in the scene.
        if (!ReadString(in.Stream(), name) || !ReadVector(in, a) || !ReadVector(in, b))
            return false;
        scene.CreateTransitionLine(name, a, b);
    }
    return true;
}

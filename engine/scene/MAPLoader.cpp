/*
 * Loads a map into a scene. After the tag string it reads a header word, the materials, the
 * geometry list, the portal list, the light list and the object list in that fixed order, and any
 * failed stage fails the whole load. Geometry entries become LitModels whose state-change flags,
 * vertex lists and bounds are built as they load, and room geometry also becomes a Room. Portals
 * and lights find their rooms through a name and number index of the scene's rooms, so the rooms
 * must be loaded first. Objects become actors holding a KOB model, placed from a stored matrix and
 * put in the room their name's number gives.
 */
#include "engine/scene/MAPLoader.h"

#include "engine/scene/Actor.h"
#include "engine/scene/BodyCount.h"
#include "engine/scene/ChunkHeader.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/Portal.h"
#include "engine/scene/Room.h"
#include "engine/scene/SceneLight.h"
#include "foundation/BoundedReader.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"
#include "foundation/MappedFileStream.h"
#include "foundation/maths/Matrix43.h"
#include "foundation/maths/Quaternion.h"
#include "renderer/Renderer.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// CheckHeader wants a tag that ends with this text and holds kMapTag anywhere in it.
const String kMapVersion("v2.1");
constexpr const char* kMapTag = "BeginMap";

// The smallest chunk header: size, id and an empty name's count.
constexpr uint64_t kMinChunkHeader = 12;
// Light records of versions 0 and 1 are read and dropped: a u32, a Matrix43, a colour and five
// 32-bit fields, and in version 1 one byte more.
constexpr uint64_t kDroppedLightRecord = 4 + 48 + 16 + 20;

// Writes the text, then emits it as one log entry.
void LogLine(const char* text) {
    Log() << text;
    Log().Emit();
}

// The widest int64 is 19 digits and a sign, so 24 chars always hold it with its terminator.
String DecimalText(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return String(text);
}

// Reads x, y, z in that order and stops at the first failed read, leaving the later fields as they
// were.
bool ReadVector(BoundedReader& in, Vector3& v) {
    return in.Read(v.x) && in.Read(v.y) && in.Read(v.z);
}

bool ReadColour(BoundedReader& in, Colour& c) {
    return in.Read(c.r) && in.Read(c.g) && in.Read(c.b) && in.Read(c.a);
}

// A list chunk's header and entry count; a wrong id logs the list's own line. Every entry is at
// least a chunk header, so the count is bounded by the bytes left.
bool ReadListHead(BoundedReader& in, uint32_t id, const char* message, uint32_t& count) {
    ChunkHeader header;
    if (!ReadChunkHeader(in, header) || header.mId != id) {
        LogLine(message);
        return false;
    }
    return in.Read(count) && CheckBodyCount(in, count, kMinChunkHeader);
}

} // namespace

// The scene owns its actors, rooms and portals; each array is emptied after its objects are
// deleted.
MapScene::~MapScene() {
    for (Actor* actor : mActors)
        delete actor;
    mActors.SetSize(0);
    for (Room* room : mRooms)
        delete room;
    mRooms.SetSize(0);
    for (Portal* portal : mPortals)
        delete portal;
    mPortals.SetSize(0);
}

// The index is kept only while the scene address and room count match. LoadSceneBody clears
// mIndexedScene, so each load builds it again.
void MAPLoader::IndexRooms(const Scene& scene) {
    if (mIndexedScene == &scene && mIndexedRooms == scene.mRooms.Count())
        return;
    mRoomsByName.clear();
    mRoomsByNumber.clear();
    for (Room* room : scene.mRooms) {
        // A room without geometry or a name is in neither map.
        if (room == nullptr || room->mGeometry == nullptr || room->mGeometry->GetName().Text() == nullptr)
            continue;
        const char* name = room->mGeometry->GetName().Text();
        // The first room of a name or number wins, as a scan in room order would find it.
        mRoomsByName.emplace(name, room);
        // The number key is the name as TextToInt reads it, so "12" and "012" share key 12 and a
        // name with no leading digits gets key 0.
        mRoomsByNumber.emplace(TextToInt(name), room);
    }
    mIndexedScene = &scene;
    mIndexedRooms = scene.mRooms.Count();
}

Room* MAPLoader::RoomNamed(const Scene& scene, const char* name) {
    IndexRooms(scene);
    const auto found = mRoomsByName.find(name);
    return found != mRoomsByName.end() ? found->second : nullptr;
}

Room* MAPLoader::RoomNumbered(const Scene& scene, int32_t number) {
    IndexRooms(scene);
    const auto found = mRoomsByNumber.find(number);
    return found != mRoomsByNumber.end() ? found->second : nullptr;
}

// Works like atoi: leading whitespace, one optional sign, then digits up to the first non-digit;
// null or no digits gives 0.
int32_t MAPLoader::TextToInt(const char* text) {
    if (text == nullptr)
        return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v')
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') {
        negative = *text == '-';
        ++text;
    }
    // Gathered in 64 bits and kept within the 32-bit range, so a long run of digits cannot
    // overflow.
    int64_t value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + (*text - '0');
        // Capped at 2^31 rather than 2^31 − 1 so that "-99999999999" comes out as INT32_MIN, while
        // "99999999999" is cut to INT32_MAX below.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            value = int64_t{std::numeric_limits<int32_t>::max()} + 1;
        ++text;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        value = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// The text before the first "_" read as a number and printed back: "012_chair" gives "12", "abc_x"
// gives "0", and a name with no "_" gives "NONE".
String MAPLoader::GetRoomName(const String& objectName) {
    const int32_t underscore = objectName.Find(0, '_');
    if (underscore < 0)
        return String("NONE");
    const String number = objectName.Left(static_cast<uint32_t>(underscore));
    return DecimalText(TextToInt(number.Text()));
}

// Skips whole chunks by their stored size until the id matches. The matching header is consumed,
// so the reader is left at that chunk's body. False at the end of the data or on a failed read or
// skip.
bool MAPLoader::FindChunk(BoundedReader& in, uint32_t id, ChunkHeader* found) {
    while (in.Ok() && in.BytesLeft() > 0) {
        ChunkHeader header;
        if (!ReadChunkHeader(in, header))
            return false;
        if (header.mId == id) {
            if (found != nullptr)
                *found = header;
            return true;
        }
        if (!in.Skip(header.mSize))
            return false;
    }
    return false;
}

// With resolve the renderer must find the file, and a missing renderer fails the load. Without it
// the path is opened as given.
std::unique_ptr<MapScene> MAPLoader::LoadMap(const FileName& path, bool resolve) {
    FileName file(path);
    if (resolve && (gRenderer == nullptr || !gRenderer->FindFile(file, path)))
        return nullptr;
    MappedFileStream mapped;
    if (mapped.Open(file) == nullptr || mapped.Stream() == nullptr)
        return nullptr;
    return LoadMapStream(*mapped.Stream());
}

std::unique_ptr<MapScene> MAPLoader::LoadMapStream(std::istream& stream) {
    // Materials are reset before anything is read, so nothing from an earlier map is kept.
    // FinishLoad runs only after every stage has succeeded; otherwise the answer is null and the
    // partly filled scene is dropped.
    ResetMaterials();
    BoundedReader in(stream);
    if (!CheckHeader(in))
        return nullptr;
    auto scene = std::make_unique<MapScene>();
    if (!LoadSceneBody(in, *scene))
        return nullptr;
    scene->FinishLoad();
    return scene;
}

bool MAPLoader::LoadSceneBody(BoundedReader& in, Scene& scene) {
    // Portal numbering starts at 0 and the room index is marked stale for this load.
    mPortalNumber = 0;
    mIndexedScene = nullptr;
    return ReadHeaderWord(in, scene) && LoadMaterials(in) && LoadGeometryList(in, scene) &&
           LoadPortalList(in, scene) && LoadLightList(in, scene) && LoadObjectList(in, scene);
}

bool MAPLoader::CheckHeader(BoundedReader& in) {
    String tag;
    if (!ReadString(in.Stream(), tag) || tag.Text() == nullptr)
        return false;
    return std::strstr(tag.Text(), kMapTag) != nullptr && tag.EndsWith(kMapVersion);
}

// The word is read and otherwise ignored.
bool MAPLoader::ReadHeaderWord(BoundedReader& in, Scene&) {
    uint32_t word = 0;
    return in.Read(word);
}

std::unique_ptr<LitModel> MAPLoader::CreateModel() {
    return std::make_unique<LitModel>();
}

// The room takes the model and the scene's room list grows by one to hold the room.
Room* MAPLoader::CreateRoom(Scene& scene, std::unique_ptr<LitModel> model) {
    auto* room = new Room;
    room->mGeometry = std::move(model);
    room->mScene = &scene;
    scene.mRooms.SetSize(scene.mRooms.Count() + 1);
    scene.mRooms[scene.mRooms.Count() - 1] = room;
    return room;
}

Portal* MAPLoader::CreatePortal(Scene&, const String& name) {
    auto* portal = new Portal;
    portal->mName = name;
    return portal;
}

void MAPLoader::OnPortalLoaded(Scene&, Portal&) {}

void MAPLoader::OnModelLoaded(LitModel&, std::unique_ptr<LitModel>&) {}

SceneLight* MAPLoader::CreateLight() {
    return new SceneLight;
}

bool MAPLoader::LoadGeometryList(BoundedReader& in, Scene& scene) {
    ChunkHeader header;
    // A geometry chunk whose size is zero is refused.
    if (!ReadChunkHeader(in, header) || header.mId != chunkid::kGeometry || header.mSize == 0) {
        LogLine("MAPLoader: Error loading geometry chunk header\n");
        return false;
    }
    uint32_t count = 0;
    if (!in.Read(count) || !CheckBodyCount(in, count, kMinChunkHeader))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        Progress();
        ChunkHeader entry;
        if (!ReadChunkHeader(in, entry))
            return false;
        // Names are lowered before the model is named, so the room index compares lowered names;
        // digits are unaffected.
        entry.mName.ToLower();
        std::unique_ptr<LitModel> owned = CreateModel();
        LitModel& model = *owned;
        model.SetName(entry.mName);
        if (!ReadModelBody(in, model, entry.mSize, entry.mVersion))
            return false;
        // The flags come first, then the part vertex lists and bounds, all from the records just
        // read.
        model.ComputePartStateChanges();
        model.BuildVertexListsAndBounds();
        // For room geometry owned is empty after the move, and the room keeps model alive.
        // OnModelLoaded and KeepModel get whatever owned still holds.
        if (entry.mId == chunkid::kRoomGeometry)
            CreateRoom(scene, std::move(owned));
        OnModelLoaded(model, owned);
        scene.KeepModel(std::move(owned));
    }
    return true;
}

bool MAPLoader::LoadPortalList(BoundedReader& in, Scene& scene) {
    uint32_t count = 0;
    if (!ReadListHead(in, chunkid::kPortalList, "MAPLoader: Error reading portal list.\n", count))
        return false;
    // The table is sized to the stored count before any portal is read.
    if (!scene.mPortals.SetSize(static_cast<int32_t>(count)))
        return in.Fail();
    mPortalNumber = 0;
    for (uint32_t i = 0; i < count; ++i) {
        Progress();
        Portal* portal = LoadPortal(in, scene);
        if (portal == nullptr)
            return false;
        scene.mPortals[static_cast<int32_t>(i)] = portal;
    }
    return true;
}

Portal* MAPLoader::LoadPortal(BoundedReader& in, Scene& scene) {
    ChunkHeader header;
    if (!ReadChunkHeader(in, header) || header.mId != chunkid::kPortalEntry) {
        LogLine("MAPLoader: Error reading portal header.\n");
        return nullptr;
    }
    // The running number is put before the stored name: the fourth portal, named "door", becomes
    // "3door".
    const uint32_t number = mPortalNumber++;
    Portal* portal = CreatePortal(scene, DecimalText(number) + header.mName);
    // The portal is stored at its number at once, so the table holds it even when the rest of its
    // record fails. With numbering reset before the list, that slot is also the list loop's index
    // i.
    if (!GrowToAtLeast(scene.mPortals, uint64_t{number} + 1)) {
        delete portal;
        return nullptr;
    }
    scene.mPortals[static_cast<int32_t>(number)] = portal;

    uint32_t corners = 0;
    if (!in.Read(corners))
        return nullptr;
    if (corners != kPortalCorners) {
        Log() << "MAPLoader: Portal " << portal->mName << " has " << corners << " points, not 4.\n";
        Log().Emit();
        return nullptr;
    }
    for (Vector3& corner : portal->mCorners) {
        if (!ReadVector(in, corner))
            return nullptr;
    }
    uint32_t roomA = 0;
    uint32_t roomB = 0;
    if (!in.Read(roomA) || !in.Read(roomB))
        return nullptr;
    // Text against text: a room named "012" is not room 12 here.
    Room* first = RoomNamed(scene, DecimalText(roomA).Text());
    Room* second = RoomNamed(scene, DecimalText(roomB).Text());
    if (first == nullptr || second == nullptr)
        return nullptr;
    portal->mFirstRoom = first;
    portal->mSecondRoom = second;
    // Both rooms get the portal, and a portal whose two rooms are the same room is added once.
    second->AddPortal(portal);
    if (first != second)
        first->AddPortal(portal);
    // The plane goes through the first three corners, taken in their stored order.
    portal->mPlane = Plane(portal->mCorners[0], portal->mCorners[1], portal->mCorners[2]);
    portal->ComputeEdgePlanes();
    OnPortalLoaded(scene, *portal);
    return portal;
}

bool MAPLoader::LoadLightList(BoundedReader& in, Scene& scene) {
    uint32_t count = 0;
    if (!ReadListHead(in, chunkid::kLightList, "MAPLoader: Error reading light list.\n", count))
        return false;
    if (!scene.mLights.SetSize(static_cast<int32_t>(count)))
        return in.Fail();
    for (uint32_t i = 0; i < count; ++i) {
        Progress();
        if (!LoadLight(in, scene, i))
            return false;
    }
    return true;
}

// Versions 0 and 1 are skipped whole, so the light keeps only its header name. Version 3 is the
// light's own Read, and any other version fails.
bool MAPLoader::ReadLightRecord(BoundedReader& in, SceneLight& light, uint32_t version) {
    switch (version) {
    case 0:
        return in.Skip(kDroppedLightRecord);
    case 1:
        return in.Skip(kDroppedLightRecord + 1);
    case 2: {
        // Filled in the order of the light's own record; the older record keeps its range where
        // the newer keeps the second attenuation factor, which it leaves at 1.
        SceneLight r;
        uint8_t dropped[2];
        float secondAttenuation = 0.0f;
        if (!ReadString(in.Stream(), r.mName))
            return false;
        const bool ok = in.Read(r.mKind) && ReadVector(in, r.mDirection) && ReadVector(in, r.mPosition) &&
                        in.Read(r.mConeAngle) && in.Read(r.mConeSin2) && in.Read(r.mConeCos2) &&
                        in.ReadBytes(dropped, sizeof dropped) && in.Read(r.mAttenuation[0]) &&
                        in.Read(secondAttenuation) && in.Read(r.mAttenuation[2]) &&
                        ReadColour(in, r.mAmbient) && ReadColour(in, r.mDiffuse) &&
                        ReadColour(in, r.mSpecular) && in.Read(r.mOrientation.x) &&
                        in.Read(r.mOrientation.y) && in.Read(r.mOrientation.z) && in.Read(r.mOrientation.w) &&
                        in.Read(r.mOn);
        if (!ok)
            return false;
        light.mName = r.mName;
        light.mKind = r.mKind;
        light.mDirection = r.mDirection;
        light.mPosition = r.mPosition;
        light.mConeAngle = r.mConeAngle;
        light.mConeSin2 = r.mConeSin2;
        light.mConeCos2 = r.mConeCos2;
        light.mAttenuation[0] = r.mAttenuation[0];
        light.mAttenuation[1] = 1.0f;
        light.mAttenuation[2] = r.mAttenuation[2];
        // The record's second attenuation value becomes the range.
        light.mRange = secondAttenuation;
        light.mAmbient = r.mAmbient;
        light.mDiffuse = r.mDiffuse;
        light.mSpecular = r.mSpecular;
        light.mOrientation = r.mOrientation;
        light.mOn = r.mOn;
        return true;
    }
    case 3:
        if (!light.Read(in.Stream()))
            return in.Fail();
        return true;
    default:
        return false;
    }
}

// "Light12_lamp" has its "_" at 7, so Mid(5, 2) gives "12" and room number 12 is looked up. For
// "Lamp_x" the "_" is at 4, the number text is empty and room 0 is looked up.
bool MAPLoader::FindLightRoom(const Scene& scene, const String& name) {
    const int32_t underscore = name.Find(0, '_');
    if (underscore < 0) {
        Log() << "** LightData named " << name << " is labeled improperly!\n";
        Log().Emit();
        return false;
    }
    // The number sits between the fifth character and the "_" ("Light12_lamp").
    constexpr int32_t kNumberStart = 5;
    const String number = underscore > kNumberStart
                              ? name.Mid(kNumberStart, static_cast<uint32_t>(underscore - kNumberStart))
                              : String("");
    // Numbers against numbers: a light numbered 12 finds a room named "012".
    if (RoomNumbered(scene, TextToInt(number.Text())) != nullptr)
        return true;
    Log() << "** LightData named " << name << " : Could not find its room!\n";
    Log().Emit();
    return false;
}

bool MAPLoader::LoadLight(BoundedReader& in, Scene& scene, uint32_t index) {
    ChunkHeader header;
    if (!ReadChunkHeader(in, header) || header.mId != chunkid::kLightEntry) {
        LogLine("MAPLoader: Error reading light header.\n");
        return false;
    }
    SceneLight* light = CreateLight();
    if (!GrowToAtLeast(scene.mLights, uint64_t{index} + 1)) {
        delete light;
        return false;
    }
    // The scene deletes what its table holds, whether or not the record reads.
    delete scene.mLights[static_cast<int32_t>(index)];
    scene.mLights[static_cast<int32_t>(index)] = light;
    light->mName = header.mName;
    // The version is checked after the light is in the table, so a refused record leaves a named
    // light there.
    if (header.mVersion > kLastLightVersion) {
        Log() << "MAPLoader: Light " << header.mName << " has unknown record version " << header.mVersion
              << ".\n";
        Log().Emit();
        return false;
    }
    if (!ReadLightRecord(in, *light, header.mVersion)) {
        Log() << "MAPLoader: Error reading light " << header.mName << ".\n";
        Log().Emit();
        return false;
    }
    // An ambient light becomes the scene's ambient and needs no room.
    if (light->mKind == Light::kAmbient) {
        scene.SetAmbientLight(light);
        return true;
    }
    return FindLightRoom(scene, header.mName);
}

bool MAPLoader::LoadObjectList(BoundedReader& in, Scene& scene) {
    uint32_t count = 0;
    if (!ReadListHead(in, chunkid::kObjectList, "MAPLoader: Error reading object list header.\n", count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        Progress();
        if (!LoadObject(in, scene))
            return false;
    }
    return true;
}

// An object record is a model name string and 12 placement floats, then padding up to the header
// size.
bool MAPLoader::LoadObject(BoundedReader& in, Scene& scene) {
    ChunkHeader header;
    if (!ReadChunkHeader(in, header))
        return false;
    const uint64_t before = in.BytesLeft();
    String modelName;
    Matrix43 placement;
    if (!ReadString(in.Stream(), modelName) || !in.ReadArray(placement.m, 12))
        return false;
    // The name's stored count, not its text length, says how much was read.
    const int64_t consumed = static_cast<int64_t>(before - in.BytesLeft());
    const int64_t rest = int64_t{header.mSize} - consumed;
    if (rest < 0) {
        Log() << "MAPLoader: Object " << header.mName << " is shorter than its model name and placement.\n";
        Log().Emit();
        return in.Fail();
    }
    if (!in.Skip(static_cast<uint64_t>(rest)))
        return false;
    // A "NONE" model makes no actor; the record has still been consumed.
    if (modelName == "NONE")
        return true;

    auto model = std::make_unique<KOBModel>();
    // A missing or broken model file still gives the actor, with what was read of the model.
    KOBLoader loader;
    loader.Load(FileName(modelName), *model, true);

    // The scene keeps the model, and the actor points at it.
    Actor* actor = scene.CreateActor();
    actor->SetModel(model.get());
    actor->SetName(header.mName);
    scene.KeepModel(std::move(model));
    scene.mActors.SetSize(scene.mActors.Count() + 1);
    scene.mActors[scene.mActors.Count() - 1] = actor;

    // Translation and scale are read first. The rotation comes from the matrix after its
    // translation is cleared and its scale removed, so the quaternion is made from the rotation
    // part alone.
    Transform& local = actor->GetLocalTransform();
    Vector3 position;
    placement.GetTranslation(position);
    local.SetPosition(position);
    actor->InvalidateTransform();
    Vector3 scale;
    placement.GetScale(scale);
    local.SetScale(scale);
    actor->InvalidateTransform();
    placement.ClearTranslation();
    placement.RemoveScale();
    Quaternion rotation;
    rotation.FromMatrix43(placement);
    local.SetRotation(rotation);
    actor->InvalidateTransform();

    // The room comes from the object's name number ("3_crate" looks for room "3"). Only a found
    // room unhides the actor; otherwise it stays as CreateActor made it.
    const String roomName = GetRoomName(header.mName);
    if (roomName != "NONE" && roomName.Length() != 0) {
        if (Room* room = RoomNamed(scene, roomName.Text())) {
            actor->SetRoom(room);
            actor->mHidden = 0;
        }
    }
    return true;
}

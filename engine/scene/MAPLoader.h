#pragma once

#include "engine/scene/KOBLoader.h"
#include "engine/scene/Scene.h"
#include "foundation/String.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class BoundedReader;
struct ChunkHeader;
class FileName;
class LitModel;
class Portal;
class Room;
class SceneLight;

// The scene the plain map loader returns: it owns what its tables hold (rooms, portals,
// actors). Actors go first, so that no actor outlives the room it stands in.
class MapScene : public Scene {
public:
    MapScene() = default;
    ~MapScene() override;
};

// Reads a level's .MAP file into a scene: the tag, the header word, the material list, then the
// geometry, portal, light and object lists, each list logging its own line and failing the load
// at its first bad header. A loader reads one map; a derived loader builds its own kind of scene
// by replacing the creation and notification operations and running LoadSceneBody on it.
class MAPLoader : public KOBLoader {
public:
    MAPLoader() = default;
    ~MAPLoader() override = default;

    // The scene of the map, or null: an unresolved path gives null silently, a bad file after
    // its list's log line.
    std::unique_ptr<MapScene> LoadMap(const FileName& path, bool resolve);
    // The same from a stream holding the whole file.
    std::unique_ptr<MapScene> LoadMapStream(std::istream& stream);

    // The tag contains "BeginMap" and ends with "v2.1".
    bool CheckHeader(BoundedReader& in) override;
    // The plain loader skips the KOB extras of the geometry entries.
    bool ReadsModelExtras() const override { return false; }

    // The word after the tag; the plain loader drops it. False when the stream ends.
    virtual bool ReadHeaderWord(BoundedReader& in, Scene& scene);
    // One entry of the object list, header and body; the plain loader reads a placed model.
    virtual bool LoadObject(BoundedReader& in, Scene& scene);
    // After a portal's rooms and planes are set.
    virtual void OnPortalLoaded(Scene& scene, Portal& portal);
    // A room of the scene around a room-geometry model; the room takes the model, and is
    // appended to the scene's rooms.
    virtual Room* CreateRoom(Scene& scene, std::unique_ptr<LitModel> model);
    virtual std::unique_ptr<LitModel> CreateModel();
    // A portal with the name; the caller enters it in the scene's portal table.
    virtual Portal* CreatePortal(Scene& scene, const String& name);
    // A geometry entry's model is complete. owned still holds it unless a room took it; what
    // is left in owned afterwards the scene keeps (Scene::KeepModel), as the plain loader does.
    virtual void OnModelLoaded(LitModel& model, std::unique_ptr<LitModel>& owned);
    virtual SceneLight* CreateLight();

    bool LoadGeometryList(BoundedReader& in, Scene& scene);
    bool LoadPortalList(BoundedReader& in, Scene& scene);
    bool LoadLightList(BoundedReader& in, Scene& scene);
    bool LoadObjectList(BoundedReader& in, Scene& scene);
    // The portal is entered in the scene's portal table under the running portal number as soon
    // as it is made, so the table's owner deletes it even when its entry fails; null on failure.
    Portal* LoadPortal(BoundedReader& in, Scene& scene);
    // The light becomes light index of the scene as soon as it is made.
    bool LoadLight(BoundedReader& in, Scene& scene, uint32_t index);

    // The number before an object name's first "_" as decimal text ("07_chair" gives "7");
    // "NONE" without "_".
    static String GetRoomName(const String& objectName);
    // Reads chunk headers forward from the current position, skipping each body, until one with
    // the id: true positioned after that header. False at the end of the stream or at a header
    // that does not fit in it; it never goes back, so chunks wanted later must follow those
    // found earlier. The caller reads the found chunk's body; its header goes to found when given.
    static bool FindChunk(BoundedReader& in, uint32_t id, ChunkHeader* found = nullptr);
    // The decimal-text-to-integer rule the names use: optional sign, digits up to the first
    // other character, 0 without digits.
    static int32_t TextToInt(const char* text);

    // Portal entries have exactly this many corners.
    static constexpr uint32_t kPortalCorners = 4;
    // Light record versions 0 to 3 are known.
    static constexpr uint32_t kLastLightVersion = 3;

protected:
    // The lists after the tag, in file order, onto a scene the caller made: header word,
    // materials, geometry, portals, lights, objects. Stops at the first failure.
    bool LoadSceneBody(BoundedReader& in, Scene& scene);
    // The running portal number, from 0 in file order, that starts each portal's name.
    uint32_t mPortalNumber = 0;

private:
    bool ReadLightRecord(BoundedReader& in, SceneLight& light, uint32_t version);
    bool FindLightRoom(const Scene& scene, const String& name);
    // The first room in room order whose geometry is named name, or whose name is number as a
    // number: the rooms are indexed once after the geometry list, not scanned per entry.
    Room* RoomNamed(const Scene& scene, const char* name);
    Room* RoomNumbered(const Scene& scene, int32_t number);
    void IndexRooms(const Scene& scene);

    const Scene* mIndexedScene = nullptr;
    int32_t mIndexedRooms = -1;
    std::unordered_map<std::string, Room*> mRoomsByName;
    std::unordered_map<int32_t, Room*> mRoomsByNumber;
};

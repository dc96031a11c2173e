#pragma once

#include "engine/scene/MAPLoader.h"
#include "foundation/MappedFileStream.h"

#include <cstdint>
#include <memory>
#include <vector>

class BoundedReader;
class ModelManager;
class SceneManager;
class SimObject;
class SimScene;

// The editor's map loader: it builds a simulation scene of SimRooms and SimPortals entered in
// the scene's name tables, hands the map's object entries to the scene manager and its loose
// models to the model manager, and keeps the map open after the scene is built, so that the room
// list, the transition lines and the planning levels can be read from it later, in that order.
// Either manager may be absent: objects are then skipped and models stay with the scene.
class VarnekMAPLoader : public MAPLoader {
public:
    // The object chunk ids that the scene manager makes objects of.
    static constexpr uint32_t kFirstObjectChunk = 14;
    static constexpr uint32_t kLastObjectChunk = 20;

    VarnekMAPLoader(SceneManager* sceneManager, ModelManager* models);
    // Closes the map.
    ~VarnekMAPLoader() override;

    // The simulation scene "Scene0" of the map, or null; on success the map stays open.
    std::unique_ptr<SimScene> LoadScene(const FileName& path);
    // The same from the bytes of a whole map held in memory; the bytes must outlive the loader.
    // The name stands for the map in the log.
    std::unique_ptr<SimScene> LoadSceneBytes(const char* data, uint32_t size,
                                             const String& name = "(memory)");

    // The room list, then the transition lines.
    bool LoadSimData(SimScene* scene);
    bool LoadSimRooms(SimScene& scene);
    bool LoadTransitionLines(SimScene& scene);
    // Forward from the open map's position to the chunk with the id, positioned after its header.
    bool FindChunk(uint32_t id);
    // A room entry's header: id 12, the name, and the version when the name is "Version".
    bool ReadRoomHeader(String& name, uint32_t& version);
    // One entry of the object list: ids 14 to 20 become scene-manager objects, others are skipped.
    // A refusal logs a line naming the map and the entry.
    bool LoadSceneObject(BoundedReader& in, Scene& scene);

    // The open map, for the reader of the chunks that follow; null when nothing is open.
    BoundedReader* GetReader() { return mReader.get(); }
    void Close();

    bool ReadsModelExtras() const override { return true; }
    bool ReadHeaderWord(BoundedReader& in, Scene& scene) override;
    bool LoadObject(BoundedReader& in, Scene& scene) override;
    void OnPortalLoaded(Scene& scene, Portal& portal) override;
    Room* CreateRoom(Scene& scene, std::unique_ptr<LitModel> model) override;
    std::unique_ptr<LitModel> CreateModel() override;
    Portal* CreatePortal(Scene& scene, const String& name) override;
    void OnModelLoaded(LitModel& model, std::unique_ptr<LitModel>& owned) override;

private:
    std::unique_ptr<SimScene> LoadOpenStream(std::istream& stream);
    bool ReadSceneObject(BoundedReader& in, String& name, const char*& why);
    // A failed load takes back the objects it gave the scene manager.
    void RemoveLoadedObjects();

    SceneManager* mSceneManager;
    ModelManager* mModels;
    MappedFileStream mFile;
    std::unique_ptr<std::istream> mMemoryStream;
    std::unique_ptr<std::streambuf> mMemoryBuffer;
    std::unique_ptr<BoundedReader> mReader;
    // A room or portal that the scene's name tables refused fails the load once the scene
    // lists are read.
    bool mTableRefused = false;
    // The map as the log names it, the object entries read so far, and the objects the scene
    // manager took from this load.
    String mMapName;
    uint32_t mObjectEntry = 0;
    std::vector<SimObject*> mLoadedObjects;
};

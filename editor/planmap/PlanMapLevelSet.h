#pragma once

#include "foundation/FileName.h"
#include "foundation/String.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

class BoundedReader;
class MissionEditor;
class ModelManager;
class PathTable;
class PlanningLevel;
class SceneManager;
class SimRoom;
class SimScene;

// What loading a map needs of the application: the slot where it keeps its scene manager (each
// load replaces it), its path table and its model manager. Without a path table the map
// directory is the directory name alone; without a model manager props are made without models.
struct PlanMapContext {
    // Out of line: the scene manager is only declared here.
    PlanMapContext();
    ~PlanMapContext();
    PlanMapContext(const PlanMapContext&) = delete;
    PlanMapContext& operator=(const PlanMapContext&) = delete;

    std::unique_ptr<SceneManager> sceneManager;
    const PathTable* paths = nullptr;
    ModelManager* models = nullptr;
    // The mission whose plan-map settings (zoom, scales) the view takes; null: the defaults.
    MissionEditor* missionEditor = nullptr;
};

// One level of the plan map as the map's level list gives it.
struct PlanMapLevel {
    float mLevelNumber = 0.0f;
    float mHeight = 0.0f;
    // The union of the model boxes of the level's rooms; empty until a room with a valid box joins.
    Vector3 mMin{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    Vector3 mMax{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    // Not owned: the rooms own their planning levels, the scene its rooms.
    std::vector<PlanningLevel*> mPlanningLevels;
    std::vector<SimRoom*> mRooms;
};

// The loaded map as a stack of planning levels in the order of the map's level list: the scene
// and simulation scene, the level the plan map shows, the level chosen next and the lowest level
// that the rooms of the current level reach.
class PlanMapLevelSet {
public:
    // The map's level-list chunk.
    static constexpr uint32_t kLevelListChunk = 24;

    explicit PlanMapLevelSet(PlanMapContext& context);
    PlanMapLevelSet(const PlanMapLevelSet&) = delete;
    PlanMapLevelSet& operator=(const PlanMapLevelSet&) = delete;
    // Clears the application's scene manager: its objects and scene go with the set.
    virtual ~PlanMapLevelSet();

    // A new scene manager, the scene, the simulation scene and the levels. True even when the
    // map does not load: the set then has no levels.
    bool LoadMap(const String& mapFile, const String& mapDirectory);
    // The map's folder and the file that LoadMap reads for the map (the installation's copy on a
    // minimal install).
    static String MapDirectory(const PathTable* paths, const String& mapDirectory);
    static FileName MapFileName(const PathTable* paths, const String& mapFile, const String& mapDirectory);
    // The file can be opened and begins as a map of the version LoadMap reads.
    static bool IsMapFile(const PathTable* paths, const String& mapFile, const String& mapDirectory);
    // The level list of an open map from the reader's position; the scene manager's scene names
    // the rooms. Levels whose entry is cut short are not added.
    void ReadLevels(BoundedReader& in);

    void ChooseLevelUp();
    void ChooseLevelDown();
    // The last level of that number; none keeps the previous choice.
    void ChooseLevel(float levelNumber);
    void CommitLevel();

    // The first level of that number, or null.
    PlanMapLevel* FindLevel(float levelNumber) const;
    int32_t FindLevelIndex(float levelNumber) const;

    int32_t GetLevelCount() const { return static_cast<int32_t>(mLevels.size()); }
    PlanMapLevel* GetLevel(int32_t index) const;
    PlanMapLevel* GetCurrent() const { return GetLevel(mCurrent); }
    PlanMapLevel* GetPending() const { return GetLevel(mPending); }
    PlanMapLevel* GetLowestReached() const { return GetLevel(mLowestReached); }
    const Vector3& GetBoxMin() const { return mMin; }
    const Vector3& GetBoxMax() const { return mMax; }
    SimScene* GetScene() const { return mScene; }
    SceneManager* GetSceneManager() const;

private:
    void AddRoom(PlanMapLevel& level, SimRoom* room);
    void UpdateBounds();

    PlanMapContext& mContext;
    SimScene* mScene = nullptr;
    Vector3 mMin{0.0f, 0.0f, 0.0f};
    Vector3 mMax{0.0f, 0.0f, 0.0f};
    std::vector<std::unique_ptr<PlanMapLevel>> mLevels;
    // Indices into mLevels, -1 for none.
    int32_t mCurrent = -1;
    int32_t mPending = -1;
    int32_t mLowestReached = -1;
};

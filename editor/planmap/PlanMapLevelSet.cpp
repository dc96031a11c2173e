/*
 * Loads a map into a fresh scene manager kept in the shared context, builds the simulation scene,
 * then turns the map's level-list chunk into PlanMapLevel entries. Each entry gathers the rooms it
 * names, their planning levels for that level number and the union of their model boxes. Choosing
 * a level is two steps: the Choose functions set a pending index, and CommitLevel makes it current
 * and finds the lowest level its rooms reach. The levels hold raw pointers into the scene
 * manager's rooms, so they are emptied before that manager is cleared.
 */
#include "editor/planmap/PlanMapLevelSet.h"

#include "engine/scene/MAPLoader.h"
#include "engine/sim/PlanningLevel.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/BoundedReader.h"
#include "foundation/DataFile.h"
#include "foundation/LogStream.h"
#include "foundation/MappedFileStream.h"
#include "foundation/PathTable.h"
#include "renderer/Renderer.h"

namespace {

// The smallest level entry: number, height and room count; the smallest room name: its count.
constexpr uint64_t kMinLevelEntry = 4 + 4 + 4;
// Lower bounds per entry, used with Fits to reject a count from the file before looping. For
// example, 100 room names need at least 400 bytes left, and 3 levels need at least 36.
constexpr uint64_t kMinRoomName = 4;

// Each call writes the text and emits it as one log entry.
void LogLine(const char* text) {
    Log() << text;
    Log().Emit();
}

} // namespace

PlanMapContext::PlanMapContext() = default;
PlanMapContext::~PlanMapContext() = default;

PlanMapLevelSet::PlanMapLevelSet(PlanMapContext& context) : mContext(context) {}

PlanMapLevelSet::~PlanMapLevelSet() {
    // The levels go first because they point at rooms and planning levels that Clear deletes.
    mLevels.clear();
    if (SceneManager* manager = mContext.sceneManager.get()) {
        // Clear deletes the scene with the objects; nothing is current afterwards.
        manager->Clear();
        manager->SetScene(nullptr);
    }
}

SceneManager* PlanMapLevelSet::GetSceneManager() const {
    return mContext.sceneManager.get();
}

PlanMapLevel* PlanMapLevelSet::GetLevel(int32_t index) const {
    // Any index out of range, including -1 for none, gives null; GetCurrent, GetPending and
    // GetLowestReached rely on this.
    return index >= 0 && index < GetLevelCount() ? mLevels[static_cast<std::size_t>(index)].get() : nullptr;
}

String PlanMapLevelSet::MapDirectory(const PathTable* paths, const String& mapDirectory) {
    // With a path table, this is the table's MapPath entry and the directory joined by a
    // backslash; without one, it is the directory alone.
    return paths ? (*paths)[PathTable::MapPath] + "\\" + mapDirectory : String(mapDirectory);
}

FileName PlanMapLevelSet::MapFileName(const PathTable* paths, const String& mapFile,
                                      const String& mapDirectory) {
    DataFile file(MapDirectory(paths, mapDirectory) + "\\" + mapFile);
    // On a "Minimal" install, the file under the installation path is used only when it exists;
    // otherwise the map-path file stays.
    if (paths && (*paths)[PathTable::InstallType] == "Minimal") {
        const FileName installed((*paths)[PathTable::InstallationPath] + file.GetDirectory() +
                                 file.GetName());
        if (installed.Exists())
            file = installed;
    }
    return file;
}

bool PlanMapLevelSet::IsMapFile(const PathTable* paths, const String& mapFile, const String& mapDirectory) {
    MappedFileStream stream;
    // A failed open or a missing stream gives false; only the header is read.
    if (stream.Open(MapFileName(paths, mapFile, mapDirectory)) == nullptr || stream.Stream() == nullptr)
        return false;
    BoundedReader reader(*stream.Stream());
    MAPLoader loader;
    return loader.CheckHeader(reader);
}

bool PlanMapLevelSet::LoadMap(const String& mapFile, const String& mapDirectory) {
    // The old manager goes first, with whatever the last map left in it.
    mContext.sceneManager.reset();
    mContext.sceneManager = std::make_unique<SceneManager>(mContext.models);
    mContext.sceneManager->Reset();
    SceneManager& manager = *mContext.sceneManager;

    const PathTable* paths = mContext.paths;
    const String directory = MapDirectory(paths, mapDirectory);
    const FileName file = MapFileName(paths, mapFile, mapDirectory);
    // Search paths are added only when both a path table and a renderer exist.
    if (paths && gRenderer) {
        gRenderer->AddSearchPath((*paths)[PathTable::ArmPatchPath]);
        gRenderer->AddSearchPath((*paths)[PathTable::TexturePath]);
        gRenderer->AddSearchPath((*paths)[PathTable::ModelPath]);
        gRenderer->AddSearchPath(directory);
    }

    VarnekMAPLoader loader(&manager, mContext.models);
    std::unique_ptr<SimScene> scene = loader.LoadScene(file);
    if (!scene) {
        LogLine("###################### SimScene is NULL #####################\n");
        return true;
    }
    // The raw pointer is taken before the scene moves into the manager, which then owns it.
    mScene = scene.get();
    manager.SetScene(std::move(scene));
    // The rooms' stair and ladder icons come from the plan map's models while the rooms build.
    ModelManager* previousIcons = PlanningLevel::GetIconModelManager();
    PlanningLevel::SetIconModelManager(mContext.models);
    mScene->Build(&manager, &loader, file, true);
    // The previous icon manager is restored right after Build, so the override lasts only for this
    // scene's build.
    PlanningLevel::SetIconModelManager(previousIcons);

    // The level list is read only when its chunk is found and a reader is open; the loader is
    // closed either way.
    if (loader.FindChunk(kLevelListChunk) && loader.GetReader())
        ReadLevels(*loader.GetReader());
    loader.Close();
    return true;
}

void PlanMapLevelSet::ReadLevels(BoundedReader& in) {
    SceneManager* manager = mContext.sceneManager.get();
    int32_t levelCount = 0;
    // A count of zero or less leaves the set as it was.
    if (!in.Read(levelCount) || levelCount <= 0)
        return;
    // The count comes from the file: no more entries than the bytes left can hold.
    if (!in.Fits(static_cast<uint64_t>(levelCount), kMinLevelEntry)) {
        LogLine("PlanMapLevelSet: The level list is cut short\n");
        return;
    }
    for (int32_t i = 0; i < levelCount; ++i) {
        auto level = std::make_unique<PlanMapLevel>();
        int32_t roomCount = 0;
        // A failed read or an impossible room count ends the loop, but the levels already read are
        // kept.
        if (!in.Read(level->mLevelNumber) || !in.Read(level->mHeight) || !in.Read(roomCount) ||
            (roomCount > 0 && !in.Fits(static_cast<uint64_t>(roomCount), kMinRoomName))) {
            LogLine("PlanMapLevelSet: The level list is cut short\n");
            break;
        }
        bool whole = true;
        for (int32_t r = 0; r < roomCount; ++r) {
            String name;
            if (!ReadString(in.Stream(), name)) {
                whole = false;
                break;
            }
            SimRoom* room = manager ? manager->FindRoomByName(name) : nullptr;
            // A name the scene does not know is skipped once it has been read, so the reader stays
            // in step with the next name.
            if (!room)
                continue;
            // The planning level is kept only when the room has one for this level number, but the
            // room still joins the level.
            if (PlanningLevel* planning = room->GetPlanningLevel(level->mLevelNumber))
                level->mPlanningLevels.push_back(planning);
            AddRoom(*level, room);
        }
        if (!whole) {
            LogLine("PlanMapLevelSet: The level list is cut short\n");
            break;
        }
        mLevels.push_back(std::move(level));
    }
    if (!mLevels.empty()) {
        // The first level becomes current and its box becomes the set's box; the pending index
        // stays -1 until a level is chosen.
        mCurrent = 0;
        UpdateBounds();
    }
}

void PlanMapLevelSet::AddRoom(PlanMapLevel& level, SimRoom* room) {
    Vector3 min, max;
    room->GetModelBounds(min, max);
    // A box with min above max on any axis is empty, and that room joins neither the box nor
    // mRooms. Otherwise the box grows: a level box x [0,10] and a room x [5,20] give [0,20].
    if (min.x > max.x || min.y > max.y || min.z > max.z)
        return;
    level.mMin =
        Vector3(std::min(level.mMin.x, min.x), std::min(level.mMin.y, min.y), std::min(level.mMin.z, min.z));
    level.mMax =
        Vector3(std::max(level.mMax.x, max.x), std::max(level.mMax.y, max.y), std::max(level.mMax.z, max.z));
    level.mRooms.push_back(room);
}

void PlanMapLevelSet::UpdateBounds() {
    // The current level's box is copied, not the pending one's; with no current level, the set's
    // box keeps its last value.
    if (const PlanMapLevel* current = GetCurrent()) {
        mMin = current->mMin;
        mMax = current->mMax;
    }
}

void PlanMapLevelSet::ChooseLevelUp() {
    if (mCurrent < 0)
        return;
    // This counts from mCurrent, not from mPending, so repeated calls before a commit do not step
    // further. With 3 levels and current 2, pending stays 2.
    mPending = mCurrent + 1 < GetLevelCount() ? mCurrent + 1 : GetLevelCount() - 1;
    UpdateBounds();
}

void PlanMapLevelSet::ChooseLevelDown() {
    if (mCurrent < 0)
        return;
    // Clamps at the bottom: from current 0, pending stays 0.
    mPending = mCurrent > 0 ? mCurrent - 1 : 0;
    UpdateBounds();
}

void PlanMapLevelSet::ChooseLevel(float levelNumber) {
    // There is no break, so the last level with that number wins.
    for (int32_t i = 0; i < GetLevelCount(); ++i)
        if (mLevels[static_cast<std::size_t>(i)]->mLevelNumber == levelNumber)
            mPending = i;
    UpdateBounds();
}

void PlanMapLevelSet::CommitLevel() {
    // With nothing pending, the current and lowest-reached levels stay as they are.
    if (mPending < 0)
        return;
    mCurrent = mPending;
    const PlanMapLevel& current = *mLevels[static_cast<std::size_t>(mCurrent)];
    float lowest = current.mLevelNumber;
    // The lowest is the minimum of the level's number and every planning height number of its
    // rooms. For example, level 2 with stairs reaching 0 and 1 gives 0, mapped to its index, or -1
    // when no level has it.
    for (const SimRoom* room : current.mRooms)
        for (const PlanningLevelHeight& planning : room->mPlanningHeights)
            lowest = std::min(lowest, planning.mNumber);
    mLowestReached = FindLevelIndex(lowest);
}

int32_t PlanMapLevelSet::FindLevelIndex(float levelNumber) const {
    // Exact float comparison; the first match is returned.
    for (int32_t i = 0; i < GetLevelCount(); ++i)
        if (mLevels[static_cast<std::size_t>(i)]->mLevelNumber == levelNumber)
            return i;
    return -1;
}

PlanMapLevel* PlanMapLevelSet::FindLevel(float levelNumber) const {
    return GetLevel(FindLevelIndex(levelNumber));
}

/*
 * Owns one plan-map widget at a time and registers it, along with the loader's plan-scene
 * services, as the current ones. LoadMap replaces the widget, while Unload withdraws each
 * registration only if it still points at this loader's objects. Room queries read the widget's
 * scene and answer 0 or an empty string when nothing is loaded.
 */
#include "editor/planmap/PlanMapLoader.h"

#include "editor/planmap/MEPlanMapWidget.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/Room.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimScene.h"
#include "mission/MEPlanMap.h"
#include "mission/PlanSceneServices.h"

PlanMapLoader::PlanMapLoader(const PathTable* paths, ModelManager* models) {
    mContext.paths = paths;
    mContext.models = models;
}

PlanMapLoader::~PlanMapLoader() {
    Unload();
}

void PlanMapLoader::Unload() {
    // The global is cleared only if it still holds this loader's widget, so another registration
    // stays.
    if (CurrentPlanMap() == mWidget.get())
        SetCurrentPlanMap(nullptr);
    if (CurrentPlanSceneServices() == &mServices)
        SetPlanSceneServices(nullptr);
    mWidget.reset();
}

void PlanMapLoader::LoadMap(const String& mapFile, const String& mapDirectory) {
    // The old widget is unregistered and destroyed before the new one loads.
    Unload();
    mWidget = std::make_unique<MEPlanMapWidget>(mContext, mapDirectory, mapFile);
    SetCurrentPlanMap(mWidget.get());
    SetPlanSceneServices(&mServices);
}

bool PlanMapLoader::CanLoadMap(const String& mapFile, const String& mapDirectory) const {
    return PlanMapLevelSet::IsMapFile(mContext.paths, mapFile, mapDirectory);
}

int32_t PlanMapLoader::GetRoomCount() const {
    const SimScene* scene = mWidget ? mWidget->GetLevelSet().GetScene() : nullptr;
    return scene ? scene->mRooms.Count() : 0;
}

String PlanMapLoader::GetRoomName(int32_t room) const {
    const SimScene* scene = mWidget ? mWidget->GetLevelSet().GetScene() : nullptr;
    // An index out of range, or a room without geometry, gives an empty string.
    if (!scene || room < 0 || room >= scene->mRooms.Count())
        return String("");
    const Room* r = scene->mRooms[room];
    return r && r->mGeometry ? r->mGeometry->GetName() : String("");
}

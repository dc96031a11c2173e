/*
 * Holds the mission elements' model manager and path table in two file-level pointers set by the
 * application, and loads marker models through that manager. Both loaders return null when no
 * manager is set or the data file is not found.
 */
#include "mission/MEMarkerModels.h"

#include "engine/scene/LitModel.h"
#include "engine/scene/ModelManager.h"
#include "foundation/Colour.h"
#include "foundation/DataFile.h"
#include "foundation/maths/Matrix43.h"
#include "renderer/Light.h"

namespace {
ModelManager* gModelManager = nullptr;
const PathTable* gPathTable = nullptr;
} // namespace

ModelManager* CurrentMissionModelManager() {
    return gModelManager;
}

void SetMissionModelManager(ModelManager* manager) {
    gModelManager = manager;
}

const PathTable* CurrentMissionPathTable() {
    return gPathTable;
}

void SetMissionPathTable(const PathTable* paths) {
    gPathTable = paths;
}

LitModel* GetDataTreeModel(const String& fileName) {
    if (!gModelManager)
        return nullptr;
    DataFile file;
    if (!file.Find(fileName))
        return nullptr;
    return gModelManager->GetModel(file, true);
}

LitModel* GetLitMarkerModel(const String& fileName, bool placeByMatrix) {
    if (!gModelManager)
        return nullptr;
    DataFile file;
    if (!file.Find(fileName))
        return nullptr;
    // A model the manager already holds is returned as it is, so the placement mode and the light
    // are applied only on first load, not once per caller.
    if (LitModel* held = gModelManager->FindModel(file))
        return held;
    LitModel* model = gModelManager->GetModel(file, true);
    if (!model)
        return nullptr;
    if (placeByMatrix)
        model->mPlacementMode = RenderObject::kPlaceByMatrix;
    Light light;
    light.mKind = Light::kDirectional;
    light.mDirection = Vector3(0.5f, -1.0f, 0.5f);
    light.mDiffuse = Colour(64, 64, 64, 255);
    model->AddLight(light, Matrix43());
    model->ApplyColourTable();
    return model;
}

// The plan map's drawing: the blink of the selected point, the plan pass over the planning
// levels and the 3D pass over the rooms, with the marker, connector, zone and icon models.

#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapClock.h"
#include "engine/scene/Actor.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelManager.h"
#include "engine/scene/Room.h"
#include "engine/sim/PlanningLevel.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "foundation/ColorTable.h"
#include "foundation/FileName.h"
#include "foundation/PathTable.h"
#include "foundation/maths/Matrix3.h"
#include "foundation/maths/Matrix4.h"
#include "foundation/maths/Matrix43.h"
#include "renderer/Camera.h"
#include "renderer/Light.h"
#include "renderer/RenderStateValues.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>

namespace {

// The colours of the connector copies (blue, green, gold) and of the zone copies (by zone kind).
const char* const kConnectorColours[3] = {"QVC_PMAP_BLUE_PATH", "QVC_PMAP_GREEN_PATH", "QVC_PMAP_GOLD_PATH"};
// ModelFor indexes these tables by MEPlanMapModel::mColour, so each table's order fixes which
// colour a given number shows.
const char* const kZoneColours[4] = {"QVC_PMAP_BLUE_PATH", "QVC_PMAP_GOLD_PATH", "QVC_PMAP_INSERTION_AREA",
                                     "QVC_PMAP_EXTRACTION_AREA"};

// Places a shared model where the plan-map model stands, with its own scale on each axis.
void PlaceModel(LitModel& model, const MEPlanMapModel& placed) {
    Matrix3 rotation;
    rotation.FromQuaternion(placed.mRotation);
    const float scale[3] = {placed.mScale.x, placed.mScale.y, placed.mScale.z};
    Matrix4& m = model.mMatrix;
    // Row r of the upper 3×3 is rotation row r times the scale on axis r, and each row's fourth
    // entry is zero. The translation goes in m[12..14]. For example, scale (2,1,1) stretches only
    // row 0.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m.m[4 * r + c] = rotation.m[3 * r + c] * scale[r];
        m.m[4 * r + 3] = 0.0f;
    }
    m.m[12] = placed.mPosition.x;
    m.m[13] = placed.mPosition.y;
    m.m[14] = placed.mPosition.z;
    m.m[15] = 1.0f;
    model.mPlacementMode = RenderObject::kPlaceByMatrix;
    // The bounds take the largest axis scale, so that culling never drops a stretched model.
    model.mPosition = placed.mPosition;
    // mRotationMatrix receives the transpose of the rotation, while mMatrix holds it untransposed.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            model.mRotationMatrix.m[3 * r + c] = rotation.m[3 * c + r];
    model.mScale = std::max({std::fabs(scale[0]), std::fabs(scale[1]), std::fabs(scale[2])});
    model.mWorldBoundsDirty = 1;
}

// The plan map's models lie in the data tree's model folder.
FileName PlanMapModelFile(const PlanMapContext& context, const String& name) {
    // Without a path table, the file name carries no directory.
    FileName file;
    if (context.paths)
        file.SetDirectory((*context.paths)[PathTable::ModelPath]);
    file.SetName(name);
    return file;
}

} // namespace

// ---- Models ------------------------------------------------------------------------------------

LitModel* MEPlanMapWidget::LoadMarkerModel(const String& name) {
    // Returns null when there is no model manager, the name is empty, or the model does not load.
    ModelManager* models = mContext.models;
    if (!models || name.Length() == 0)
        return nullptr;
    const FileName file = PlanMapModelFile(mContext, name);
    LitModel* model = models->GetModel(file, true);
    if (!model)
        return nullptr;
    // One dim directional light, with diffuse at 64/255 grey and pointing down toward +x and +z,
    // is added before the colour table is applied.
    Light light;
    light.mKind = Light::kDirectional;
    light.mDirection = Vector3(0.5f, -1.0f, 0.5f);
    light.mDiffuse = Colour(64.0f / 255.0f, 64.0f / 255.0f, 64.0f / 255.0f, 1.0f);
    Matrix43 identity;
    model->AddLight(light, identity);
    model->ApplyColourTable();
    return model;
}

// A model the manager already holds is returned as it is. Only a model FindModel lacks goes
// through LoadMarkerModel and gets the light added.
LitModel* MEPlanMapWidget::LoadIconModel(const String& name) {
    ModelManager* models = mContext.models;
    if (!models || name.Length() == 0)
        return nullptr;
    if (LitModel* loaded = models->FindModel(PlanMapModelFile(mContext, name)))
        return loaded;
    return LoadMarkerModel(name);
}

// Each colour takes its own copy of the file's model, so setting its colours does not change the
// other slots.
LitModel* MEPlanMapWidget::LoadColouredCopy(const char* fileName, const Colour& colour) {
    ModelManager* models = mContext.models;
    if (!models)
        return nullptr;
    LitModel* copy = models->GetModelCopy(PlanMapModelFile(mContext, fileName), true);
    // A model that did not load has no copy to set up: the slot stays empty.
    if (!copy)
        return nullptr;
    // Every point places the copy by its own matrix, stretched along one axis (a connector along
    // its path, a zone box to its corners) far beyond the sphere the matrix's first row gives:
    // the sphere test would drop pieces that cross the view.
    copy->mPlacementMode = RenderObject::kPlaceByMatrix;
    copy->mCull = 0;
    copy->SetAllColours(colour);
    return copy;
}

LitModel* MEPlanMapWidget::LoadConnectorModel(const Colour& colour) {
    return LoadColouredCopy(kConnectorModel, colour);
}

LitModel* MEPlanMapWidget::LoadZoneModel(const Colour& colour) {
    return LoadColouredCopy(kZoneModel, colour);
}

// Fills each slot by index: marker i from kMarkerModels[i], and connector and zone i from the
// colour name at the same index. A failed load leaves a null slot, which ModelFor returns as
// nothing to draw.
void MEPlanMapWidget::LoadPlanMapModels() {
    for (std::size_t i = 0; i < mMarkerModels.size(); ++i)
        mMarkerModels[i] = LoadMarkerModel(kMarkerModels[i]);
    ColorTable& colours = ColorTable::Instance();
    for (std::size_t i = 0; i < mConnectorModels.size(); ++i)
        mConnectorModels[i] = LoadConnectorModel(colours.GetColour(kConnectorColours[i]));
    for (std::size_t i = 0; i < mZoneModels.size(); ++i)
        mZoneModels[i] = LoadZoneModel(colours.GetColour(kZoneColours[i]));
}

// Chooses the model by name. An empty name shows nothing, the connector and zone names select a
// coloured copy by mColour, a marker name selects its preloaded model, and any other name is
// loaded as an icon.
LitModel* MEPlanMapWidget::ModelFor(const MEPlanMapModel& placed) {
    const String& name = placed.mModelName;
    if (name.Length() == 0)
        return nullptr;
    // Connectors and zone boxes show the colour they were made with; a colour outside the copies
    // shows nothing.
    if (name == kConnectorModel)
        return placed.mColour >= 0 && placed.mColour < static_cast<int32_t>(mConnectorModels.size())
                   ? mConnectorModels[static_cast<std::size_t>(placed.mColour)]
                   : nullptr;
    if (name == kZoneModel)
        return placed.mColour >= 0 && placed.mColour < static_cast<int32_t>(mZoneModels.size())
                   ? mZoneModels[static_cast<std::size_t>(placed.mColour)]
                   : nullptr;
    for (std::size_t i = 0; i < mMarkerModels.size(); ++i)
        if (name == kMarkerModels[i])
            return mMarkerModels[i];
    return LoadIconModel(name);
}

// Several placed models can share one LitModel, for example every connector of one colour, so the
// model is placed again right before each draw.
void MEPlanMapWidget::DrawPlanMapModel(const MEPlanMapModel& placed, Camera& camera) {
    if (placed.mHidden)
        return;
    LitModel* model = ModelFor(placed);
    if (!model)
        return;
    PlaceModel(*model, placed);
    model->Draw(camera);
}

// ---- Selection box -----------------------------------------------------------------------------

void MEPlanMapWidget::BuildSelectionBox() {
    // Corners of a cube at ±1: 0–3 form the bottom face (y = -1) and 4–7 the top, with each top
    // corner above the bottom corner four indices lower.
    static const float kCorners[8][3] = {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1},
                                         {-1, 1, 1},  {-1, 1, -1},  {1, 1, -1},  {1, 1, 1}};
    // Twelve edges: the bottom loop, the top loop, then the four uprights joining i to i + 4.
    static const uint16_t kLines[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                           {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    MeshObject& box = mSelectionBox;
    box.SetVertexCount(8);
    for (uint32_t i = 0; i < 8; ++i)
        box.SetVertex(i, kCorners[i][0], kCorners[i][1], kCorners[i][2]);
    box.mLineIndices.SetSize(2 * 12);
    for (int32_t i = 0; i < 12; ++i) {
        box.mLineIndices[2 * i] = kLines[i][0];
        box.mLineIndices[2 * i + 1] = kLines[i][1];
    }
    box.mLineCount = 12;
    box.SetAllColours(Colour(0.0f, 0.0f, 1.0f, 1.0f));
    if (gRenderer)
        box.AddAttribute(
            gRenderer->GetColorModeAttribute(ColourMode::LayerColour, Colour(0.0f, 0.0f, 0.0f, 1.0f), 1.0f));
    box.ComputeBounds();
    box.BuildDrawLists();
    // Lets DrawSelectionBox build the mesh only once, on first use.
    mBoxBuilt = true;
}

// Only called while an object is selected. Fits the ±1 cube to the model's bounds: centred on
// their middle, turned with the object and scaled to half their extent. For example, bounds
// (-1,0,-2)..(3,4,2) give a centre offset of (1,2,0) and a scale of (2,2,2).
void MEPlanMapWidget::DrawSelectionBox(Camera& camera) {
    Actor& object = *mSelectedObject;
    RenderObject* model = object.GetModel();
    if (!model)
        return;
    Vector3 low;
    Vector3 high;
    const auto* lit = dynamic_cast<const LitModel*>(model);
    // A box whose min x exceeds its max x counts as empty, and the sphere is used instead.
    if (lit && lit->mVertexBox.min.x <= lit->mVertexBox.max.x) {
        lit->mVertexBox.GetCorners(low, high);
    } else {
        // A model without a vertex box: the cube around its sphere.
        const Vector3 r(model->mLocalSphere.radius, model->mLocalSphere.radius, model->mLocalSphere.radius);
        low = model->mLocalSphere.centre - r;
        high = model->mLocalSphere.centre + r;
    }
    const Vector3 centre = (low + high) * 0.5f;
    Transform world = object.GetWorldTransform();
    mBoxPlacement.SetPosition(world.GetPosition() + centre);
    mBoxPlacement.SetRotation(world.GetRotation());
    mBoxPlacement.SetScale((high - low) * 0.5f);
    if (!mBoxBuilt)
        BuildSelectionBox();
    mSelectionBox.mMatrix.FromMatrix43(mBoxPlacement.GetMatrix());
    mSelectionBox.mPlacementMode = RenderObject::kPlaceByMatrix;
    mSelectionBox.mWorldBoundsDirty = 1;
    mSelectionBox.Draw(camera);
}

// ---- Frame -------------------------------------------------------------------------------------

void MEPlanMapWidget::Render() {
    const uint32_t now = mClock ? mClock->GetTickCount() : 0;
    // Every 500 ticks the selected point's marker switches between shown and hidden, so it blinks.
    if (now > mNextBlinkTick) {
        mNextBlinkTick = now + 500;
        if (mSelectedPoint) {
            if (mSelectedPoint->mMarker.mModel->mHidden)
                ShowSelectedPoint();
            else
                HideSelectedPoint();
        }
    }
    // The camera steps before the renderer check, so the view moves even on frames that are not
    // drawn.
    UpdateCamera();
    if (!gRenderer)
        return;
    Camera& camera = mView->GetCamera();
    gRenderer->BeginFrame();
    gRenderer->BeginScene();
    gRenderer->Clear(camera.mViewport);
    camera.Apply();
    // The camera defers drawing into its own queue (PlanMapCamera sets mDeferDrawing), so the
    // pass's draws reach the screen only at FlushDeferred below.
    camera.ClearDeferred();
    if (mView->mIs3D)
        Render3D();
    else
        RenderPlan();
    camera.FlushDeferred();
    gRenderer->FlushTriangles();
    gRenderer->FlushLines();
    gRenderer->EndScene();
    gRenderer->EndFrame(false);
}

// Draws the dimmed lower levels, then the current level's floors, walls and openings under one
// z-buffer state, then icons and the mission's models under another.
void MEPlanMapWidget::RenderPlan() {
    const PlanMapLevel* current = mLevelSet.GetCurrent();
    if (!current)
        return;
    Camera& camera = mView->GetCamera();
    gRenderer->SetZBufferState(0, ZFunction::LessEqual, 0, 0, 0);
    // The levels below, dimmed, from the lowest the current rooms reach.
    const int32_t currentIndex = mLevelSet.FindLevelIndex(current->mLevelNumber);
    const PlanMapLevel* lowest = mLevelSet.GetLowestReached();
    const int32_t first = lowest ? mLevelSet.FindLevelIndex(lowest->mLevelNumber) : currentIndex;
    // Runs from the lowest level reached up to, but not including, the current one. With no lowest
    // level, first equals currentIndex and nothing is drawn; a negative first index also stops the
    // loop at once.
    for (int32_t i = first; i >= 0 && i < currentIndex; ++i) {
        const PlanMapLevel& below = *mLevelSet.GetLevel(i);
        if (!(below.mLevelNumber < current->mLevelNumber))
            continue;
        // Each room of the current level supplies its own planning level for the lower number, if
        // it has one.
        for (SimRoom* room : current->mRooms) {
            PlanningLevel* planning = room->GetPlanningLevel(below.mLevelNumber);
            if (!planning)
                continue;
            planning->DrawDimmedFloor(camera);
            planning->DrawDimmedWalls(camera);
            planning->DrawDimmedOpenings(camera);
        }
    }
    // Floors get their own loop so that every planning level's floor is down before any wall or
    // opening.
    for (PlanningLevel* planning : current->mPlanningLevels)
        planning->DrawFloor(camera);
    for (PlanningLevel* planning : current->mPlanningLevels) {
        planning->DrawWalls(camera);
        planning->DrawOpenings(camera);
    }
    gRenderer->SetZBufferState(1, ZFunction::LessEqual, 1, 0, 0);
    for (PlanningLevel* planning : current->mPlanningLevels)
        planning->DrawIconsAndModels(camera);
    // The markers, connectors and icons of the mission's points on this level.
    for (const auto& planning : mPlanningLevels) {
        if (planning->mLevelNumber != current->mLevelNumber)
            continue;
        for (const MEPlanMapModel* placed : planning->GetModels())
            DrawPlanMapModel(*placed, camera);
    }
}

// Draws every room of the scene when mShowAllRooms is set, otherwise only the current level's
// rooms that are shown on it. Then come the selected point's markers and the selection box.
void MEPlanMapWidget::Render3D() {
    Camera& camera = mView->GetCamera();
    gRenderer->SetZBufferState(1, ZFunction::LessEqual, 1, 0, 0);
    const PlanMapLevel* current = mLevelSet.GetCurrent();
    std::vector<Room*> rooms;
    if (mShowAllRooms) {
        if (SimScene* scene = mLevelSet.GetScene())
            for (Room* room : scene->mRooms)
                rooms.push_back(room);
    } else if (current) {
        for (SimRoom* room : current->mRooms)
            if (room->IsShownOnLevel(current->mLevelNumber))
                rooms.push_back(room);
    }
    for (Room* room : rooms) {
        if (LitModel* model = room->mGeometry.get()) {
            // Room geometry is drawn with an identity matrix, at the coordinates its vertices
            // already hold.
            model->mMatrix.SetIdentity();
            model->mPlacementMode = RenderObject::kPlaceByMatrix;
            model->Draw(camera);
        }
        room->MarkActorsDrawn();
        room->DrawMarkedActors(camera);
    }
    if (mSelectedPoint) {
        DrawPlanMapModel(*mSelectedPoint->mMarker.mModel, camera);
        DrawPlanMapModel(mSelectedPoint->mFocusMarker, camera);
        if (mSelectedPoint->mActionIcon)
            DrawPlanMapModel(*mSelectedPoint->mActionIcon, camera);
    }
    if (mSelectedObject)
        DrawSelectionBox(camera);
}

// The plan map's view: its camera set-up, the per-frame step, the glides and the zoom-dependent
// scales of the markers and icons.

#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapClock.h"
#include "engine/sim/SimLevel.h"
#include "mission/MissionDetails.h"
#include "mission/MissionEditor.h"
#include "renderer/RenderStateValues.h"
#include "renderer/Renderer.h"

// Without a mission editor the settings keep their defaults. The starting scales take index 0 of
// each pair, the value ScaleWaypointModels and ScaleIconModels give at zoom fraction 0.
void MEPlanMapWidget::CreateView() {
    PlanMapViewSettings settings;
    if (const MissionEditor* mission = mContext.missionEditor) {
        settings.initialZoom = mission->mInitialZoom;
        settings.minimumZoom = mission->mMinimumZoom;
        settings.maximumZoom = mission->mMaximumZoom;
        settings.initialRotation = mission->mInitialRotation;
        for (int i = 0; i < 2; ++i) {
            settings.waypointScale[i] = mission->mWaypointScale[i];
            settings.connectorScale[i] = mission->mConnectorScale[i];
            settings.iconScale[i] = mission->mIconScale[i];
        }
    }
    mWaypointScale = Vector3(settings.waypointScale[0], settings.waypointScale[0], settings.waypointScale[0]);
    mIconScale = Vector3(settings.iconScale[0], settings.iconScale[0], settings.iconScale[0]);
    mConnectorScale = settings.connectorScale[0];
    mView = std::make_unique<PlanMapCamera>(mLevelSet, settings);
}

void MEPlanMapWidget::SetSize(int32_t width, int32_t height) {
    mWidth = width;
    mHeight = height;
}

void MEPlanMapWidget::SetOrigin(int32_t x, int32_t y) {
    mOriginX = x;
    mOriginY = y;
}

// Uses the size and origin stored by SetSize and SetOrigin, so those must be called first. The
// selected point is cleared before the view is set up.
void MEPlanMapWidget::SetupCamera(int32_t screenX, int32_t screenY) {
    SelectPoint(nullptr);
    // The plan map is drawn without fog, whatever the renderer was left with.
    if (gRenderer) {
        gRenderer->BeginScene();
        gRenderer->SetFog(FogMode::None, 0, 0, 0, 1.0f, 1.0f, 1.0f);
        gRenderer->EndScene();
    }
    mView->Setup(mOriginX, mOriginY, mWidth, mHeight, screenX, screenY);
}

// Reset already places the camera. The marker scales are then recomputed for the reset zoom, and
// the camera is placed again.
void MEPlanMapWidget::ResetCamera() {
    mView->Reset();
    ScaleWaypointModels();
    ScaleIconModels();
    mView->Place();
}

void MEPlanMapWidget::PlaceCamera() {
    mView->Place();
}

void MEPlanMapWidget::UpdateCamera() {
    const float seconds = mClock ? mClock->GetFrameSeconds() : 0.0f;
    const Vector3* follow = nullptr;
    Vector3 marker;
    // Follow is offered only while mFollowSelected is set. It is cleared once the camera has
    // checked it (in plan view, when not gliding), so each request can start at most one follow
    // glide.
    if (mSelectedPoint && mFollowSelected) {
        marker = mSelectedPoint->mMarker.mModel->mPosition;
        follow = &marker;
    }
    const PlanMapCamera::StepResult step = mView->Update(seconds, follow);
    if (step.followChecked)
        mFollowSelected = false;
    // Marker scales follow the zoom only on frames where a zoom key was held.
    if (step.zoomed) {
        ScaleWaypointModels();
        ScaleIconModels();
    }
}

void MEPlanMapWidget::ToggleView() {
    if (mView->Toggle())
        Render();
}

void MEPlanMapWidget::GlideTo(const Vector3& position) {
    mViewTarget = position;
    mView->GlideTo(position);
}

void MEPlanMapWidget::GlideToSelectedPoint() {
    if (!mSelectedPoint)
        return;
    const Vector3 position = mSelectedPoint->mMarker.mModel->mPosition;
    const SimLevel* level = mSelectedPoint->mLevel;
    const PlanMapLevel* current = mLevelSet.GetCurrent();
    // If the point's level has planning levels and its last one is not the current level, the view
    // moves to that level instead of gliding on this one.
    if (level && level->mPlanningLevels.Count() > 0) {
        const float number = level->mPlanningLevels[level->mPlanningLevels.Count() - 1];
        if (!current || current->mLevelNumber != number) {
            MoveViewToLevel(position, number);
            return;
        }
    }
    GlideTo(position);
}

// Interpolates linearly between the two settings by zoom fraction. For example, scales 1 and 3 at
// fraction 0.25 give 1 + 2 · 0.25 = 1.5. The result also goes to the current mission's details
// when one exists.
void MEPlanMapWidget::ScaleWaypointModels() {
    const PlanMapViewSettings& settings = mView->GetSettings();
    const float t = mView->ZoomFraction();
    const float scale =
        settings.waypointScale[0] + (settings.waypointScale[1] - settings.waypointScale[0]) * t;
    mWaypointScale = Vector3(scale, scale, scale);
    mConnectorScale =
        settings.connectorScale[0] + (settings.connectorScale[1] - settings.connectorScale[0]) * t;
    if (MissionEditor* mission = mContext.missionEditor)
        if (MissionDetails* details = mission->GetCurrentMissionDetails())
            details->SetIconScale(mWaypointScale, mConnectorScale);
}

void MEPlanMapWidget::ScaleIconModels() {
    const PlanMapViewSettings& settings = mView->GetSettings();
    const float t = mView->ZoomFraction();
    const float scale = settings.iconScale[0] + (settings.iconScale[1] - settings.iconScale[0]) * t;
    mIconScale = Vector3(scale, scale, scale);
}

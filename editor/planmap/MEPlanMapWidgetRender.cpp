// The plan map's drawing: the blink of the selected point, the plan pass over the planning
// levels and the 3D pass over the rooms.

#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapClock.h"
#include "renderer/Camera.h"
#include "renderer/Renderer.h"

void MEPlanMapWidget::Render() {
    const uint32_t now = mClock ? mClock->GetTickCount() : 0;
    if (now > mNextBlinkTick) {
        mNextBlinkTick = now + 500;
        if (mSelectedPoint) {
            if (mSelectedPoint->mMarker.mModel->mHidden)
                ShowSelectedPoint();
            else
                HideSelectedPoint();
        }
    }
    UpdateCamera();
    if (!gRenderer)
        return;
    Camera& camera = mView->GetCamera();
    gRenderer->BeginFrame();
    gRenderer->BeginScene();
    gRenderer->Clear(camera.mViewport);
    camera.Apply();
    if (mView->mIs3D)
        Render3D();
    else
        RenderPlan();
    gRenderer->EndScene();
    gRenderer->EndFrame(false);
}

void MEPlanMapWidget::RenderPlan() {}

void MEPlanMapWidget::Render3D() {}

#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "direct3d/Direct3DRenderer.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/QOBLoader.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileName.h"
#include "platform/directx/StandIn.h"
#include "platform/window/HeadlessWindow.h"
#include "renderer/Camera.h"
#include "renderer/Light.h"
#include "renderer/MaterialColours.h"
#include "renderer/RenderAttribute.h"
#include "tests/direct3d/PresentedFrame.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(QVEDITOR_SOURCE_DIR) / "tests/direct3d/golden/first_frame.png";

// The first real frame: the renderer made on a headless window, a lit model of the sample data
// drawn from a fixed camera under one directional light, the frame presented into the window's
// client area on the screen.
TEST(FirstFrame, ALitModelDrawnThroughTheWholePipelineMatchesItsReviewedImage) {
    InitSqrtTables();
    qvdirectx::ResetConfig();
    qvdirectx::Config().drivers[0].displayMode = qvdirectx::MakeMode(1024, 768, 16);
    qvplatform::HeadlessWindow window;
    Direct3DRenderer renderer;
    renderer.mCreationFlags = Direct3DRendererGuts::kOptionBackBuffer | Direct3DRendererGuts::kOptionZBuffer;
    ASSERT_TRUE(renderer.Create(&window, 640.0f, 480.0f));

    LitModel model;
    QOBLoader loader;
    const fs::path file = fs::path(QVEDITOR_SAMPLEDATA_DIR) / "data/models/box.qob";
    ASSERT_TRUE(loader.Load(FileName(file.c_str()), model, false));
    model.mPosition = Vector3(0.0f, 0.0f, 0.0f);
    model.mRotationMatrix = Matrix3(0.8660254f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, -0.5f, 0.0f, 0.8660254f);
    model.mWorldBoundsDirty = 1;
    // Lit by the camera's light through a dull orange material.
    MaterialColours material;
    material.mDiffuse = Colour(0.9f, 0.55f, 0.3f, 1.0f);
    material.mAmbient = Colour(0.9f, 0.55f, 0.3f, 1.0f);
    material.mSpecular = Colour(0.0f, 0.0f, 0.0f, 1.0f);
    material.mEmissive = Colour(0.0f, 0.0f, 0.0f, 1.0f);
    model.AddAttribute(renderer.GetMaterialAttribute(material));
    model.AddAttribute(renderer.GetColorModeAttribute(ColourMode::Lit, Colour(1.0f, 1.0f, 1.0f, 1.0f), 1.0f));

    Camera camera;
    camera.mDrawQueue = nullptr;
    camera.mPosition = Vector3(150.0f, 200.0f, -300.0f);
    camera.mTarget = Vector3(0.0f, 0.0f, 0.0f);
    camera.mUp = Vector3(0.0f, 1.0f, 0.0f);
    camera.mLookAt = 1;
    camera.mNear = 10.0f;
    camera.mFar = 1000.0f;
    camera.mFieldOfView = 1.0f;
    const float viewport[4] = {0.0f, 640.0f, 0.0f, 480.0f};
    std::copy(viewport, viewport + 4, camera.mViewport);
    Light sun;
    sun.mKind = Light::kDirectional;
    sun.mDirection = Vector3(-0.3f, -0.8f, 0.52f);
    sun.mAmbient = Colour(0.2f, 0.2f, 0.2f, 1.0f);
    sun.mDiffuse = Colour(0.8f, 0.8f, 0.8f, 1.0f);
    sun.mSpecular = Colour(0.0f, 0.0f, 0.0f, 1.0f);
    camera.PushLight(&sun);

    renderer.BeginFrame();
    ASSERT_TRUE(renderer.BeginScene());
    ASSERT_TRUE(renderer.Clear(nullptr));
    camera.Apply();
    model.Draw(camera);
    renderer.FlushTriangles();
    ASSERT_TRUE(renderer.EndScene());
    ASSERT_TRUE(renderer.EndFrame(false));
    camera.PopLight();

    const QImage frame = d3dtest::PresentedImage(renderer);
    // A few pixels along edges may fall the other way on another compiler's float rounding.
    ASSERT_NO_FATAL_FAILURE(d3dtest::ExpectMatchesGolden(frame, "first_frame.png", kGolden, 40));
    // Something was drawn: the model's pixels are neither black nor all alike.
    EXPECT_GT(d3dtest::CountNonBlack(frame), 5000);
    qvdirectx::ResetConfig();
}

} // namespace

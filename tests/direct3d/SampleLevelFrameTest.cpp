#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <filesystem>
#include <memory>
#include <string>

#include "direct3d/Direct3DRenderer.h"
#include "engine/scene/MAPLoader.h"
#include "engine/scene/Room.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileName.h"
#include "platform/directx/StandIn.h"
#include "platform/window/HeadlessWindow.h"
#include "renderer/Camera.h"
#include "tests/direct3d/PresentedFrame.h"
#include "tests/direct3d/SampleLevelView.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSampleLevelGolden =
    fs::path(QVEDITOR_SOURCE_DIR) / "tests/direct3d/golden/sample_level_frame.png";

// The sample level as the editor's 3D view first shows it: loaded by the level loader with its
// textures found in the texture folder, a lamp and a directional light given to room "1" as the
// light dump would, lit once, drawn by the portal walk from a camera in room "1" looking into the
// corner beside the door into room "2", which shows through the door's opening in the wall.
TEST(FirstFrame, TheSampleLevelDrawnThroughThePortalWalkMatchesItsReviewedImage) {
    InitSqrtTables();
    qvdirectx::ResetConfig();
    qvdirectx::Config().drivers[0].displayMode = qvdirectx::MakeMode(1024, 768, 16);
    qvplatform::HeadlessWindow window;
    Direct3DRenderer renderer;
    renderer.mCreationFlags = Direct3DRendererGuts::kOptionBackBuffer | Direct3DRendererGuts::kOptionZBuffer;
    ASSERT_TRUE(renderer.Create(&window, 640.0f, 480.0f));

    renderer.AddSearchPath(String((fs::path(QVEDITOR_SAMPLEDATA_DIR) / "data/texture").c_str()));
    MAPLoader loader;
    const fs::path map = fs::path(QVEDITOR_SAMPLEDATA_DIR) / "data/map/sample.map";
    std::unique_ptr<MapScene> scene = loader.LoadMap(FileName(map.c_str()), false);
    ASSERT_NE(scene, nullptr);
    Room* hall = scene->FindRoom("1");
    ASSERT_NE(hall, nullptr);
    d3dtest::AddSampleHallLights(*hall);
    scene->ComputeLighting(1);

    Camera camera;
    d3dtest::AimAtSampleHallCorner(camera, hall);

    renderer.BeginFrame();
    ASSERT_TRUE(renderer.BeginScene());
    ASSERT_TRUE(renderer.Clear(nullptr));
    camera.Apply();
    scene->CollectVisibleRooms(camera);
    // Room "1" and, through the door, room "2".
    EXPECT_EQ(scene->VisibleCount(), 2);
    scene->Draw(camera);
    renderer.FlushTriangles();
    ASSERT_TRUE(renderer.EndScene());
    ASSERT_TRUE(renderer.EndFrame(false));

    const QImage frame = d3dtest::PresentedImage(renderer);
    ASSERT_NO_FATAL_FAILURE(
        d3dtest::ExpectMatchesGolden(frame, "sample_level_frame.png", kSampleLevelGolden, 60));
    // The room's walls, floor and ceiling face the camera and fill the view: the device culls
    // none of them.
    EXPECT_GT(d3dtest::CountNonBlack(frame), 640 * 470);
    qvdirectx::ResetConfig();
}

} // namespace

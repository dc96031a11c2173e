#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "direct3d/Direct3DRenderer.h"
#include "direct3d/SoftwarePrimitiveDriver.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/MAPLoader.h"
#include "engine/scene/QOBLoader.h"
#include "engine/scene/Room.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileName.h"
#include "platform/directx/StandIn.h"
#include "platform/window/HeadlessWindow.h"
#include "renderer/Camera.h"
#include "renderer/SurfaceManager.h"
#include "renderer/TextureManager.h"
#include "tests/direct3d/PresentedFrame.h"
#include "tests/direct3d/SampleLevelView.h"

namespace {

namespace fs = std::filesystem;

// The textured quad of the sample tree with its texture named anew, so that the same quad shows
// a plain, a colour-keyed and an alpha-blended material. Its last corner's colour is made opaque:
// the software path draws no vertex alpha, so a half-transparent corner would only show that.
std::string QuadWithTexture(const std::string& texture) {
    const fs::path file = fs::path(QVEDITOR_SAMPLEDATA_DIR) / "data/models/quad.qob";
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string old = std::string("\x0f\0\0\0Crate_Side.BMP\0", 19);
    const std::size_t at = bytes.find(old);
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos)
        return bytes;
    const float halfAlpha[4] = {0.25f, 0.25f, 0.25f, 0.5f};
    const std::size_t corner = bytes.find(std::string(reinterpret_cast<const char*>(halfAlpha), 16));
    EXPECT_NE(corner, std::string::npos);
    if (corner != std::string::npos) {
        const float opaque = 1.0f;
        bytes.replace(corner + 12, 4, std::string(reinterpret_cast<const char*>(&opaque), 4));
    }
    std::string replacement(4, '\0');
    replacement[0] = static_cast<char>(texture.size() + 1);
    replacement += texture;
    replacement += '\0';
    return bytes.replace(at, old.size(), replacement);
}

struct Scene {
    bool objects = false;
    bool fog = false;
};

// The sample level from a camera in room "1", as the first-frame test draws it, through the
// renderer on the RGB software device, with the software rasteriser's flag as asked; with
// objects, three quads stand in the room (plain, keyed and blended textures); with fog, linear
// table fog greys the far room.
QImage DrawSampleLevel(bool software, const Scene& what) {
    InitSqrtTables();
    qvdirectx::ResetConfig();
    qvdirectx::Config().drivers[0].displayMode = qvdirectx::MakeMode(1024, 768, 16);
    qvplatform::HeadlessWindow window;
    Direct3DRenderer renderer;
    renderer.mSoftwareRasteriser = software ? 1 : 0;
    renderer.mCreationFlags = Direct3DRendererGuts::kOptionBackBuffer | Direct3DRendererGuts::kOptionZBuffer |
                              Direct3DRendererGuts::kOptionRgbDevice;
    EXPECT_TRUE(renderer.Create(&window, 640.0f, 480.0f));
    EXPECT_FALSE(renderer.IsHardware());
    EXPECT_EQ(dynamic_cast<SoftwarePrimitiveDriver*>(renderer.GetPrimitiveDriver()) != nullptr, software);
    // The software rasteriser samples the nearest texel: the device does the same here.
    renderer.GetTextureManager()->SetFilterLevelLimit(0);

    MAPLoader loader;
    const fs::path map = fs::path(QVEDITOR_SAMPLEDATA_DIR) / "data/map/sample.map";
    std::unique_ptr<MapScene> scene = loader.LoadMap(FileName(map.c_str()), false);
    EXPECT_NE(scene, nullptr);
    if (!scene)
        return QImage();
    Room* hall = scene->FindRoom("1");
    d3dtest::AddSampleHallLights(*hall);
    scene->ComputeLighting(1);
    if (what.fog) {
        // Linear table fog over depth that greys only what lies far off, the kitchen's far wall
        // seen through the door: the software path draws no fog, so that is where the two
        // pictures part.
        for (const char* name : {"1", "2"}) {
            Room* room = scene->FindRoom(name);
            EXPECT_NE(room, nullptr);
            if (room != nullptr)
                room->mFog =
                    RoomFog{1, static_cast<uint32_t>(FogMode::Linear), 40, 40, 48, 1.0f, 0.9985f, 0.9995f};
        }
    }

    std::vector<std::unique_ptr<LitModel>> models;
    if (what.objects) {
        renderer.AddSearchPath(String((fs::path(QVEDITOR_SAMPLEDATA_DIR) / "data/texture").c_str()));
        EXPECT_TRUE(renderer.GetSurfaceManager()->ParseMaterialFile("varnek.cxp"));
        const char* textures[] = {"Crate_Side.BMP", "Textures\\Wall01.BMP", "Sign_Post.BMP"};
        const Vector3 places[] = {Vector3(203.0f, 140.0f, 158.0f), Vector3(320.0f, 130.0f, 248.0f),
                                  Vector3(210.0f, 210.0f, 250.0f)};
        for (int i = 0; i < 3; ++i) {
            auto model = std::make_unique<LitModel>();
            std::istringstream bytes(QuadWithTexture(textures[i]));
            QOBLoader quad;
            EXPECT_TRUE(quad.LoadStream(bytes, *model)) << textures[i];
            model->mPosition = places[i];
            // Stood up with its face (local y) towards the camera, which looks from the room's
            // corner along (380, -100, -260).
            model->mRotationMatrix =
                Matrix3(0.5647f, -0.8065f, -0.1751f, 0.0f, 0.2122f, -0.9772f, 0.8253f, 0.5518f, 0.1198f);
            model->mWorldBoundsDirty = 1;
            models.push_back(std::move(model));
        }
    }

    Camera camera;
    d3dtest::AimAtSampleHallCorner(camera, hall);

    renderer.BeginFrame();
    EXPECT_TRUE(renderer.BeginScene());
    EXPECT_TRUE(renderer.Clear(nullptr));
    camera.Apply();
    scene->CollectVisibleRooms(camera);
    scene->Draw(camera);
    for (auto& model : models)
        model->Draw(camera);
    renderer.FlushTriangles();
    EXPECT_TRUE(renderer.EndScene());
    EXPECT_TRUE(renderer.EndFrame(false));
    QImage frame = d3dtest::PresentedImage(renderer);
    qvdirectx::ResetConfig();
    return frame;
}

// Pixels that differ by more than the given 5-6-5 levels drawn red over a dimmed copy of the first image.
QImage DifferenceImage(const QImage& a, const QImage& b, int levels) {
    QImage out = a.convertToFormat(QImage::Format_RGB32);
    const QImage other = b.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y);
            const QRgb q = other.pixel(x, y);
            const bool differs = d3dtest::DiffersByMoreThan(p, q, levels);
            out.setPixel(x, y, differs ? qRgb(255, 0, 0) : qRgb(qRed(p) / 3, qGreen(p) / 3, qBlue(p) / 3));
        }
    }
    return out;
}

void ExpectAlike(const char* name, const Scene& what, int levels) {
    const QImage device = DrawSampleLevel(false, what);
    const QImage software = DrawSampleLevel(true, what);
    ASSERT_FALSE(device.isNull());
    ASSERT_EQ(device.size(), software.size());
    const std::string base = std::string("software_path_") + name;
    EXPECT_TRUE(device.save(QString::fromStdString(base + "_device.png")));
    EXPECT_TRUE(software.save(QString::fromStdString(base + "_software.png")));
    EXPECT_TRUE(
        DifferenceImage(software, device, levels).save(QString::fromStdString(base + "_difference.png")));
    const int differences = d3dtest::CountLevelDifferences(software, device, levels);
    const int pixels = device.width() * device.height();
    ::testing::Test::RecordProperty("differing_pixels", differences);
    // Fewer than 2 % of the pixels, and the software path drew the frame.
    EXPECT_LT(differences, pixels / 50) << differences << " of " << pixels;
    EXPECT_GT(d3dtest::CountNonBlack(software), pixels * 9 / 10);
}

TEST(SoftwarePath, TheSampleLevelsFrameMatchesTheDevicesInAllButAFewEdgePixels) {
    ExpectAlike("sample_level", Scene{}, 1);
}

TEST(SoftwarePath, ATexturedKeyedBlendedFoggedSceneMatchesTheDevicesInAllButAFewPixels) {
    // Modulated texels come out up to two levels darker: the texel's and the vertex colour's
    // top bits multiply and shift by 5 (green 6) bits, where the device scales eight-bit values.
    ExpectAlike("scene", Scene{true, true}, 2);
}

} // namespace

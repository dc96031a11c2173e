// The light dump beside a map, read into a fresh load of the sample level and lit with: whatever
// the bytes, the level is left lit with finite lights only, and a dump refused as a whole leaves
// the scene's own ambient light and no room lights.
#include "engine/scene/Room.h"
#include "engine/scene/SceneLight.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/FileName.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

const std::string& SampleMap() {
    static const std::string bytes = [] {
        std::ifstream in(QVEDITOR_SAMPLEDATA_DIR "/data/map/sample.map", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

bool Finite(const Colour& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

bool Finite(const Light& light) {
    const float numbers[] = {light.mDirection.x,    light.mDirection.y,    light.mDirection.z,
                             light.mPosition.x,     light.mPosition.y,     light.mPosition.z,
                             light.mConeAngle,      light.mConeSin2,       light.mConeCos2,
                             light.mAttenuation[0], light.mAttenuation[1], light.mAttenuation[2],
                             light.mRange,          light.mOrientation.x,  light.mOrientation.y,
                             light.mOrientation.z,  light.mOrientation.w};
    for (float number : numbers) {
        if (!std::isfinite(number))
            return false;
    }
    return Finite(light.mAmbient) && Finite(light.mDiffuse) && Finite(light.mSpecular);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::PrepareProcess();
    static const fuzzsupport::InputDir dir("qv-lightdump-");
    fuzzsupport::WriteInput(dir.path / "level.dmp", data, size);

    SceneManager manager;
    VarnekMAPLoader loader(&manager, nullptr);
    std::unique_ptr<SimScene> loaded =
        loader.LoadSceneBytes(SampleMap().data(), static_cast<uint32_t>(SampleMap().size()));
    if (!loaded)
        std::abort();
    SimScene* scene = loaded.get();
    manager.SetScene(std::move(loaded));
    const Colour before = scene->mAmbientLight->mAmbient;
    scene->ReadLightDump(FileName((dir.path / "level.map").string().c_str()));

    const Colour& ambient = scene->mAmbientLight->mAmbient;
    if (!Finite(ambient))
        std::abort();
    int32_t lights = 0;
    for (const Room* room : scene->mRooms) {
        for (const SceneLight* light : room->mLights) {
            if (!Finite(*light) || light->mKind == Light::kAmbient || light->mKind == Light::kPointAttenuated)
                std::abort();
            ++lights;
        }
    }
    // Nothing of a dump shorter than its header is used.
    if (size < 28 && (lights != 0 || ambient.r != before.r || ambient.g != before.g ||
                      ambient.b != before.b || ambient.a != before.a))
        std::abort();
    return 0;
}

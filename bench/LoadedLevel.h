#pragma once

#include "engine/sim/SceneManager.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/FileName.h"

#include <string>
#include <utility>

namespace benchlevel {

// The map's scene, loaded and handed to the manager, which owns it from then on; null when the map
// did not load.
inline SimScene* LoadIntoManager(SceneManager& manager, VarnekMAPLoader& loader, const std::string& map) {
    auto scene = loader.LoadScene(FileName(map.c_str()));
    if (!scene)
        return nullptr;
    SimScene* loaded = scene.get();
    manager.SetScene(std::move(scene));
    return loaded;
}

} // namespace benchlevel

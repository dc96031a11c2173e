// A face-group body followed by face bodies, as a KOB model stores its groups and faces.
#include "engine/scene/FaceGroup.h"
#include "engine/scene/ModelFace.h"

#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    FaceGroup group;
    if (!group.Read(in))
        return 0;
    std::ostringstream out(std::ios::binary);
    if (!group.Write(out))
        std::abort();
    ModelFace face;
    while (face.Read(in)) {
        if (face.mPartIndex == ModelFace::kNone && face.mGroupIndex == ModelFace::kNone)
            break;
    }
    return 0;
}

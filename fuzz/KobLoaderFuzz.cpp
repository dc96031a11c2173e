// Whole KOB files through the KOB loader. A model that loads must be one its parts can draw, its
// faces must point into it, and a copy must point into the copy.
#include "engine/scene/KOBLoader.h"
#include "engine/scene/KOBModel.h"
#include "fuzz/ModelFileChecks.h"

#include <memory>

namespace {

void CheckFaces(const KOBModel& model) {
    for (uint32_t i = 0; i < model.GetFaceCount(); ++i) {
        const ModelFace& face = *model.GetFace(i);
        if (face.mOwner != &model || face.mPlane == nullptr)
            std::abort();
        for (const Vector3* corner : face.mCorners) {
            if (corner == nullptr)
                std::abort();
            // Reading through the pointer lets the sanitizers check where it points.
            volatile float x = corner->x;
            (void)x;
        }
        volatile float d = face.mPlane->d;
        (void)d;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static KOBLoader loader;
    PrepareModelFuzzing();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    KOBModel model;
    if (!loader.LoadStream(in, model))
        return 0;
    CheckLoadedModel(model);
    CheckFaces(model);
    std::unique_ptr<LitModel> clone = model.Clone();
    const auto& copy = static_cast<const KOBModel&>(*clone);
    if (copy.GetFaceCount() != model.GetFaceCount() || copy.GetGroupCount() != model.GetGroupCount())
        std::abort();
    CheckFaces(copy);
    return 0;
}

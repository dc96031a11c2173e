// Whole DOB files through the DOB loader; a model that loads must be one its parts can draw.
#include "engine/scene/DOBLoader.h"
#include "engine/scene/LitModel.h"
#include "fuzz/ModelFileChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DOBLoader loader;
    PrepareModelFuzzing();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    LitModel model;
    if (loader.LoadStream(in, model))
        CheckLoadedModel(model);
    return 0;
}

// Whole QOB files through the QOB loader; a model that loads must be one its parts can draw.
#include "engine/scene/LitModel.h"
#include "engine/scene/QOBLoader.h"
#include "fuzz/ModelFileChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QOBLoader loader;
    PrepareModelFuzzing();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    LitModel model;
    if (loader.LoadStream(in, model))
        CheckLoadedModel(model);
    return 0;
}

// The lit-model body with its ModelMesh parts.
#include "engine/scene/LitModel.h"
#include "fuzz/ModelBodyRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckModelBody<LitModel>(data, size);
    return 0;
}

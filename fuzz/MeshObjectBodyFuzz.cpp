// The line-mesh body, which holds the NamedObject, Drawable, ColouredMesh and RenderObject bodies.
#include "engine/scene/MeshObject.h"
#include "fuzz/ModelBodyRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckModelBody<MeshObject>(data, size);
    return 0;
}

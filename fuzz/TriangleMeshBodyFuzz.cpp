// The triangle-mesh body: the RenderObject bodies, then positions and triangle indices.
#include "fuzz/ModelBodyRoundTrip.h"
#include "direct3d/TriangleMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckModelBody<TriangleMesh>(data, size);
    return 0;
}

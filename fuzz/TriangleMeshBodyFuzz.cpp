// The triangle-mesh body: the RenderObject bodies, then positions and triangle indices.
#include "direct3d/TriangleMesh.h"
#include "fuzz/ModelBodyRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckModelBody<TriangleMesh>(data, size);
    return 0;
}

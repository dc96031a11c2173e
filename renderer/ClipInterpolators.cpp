/*
 * Builds the vertex where a clipped edge crosses a plane, once per supported layer count from one
 * template so the layer loop has a fixed bound, and maps a layer count to its function through a
 * five-entry table.
 */
#include "renderer/ClipInterpolators.h"

#include "renderer/RenderRecords.h"

namespace {

template <int kLayers>
void Interpolate(float dIn, float dOut, const RenderVertex& in, const RenderVertex& out, RenderVertex& made) {
    // dOut < 0 <= dIn, so the divisor is never 0; the clamp also keeps a NaN distance from
    // throwing the vertex off the edge.
    float t = dIn / (dOut - dIn);
    // The test is negated so that a NaN t, as well as a positive one, becomes 0, which gives back
    // the inside corner unchanged.
    if (!(t <= 0.0f))
        t = 0.0f;
    // Below -1 the vertex would lie past the outside corner; -1 gives that corner itself.
    if (t < -1.0f)
        t = -1.0f;
    const Vector3& a = in.mTransformed->mPosition;
    const Vector3& b = out.mTransformed->mPosition;
    Vector3& p = made.mTransformed->mPosition;
    // With t = dIn / (dOut - dIn), a + (a - b) t is the point where the distance reaches zero: dIn
    // = 3, dOut = -1 gives t = -0.75 and p = a + 0.75 (b - a), whose distance is 3 + 0.75 × (-4) =
    // 0.
    p.x = a.x + (a.x - b.x) * t;
    p.y = a.y + (a.y - b.y) * t;
    p.z = a.z + (a.z - b.z) * t;
    // Colour and coordinates use the same t, so they match the position's place along the edge.
    for (int c = 0; c < 4; ++c)
        made.mColour[c] = in.mColour[c] + (in.mColour[c] - out.mColour[c]) * t;
    // Only the first kLayers coordinate pairs are written; any further layers of the made vertex
    // are left as they were.
    for (int s = 0; s < kLayers; ++s) {
        for (int c = 0; c < 2; ++c)
            made.mTexCoords[s][c] = in.mTexCoords[s][c] + (in.mTexCoords[s][c] - out.mTexCoords[s][c]) * t;
    }
}

} // namespace

void ClipInterpolators::InterpolateClipVertex0(float dIn, float dOut, const RenderVertex& in,
                                               const RenderVertex& out, RenderVertex& made) {
    Interpolate<0>(dIn, dOut, in, out, made);
}

void ClipInterpolators::InterpolateClipVertex1(float dIn, float dOut, const RenderVertex& in,
                                               const RenderVertex& out, RenderVertex& made) {
    Interpolate<1>(dIn, dOut, in, out, made);
}

void ClipInterpolators::InterpolateClipVertex2(float dIn, float dOut, const RenderVertex& in,
                                               const RenderVertex& out, RenderVertex& made) {
    Interpolate<2>(dIn, dOut, in, out, made);
}

void ClipInterpolators::InterpolateClipVertex3(float dIn, float dOut, const RenderVertex& in,
                                               const RenderVertex& out, RenderVertex& made) {
    Interpolate<3>(dIn, dOut, in, out, made);
}

void ClipInterpolators::InterpolateClipVertex4(float dIn, float dOut, const RenderVertex& in,
                                               const RenderVertex& out, RenderVertex& made) {
    Interpolate<4>(dIn, dOut, in, out, made);
}

ClipInterpolators::Function ClipInterpolators::ForLayerCount(uint32_t layers) {
    static const Function kByLayers[5] = {InterpolateClipVertex0, InterpolateClipVertex1,
                                          InterpolateClipVertex2, InterpolateClipVertex3,
                                          InterpolateClipVertex4};
    return layers < 5 ? kByLayers[layers] : nullptr;
}

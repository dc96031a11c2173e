#pragma once

#include <cstdint>

struct RenderVertex;

// Makes the vertex where an edge from an inside corner to an outside corner crosses a clip
// plane: position, colour and the texture-coordinate layers in use, each a + (a - b) t with t
// clamped to [-1, 0], so the new vertex never leaves the edge. One member per layer count, so
// that a draw copies only the layers its mesh has.
struct ClipInterpolators {
    // (distance of the inside corner, distance of the outside corner, inside, outside, made).
    // The made vertex must already point at its own position record.
    using Function = void (*)(float dIn, float dOut, const RenderVertex& in, const RenderVertex& out,
                              RenderVertex& made);

    static void InterpolateClipVertex0(float dIn, float dOut, const RenderVertex& in, const RenderVertex& out,
                                       RenderVertex& made);
    static void InterpolateClipVertex1(float dIn, float dOut, const RenderVertex& in, const RenderVertex& out,
                                       RenderVertex& made);
    static void InterpolateClipVertex2(float dIn, float dOut, const RenderVertex& in, const RenderVertex& out,
                                       RenderVertex& made);
    static void InterpolateClipVertex3(float dIn, float dOut, const RenderVertex& in, const RenderVertex& out,
                                       RenderVertex& made);
    static void InterpolateClipVertex4(float dIn, float dOut, const RenderVertex& in, const RenderVertex& out,
                                       RenderVertex& made);

    // The member for 0 to 4 layers; null for any other count.
    static Function ForLayerCount(uint32_t layers);
};

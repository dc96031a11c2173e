/*
 * Writes texture coordinates and a colour into each render vertex of a batch. Each public member
 * first passes its target through Readable, then hands Fill a lambda that sets one vertex's colour
 * from layer index j. Fill picks the by-source or by-position walk, and WalkStages fixes the stage
 * count as a template argument. Walk then copies each stage's (u, v) pair before calling the
 * lambda. Most members store floats on the 0 to 255 scale and derive the packed word from them
 * through PackColour.
 */
#include "renderer/VertexAttributeFill.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "foundation/Colour.h"
#include "renderer/RenderRecords.h"

namespace {

// This is the single entry read for an absent colour layer, so LayerColour gives 255 in every
// channel.
const Colour kOpaqueWhite(1.0f, 1.0f, 1.0f, 1.0f);

uint32_t ToByte(float value) {
    // Written as !(value > 0) so that NaN, which fails every comparison, also gives 0.
    if (!(value > 0.0f))
        return 0;
    // Values of 255 and above, infinity included, saturate. Example: 254.6 rounds to 255, while
    // 127.5 and 128.5 both round to 128.
    if (value >= 255.0f)
        return 255;
    // The current rounding mode: to nearest, ties to even.
    return static_cast<uint32_t>(std::lrint(value));
}

// A colour layer read as entry (index × step): step 0 stands a single white entry in for a mesh
// without a colour layer, without a test per vertex.
struct LayerAccess {
    const Colour* mEntries;
    uint32_t mStep;

    explicit LayerAccess(const Colour* colours)
        : mEntries(colours != nullptr ? colours : &kOpaqueWhite), mStep(colours != nullptr ? 1 : 0) {}
    const Colour& operator[](uint32_t index) const {
        // The product is taken in size_t so a large index cannot wrap in 32 bits. With step 0,
        // every index reads entry 0.
        return mEntries[static_cast<std::size_t>(index) * mStep];
    }
};

void Store(RenderVertex& vertex, float r, float g, float b, float a) {
    vertex.mColour[0] = r;
    vertex.mColour[1] = g;
    vertex.mColour[2] = b;
    vertex.mColour[3] = a;
    // The packed word is derived from the floats just stored, so the two agree.
    vertex.mPackedColour = VertexAttributeFill::PackColour(vertex.mColour);
}

template <uint32_t kStages, bool kBySource, typename Shade>
void Walk(const FillTarget& target, const Shade& shade) {
    RenderBatchContainer& batch = *target.mBatch;
    // The smaller of the batch's count and the array's length, so the walk stays inside the vertex
    // array.
    const uint32_t count = std::min(batch.mVertexCount, static_cast<uint32_t>(batch.mVertices.Count()));
    RenderVertex* vertices = batch.mVertices.Items();
    const float* texCoords = target.mTexCoords;
    const std::size_t layerLength = target.mLayerLength;
    for (uint32_t i = 0; i < count; ++i) {
        RenderVertex& vertex = vertices[i];
        // j picks the layer entry: the vertex's source index in the model form, or its batch
        // position in the mesh form.
        const uint32_t j = kBySource ? vertex.mSourceIndex : i;
        for (uint32_t s = 0; s < kStages; ++s) {
            // Layer s starts s × mLayerLength pairs in, and each pair is two floats. Example:
            // length 100, stage 1 and j = 7 read floats 214 and 215.
            const float* pair = texCoords + 2 * (s * layerLength + j);
            vertex.mTexCoords[s][0] = pair[0];
            vertex.mTexCoords[s][1] = pair[1];
        }
        shade(vertex, j);
    }
}

// The stage count is decided once per call, so that the loop itself does not branch on it.
template <bool kBySource, typename Shade>
void WalkStages(const FillTarget& target, const Shade& shade) {
    // Without texture coordinates the stage count is 0: the colour is still written, but no (u,
    // v).
    switch (target.mTexCoords != nullptr ? target.mLayerCount : 0) {
    case 0:
        Walk<0, kBySource>(target, shade);
        break;
    case 1:
        Walk<1, kBySource>(target, shade);
        break;
    case 2:
        Walk<2, kBySource>(target, shade);
        break;
    case 3:
        Walk<3, kBySource>(target, shade);
        break;
    case 4:
        Walk<4, kBySource>(target, shade);
        break;
    // Counts above 4 never reach this switch, because Fill has already returned for them.
    default:
        break;
    }
}

// The target is one Readable has checked.
template <typename Shade>
void Fill(const FillTarget& target, const Shade& shade) {
    // A missing batch, or more than four layers, writes nothing at all, colour included.
    if (target.mBatch == nullptr || target.mLayerCount > 4)
        return;
    if (target.mBySourceIndex)
        WalkStages<true>(target, shade);
    else
        WalkStages<false>(target, shade);
}

} // namespace

FillTarget VertexAttributeFill::Readable(const FillTarget& target) {
    FillTarget readable = target;
    // Only the mesh form reads entry i for vertex i, so only there can the layer length be checked
    // against the vertex count up front. With the colours dropped, LayerAccess falls back to
    // white.
    if (!target.mBySourceIndex && target.mBatch != nullptr &&
        target.mLayerLength < target.mBatch->mVertexCount) {
        readable.mColours = nullptr;
        readable.mTexCoords = nullptr;
    }
    return readable;
}

uint32_t VertexAttributeFill::PackColour(const float rgba[4]) {
    // Example: (255, 127.5, 0, 255) packs to 0xFFFF8000.
    return ToByte(rgba[3]) << 24 | ToByte(rgba[0]) << 16 | ToByte(rgba[1]) << 8 | ToByte(rgba[2]);
}

void VertexAttributeFill::White(const FillTarget& given) {
    const FillTarget target = Readable(given);
    // The layer index is ignored, so White needs no colour layer.
    Fill(target, [](RenderVertex& vertex, uint32_t) {
        vertex.mColour[0] = 255.0f;
        vertex.mColour[1] = 255.0f;
        vertex.mColour[2] = 255.0f;
        vertex.mColour[3] = 255.0f;
        vertex.mPackedColour = 0xFFFFFFFFu;
    });
}

void VertexAttributeFill::LayerColour(const FillTarget& given) {
    const FillTarget target = Readable(given);
    const LayerAccess layer(target.mColours);
    Fill(target, [layer](RenderVertex& vertex, uint32_t j) {
        const Colour& c = layer[j];
        Store(vertex, c.r * 255.0f, c.g * 255.0f, c.b * 255.0f, c.a * 255.0f);
    });
}

void VertexAttributeFill::ConstantColour(const FillTarget& given, const Colour& constant, float intensity) {
    const FillTarget target = Readable(given);
    const LayerAccess layer(target.mColours);
    // Example: constant (1, 0.5, 0) at intensity 0.5 gives scale 127.5, red 127.5 and green 63.75,
    // which pack to bytes 128 and 64.
    const float scale = intensity * 255.0f;
    const float r = constant.r * scale;
    const float g = constant.g * scale;
    const float b = constant.b * scale;
    Fill(target,
         [layer, r, g, b](RenderVertex& vertex, uint32_t j) { Store(vertex, r, g, b, layer[j].a * 255.0f); });
}

void VertexAttributeFill::ScaledLayerColour(const FillTarget& given, float intensity) {
    const FillTarget target = Readable(given);
    const LayerAccess layer(target.mColours);
    const float scale = intensity * 255.0f;
    Fill(target, [layer, scale](RenderVertex& vertex, uint32_t j) {
        const Colour& c = layer[j];
        Store(vertex, c.r * scale, c.g * scale, c.b * scale, c.a * 255.0f);
    });
}

void VertexAttributeFill::MaterialColour(const FillTarget& given, const Colour& diffuse) {
    const FillTarget target = Readable(given);
    // The diffuse is taken as already on the 0 to 255 scale, so it is packed once and shared by
    // every vertex.
    const float colour[4] = {diffuse.r, diffuse.g, diffuse.b, diffuse.a};
    const uint32_t packed = PackColour(colour);
    // colour is captured by reference; Fill finishes before the array goes out of scope.
    Fill(target, [&colour, packed](RenderVertex& vertex, uint32_t) {
        vertex.mColour[0] = colour[0];
        vertex.mColour[1] = colour[1];
        vertex.mColour[2] = colour[2];
        vertex.mColour[3] = colour[3];
        vertex.mPackedColour = packed;
    });
}

void VertexAttributeFill::MaterialTimesLayer(const FillTarget& given, const Colour& diffuse) {
    const FillTarget target = Readable(given);
    const LayerAccess layer(target.mColours);
    // The layer runs 0 to 1 and the diffuse 0 to 255, so the product lands on the 0 to 255 scale.
    // With no layer, the white entry leaves the diffuse unchanged.
    Fill(target, [layer, diffuse](RenderVertex& vertex, uint32_t j) {
        const Colour& c = layer[j];
        Store(vertex, diffuse.r * c.r, diffuse.g * c.g, diffuse.b * c.b, diffuse.a * c.a);
    });
}

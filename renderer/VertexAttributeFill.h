#pragma once

#include <cstdint>

class Colour;
class RenderBatchContainer;

// What one fill writes and reads: the batch's render vertices 0 to mVertexCount - 1, in array
// order, and the mesh's layers. The model form reads the layers through each vertex's source
// index, the mesh form by the vertex's position in the batch.
struct FillTarget {
    RenderBatchContainer* mBatch = nullptr;
    // One colour per vertex, 0 to 1; null when the mesh has no colour layer.
    const Colour* mColours = nullptr;
    // (u, v) pairs, layer after layer, mLayerLength pairs per layer; null when the mesh has none.
    const float* mTexCoords = nullptr;
    uint32_t mLayerCount = 0;
    uint32_t mLayerLength = 0;
    bool mBySourceIndex = false;
};

// Writes the texture coordinates of every texture stage and a colour into each render vertex
// of a batch, one member per colour source. Colours are written on the 0 to 255 scale and
// packed as (A << 24) | (R << 16) | (G << 8) | B. A layer count above 4 writes nothing; a mesh
// without texture coordinates gets none written. The members that need a colour-layer entry
// take opaque white for a mesh without a colour layer.
class VertexAttributeFill {
public:
    // (255, 255, 255, 255), packed 0xFFFFFFFF.
    static void White(const FillTarget& target);
    // The colour layer times 255.
    static void LayerColour(const FillTarget& target);
    // Red, green and blue of the constant colour times intensity times 255; the colour layer's
    // alpha times 255.
    static void ConstantColour(const FillTarget& target, const Colour& constant, float intensity);
    // Red, green and blue of the colour layer times intensity times 255; its alpha times 255.
    static void ScaledLayerColour(const FillTarget& target, float intensity);
    // The material's diffuse colour, already on the 0 to 255 scale, for every vertex.
    static void MaterialColour(const FillTarget& target, const Colour& diffuse);
    // The diffuse colour (0 to 255) times the colour layer, component by component.
    static void MaterialTimesLayer(const FillTarget& target, const Colour& diffuse);

    // The target as the members read it: in the mesh form, layers shorter than the batch count
    // as absent, since every vertex reads entry i.
    static FillTarget Readable(const FillTarget& target);

    // Each component rounded to the nearest integer and held within 0 to 255 (NaN gives 0), so
    // that no channel spills into its neighbour's byte; rgba is red, green, blue, alpha.
    static uint32_t PackColour(const float rgba[4]);
};

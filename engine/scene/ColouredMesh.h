#pragma once

#include "engine/scene/Drawable.h"
#include "foundation/Colour.h"
#include "foundation/GrowArray.h"
#include "renderer/RenderRecords.h"

#include <cstdint>
#include <iosfwd>

// One (u, v) pair of a texture-coordinate layer.
struct TexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

static_assert(sizeof(TexCoord) == 8);
static_assert(sizeof(Colour) == 16);

// A drawable with per-vertex colours and texture-coordinate layers, and the draw record the
// renderer fills from them. Whoever changes colours, positions or texture coordinates raises the
// matching version so that the renderer refills its render vertices.
class ColouredMesh : public Drawable {
public:
    ColouredMesh() = default;
    // A mesh whose draw record starts without its first render vertex (see RenderBatchContainer).
    explicit ColouredMesh(RenderBatchContainer::WithoutRecords tag) : mBatch(tag) {}
    ColouredMesh(const ColouredMesh&) = delete;
    ColouredMesh& operator=(const ColouredMesh&) = delete;
    ~ColouredMesh() override = default;

    // Body after the Drawable body: the two has-flags (u8), vertex count V, V colours, layer
    // count L, V × L (u, v) pairs layer after layer. Counts are checked against the bytes left
    // (V × L in 64 bits) before an array is sized.
    bool Read(std::istream& in) override;
    // Fails, writing nothing of the arrays, when they are shorter than the counts say.
    bool Write(std::ostream& out) override;

    virtual void ColoursChanged();
    virtual void VertexDataChanged();
    // Every entry of the colour array.
    virtual void SetAllColours(const Colour& colour);

    // An index past the colour array is ignored.
    void SetColour(uint32_t index, const Colour& colour);

    // The Drawable part, the has-flags, the vertex count, the colours and the texture coordinates
    // with their layer count; not the versions, the draw record or the built flag.
    void CopyFrom(const ColouredMesh& other);

    uint32_t mColourVersion = 1;
    uint32_t mVertexDataVersion = 1;
    uint8_t mHasColours = 1;
    uint8_t mHasTexCoords = 1;
    GrowArray<Colour> mColours;
    // Layer 0 for every vertex, then layer 1, and so on.
    GrowArray<TexCoord> mTexCoords;
    uint32_t mLayerCount = 0;
    RenderBatchContainer mBatch;
    uint8_t mBuilt = 0;
    uint32_t mVertexCount = 0;

protected:
    // Read through a reader the caller made for the whole body.
    bool ReadColouredMesh(BoundedReader& reader);
    // The colour and texture-coordinate arrays of a body, as the ColouredMesh and ModelMesh
    // bodies both store them; the counts come back through vertexCount and layerCount.
    bool ReadColourLayers(BoundedReader& reader, uint32_t& vertexCount, uint32_t& layerCount);
    bool WriteColourLayers(std::ostream& out, uint32_t vertexCount);
};

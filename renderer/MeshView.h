#pragma once

#include <cstdint>

class Colour;
class Plane;
class Vector3;
struct RenderTriangle;
struct RenderVertexPair;

// What the renderer reads of a coloured mesh to fill its render vertices. The model classes own
// the data and fill a view for each draw; the renderer never keeps one.
struct ColouredMeshView {
    // The renderer refills the render vertices when either version differs from its fill keys.
    uint32_t mColourVersion = 0;
    uint32_t mVertexDataVersion = 0;
    // One colour per vertex (0 to 1); null when the mesh gives no colours.
    const Colour* mColours = nullptr;
    // (u, v) pairs, layer after layer, mVertexCount pairs per layer; null when the mesh gives none.
    const float* mTexCoords = nullptr;
    uint32_t mLayerCount = 0;
    uint32_t mVertexCount = 0;
};

// One part of a lit model; its corner list is in its render-batch container.
struct ModelPartView : ColouredMeshView {
    uint32_t mTriangleCount = 0;
    // One object-space plane per triangle; null while the planes are not built.
    const Plane* mPlanes = nullptr;
    // One normal per part vertex; null when the part has none.
    const Vector3* mNormals = nullptr;
};

// A mesh of line segments.
struct LineMeshView : ColouredMeshView {
    uint32_t mLineCount = 0;
    const RenderVertexPair* mPairs = nullptr;
};

// An indexed triangle mesh, drawn unclipped: one record per triangle with its corners in the
// order of the triangle's vertex indices.
struct TriangleMeshView : ColouredMeshView {
    uint32_t mTriangleCount = 0;
    const RenderTriangle* mTriangles = nullptr;
};

// A mesh whose vertices are drawn as screen-aligned squares, one size per vertex. A vertex
// further than the margin outside a clip plane is not drawn.
struct SpriteMeshView : ColouredMeshView {
    float mPlaneMargin = 0.0f;
    const float* mSizes = nullptr;
};

#pragma once

#include <cstdint>

#include "foundation/Colour.h"
#include "foundation/maths/Vector3.h"
#include "renderer/RenderStateValues.h"

class BoundingSphere;
class Light;
class LightManager;
class TransformState;
struct MaterialColours;
struct ModelPartView;
struct RenderVertex;

// The software vertex lighting of a model part. GeometryPipeline::LightVertices gathers its
// state into a VertexLightingInput and hands it to LightVertices below; nothing here is kept
// between calls.
struct VertexLightingInput {
    // The unique render vertices the face cull collected.
    RenderVertex* const* mVertices = nullptr;
    uint32_t mVertexCount = 0;
    // Normals and colour layer, indexed by each vertex's mSourceIndex. A vertex whose index is at
    // or past mPart->mVertexCount is lit as if it had a zero normal and no layer colour.
    const ModelPartView* mPart = nullptr;
    // The pipeline's material, every colour already on the 0-255 scale.
    const MaterialColours* mMaterial = nullptr;
    ColourMode mColourMode = ColourMode::White;
    uint32_t mVertexLighting = 0;
    // The enabled lights; null lights nothing (as if none were on).
    const LightManager* mLights = nullptr;
    // Eye in object space and the inverse world matrix; null means the identity transform with
    // the eye at the origin.
    const TransformState* mTransform = nullptr;
    // The world sphere of the drawable, for the reach test; null passes every light.
    const BoundingSphere* mDrawSphere = nullptr;
};

// Rewrites the colours (0-255 floats), specular terms and, where lit, the packed colours of the
// input's vertices. Colour modes 0 to 5 are left alone. A division by zero (a light on a
// vertex, a zero attenuation, a zero cone sine) contributes nothing rather than inf or NaN.
void LightVertices(const VertexLightingInput& input);

// The reach test of the attenuated kinds (3, 4, 6, 7): true when the light's stored position
// lies within the sphere enlarged by the light's range (squared distance <= (radius + range)^2).
bool CheckLightRange(const Light& light, const BoundingSphere& sphere);

// Component-wise product of all four components.
Colour Modulate(const Colour& a, const Colour& b);

// (A << 24) | (R << 16) | (G << 8) | B from four 0-255 floats (r, g, b, a): each clamped to 0..255
// (NaN counts as 0) and rounded to the nearest integer, so no channel spills into its neighbour.
uint32_t PackColour(const float rgba[4]);

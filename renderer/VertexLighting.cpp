/*
 * Lights the render vertices of one model part and writes their colours on the 0 to 255 scale,
 * packed as ARGB. A part without normals goes to LightFlat, which gives every vertex the same
 * ambient-plus-emissive colour. Otherwise LightVertices works in blocks of 64. Gather copies
 * positions and normals into columns, each monochrome light adds an intensity that the material's
 * diffuse then colours, and each coloured light adds diffuse already tinted. The specular sum is
 * added on top. ApplyLightOfKind turns a light's kind into a template argument. ApplyLight leaves
 * per-lane terms in the block that ApplySpecular reads straight after for the same light, so the
 * two must run in that order. Light positions are taken into object space through the world
 * inverse.
 */
#include "renderer/VertexLighting.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

#include "foundation/FastSqrt.h"
#include "foundation/maths/BoundingSphere.h"
#include "renderer/Light.h"
#include "renderer/LightManager.h"
#include "renderer/MaterialColours.h"
#include "renderer/MeshView.h"
#include "renderer/RenderRecords.h"
#include "renderer/TransformState.h"
#include "renderer/VertexAttributeFill.h"

namespace {

// The top of the colour scale; clamped sums end at this value.
constexpr float kLargest = 255.0f;
// Past this many squarings every float but 1 has reached 0 or infinity, so a larger power gives
// the same result without looping billions of times.
constexpr uint32_t kMostSquarings = 64;
// Vertices are lit a block at a time, gathered into columns: each light's pass then runs down
// plain arrays that the compiler vectorises, and the block stays in the first-level cache. The
// lanes past the last vertex hold zeros and are never written back.
constexpr uint32_t kBlock = 64;

// a where take holds, else b, chosen by mask. The compiler keeps a floating-point sum under a
// condition as a branch (the sum might trap), and a branch stops a block's loop vectorising.
float Select(bool take, float a, float b) {
    // The mask is all ones when take is true and all zeros when it is false, so the result takes
    // the bits of a or of b whole.
    const uint32_t mask = 0u - static_cast<uint32_t>(take);
    return std::bit_cast<float>((std::bit_cast<uint32_t>(a) & mask) | (std::bit_cast<uint32_t>(b) & ~mask));
}

bool IsFinite(float x) {
    // NaN fails the comparison and infinity exceeds FLT_MAX, so only finite values pass.
    return std::fabs(x) <= FLT_MAX;
}

// A quotient that would be infinite or undefined contributes nothing; the lanes of a block
// divide together, and a zero denominator's quotient is thrown away.
float SafeDivide(float numerator, float denominator) {
    const float q = numerator / denominator;
    // Using & rather than && keeps both tests free of branches. 0/0 gives NaN and x/0 gives
    // infinity; both become 0.
    return Select((denominator != 0.0f) & IsFinite(q), q, 0.0f);
}

float Finite(float x) {
    return Select(IsFinite(x), x, 0.0f);
}

// std::min(x, 255) lane by lane: NaN stays NaN.
float ClampLane(float x) {
    // The comparison is false for NaN, so NaN passes through unchanged; ByteLane and PackColour
    // later turn it into 0.
    return Select(kLargest < x, kLargest, x);
}

// A channel byte of PackColour, lane by lane: 0 for NaN and below, 255 from 255 up, else the
// nearest whole number in the current rounding mode, which the adder gives in the low bits of
// 1.5 x 2^23 + x as lrint would.
uint32_t ByteLane(float x) {
    // Example: x = 200.4 gives 12583112.4, which is stored as 12583112, whose low byte is 200.
    // Negative x also arrives here but is masked off by positive.
    const uint32_t rounded = std::bit_cast<uint32_t>(x + 12582912.0f) & 0xFFu;
    const uint32_t positive = 0u - static_cast<uint32_t>(x > 0.0f);
    const uint32_t full = 0u - static_cast<uint32_t>(x >= kLargest);
    // full forces 0xFF; positive then forces 0 for NaN and for anything not above 0.
    return ((rounded & ~full) | (0xFFu & full)) & positive;
}

Vector3 ToObjectSpace(const TransformState* transform, const Vector3& p) {
    if (transform == nullptr)
        return p;
    // Rows 0 to 2 of the inverse world matrix are applied to (p, 1); the bottom row is not needed.
    const auto& m = transform->mWorldInverse.m;
    return Vector3(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                   m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                   m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
}

bool IsAttenuated(uint32_t kind) {
    // Only these four kinds are culled by range in InReach; every other kind always takes part.
    return kind == Light::kPointAttenuated || kind == Light::kPointAttenuated2 ||
           kind == Light::kSpotAttenuated || kind == Light::kSpotAttenuated2;
}

// What one light adds to every vertex: the diffuse contribution times (wr, wg, wb) to red,
// green and blue, and the specular contribution times mSpecularWeight to the specular term.
struct LightWeights {
    float mRed = 0.0f;
    float mGreen = 0.0f;
    float mBlue = 0.0f;
    bool mSpecular = false;
    // The coloured point light's normalised specular form.
    bool mNormalisedSpecular = false;
    float mSpecularWeight = 0.0f;
};

// One block of vertices in columns.
struct Block {
    float mPx[kBlock], mPy[kBlock], mPz[kBlock];
    float mNx[kBlock], mNy[kBlock], mNz[kBlock];
    // Towards the eye and its squared length; the unit vector is made when a light first needs it.
    float mVx[kBlock], mVy[kBlock], mVz[kBlock], mVV[kBlock];
    float mUx[kBlock], mUy[kBlock], mUz[kBlock];
    bool mUnitEyeReady = false;
    // The sums the lights build up; blue gathers the monochrome intensity first.
    float mRed[kBlock], mGreen[kBlock], mBlue[kBlock], mSpecular[kBlock];
    // One light's terms, kept from its diffuse pass for its specular pass.
    float mLx[kBlock], mLy[kBlock], mLz[kBlock], mD2[kBlock], mNdl[kBlock], mLength[kBlock], mQ[kBlock];
    // Per-lane flags, 0 or 1. mInside is inside the light's cone (always 1 for kinds without a
    // cone); mApplies is inside with n · L above 0.
    uint32_t mInside[kBlock], mApplies[kBlock];
    // The specular pass's own.
    float mRx[kBlock], mRy[kBlock], mRz[kBlock], mRR[kBlock], mInverse[kBlock], mSp[kBlock];
    uint32_t mUse[kBlock];
    uint32_t mPacked[kBlock];
};

struct Scene {
    Block* mBlock;
    const Vector3* mNormals;
    uint32_t mSourceCount;
    Vector3 mEye;
    // The number of times the specular dot is squared: power - 1, capped at kMostSquarings, and 0
    // for a power of 0 or 1.
    uint32_t mSquarings;
};

Vector3 NormalOf(const Scene& scene, const RenderVertex& v) {
    // A source index past the normals gives a zero normal. n · L is then 0, so no light applies to
    // that vertex.
    if (v.mSourceIndex >= scene.mSourceCount)
        return Vector3(0.0f, 0.0f, 0.0f);
    return scene.mNormals[v.mSourceIndex];
}

Vector3 PositionOf(const RenderVertex& v) {
    // A vertex with no transformed record is lit as if it sat at the origin.
    return v.mTransformed != nullptr ? v.mTransformed->mPosition : Vector3(0.0f, 0.0f, 0.0f);
}

// Fills the block's positions and normals from count vertices, zeros past them, and the
// eye vectors when the specular term is wanted; clears the sums.
void Gather(const Scene& scene, RenderVertex* const* vertices, uint32_t count, bool specular) {
    Block& b = *scene.mBlock;
    for (uint32_t i = 0; i < count; ++i) {
        const RenderVertex& vertex = *vertices[i];
        const Vector3 P = PositionOf(vertex);
        const Vector3 n = NormalOf(scene, vertex);
        b.mPx[i] = P.x;
        b.mPy[i] = P.y;
        b.mPz[i] = P.z;
        b.mNx[i] = n.x;
        b.mNy[i] = n.y;
        b.mNz[i] = n.z;
    }
    // Padding lanes are zeroed so every loop over the block works on defined values.
    for (uint32_t i = count; i < kBlock; ++i)
        b.mPx[i] = b.mPy[i] = b.mPz[i] = b.mNx[i] = b.mNy[i] = b.mNz[i] = 0.0f;
    for (uint32_t i = 0; i < kBlock; ++i)
        b.mRed[i] = b.mGreen[i] = b.mBlue[i] = b.mSpecular[i] = 0.0f;
    // The unit eye vectors belong to the previous block's positions, so they must be rebuilt.
    b.mUnitEyeReady = false;
    if (!specular)
        return;
    const float ex = scene.mEye.x, ey = scene.mEye.y, ez = scene.mEye.z;
    // V runs from each vertex to the eye. All 64 lanes are filled, padding included.
    for (uint32_t i = 0; i < kBlock; ++i) {
        const float x = ex - b.mPx[i], y = ey - b.mPy[i], z = ez - b.mPz[i];
        b.mVx[i] = x;
        b.mVy[i] = y;
        b.mVz[i] = z;
        b.mVV[i] = x * x + y * y + z * z;
    }
}

// sp to the power 2^(power - 1) in every lane: power 0 and 1 leave it unchanged.
void RaiseSpecular(Block& b, uint32_t squarings) {
    // Example: power 3 gives two squarings, so sp becomes sp^4.
    for (uint32_t s = 0; s < squarings; ++s) {
        for (uint32_t i = 0; i < kBlock; ++i)
            b.mSp[i] *= b.mSp[i];
    }
}

// Adds weight x term to the specular sum where the lane's mUse is set.
template <typename Term>
void AddSpecular(Block& b, const Term& term) {
    for (uint32_t i = 0; i < kBlock; ++i) {
        // A lane with mUse clear keeps its old sum, whatever term(i) returns.
        b.mSpecular[i] = Select(b.mUse[i] != 0, b.mSpecular[i] + term(i), b.mSpecular[i]);
    }
}

// The coloured point light's form: reflected unit light vector against the unit eye vector.
void ApplyNormalisedSpecular(const Scene& scene, const LightWeights& w) {
    Block& b = *scene.mBlock;
    // The unit eye vectors serve every coloured point light of the block, so they are built only
    // once per block.
    if (!b.mUnitEyeReady) {
        for (uint32_t i = 0; i < kBlock; ++i)
            b.mInverse[i] = FastInvSqrt(b.mVV[i]);
        for (uint32_t i = 0; i < kBlock; ++i) {
            b.mUx[i] = b.mVx[i] * b.mInverse[i];
            b.mUy[i] = b.mVy[i] * b.mInverse[i];
            b.mUz[i] = b.mVz[i] * b.mInverse[i];
        }
        b.mUnitEyeReady = true;
    }
    for (uint32_t i = 0; i < kBlock; ++i)
        b.mInverse[i] = FastInvSqrt(b.mD2[i]);
    for (uint32_t i = 0; i < kBlock; ++i) {
        const float nx = b.mNx[i], ny = b.mNy[i], nz = b.mNz[i];
        const float lx = b.mLx[i] * b.mInverse[i], ly = b.mLy[i] * b.mInverse[i],
                    lz = b.mLz[i] * b.mInverse[i];
        // r = 2(n · l)n - l is the reflection of l about n. It is renormalised below because n
        // need not have unit length.
        const float s = 2.0f * (nx * lx + ny * ly + nz * lz);
        const float rx = s * nx - lx, ry = s * ny - ly, rz = s * nz - lz;
        b.mRx[i] = rx;
        b.mRy[i] = ry;
        b.mRz[i] = rz;
        b.mRR[i] = rx * rx + ry * ry + rz * rz;
    }
    for (uint32_t i = 0; i < kBlock; ++i)
        b.mInverse[i] = FastInvSqrt(b.mRR[i]);
    for (uint32_t i = 0; i < kBlock; ++i) {
        const float r = b.mInverse[i];
        const float sp = (b.mRx[i] * r) * b.mUx[i] + (b.mRy[i] * r) * b.mUy[i] + (b.mRz[i] * r) * b.mUz[i];
        // This tests mApplies, not mInside, so only lanes the diffuse pass lit get a highlight.
        const bool use = (b.mApplies[i] != 0) & (sp > 0.0f);
        b.mUse[i] = use;
        b.mSp[i] = Select(use, sp, 0.0f);
    }
    RaiseSpecular(b, scene.mSquarings);
    const float weight = w.mSpecularWeight;
    AddSpecular(b,
                [&](uint32_t i) { return Finite(b.mSp[i] * SafeDivide(b.mNdl[i], b.mLength[i]) * weight); });
}

template <uint32_t Kind>
void ApplySpecular(const Scene& scene, const Light& light, const LightWeights& w) {
    Block& b = *scene.mBlock;
    if constexpr (Kind == Light::kPoint) {
        if (w.mNormalisedSpecular)
            return ApplyNormalisedSpecular(scene, w);
    }
    // For a directional light the light vector is -direction, so 2(n · L)n - L becomes s·n + d
    // with s = 2·mNdl.
    const float dx = light.mDirection.x, dy = light.mDirection.y, dz = light.mDirection.z;
    for (uint32_t i = 0; i < kBlock; ++i) {
        const float s = 2.0f * b.mNdl[i];
        float rx, ry, rz;
        if constexpr (Kind == Light::kDirectional) {
            rx = s * b.mNx[i] + dx;
            ry = s * b.mNy[i] + dy;
            rz = s * b.mNz[i] + dz;
        } else {
            rx = s * b.mNx[i] - b.mLx[i];
            ry = s * b.mNy[i] - b.mLy[i];
            rz = s * b.mNz[i] - b.mLz[i];
        }
        // r · V uses the raw eye vector. The sum below weights the raised dot by q and divides it
        // by |V|².
        const float sp = rx * b.mVx[i] + ry * b.mVy[i] + rz * b.mVz[i];
        // This tests mInside only, so here a lane with n · L at or below 0 can still take a
        // highlight.
        const bool use = (b.mInside[i] != 0) & (sp > 0.0f);
        b.mUse[i] = use;
        b.mSp[i] = Select(use, sp, 0.0f);
    }
    RaiseSpecular(b, scene.mSquarings);
    const float weight = w.mSpecularWeight;
    AddSpecular(b, [&](uint32_t i) { return Finite(weight * SafeDivide(b.mSp[i] * b.mQ[i], b.mVV[i])); });
}

// One light over the block. The kind is a template argument, so it is decided once per light.
template <uint32_t Kind>
void ApplyLight(const Scene& scene, const Light& light, const Vector3& lightPosition, const LightWeights& w) {
    Block& b = *scene.mBlock;
    const float px = lightPosition.x, py = lightPosition.y, pz = lightPosition.z;
    const float dx = light.mDirection.x, dy = light.mDirection.y, dz = light.mDirection.z;
    const float a1 = light.mAttenuation[1];
    const float a2 = light.mAttenuation[2];
    const float cos2 = light.mConeCos2;
    const float sin2 = light.mConeSin2;
    for (uint32_t i = 0; i < kBlock; ++i) {
        if constexpr (Kind == Light::kDirectional) {
            // The light travels along its direction, so the light vector is -d and n · L = -(n ·
            // d).
            b.mNdl[i] = -(b.mNx[i] * dx + b.mNy[i] * dy + b.mNz[i] * dz);
        } else {
            // L runs from the vertex to the light. Its squared length and n · L stay in the block
            // for the specular pass.
            const float x = px - b.mPx[i], y = py - b.mPy[i], z = pz - b.mPz[i];
            b.mLx[i] = x;
            b.mLy[i] = y;
            b.mLz[i] = z;
            b.mD2[i] = x * x + y * y + z * z;
            b.mNdl[i] = b.mNx[i] * x + b.mNy[i] * y + b.mNz[i] * z;
        }
    }
    // Only the plain point and spot kinds divide by |L|, so only they need the square root.
    if constexpr (Kind == Light::kPoint || Kind == Light::kSpot) {
        for (uint32_t i = 0; i < kBlock; ++i)
            b.mLength[i] = FastSqrt(b.mD2[i]);
    }
    const float wr = w.mRed, wg = w.mGreen, wb = w.mBlue;
    for (uint32_t i = 0; i < kBlock; ++i) {
        const float ndl = b.mNdl[i];
        float q = 1.0f;
        float numerator = ndl;
        bool inside = true;
        if constexpr (Kind != Light::kDirectional) {
            const float d2 = b.mD2[i];
            if constexpr (Kind == Light::kPoint) {
                // The contribution is n · L / |L|. Example: normal (0, 1, 0), vertex at the origin
                // and light at (0, 2, 0) give n · L = 2 and |L| = 2, so the contribution is 1.
                q = b.mLength[i];
            } else if constexpr (Kind == Light::kPointAttenuated) {
                q = a1 * d2;
            } else if constexpr (Kind == Light::kPointAttenuated2) {
                q = (a1 + a2 * d2) * d2;
            } else {
                // c = L · d is negative when the vertex lies ahead of the light along its
                // direction. t > 0 holds when c² exceeds d2 × mConeCos2.
                const float c = b.mLx[i] * dx + b.mLy[i] * dy + b.mLz[i] * dz;
                const float t = c * c - d2 * cos2;
                inside = (c < 0.0f) & (t > 0.0f);
                numerator = ndl * t;
                if constexpr (Kind == Light::kSpot)
                    q = b.mLength[i] * c * c * sin2;
                else if constexpr (Kind == Light::kSpotAttenuated)
                    q = c * c * sin2 * d2 * a1;
                else
                    q = (a1 + a2 * d2) * d2 * c * c * sin2;
            }
        }
        // A lane adds only where the vertex faces the light and lies inside the cone; elsewhere
        // its sums are left as they were.
        const bool applies = inside & (ndl > 0.0f);
        // A q of 0, such as a vertex on the light or zero attenuation, contributes 0 instead of
        // infinity.
        const float contribution = SafeDivide(numerator, q);
        b.mRed[i] = Select(applies, b.mRed[i] + wr * contribution, b.mRed[i]);
        b.mGreen[i] = Select(applies, b.mGreen[i] + wg * contribution, b.mGreen[i]);
        b.mBlue[i] = Select(applies, b.mBlue[i] + wb * contribution, b.mBlue[i]);
        // These are kept for ApplySpecular, which runs next for this same light before the next
        // light overwrites them.
        b.mInside[i] = inside;
        b.mApplies[i] = applies;
        b.mQ[i] = q;
    }
    if (w.mSpecular)
        ApplySpecular<Kind>(scene, light, w);
}

void ApplyLightOfKind(const Scene& scene, const Light& light, const Vector3& position,
                      const LightWeights& w) {
    switch (light.mKind) {
    case Light::kDirectional:
        return ApplyLight<Light::kDirectional>(scene, light, position, w);
    case Light::kPoint:
        return ApplyLight<Light::kPoint>(scene, light, position, w);
    case Light::kPointAttenuated:
        return ApplyLight<Light::kPointAttenuated>(scene, light, position, w);
    case Light::kPointAttenuated2:
        return ApplyLight<Light::kPointAttenuated2>(scene, light, position, w);
    case Light::kSpot:
        return ApplyLight<Light::kSpot>(scene, light, position, w);
    case Light::kSpotAttenuated:
        return ApplyLight<Light::kSpotAttenuated>(scene, light, position, w);
    case Light::kSpotAttenuated2:
        return ApplyLight<Light::kSpotAttenuated2>(scene, light, position, w);
    default:
        // Ambient only, and kinds 8, 9 and above: no diffuse or specular part.
        return;
    }
}

bool InReach(const Light& light, const BoundingSphere* sphere) {
    // Unattenuated kinds, and draws with no bounding sphere, are always in reach.
    return !IsAttenuated(light.mKind) || sphere == nullptr || CheckLightRange(light, *sphere);
}

void ClampAndPack(RenderVertex& vertex, bool pack) {
    // Only the top is clamped. Negatives and NaN are left for PackColour, which turns them into 0.
    for (float& c : vertex.mColour)
        c = std::min(c, kLargest);
    if (pack)
        vertex.mPackedColour = PackColour(vertex.mColour);
}

void LightFlat(const VertexLightingInput& in, const LightManager* lights) {
    const MaterialColours& m = *in.mMaterial;
    float s = 0.0f;
    Colour A(0.0f, 0.0f, 0.0f, 0.0f);
    if (lights != nullptr) {
        // Monochrome lights keep their intensity in the blue channel, so only blue is summed.
        for (const Light* light = lights->MonochromeList(); light != nullptr; light = light->mNext)
            s += light->mAmbient.b;
        for (const Light* light = lights->ColouredList(); light != nullptr; light = light->mNext) {
            A.r += light->mAmbient.r;
            A.g += light->mAmbient.g;
            A.b += light->mAmbient.b;
            A.a += light->mAmbient.a;
        }
    }
    // Every vertex gets the same colour, because without normals no direction can count. Alpha is
    // the diffuse alpha, and the result is always packed.
    const Colour F = ((m.mAmbient * s) + Modulate(A, m.mAmbient)) + m.mEmissive;
    for (uint32_t i = 0; i < in.mVertexCount; ++i) {
        RenderVertex& vertex = *in.mVertices[i];
        vertex.mColour[0] = F.r;
        vertex.mColour[1] = F.g;
        vertex.mColour[2] = F.b;
        vertex.mColour[3] = m.mDiffuse.a;
        ClampAndPack(vertex, true);
    }
}

} // namespace

// A channel-by-channel product, alpha included.
Colour Modulate(const Colour& a, const Colour& b) {
    return Colour(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

uint32_t PackColour(const float rgba[4]) {
    return VertexAttributeFill::PackColour(rgba);
}

bool CheckLightRange(const Light& light, const BoundingSphere& sphere) {
    // Example: radius 1 and range 3 reach 4, so a centre 4 away (distance² 16) is still in range.
    const float reach = sphere.radius + light.mRange;
    return DistanceSquared(light.mPosition, sphere.centre) <= reach * reach;
}

void LightVertices(const VertexLightingInput& in) {
    // Nothing is written unless the mode is lit and the vertices, part and material are all
    // present.
    if (!IsLit(in.mColourMode) || in.mVertices == nullptr || in.mPart == nullptr || in.mMaterial == nullptr)
        return;
    const LightManager* lights = in.mLights;
    const ModelPartView& part = *in.mPart;
    if (part.mNormals == nullptr) {
        LightFlat(in, lights);
        return;
    }
    const MaterialColours& m = *in.mMaterial;
    // The specular term is worked out only when mVertexLighting is 0.
    const bool specular = in.mVertexLighting == 0;
    const uint32_t power = m.mPower;
    Block block;
    // Power 5 gives 4 squarings (sp^16); power 0 or 1 gives none. The eye is the transform's
    // object-space eye, or the origin when there is no transform.
    const Scene scene{&block, part.mNormals, part.mVertexCount,
                      in.mTransform != nullptr ? in.mTransform->mEyeInObject : Vector3(0.0f, 0.0f, 0.0f),
                      power > 1 ? std::min(power - 1, kMostSquarings) : 0};

    const uint32_t monochromeCount = lights != nullptr ? lights->MonochromeCount() : 0;
    const uint32_t colouredCount = lights != nullptr ? lights->ColouredCount() : 0;
    const Light* monochrome = lights != nullptr ? lights->MonochromeList() : nullptr;
    const Light* coloured = lights != nullptr ? lights->ColouredList() : nullptr;
    float s = 0.0f;
    for (const Light* light = monochrome; light != nullptr; light = light->mNext)
        s += light->mAmbient.b;
    Colour A(0.0f, 0.0f, 0.0f, 0.0f);
    for (const Light* light = coloured; light != nullptr; light = light->mNext) {
        A.r += light->mAmbient.r;
        A.g += light->mAmbient.g;
        A.b += light->mAmbient.b;
        A.a += light->mAmbient.a;
    }
    // K is what monochrome ambient and emission give every vertex. Coloured ambient is added only
    // on the coloured path below.
    const Colour K = (m.mAmbient * s) + m.mEmissive;
    const Colour ambient = Modulate(A, m.mAmbient);
    // Only the top is clamped; every vertex gets this same alpha.
    const float alpha = std::min(m.mDiffuse.a, kLargest);

    for (uint32_t first = 0; first < in.mVertexCount; first += kBlock) {
        RenderVertex* const* vertices = in.mVertices + first;
        // The last block may be partial, and count bounds what is written back.
        const uint32_t count = std::min(in.mVertexCount - first, kBlock);
        Gather(scene, vertices, count, specular);

        // The blue column gathers the monochrome diffuse intensity until the material is applied.
        for (const Light* light = monochrome; light != nullptr; light = light->mNext) {
            if (!InReach(*light, in.mDrawSphere))
                continue;
            LightWeights w;
            w.mBlue = light->mDiffuse.b;
            // A light whose specular blue is zero adds no highlight.
            w.mSpecular = specular && light->mSpecular.b != 0.0f;
            w.mSpecularWeight = light->mSpecular.b;
            ApplyLightOfKind(scene, *light, ToObjectSpace(in.mTransform, light->mPosition), w);
        }
        // The material turns the gathered intensity into colour: diffuse times intensity plus K,
        // with the specular sum scaled by the material's specular blue. Example: intensity 0.5,
        // diffuse (200, 100, 0) and K = 0 give (100, 50, 0).
        if (monochromeCount > 0) {
            const float dr = m.mDiffuse.r, dg = m.mDiffuse.g, db = m.mDiffuse.b, ms = m.mSpecular.b;
            for (uint32_t i = 0; i < kBlock; ++i) {
                const float intensity = block.mBlue[i];
                block.mRed[i] = dr * intensity + K.r;
                block.mGreen[i] = dg * intensity + K.g;
                block.mBlue[i] = db * intensity + K.b;
                block.mSpecular[i] *= ms;
            }
        } else {
            // Without monochrome lights the sums are just K, and the specular column keeps the 0
            // that Gather set.
            for (uint32_t i = 0; i < kBlock; ++i) {
                block.mRed[i] = K.r;
                block.mGreen[i] = K.g;
                block.mBlue[i] = K.b;
            }
        }

        for (const Light* light = coloured; light != nullptr; light = light->mNext) {
            if (!InReach(*light, in.mDrawSphere))
                continue;
            // Each coloured light's diffuse and specular are tinted by the material's, channel by
            // channel. The specular weight takes the blue channel of the product.
            const Colour Dc = Modulate(light->mDiffuse, m.mDiffuse);
            const Colour Sc = Modulate(light->mSpecular, m.mSpecular);
            LightWeights w;
            w.mRed = Dc.r;
            w.mGreen = Dc.g;
            w.mBlue = Dc.b;
            // When specular is on, a plain point light always takes the normalised form, even if
            // its own specular is zero.
            w.mNormalisedSpecular = specular && light->mKind == Light::kPoint;
            w.mSpecular = w.mNormalisedSpecular || (specular && light->mSpecular.b != 0.0f);
            w.mSpecularWeight = Sc.b;
            ApplyLightOfKind(scene, *light, ToObjectSpace(in.mTransform, light->mPosition), w);
        }

        if (colouredCount > 0) {
            if (specular) {
                for (uint32_t i = 0; i < kBlock; ++i) {
                    // The single specular sum is added to all three channels before the clamp.
                    block.mRed[i] = ClampLane(block.mRed[i] + ambient.r + block.mSpecular[i]);
                    block.mGreen[i] = ClampLane(block.mGreen[i] + ambient.g + block.mSpecular[i]);
                    block.mBlue[i] = ClampLane(block.mBlue[i] + ambient.b + block.mSpecular[i]);
                }
            } else {
                for (uint32_t i = 0; i < kBlock; ++i) {
                    block.mRed[i] = ClampLane(block.mRed[i] + ambient.r);
                    block.mGreen[i] = ClampLane(block.mGreen[i] + ambient.g);
                    block.mBlue[i] = ClampLane(block.mBlue[i] + ambient.b);
                }
            }
            // ByteLane gives the same bytes as PackColour, one lane at a time, so the packing loop
            // vectorises too.
            const uint32_t alphaByte = ByteLane(alpha) << 24;
            for (uint32_t i = 0; i < kBlock; ++i) {
                block.mPacked[i] = alphaByte | ByteLane(block.mRed[i]) << 16 |
                                   ByteLane(block.mGreen[i]) << 8 | ByteLane(block.mBlue[i]);
            }
            // Only the count real lanes are written back.
            for (uint32_t i = 0; i < count; ++i) {
                RenderVertex& vertex = *vertices[i];
                vertex.mColour[0] = block.mRed[i];
                vertex.mColour[1] = block.mGreen[i];
                vertex.mColour[2] = block.mBlue[i];
                vertex.mColour[3] = alpha;
                if (specular)
                    vertex.mSpecular = block.mSpecular[i];
                vertex.mPackedColour = block.mPacked[i];
            }
            // Coloured lighting skips the colour-layer combination below.
            continue;
        }

        // Only monochrome lights, or none: the colour layer is combined by mode. The packed
        // colour follows the floats whenever a light was on, so monochrome lighting is seen.
        const Colour* layer = part.mColours;
        for (uint32_t i = 0; i < count; ++i) {
            RenderVertex& vertex = *vertices[i];
            vertex.mColour[0] = block.mRed[i];
            vertex.mColour[1] = block.mGreen[i];
            vertex.mColour[2] = block.mBlue[i];
            vertex.mColour[3] = m.mDiffuse.a;
            if (specular)
                vertex.mSpecular = block.mSpecular[i];
            // The layer is read only for source indices within the part's vertex count.
            if (layer != nullptr && vertex.mSourceIndex < part.mVertexCount) {
                const Colour& c = layer[vertex.mSourceIndex];
                switch (in.mColourMode) {
                // Layer colours run 0 to 1. The times mode keeps the scale, while plus and minus
                // first bring the layer to 0 to 255. Alpha is multiplied in every mode.
                case ColourMode::LitTimesLayer:
                    vertex.mColour[0] *= c.r;
                    vertex.mColour[1] *= c.g;
                    vertex.mColour[2] *= c.b;
                    vertex.mColour[3] *= c.a;
                    break;
                case ColourMode::LitPlusLayer:
                    vertex.mColour[0] += c.r * 255.0f;
                    vertex.mColour[1] += c.g * 255.0f;
                    vertex.mColour[2] += c.b * 255.0f;
                    vertex.mColour[3] *= c.a;
                    break;
                case ColourMode::LitMinusLayer:
                    vertex.mColour[0] -= c.r * 255.0f;
                    vertex.mColour[1] -= c.g * 255.0f;
                    vertex.mColour[2] -= c.b * 255.0f;
                    vertex.mColour[3] *= c.a;
                    break;
                default:
                    break;
                }
            }
            // Clamping always happens; packing happens only when a monochrome light was on.
            ClampAndPack(vertex, monochromeCount > 0);
        }
    }
}

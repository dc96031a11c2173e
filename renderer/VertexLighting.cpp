#include "renderer/VertexLighting.h"

#include <algorithm>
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

constexpr float kLargest = 255.0f;
// Past this many squarings every float but 1 has reached 0 or infinity, so a larger power gives
// the same result without looping billions of times.
constexpr uint32_t kMostSquarings = 64;

// A quotient that would be infinite or undefined contributes nothing.
float SafeDivide(float numerator, float denominator) {
    if (denominator == 0.0f)
        return 0.0f;
    const float q = numerator / denominator;
    return std::isfinite(q) ? q : 0.0f;
}

float Finite(float x) {
    return std::isfinite(x) ? x : 0.0f;
}

// sp to the power 2^(power - 1): power 0 and 1 leave it unchanged.
float RaiseSpecular(float sp, uint32_t squarings) {
    for (uint32_t i = 0; i < squarings; ++i)
        sp *= sp;
    return sp;
}

Vector3 ToObjectSpace(const TransformState* transform, const Vector3& p) {
    if (transform == nullptr)
        return p;
    const auto& m = transform->mWorldInverse.m;
    return Vector3(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                   m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                   m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
}

bool IsAttenuated(uint32_t kind) {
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

struct Scene {
    RenderVertex* const* mVertices;
    uint32_t mCount;
    const Vector3* mNormals;
    uint32_t mSourceCount;
    Vector3 mEye;
    uint32_t mSquarings;
};

Vector3 NormalOf(const Scene& scene, const RenderVertex& v) {
    if (v.mSourceIndex >= scene.mSourceCount)
        return Vector3(0.0f, 0.0f, 0.0f);
    return scene.mNormals[v.mSourceIndex];
}

Vector3 PositionOf(const RenderVertex& v) {
    return v.mTransformed != nullptr ? v.mTransformed->mPosition : Vector3(0.0f, 0.0f, 0.0f);
}

// One light over every vertex. The kind is a template argument, so it is decided once per light.
template <uint32_t Kind>
void ApplyLight(const Scene& scene, const Light& light, const Vector3& lightPosition, const LightWeights& w) {
    const Vector3& D = light.mDirection;
    const float a1 = light.mAttenuation[1];
    const float a2 = light.mAttenuation[2];
    const float cos2 = light.mConeCos2;
    const float sin2 = light.mConeSin2;
    for (uint32_t i = 0; i < scene.mCount; ++i) {
        RenderVertex& vertex = *scene.mVertices[i];
        const Vector3 P = PositionOf(vertex);
        const Vector3 n = NormalOf(scene, vertex);
        float ndl = 0.0f;
        float q = 1.0f;
        float numerator = 0.0f;
        bool inside = true;
        Vector3 L(0.0f, 0.0f, 0.0f);
        float d2 = 0.0f;
        float lengthL = 0.0f;
        if constexpr (Kind == Light::kDirectional) {
            ndl = -Vector3::Dot(n, D);
            numerator = ndl;
        } else {
            L = lightPosition - P;
            d2 = Vector3::Dot(L, L);
            ndl = Vector3::Dot(n, L);
            numerator = ndl;
            if constexpr (Kind == Light::kPoint || Kind == Light::kSpot)
                lengthL = FastSqrt(d2);
            if constexpr (Kind == Light::kPoint) {
                q = lengthL;
            } else if constexpr (Kind == Light::kPointAttenuated) {
                q = a1 * d2;
            } else if constexpr (Kind == Light::kPointAttenuated2) {
                q = (a1 + a2 * d2) * d2;
            } else {
                const float c = Vector3::Dot(L, D);
                const float t = c * c - d2 * cos2;
                inside = c < 0.0f && t > 0.0f;
                numerator = ndl * t;
                if constexpr (Kind == Light::kSpot)
                    q = lengthL * c * c * sin2;
                else if constexpr (Kind == Light::kSpotAttenuated)
                    q = c * c * sin2 * d2 * a1;
                else
                    q = (a1 + a2 * d2) * d2 * c * c * sin2;
            }
        }
        const bool applies = inside && ndl > 0.0f;
        if (applies) {
            const float contribution = SafeDivide(numerator, q);
            vertex.mColour[0] += w.mRed * contribution;
            vertex.mColour[1] += w.mGreen * contribution;
            vertex.mColour[2] += w.mBlue * contribution;
        }
        if (!w.mSpecular || !inside)
            continue;
        const Vector3 V = scene.mEye - P;
        if constexpr (Kind == Light::kPoint) {
            if (w.mNormalisedSpecular) {
                if (!applies)
                    continue;
                const Vector3 Lh = L * FastInvSqrt(d2);
                const Vector3 R = Vector3::Scale(2.0f * Vector3::Dot(n, Lh), n) - Lh;
                const Vector3 Rh = R * FastInvSqrt(Vector3::Dot(R, R));
                const Vector3 Vh = V * FastInvSqrt(Vector3::Dot(V, V));
                float sp = Vector3::Dot(Rh, Vh);
                if (sp > 0.0f) {
                    sp = RaiseSpecular(sp, scene.mSquarings);
                    vertex.mSpecular += Finite(sp * SafeDivide(ndl, lengthL) * w.mSpecularWeight);
                }
                continue;
            }
        }
        Vector3 R;
        if constexpr (Kind == Light::kDirectional)
            R = Vector3::Scale(2.0f * ndl, n) + D;
        else
            R = Vector3::Scale(2.0f * ndl, n) - L;
        float sp = Vector3::Dot(R, V);
        if (sp > 0.0f) {
            sp = RaiseSpecular(sp, scene.mSquarings);
            vertex.mSpecular += Finite(w.mSpecularWeight * SafeDivide(sp * q, Vector3::Dot(V, V)));
        }
    }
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
    return !IsAttenuated(light.mKind) || sphere == nullptr || CheckLightRange(light, *sphere);
}

void ClampAndPack(RenderVertex& vertex, bool pack) {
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
        for (const Light* light = lights->MonochromeList(); light != nullptr; light = light->mNext)
            s += light->mAmbient.b;
        for (const Light* light = lights->ColouredList(); light != nullptr; light = light->mNext) {
            A.r += light->mAmbient.r;
            A.g += light->mAmbient.g;
            A.b += light->mAmbient.b;
            A.a += light->mAmbient.a;
        }
    }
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

Colour Modulate(const Colour& a, const Colour& b) {
    return Colour(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

uint32_t PackColour(const float rgba[4]) {
    return VertexAttributeFill::PackColour(rgba);
}

bool CheckLightRange(const Light& light, const BoundingSphere& sphere) {
    const float reach = sphere.radius + light.mRange;
    return DistanceSquared(light.mPosition, sphere.centre) <= reach * reach;
}

void LightVertices(const VertexLightingInput& in) {
    if (!IsLit(in.mColourMode) || in.mVertices == nullptr || in.mPart == nullptr || in.mMaterial == nullptr)
        return;
    const LightManager* lights = in.mLights;
    const ModelPartView& part = *in.mPart;
    if (part.mNormals == nullptr) {
        LightFlat(in, lights);
        return;
    }
    const MaterialColours& m = *in.mMaterial;
    const bool specular = in.mVertexLighting == 0;
    const uint32_t power = m.mPower;
    const Scene scene{in.mVertices,
                      in.mVertexCount,
                      part.mNormals,
                      part.mVertexCount,
                      in.mTransform != nullptr ? in.mTransform->mEyeInObject : Vector3(0.0f, 0.0f, 0.0f),
                      power > 1 ? std::min(power - 1, kMostSquarings) : 0};

    // The blue channel gathers the monochrome diffuse intensity until the material is applied.
    for (uint32_t i = 0; i < in.mVertexCount; ++i) {
        in.mVertices[i]->mColour[2] = 0.0f;
        if (specular)
            in.mVertices[i]->mSpecular = 0.0f;
    }

    const uint32_t monochromeCount = lights != nullptr ? lights->MonochromeCount() : 0;
    const uint32_t colouredCount = lights != nullptr ? lights->ColouredCount() : 0;
    float s = 0.0f;
    if (lights != nullptr) {
        for (const Light* light = lights->MonochromeList(); light != nullptr; light = light->mNext) {
            s += light->mAmbient.b;
            if (!InReach(*light, in.mDrawSphere))
                continue;
            LightWeights w;
            w.mBlue = light->mDiffuse.b;
            w.mSpecular = specular && light->mSpecular.b != 0.0f;
            w.mSpecularWeight = light->mSpecular.b;
            ApplyLightOfKind(scene, *light, ToObjectSpace(in.mTransform, light->mPosition), w);
        }
    }

    const Colour K = (m.mAmbient * s) + m.mEmissive;
    for (uint32_t i = 0; i < in.mVertexCount; ++i) {
        RenderVertex& vertex = *in.mVertices[i];
        if (monochromeCount > 0) {
            const float intensity = vertex.mColour[2];
            vertex.mColour[0] = m.mDiffuse.r * intensity + K.r;
            vertex.mColour[1] = m.mDiffuse.g * intensity + K.g;
            vertex.mColour[2] = m.mDiffuse.b * intensity + K.b;
            if (specular)
                vertex.mSpecular *= m.mSpecular.b;
        } else {
            vertex.mColour[0] = K.r;
            vertex.mColour[1] = K.g;
            vertex.mColour[2] = K.b;
        }
        vertex.mColour[3] = m.mDiffuse.a;
    }

    Colour A(0.0f, 0.0f, 0.0f, 0.0f);
    if (lights != nullptr) {
        for (const Light* light = lights->ColouredList(); light != nullptr; light = light->mNext) {
            A.r += light->mAmbient.r;
            A.g += light->mAmbient.g;
            A.b += light->mAmbient.b;
            A.a += light->mAmbient.a;
            if (!InReach(*light, in.mDrawSphere))
                continue;
            const Colour Dc = Modulate(light->mDiffuse, m.mDiffuse);
            const Colour Sc = Modulate(light->mSpecular, m.mSpecular);
            LightWeights w;
            w.mRed = Dc.r;
            w.mGreen = Dc.g;
            w.mBlue = Dc.b;
            w.mNormalisedSpecular = specular && light->mKind == Light::kPoint;
            w.mSpecular = w.mNormalisedSpecular || (specular && light->mSpecular.b != 0.0f);
            w.mSpecularWeight = Sc.b;
            ApplyLightOfKind(scene, *light, ToObjectSpace(in.mTransform, light->mPosition), w);
        }
    }

    if (colouredCount > 0) {
        const Colour ambient = Modulate(A, m.mAmbient);
        for (uint32_t i = 0; i < in.mVertexCount; ++i) {
            RenderVertex& vertex = *in.mVertices[i];
            vertex.mColour[0] += ambient.r;
            vertex.mColour[1] += ambient.g;
            vertex.mColour[2] += ambient.b;
            if (specular) {
                vertex.mColour[0] += vertex.mSpecular;
                vertex.mColour[1] += vertex.mSpecular;
                vertex.mColour[2] += vertex.mSpecular;
            }
            ClampAndPack(vertex, true);
        }
        return;
    }

    // Only monochrome lights, or none: the colour layer is combined by mode. The packed colour
    // follows the floats whenever a light was on, so monochrome lighting is seen.
    const Colour* layer = part.mColours;
    for (uint32_t i = 0; i < in.mVertexCount; ++i) {
        RenderVertex& vertex = *in.mVertices[i];
        if (layer != nullptr && vertex.mSourceIndex < part.mVertexCount) {
            const Colour& c = layer[vertex.mSourceIndex];
            switch (in.mColourMode) {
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
        ClampAndPack(vertex, monochromeCount > 0);
    }
}

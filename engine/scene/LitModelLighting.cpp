#include "engine/scene/LitModel.h"

#include "engine/scene/BodyCount.h"
#include "engine/scene/ModelMesh.h"
#include "foundation/FastSqrt.h"
#include "foundation/maths/Matrix3.h"
#include "foundation/maths/Matrix43.h"
#include "renderer/Light.h"
#include "renderer/RenderAttribute.h"
#include "renderer/Renderer.h"
#include "renderer/Surface.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The baking knows the ambient, directional and first two point kinds, and lights
// Light::kSpotAttenuated as its spot; kinds 4, 5 and those above 6 add nothing.

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
constexpr float kSingular = 0.0001f;

// One flag per part vertex, shared by every model so that a vertex named by several corners is
// lit once per light; it only grows. Main thread only.
GrowArray<uint32_t>& DoneFlags() {
    static GrowArray<uint32_t> flags;
    return flags;
}

// A zero vector stays zero: the fast inverse root of 0 is large but finite.
Vector3 Normalised(const Vector3& v) {
    return v * FastInvSqrt(v.LengthSquared());
}

// The part vertices whose colour (and, where asked, normal) the arrays really hold.
uint32_t ColouredVertices(const ModelMesh& part) {
    return std::min<uint32_t>(part.mPartVertexCount, static_cast<uint32_t>(part.mColours.Count()));
}

uint32_t LitVertices(const ModelMesh& part) {
    return std::min<uint32_t>(ColouredVertices(part), static_cast<uint32_t>(part.mNormals.Count()));
}

void AddRgb(Colour& colour, const Colour& add, float factor) {
    colour.r += add.r * factor;
    colour.g += add.g * factor;
    colour.b += add.b * factor;
}

// The light as the model sees it, and what the point and spot rules need of it.
struct LocalLight {
    uint32_t kind = 0;
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 direction{0.0f, 0.0f, 0.0f};
    float range2 = 0.0f;
    float halfAngle = 0.0f;
    Colour diffuse;
};

// Kinds 2, 3 and 6: corners in order, each part vertex at most once. A corner that names a
// record or part vertex the model does not hold is passed over.
void AddLocalLight(ModelMesh& part, const GrowArray<TransformedVertex>& records, const LocalLight& light) {
    const uint32_t vertices = LitVertices(part);
    GrowArray<uint32_t>& done = DoneFlags();
    if (!GrowToAtLeast(done, vertices))
        return;
    std::fill(done.begin(), done.begin() + vertices, 0u);

    const uint64_t corners = std::min<uint64_t>({uint64_t{part.mTriangleCount} * 3,
                                                 static_cast<uint64_t>(part.mModelIndices.Count()),
                                                 static_cast<uint64_t>(part.mPartIndices.Count())});
    const uint32_t recordCount = static_cast<uint32_t>(records.Count());
    const Vector3 spotAxis = Normalised(light.direction);
    const Vector3 towardsSource = Normalised(light.direction * -1.0f);

    for (uint64_t k = 0; k < corners; ++k) {
        const uint16_t v = part.mPartIndices[static_cast<int32_t>(k)];
        const uint16_t m = part.mModelIndices[static_cast<int32_t>(k)];
        if (v >= vertices || m >= recordCount || done[v] != 0)
            continue;
        const Vector3& p = records[m].mPosition;
        const Vector3& normal = part.mNormals[v];
        const Vector3 offset = p - light.position;
        const float d2 = offset.LengthSquared();
        // Strictly inside the range; a zero range therefore lights nothing and never divides.
        if (!(d2 < light.range2))
            continue;
        if (light.kind == Light::kSpotAttenuated) {
            if (Vector3::Dot(towardsSource, normal) <= 0.0f)
                continue;
            const float cosine = std::clamp(Vector3::Dot(Normalised(offset), spotAxis), -1.0f, 1.0f);
            if (!(std::acos(cosine) <= light.halfAngle))
                continue;
        } else if (Vector3::Dot(Normalised(offset * -1.0f), normal) <= 0.0f) {
            continue;
        }
        AddRgb(part.mColours[v], light.diffuse, 1.0f - d2 / light.range2);
        done[v] = 1;
    }
}

#if !defined(__SSE2__)
// std::lround of a scaled channel (0 to 255) without the library call, which the colour pass
// spends most of its time in: the part below the point is exact in a float this small, and
// halves go up as lround takes them away from zero.
inline int RoundScaledChannel(float scaled) {
    const int whole = static_cast<int>(scaled);
    return (whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1 : 0)) & 0xFF;
}
#endif

// The colour table's rule for one colour: red, green and blue clamped to 0..1 and mapped through
// the gamma table (or kept as their 0..255 step without one), alpha left.
inline void ThroughColourTable(Colour& colour, const uint8_t* table) {
#if defined(__SSE2__)
    // A colour's three channels at once, each through the scalar rule's own steps (clamp, product,
    // truncation, half test, entry, product), so every channel keeps its bits and alpha is left.
    static_assert(sizeof(Colour) == 4 * sizeof(float));
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 scale = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 unit = _mm_set1_ps(0.003921569f);
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128 rgb = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 channels = _mm_loadu_ps(&colour.r);
    // max takes 0 where the channel is NaN (its test fails), as the scalar clamp does; a -0 comes
    // out as +0, which rounds to the same entry.
    const __m128 value = _mm_min_ps(_mm_max_ps(channels, zero), one);
    const __m128 scaled = _mm_mul_ps(value, scale);
    const __m128i whole = _mm_cvttps_epi32(scaled);
    const __m128 up = _mm_cmpge_ps(_mm_sub_ps(scaled, _mm_cvtepi32_ps(whole)), half);
    const __m128i entry = _mm_and_si128(_mm_sub_epi32(whole, _mm_castps_si128(up)), low);
    __m128 mapped;
    if (table != nullptr) {
        alignas(16) int32_t n[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(n), entry);
        mapped = _mm_setr_ps(static_cast<float>(table[n[0]]), static_cast<float>(table[n[1]]),
                             static_cast<float>(table[n[2]]), 0.0f);
    } else {
        mapped = _mm_cvtepi32_ps(entry);
    }
    const __m128 result = _mm_mul_ps(mapped, unit);
    _mm_storeu_ps(&colour.r, _mm_or_ps(_mm_and_ps(rgb, result), _mm_andnot_ps(rgb, channels)));
#else
    auto apply = [table](float& channel) {
        // NaN counts as 0, so the table index is always 0..255.
        const float value = channel > 1.0f ? 1.0f : (channel >= 0.0f ? channel : 0.0f);
        const int n = RoundScaledChannel(value * 255.0f);
        const float mapped = table != nullptr ? static_cast<float>(table[n]) : static_cast<float>(n);
        channel = mapped * 0.003921569f;
    };
    apply(colour.r);
    apply(colour.g);
    apply(colour.b);
#endif
}

// The self-lit colour of the part's texture, when it has one.
bool SelfLitColour(const ModelMesh* part, Colour& colour) {
    if (part == nullptr)
        return false;
    const auto* texture =
        AttributeCast<TextureAttribute>(part->GetAttributes().Find(TextureAttribute::kType));
    if (texture == nullptr || texture->mTexture == nullptr || !texture->mTexture->HasFlatColour())
        return false;
    colour = texture->mTexture->GetFlatColour();
    return true;
}

void Fill(GrowArray<Colour>& colours, int32_t from, int32_t to, const Colour& colour) {
    std::fill(colours.begin() + from, colours.begin() + to, colour);
}

} // namespace

void LitModel::ClearColours() {
    for (uint32_t i = 0; i < mPartCount; ++i)
        mParts[static_cast<int32_t>(i)]->SetAllColours(Colour(0.0f, 0.0f, 0.0f, 1.0f));
}

bool LitModel::UseSelfLitTexture(uint32_t partIndex) {
    ModelMesh* part = GetPart(partIndex);
    Colour colour;
    if (!SelfLitColour(part, colour))
        return false;
    for (Colour& c : part->mColours)
        c = colour;
    return true;
}

void LitModel::ClearToAmbient(const Light* ambient, bool applyTable) {
    const uint8_t* table = gRenderer != nullptr ? gRenderer->GetGammaTable() : nullptr;
    // Every colour starts cleared and takes the same steps as every other of its kind: a colour
    // the ambient rule adds to, a self-lit colour, a colour past the part's vertices. Each kind's
    // value is worked out once, by the passes' own operations, and written to its colours.
    Colour cleared(0.0f, 0.0f, 0.0f, 1.0f);
    Colour lit = cleared;
    if (ambient != nullptr)
        AddRgb(lit, ambient->mAmbient, 1.0f);
    if (applyTable) {
        ThroughColourTable(cleared, table);
        ThroughColourTable(lit, table);
    }
    for (uint32_t i = 0; i < mPartCount; ++i) {
        ModelMesh& part = *mParts[static_cast<int32_t>(i)];
        const int32_t count = part.mColours.Count();
        Colour flat;
        if (ambient != nullptr && SelfLitColour(&part, flat)) {
            if (applyTable)
                ThroughColourTable(flat, table);
            Fill(part.mColours, 0, count, flat);
            continue;
        }
        const int32_t reached = ambient != nullptr ? static_cast<int32_t>(ColouredVertices(part)) : 0;
        Fill(part.mColours, 0, reached, lit);
        Fill(part.mColours, reached, count, cleared);
    }
    // The change counts of the passes: one for the light, one for the table.
    if (ambient != nullptr)
        ColoursChanged();
    if (applyTable)
        ColoursChanged();
}

void LitModel::PrefetchColours(LitModel* const* models, size_t count) {
    // A model's first parts only: most models have one or two.
    constexpr uint32_t kParts = 4;
    for (size_t i = 0; i < count; ++i) {
        __builtin_prefetch(&models[i]->mPartCount);
        __builtin_prefetch(&models[i]->mParts);
    }
    for (size_t i = 0; i < count; ++i) {
        if (models[i]->mPartCount > 0)
            __builtin_prefetch(models[i]->mParts.begin());
    }
    for (size_t i = 0; i < count; ++i) {
        const LitModel& model = *models[i];
        for (uint32_t p = 0; p < model.mPartCount && p < kParts; ++p) {
            const ModelMesh* part = model.mParts[static_cast<int32_t>(p)];
            __builtin_prefetch(&part->mColours);
            __builtin_prefetch(&part->mPartVertexCount);
            __builtin_prefetch(&part->GetAttributes());
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const LitModel& model = *models[i];
        for (uint32_t p = 0; p < model.mPartCount && p < kParts; ++p)
            __builtin_prefetch(model.mParts[static_cast<int32_t>(p)]->mColours.begin());
    }
}

void LitModel::AddLight(const Light& light, const Matrix43& model) {
    LocalLight local;
    local.kind = light.mKind;
    // The ambient rule never looks at the light in the model's frame; every model of a scene takes
    // the ambient light, so its inverse placement is not worked out for it.
    if (local.kind != Light::kAmbient) {
        Matrix43 inverse(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        const float determinant = Matrix3(model).Determinant();
        if (std::fabs(determinant) > kSingular) {
            model.Adjoint(inverse);
            for (float& element : inverse.m)
                element /= determinant;
        }
        inverse.TransformPoint(local.position, light.mPosition);
        inverse.TransformVector(local.direction, light.mDirection);
        local.range2 = light.mRange * light.mRange;
        local.halfAngle = light.mConeAngle * kDegreesToRadians * 0.5f;
        local.diffuse = light.mDiffuse;
    }

    for (uint32_t i = 0; i < mPartCount; ++i) {
        if (UseSelfLitTexture(i))
            continue;
        ModelMesh& part = *mParts[static_cast<int32_t>(i)];
        switch (local.kind) {
        case Light::kAmbient: {
            const uint32_t vertices = ColouredVertices(part);
            for (uint32_t v = 0; v < vertices; ++v)
                AddRgb(part.mColours[static_cast<int32_t>(v)], light.mAmbient, 1.0f);
            break;
        }
        case Light::kDirectional: {
            const uint32_t vertices = LitVertices(part);
            for (uint32_t v = 0; v < vertices; ++v) {
                const float facing = -Vector3::Dot(local.direction, part.mNormals[static_cast<int32_t>(v)]);
                if (facing > 0.0f)
                    AddRgb(part.mColours[static_cast<int32_t>(v)], light.mDiffuse, facing);
            }
            break;
        }
        case Light::kPoint:
        case Light::kPointAttenuated:
        case Light::kSpotAttenuated:
            AddLocalLight(part, mVertexRecords, local);
            break;
        default:
            break;
        }
    }
    ColoursChanged();
}

void LitModel::ApplyColourTable() {
    const uint8_t* table = gRenderer != nullptr ? gRenderer->GetGammaTable() : nullptr;
    for (uint32_t i = 0; i < mPartCount; ++i) {
        ModelMesh& part = *mParts[static_cast<int32_t>(i)];
        for (Colour& colour : part.mColours)
            ThroughColourTable(colour, table);
    }
    // The clamped colours differ from what the last fill saw.
    ColoursChanged();
}

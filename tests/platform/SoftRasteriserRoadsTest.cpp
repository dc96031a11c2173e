#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/directx/Direct3DTypes.h"
#include "platform/directx/SoftRasteriser.h"
#include "platform/directx/StandIn.h"

namespace {

using qvdirectx::RasterImage;
using qvdirectx::RasterState;
using qvdirectx::RasterTexture;
using qvdirectx::RasterVertex;
using qvdirectx::SoftRasteriser;

// Plain memory in a format, with the row padding a surface has.
struct RoadImage {
    RoadImage(uint32_t width, uint32_t height, const DDPIXELFORMAT& format, uint32_t seed)
        : bytes(size_t{(width * 2 + 7) & ~3u} * height) {
        std::mt19937 random(seed);
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(random());
        image.bits = bytes.data();
        image.width = width;
        image.height = height;
        image.pitch = static_cast<int32_t>((width * 2 + 7) & ~3u);
        image.format = format;
    }
    std::vector<uint8_t> bytes;
    RasterImage image;
};

// The random words of one triangle's vertices: positions mostly on the target, sometimes far off
// it; depths in and out of 0..1; rhw over four decades; texture coordinates near 0, over several
// repeats, and now and then huge.
RasterVertex RandomVertex(std::mt19937& random, uint32_t width, uint32_t height) {
    auto unit = [&] { return static_cast<float>(random() >> 8) / 16777216.0f; };
    RasterVertex v;
    const uint32_t spread = random() % 16;
    const float reach = spread == 0 ? 3000.0f : (spread < 4 ? 1.5f : 1.1f);
    v.x = (unit() * reach - (reach - 1.0f) / 2.0f) * static_cast<float>(width);
    v.y = (unit() * reach - (reach - 1.0f) / 2.0f) * static_cast<float>(height);
    if (random() % 4 == 0) {
        // Positions on the 1/16 grid and on pixel centres, where the rules decide ties.
        v.x = static_cast<float>(static_cast<int>(v.x * 16.0f)) / 16.0f;
        v.y = static_cast<float>(static_cast<int>(v.y));
    }
    v.z = unit() * 1.2f - 0.1f;
    v.rhw = std::pow(10.0f, unit() * 4.0f - 2.0f);
    v.diffuse = static_cast<uint32_t>(random());
    v.specular = static_cast<uint32_t>(random());
    switch (random() % 8) {
    case 0:
        v.u = (unit() - 0.5f) * 0.01f;
        v.v = (unit() - 0.5f) * 0.01f;
        break;
    case 1:
        v.u = (unit() - 0.5f) * 2e6f;
        v.v = (unit() - 0.5f) * 2e6f;
        break;
    default:
        v.u = unit() * 6.0f - 2.0f;
        v.v = unit() * 6.0f - 2.0f;
        break;
    }
    return v;
}

// A random state: mostly the ones the fast road takes (5-6-5 target, 16-bit z, modulate of one
// texture), with every choice around them that sends a triangle to the generic road.
void RandomState(std::mt19937& random, RasterState& state, const std::vector<RasterTexture>& textures) {
    auto pick = [&](std::initializer_list<uint32_t> values) {
        return values.begin()[random() % values.size()];
    };
    state.zEnable = random() % 5 != 0;
    state.zWrite = random() % 4 != 0;
    state.zFunc = pick({D3DCMP_LESSEQUAL, D3DCMP_LESSEQUAL, D3DCMP_LESS, D3DCMP_ALWAYS, D3DCMP_GREATER,
                        D3DCMP_EQUAL, D3DCMP_NOTEQUAL, D3DCMP_NEVER});
    state.blendEnable = random() % 12 == 0;
    state.sourceBlend = D3DBLEND_SRCALPHA;
    state.destBlend = D3DBLEND_INVSRCALPHA;
    state.shadeMode = random() % 5 == 0 ? D3DSHADE_FLAT : D3DSHADE_GOURAUD;
    state.cullMode = pick({D3DCULL_NONE, D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW});
    state.perspective = random() % 6 != 0;
    state.colorKeyEnable = random() % 2 == 0;
    state.specularEnable = random() % 12 == 0;
    state.fogEnable = random() % 12 == 0;
    state.fogTableMode = pick({D3DFOG_NONE, D3DFOG_LINEAR});
    state.fogColor = static_cast<uint32_t>(random());
    state.fogStart = 0.2f;
    state.fogEnd = 0.8f;
    qvdirectx::RasterStage& stage = state.stages[0];
    stage = qvdirectx::RasterStage{};
    state.stages[1] = qvdirectx::RasterStage{};
    stage.colorOp =
        pick({D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTOP_DISABLE, D3DTOP_SELECTARG1});
    stage.colorArg1 = D3DTA_TEXTURE;
    stage.colorArg2 = D3DTA_DIFFUSE;
    stage.alphaOp = pick({D3DTOP_SELECTARG1, D3DTOP_MODULATE, D3DTOP_DISABLE});
    stage.alphaArg1 = D3DTA_TEXTURE;
    stage.alphaArg2 = D3DTA_DIFFUSE;
    stage.addressU =
        pick({D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR, D3DTADDRESS_BORDER});
    stage.addressV = pick({D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR});
    stage.magFilter = random() % 2 == 0 ? D3DTFG_POINT : D3DTFG_LINEAR;
    const size_t choice = random() % (textures.size() + 1);
    stage.texture = choice < textures.size() ? &textures[choice] : nullptr;
    state.stages[1].colorOp = random() % 16 == 0 ? D3DTOP_ADD : D3DTOP_DISABLE;
    state.stages[1].colorArg1 = D3DTA_CURRENT;
    state.stages[1].colorArg2 = D3DTA_SPECULAR;
}

size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t count = 0;
    for (size_t i = 0; i < a.size(); i += 2)
        count += (a[i] != b[i] || a[i + 1] != b[i + 1]) ? 1 : 0;
    return count;
}

// Random triangles under random states drawn by the fast spans and by the generic road alone into
// like targets: every pixel and every depth must agree, since the fast road promises the generic
// road's arithmetic, not an approximation of it. QVEDITOR_ROAD_TRIANGLES sets the count (the
// release run takes 100,000).
TEST(SoftRasteriserRoads, FastSpansDrawEveryPixelAndDepthAsTheGenericRoad) {
    size_t triangles = 4000;
    if (const char* count = std::getenv("QVEDITOR_ROAD_TRIANGLES"))
        triangles = std::strtoul(count, nullptr, 10);
    constexpr uint32_t kWidth = 96;
    constexpr uint32_t kHeight = 64;
    std::mt19937 random(3203);

    // Textures of every 16-bit format, square and not, one with a width that is no power of two;
    // a tenth of the texels are the key.
    std::vector<RoadImage> texels;
    const DDPIXELFORMAT formats[] = {qvdirectx::Format565(), qvdirectx::Format4444(), qvdirectx::Format1555(),
                                     qvdirectx::Format555(), qvdirectx::Format565()};
    const uint32_t sizes[][2] = {{16, 16}, {32, 8}, {8, 64}, {1, 4}, {12, 16}};
    for (int i = 0; i < 5; ++i)
        texels.emplace_back(sizes[i][0], sizes[i][1], formats[i], 77 + i);
    std::vector<RasterTexture> textures;
    for (RoadImage& image : texels) {
        for (size_t k = 0; k < image.bytes.size(); k += 20) {
            image.bytes[k] = 0x1F;
            image.bytes[k + 1] = 0xF8;
        }
        RasterTexture texture;
        texture.image = image.image;
        texture.keyed = true;
        texture.keyLow = 0xF81F;
        texture.keyHigh = 0xF81F;
        textures.push_back(texture);
    }

    RoadImage fastTarget(kWidth, kHeight, qvdirectx::Format565(), 1);
    RoadImage fastDepth(kWidth, kHeight, qvdirectx::FormatZ(16), 2);
    RoadImage genericTarget = fastTarget;
    RoadImage genericDepth = fastDepth;
    genericTarget.image.bits = genericTarget.bytes.data();
    genericDepth.image.bits = genericDepth.bytes.data();

    SoftRasteriser fast(true);
    SoftRasteriser generic(false);
    size_t differingPixels = 0;
    size_t differingDepths = 0;
    const DDPIXELFORMAT targetFormats[] = {qvdirectx::Format565(), qvdirectx::Format565(),
                                           qvdirectx::Format565(), qvdirectx::Format555(),
                                           qvdirectx::Format1555()};
    RasterState state;
    for (size_t i = 0; i < triangles; ++i) {
        // A new state every few triangles, as a batch changes them.
        if (i % 4 == 0) {
            RandomState(random, state, textures);
            const DDPIXELFORMAT& format = targetFormats[random() % 5];
            fastTarget.image.format = genericTarget.image.format = format;
        }
        const RasterVertex a = RandomVertex(random, kWidth, kHeight);
        const RasterVertex b = RandomVertex(random, kWidth, kHeight);
        const RasterVertex c = RandomVertex(random, kWidth, kHeight);
        state.target = fastTarget.image;
        state.depth = fastDepth.image;
        fast.DrawTriangle(state, a, b, c);
        state.target = genericTarget.image;
        state.depth = genericDepth.image;
        generic.DrawTriangle(state, a, b, c);
        if (i % 64 == 63 || i + 1 == triangles) {
            differingPixels += Differing(fastTarget.bytes, genericTarget.bytes);
            differingDepths += Differing(fastDepth.bytes, genericDepth.bytes);
            // Start the next stretch from equal buffers, so that one difference counts once.
            std::copy(genericTarget.bytes.begin(), genericTarget.bytes.end(), fastTarget.bytes.begin());
            std::copy(genericDepth.bytes.begin(), genericDepth.bytes.end(), fastDepth.bytes.begin());
        }
    }
    EXPECT_EQ(differingPixels, 0u);
    EXPECT_EQ(differingDepths, 0u);
}

} // namespace

// The stand-in's software rasteriser. Built without floating-point contraction so that a pixel's
// value does not depend on the optimisation level.
#include "platform/directx/SoftRasteriser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/directx/Direct3DTypes.h"

namespace qvdirectx {
namespace {

// Positions are snapped to 1/16 pixel; edge functions are exact 64-bit integers from there.
constexpr int64_t kSubPixel = 16;

// One colour or depth channel of a format. Channels of up to 8 bits convert through tables.
struct Channel {
    // The bits of the raw pixel that the channel occupies. Zero marks a channel the format lacks,
    // and then every other field stays zero as well.
    uint32_t mask = 0;
    // Position of the mask's lowest set bit, so that (raw & mask) >> shift yields the channel
    // value in the range 0 to max.
    uint32_t shift = 0;
    // The mask shifted down, which is the largest value the channel holds: 31 for the five-bit
    // mask 0xF800, 63 for 0x07E0. It is 64-bit so that the untabled products in Expand and Pack
    // cannot overflow.
    uint64_t max = 0;
    // Set for channels of at most 8 bits (max at most 255). The expand and pack tables are filled
    // only in that case.
    bool tabled = false;
    // Maps a raw channel value, 0 to max, to an 8-bit value.
    uint8_t expand[256] = {};
    // Maps an 8-bit value to the channel's bits, already shifted into place and masked.
    uint32_t pack[256] = {};
};

void MakeChannel(uint32_t mask, Channel& channel) {
    // The reset matters because CachedLayout rebuilds its layouts in place, so a reused channel
    // must not keep the tables of an earlier format.
    channel = Channel{};
    if (mask == 0)
        return;
    channel.mask = mask;
    // The mask is non-zero here, so countr_zero is below 32 and the shifts that use it are
    // defined.
    channel.shift = static_cast<uint32_t>(std::countr_zero(mask));
    channel.max = mask >> channel.shift;
    // The tables use the same rounding as the untabled formulas. Expanding with max 31: value 16
    // gives (4080 + 15) / 31 = 132. Packing: 132 gives (132 * 31 + 127) / 255 = 16. So a 5-bit
    // value survives the round trip unchanged.
    if (channel.max <= 255) {
        channel.tabled = true;
        for (uint32_t v = 0; v <= channel.max; ++v)
            channel.expand[v] = static_cast<uint8_t>((v * 255 + channel.max / 2) / channel.max);
        for (uint32_t v = 0; v < 256; ++v)
            channel.pack[v] = static_cast<uint32_t>(((v * channel.max + 127) / 255) << channel.shift) & mask;
    }
}

// Returns fallback when the format lacks the channel. Unpack passes 255, so a format without alpha
// reads as opaque. Channels wider than 8 bits, such as a 24-bit z mask, use the same rounding
// formula without a table.
[[gnu::always_inline]] inline uint32_t Expand(uint32_t raw, const Channel& channel, uint32_t fallback) {
    if (channel.max == 0)
        return fallback;
    const uint64_t value = (raw & channel.mask) >> channel.shift;
    if (channel.tabled)
        return channel.expand[value];
    return static_cast<uint32_t>((value * 255 + channel.max / 2) / channel.max);
}

// A missing channel contributes no bits, so its value drops out of the OR in ShadePixel. Wider
// channels scale up: with max 1023, the value 255 gives (255 * 1023 + 127) / 255 = 1023.
[[gnu::always_inline]] inline uint32_t Pack(uint32_t value8, const Channel& channel) {
    if (channel.max == 0)
        return 0;
    if (channel.tabled)
        return channel.pack[value8 & 0xFF];
    const uint64_t value = (uint64_t{value8} * channel.max + 127) / 255;
    return static_cast<uint32_t>(value << channel.shift) & channel.mask;
}

// The channels and byte size of one pixel format, built by MakeLayout and shared through
// CachedLayout. For a z format, r carries the z mask.
struct Layout {
    Channel r;
    Channel g;
    Channel b;
    Channel a;
    uint32_t bytes = 0;
};

// Only 8, 16, 24 and 32 bits per pixel give a size. Any other count gives 0, which Usable rejects,
// so the raw readers and writers never see another size.
uint32_t BytesOf(const DDPIXELFORMAT& format) {
    switch (format.dwRGBBitCount) {
    case 8:
    case 16:
    case 24:
    case 32:
        return format.dwRGBBitCount / 8;
    default:
        return 0;
    }
}

void MakeLayout(const DDPIXELFORMAT& format, Layout& layout) {
    layout.bytes = BytesOf(format);
    MakeChannel(format.dwRBitMask, layout.r);
    MakeChannel(format.dwGBitMask, layout.g);
    MakeChannel(format.dwBBitMask, layout.b);
    // The alpha mask counts only when DDPF_ALPHAPIXELS is set. Otherwise the alpha channel is
    // empty and reads back as 255.
    MakeChannel((format.dwFlags & DDPF_ALPHAPIXELS) != 0 ? format.dwRGBAlphaBitMask : 0, layout.a);
}

// The layouts of the formats met last, so that a triangle does not rebuild its tables. A context
// takes at most four, fewer than the cache holds, so none is replaced while a draw uses it.
const Layout& CachedLayout(const DDPIXELFORMAT& format) {
    struct Entry {
        DDPIXELFORMAT format;
        std::unique_ptr<Layout> layout;
    };
    // The cache is per thread, so draws running on different threads neither share nor overwrite
    // each other's entries.
    thread_local Entry entries[8];
    thread_local size_t next = 0;
    // Formats match byte for byte, including dwSize, dwFlags and dwFourCC. Two formats with equal
    // masks but other differences therefore take separate entries.
    for (Entry& entry : entries) {
        if (entry.layout && std::memcmp(&entry.format, &format, sizeof(format)) == 0)
            return *entry.layout;
    }
    // Replacement is round-robin, and the slot's Layout is rebuilt in place rather than freed. A
    // reference handed out earlier for that slot then describes the new format, which is why one
    // context may use no more formats than there are entries.
    Entry& entry = entries[next];
    next = (next + 1) % std::size(entries);
    if (!entry.layout)
        entry.layout = std::make_unique<Layout>();
    entry.format = format;
    MakeLayout(format, *entry.layout);
    return *entry.layout;
}

// Fixed-size copies, so that the compiler makes plain loads and stores of them.
[[gnu::always_inline]] inline uint32_t ReadRaw(const uint8_t* at, uint32_t bytes) {
    // The 3-byte case puts the first byte in the lowest bits. The 2- and 4-byte cases go through
    // memcpy, which reads from an arbitrary byte address without alignment or aliasing
    // requirements. Any other count reads one byte.
    switch (bytes) {
    case 2: {
        uint16_t value;
        std::memcpy(&value, at, 2);
        return value;
    }
    case 4: {
        uint32_t value;
        std::memcpy(&value, at, 4);
        return value;
    }
    case 3:
        return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16;
    default:
        return at[0];
    }
}

[[gnu::always_inline]] inline void WriteRaw(uint8_t* at, uint32_t bytes, uint32_t value) {
    // The mirror of ReadRaw: only as many low bytes of value as the pixel has are stored, and the
    // bits above them are dropped.
    switch (bytes) {
    case 2: {
        const auto narrow = static_cast<uint16_t>(value);
        std::memcpy(at, &narrow, 2);
        break;
    }
    case 4:
        std::memcpy(at, &value, 4);
        break;
    case 3:
        at[0] = static_cast<uint8_t>(value);
        at[1] = static_cast<uint8_t>(value >> 8);
        at[2] = static_cast<uint8_t>(value >> 16);
        break;
    default:
        at[0] = static_cast<uint8_t>(value);
        break;
    }
}

// An image is drawable only when it has memory, a non-zero size, a supported byte count, and rows
// at least width times bytes apart. For example, 640 pixels at 2 bytes needs a pitch of at least
// 1280. The product is formed in 64 bits, so a large width cannot wrap.
bool Usable(const RasterImage& image) {
    return image.bits != nullptr && image.width > 0 && image.height > 0 && BytesOf(image.format) != 0 &&
           image.pitch >= static_cast<int64_t>(image.width) * BytesOf(image.format);
}

// Channels are nominally 0 to 255 but held as int32_t, so sums and products can leave that range
// before they are clamped. Alpha defaults to opaque.
struct Rgba {
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    int32_t a = 255;
};

// A channel the layout lacks reads as 255, through Expand's fallback.
[[gnu::always_inline]] inline Rgba Unpack(uint32_t raw, const Layout& layout) {
    return {
        static_cast<int32_t>(Expand(raw, layout.r, 255)), static_cast<int32_t>(Expand(raw, layout.g, 255)),
        static_cast<int32_t>(Expand(raw, layout.b, 255)), static_cast<int32_t>(Expand(raw, layout.a, 255))};
}

// Takes alpha from the top byte, then red, green and blue from the lower three.
[[gnu::always_inline]] inline Rgba FromArgb(uint32_t argb) {
    return {static_cast<int32_t>((argb >> 16) & 0xFF), static_cast<int32_t>((argb >> 8) & 0xFF),
            static_cast<int32_t>(argb & 0xFF), static_cast<int32_t>(argb >> 24)};
}

// Rounds to nearest and clamps to 0 to 255. The negated comparison sends NaN, zero and negatives
// to 0. For example, 127.4 gives 127 and 127.5 gives 128.
[[gnu::always_inline]] inline int32_t ToByte(float value) {
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<int32_t>(value + 0.5f);
}

// Multiplies two byte values and scales back to a byte with rounding. Mul(255, x) is x, and
// Mul(128, 128) = (16384 + 127) / 255 = 64.
[[gnu::always_inline]] inline int32_t Mul(int32_t x, int32_t y) {
    return (x * y + 127) / 255;
}

[[gnu::always_inline]] inline int32_t Clamp255(int32_t x) {
    return std::clamp(x, 0, 255);
}

// C++ division truncates toward zero, so one is subtracted when there is a remainder and the signs
// differ. For example, FloorDiv(-17, 16) = -2, where -17 / 16 gives -1. d must not be zero.
int64_t FloorDiv(int64_t n, int64_t d) {
    const int64_t q = n / d;
    return (n % d != 0 && (n < 0) != (d < 0)) ? q - 1 : q;
}

// Computes the ceiling as the negated floor of the negated numerator: CeilDiv(17, 16) = 2 and
// CeilDiv(-17, 16) = -1.
int64_t CeilDiv(int64_t n, int64_t d) {
    return -FloorDiv(-n, d);
}

// The interpolated values of a pixel: z, the perspective weight q, diffuse r g b a, specular
// r g b a, u, v. All but z and q are stored multiplied by q.
enum Varying { kZ, kQ, kR, kG, kB, kA, kSR, kSG, kSB, kSA, kU, kV, kVaryingCount };

// Source stays null when the stage has no texture or its image is not usable; Sample then gives
// opaque black.
struct Texture {
    const RasterTexture* source = nullptr;
    const Layout* layout = nullptr;
};

// Built by MakeContext on the stack of each Draw call. Its layout pointers point into the calling
// thread's CachedLayout entries.
struct Context {
    const RasterState* state = nullptr;
    const Layout* target = nullptr;
    const Layout* depth = nullptr;
    bool useDepth = false;
    Texture textures[2];
    // Set only when stage 0 is enabled and some enabled stage reads the texture. Without it, the
    // colour is the diffuse colour alone.
    bool texturing = false;
    // Worked out once per primitive rather than at every pixel.
    Rgba factor;
    // Which stages read a texel, so that Combine samples only for those. It is set per stage even
    // for a disabled stage, since Combine stops at the first disabled one anyway.
    bool stageSamples[2] = {false, false};
    // Whether anything reads the specular colour: the specular add, vertex fog or a stage.
    bool needsSpecular = false;
    // Stage 0 alone, colour = texture times diffuse: the textured case of nearly every draw.
    bool modulate = false;
    // True when the z mask covers every bit of the z pixel, so that a z write need not read back
    // the bits around the depth.
    bool depthFillsBytes = false;
};

// A stage samples its texture when any argument selects it, or when an operation blends by texture
// alpha. That weight comes from the texel even when no argument names the texture.
bool ReferencesTexture(const RasterStage& stage) {
    auto uses = [](uint32_t arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    return uses(stage.colorArg1) || uses(stage.colorArg2) || uses(stage.alphaArg1) || uses(stage.alphaArg2) ||
           stage.colorOp == D3DTOP_BLENDTEXTUREALPHA || stage.alphaOp == D3DTOP_BLENDTEXTUREALPHA;
}

// Returns false, so the primitive draws nothing, when the target is unusable or has 8-bit pixels.
// Depth is used only when z is enabled and the z image is usable, has at least 2 bytes a pixel,
// and is at least as large as the target. The last condition matters because z pixels are
// addressed with target coordinates.
bool MakeContext(const RasterState& state, Context& context) {
    if (!Usable(state.target) || BytesOf(state.target.format) < 2)
        return false;
    context.state = &state;
    context.target = &CachedLayout(state.target.format);
    context.useDepth = state.zEnable && Usable(state.depth) && BytesOf(state.depth.format) >= 2 &&
                       state.depth.width >= state.target.width && state.depth.height >= state.target.height;
    if (context.useDepth) {
        context.depth = &CachedLayout(state.depth.format);
        // A z format keeps its mask where a colour format keeps red.
        if (context.depth->r.max == 0)
            context.useDepth = false;
        const uint32_t bytes = context.depth->bytes;
        // The all-ones value for the z pixel's bytes: with 2 bytes, (1 << 16) - 1 = 0xFFFF. Four
        // bytes are special-cased because a shift by 32 would be undefined.
        const uint32_t all = bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1u;
        context.depthFillsBytes = context.depth->r.mask == all;
    }
    for (int i = 0; i < 2; ++i) {
        const RasterStage& stage = state.stages[i];
        if (stage.texture != nullptr && Usable(stage.texture->image)) {
            context.textures[i].source = stage.texture;
            context.textures[i].layout = &CachedLayout(stage.texture->image.format);
        }
    }
    const RasterStage& first = state.stages[0];
    // Stage 1 can make texturing true on its own, for instance when stage 0 uses only diffuse and
    // stage 1 modulates by the texture, but only while stage 0 is enabled.
    context.texturing = first.colorOp != D3DTOP_DISABLE &&
                        (ReferencesTexture(first) ||
                         (state.stages[1].colorOp != D3DTOP_DISABLE && ReferencesTexture(state.stages[1])));
    context.factor = FromArgb(state.textureFactor);
    bool stagesReadSpecular = false;
    for (int i = 0; i < 2; ++i) {
        const RasterStage& stage = state.stages[i];
        context.stageSamples[i] = ReferencesTexture(stage);
        auto specular = [](uint32_t arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_SPECULAR; };
        stagesReadSpecular = stagesReadSpecular || specular(stage.colorArg1) || specular(stage.colorArg2) ||
                             specular(stage.alphaArg1) || specular(stage.alphaArg2);
    }
    // Specular is interpolated when it is added to the colour, or when vertex fog (no table mode)
    // takes its factor from specular alpha. It is also interpolated when texturing is on and some
    // stage argument selects it.
    context.needsSpecular = state.specularEnable || (state.fogEnable && state.fogTableMode == D3DFOG_NONE) ||
                            (context.texturing && stagesReadSpecular);
    // The shortcut needs exactly texture as the first argument and diffuse as the second, with no
    // modifier bits, and stage 1 disabled. Combine then skips the argument and operation dispatch
    // for the colour.
    context.modulate = context.texturing && first.colorOp == D3DTOP_MODULATE &&
                       first.colorArg1 == D3DTA_TEXTURE && first.colorArg2 == D3DTA_DIFFUSE &&
                       state.stages[1].colorOp == D3DTOP_DISABLE;
    return true;
}

// floor for the reduced texel coordinates, without a library call: exact, since they lie well
// inside the 64-bit range.
[[gnu::always_inline]] inline int64_t FloorToInt(double value) {
    // The cast truncates toward zero, so a negative non-integer must go one lower. For example,
    // -2.5 truncates to -2, which is above -2.5, so the result is -3.
    const auto truncated = static_cast<int64_t>(value);
    return static_cast<double>(truncated) > value ? truncated - 1 : truncated;
}

// A texture coordinate in texels, reduced to a range where the integer conversions are defined.
[[gnu::always_inline]] inline double TexelCoordinate(float coordinate, uint32_t size) {
    // The product is taken in double, so a float coordinate times the size is exact. Infinities
    // and NaN map to 0. The clamp keeps the value far inside the int64_t range, so the casts in
    // FloorToInt are defined.
    double t = static_cast<double>(coordinate) * size;
    if (!std::isfinite(t))
        return 0.0;
    constexpr double kLimit = 1099511627776.0;
    return std::clamp(t, -kLimit, kLimit);
}

// Maps any texel index into 0 to size-1; size is non-zero, since only usable images become
// textures. Mirror with size 4: index 5 gives m = 5 and so 8 - 1 - 5 = 2, while index -1 gives m =
// 7 and so 0. Clamp and border pin to the edge. Wrap uses a mask for power-of-two sizes, and
// otherwise a non-negative modulo: index -1 with size 3 gives 2.
[[gnu::always_inline]] inline int64_t Address(int64_t index, uint32_t size, uint32_t mode) {
    const int64_t n = size;
    switch (mode) {
    case D3DTADDRESS_MIRROR: {
        int64_t m = ((index % (2 * n)) + 2 * n) % (2 * n);
        return m < n ? m : 2 * n - 1 - m;
    }
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_BORDER:
        return std::clamp<int64_t>(index, 0, n - 1);
    default:
        if ((size & (size - 1)) == 0)
            return index & (n - 1);
        return ((index % n) + n) % n;
    }
}

// x and y must already be addressed into the image, since no bounds check is made here.
[[gnu::always_inline]] inline uint32_t TexelRaw(const Texture& texture, int64_t x, int64_t y) {
    const RasterImage& image = texture.source->image;
    return ReadRaw(image.bits + y * image.pitch + x * texture.layout->bytes, texture.layout->bytes);
}

// The filtered texel, or false when the nearest texel is colour-keyed out.
[[gnu::always_inline]] inline bool Sample(const Context& context, const RasterStage& stage,
                                          const Texture& texture, float u, float v, Rgba& out) {
    // A stage that samples without a usable texture gets opaque black rather than failing.
    if (texture.source == nullptr) {
        out = Rgba{0, 0, 0, 255};
        return true;
    }
    const RasterImage& image = texture.source->image;
    const double s = TexelCoordinate(u, image.width);
    const double t = TexelCoordinate(v, image.height);
    const int64_t nx = Address(FloorToInt(s), image.width, stage.addressU);
    const int64_t ny = Address(FloorToInt(t), image.height, stage.addressV);
    // The key test uses the nearest texel even under linear filtering, so a keyed texel removes
    // the whole pixel instead of blending into it. The comparison is on the stored raw value,
    // before unpacking.
    if (context.state->colorKeyEnable && texture.source->keyed) {
        const uint32_t raw = TexelRaw(texture, nx, ny);
        if (raw >= texture.source->keyLow && raw <= texture.source->keyHigh)
            return false;
    }
    if (stage.magFilter != D3DTFG_LINEAR) {
        out = Unpack(TexelRaw(texture, nx, ny), *texture.layout);
        return true;
    }
    // Linear filtering centres texels on half-integers. For example, s = 3.75 gives ls = 3.25, so
    // texels 3 and 4 are mixed, with weight wx = 0.25 * 256 = 64 toward texel 4.
    const double ls = s - 0.5;
    const double lt = t - 0.5;
    const auto fs = static_cast<double>(FloorToInt(ls));
    const auto ft = static_cast<double>(FloorToInt(lt));
    const auto wx = static_cast<int32_t>((ls - fs) * 256.0);
    const auto wy = static_cast<int32_t>((lt - ft) * 256.0);
    const auto ix = static_cast<int64_t>(fs);
    const auto iy = static_cast<int64_t>(ft);
    const int64_t x0 = Address(ix, image.width, stage.addressU);
    const int64_t x1 = Address(ix + 1, image.width, stage.addressU);
    const int64_t y0 = Address(iy, image.height, stage.addressV);
    const int64_t y1 = Address(iy + 1, image.height, stage.addressV);
    const Rgba c00 = Unpack(TexelRaw(texture, x0, y0), *texture.layout);
    const Rgba c10 = Unpack(TexelRaw(texture, x1, y0), *texture.layout);
    const Rgba c01 = Unpack(TexelRaw(texture, x0, y1), *texture.layout);
    const Rgba c11 = Unpack(TexelRaw(texture, x1, y1), *texture.layout);
    // The weights sum to 256 on each axis, 65536 in all, so adding 32768 and shifting by 16 rounds
    // to nearest. Four texels of 255 give exactly 255.
    auto mix = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
        const int32_t top = a * (256 - wx) + b * wx;
        const int32_t bottom = c * (256 - wx) + d * wx;
        return (top * (256 - wy) + bottom * wy + 32768) >> 16;
    };
    out = Rgba{mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g),
               mix(c00.b, c10.b, c01.b, c11.b), mix(c00.a, c10.a, c01.a, c11.a)};
    return true;
}

// The values an argument can select. current starts as diffuse and becomes each enabled stage's
// result in turn.
struct StageInputs {
    Rgba diffuse;
    Rgba specular;
    Rgba current;
    Rgba texel;
    Rgba factor;
};

// Anything other than diffuse, texture, factor or specular selects current. The complement is
// applied before alpha replication, so with both bits set every channel holds 255 minus alpha.
[[gnu::always_inline]] inline Rgba Argument(uint32_t arg, const StageInputs& in) {
    Rgba value;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        value = in.diffuse;
        break;
    case D3DTA_TEXTURE:
        value = in.texel;
        break;
    case D3DTA_TFACTOR:
        value = in.factor;
        break;
    case D3DTA_SPECULAR:
        value = in.specular;
        break;
    default:
        value = in.current;
        break;
    }
    if ((arg & D3DTA_COMPLEMENT) != 0)
        value = Rgba{255 - value.r, 255 - value.g, 255 - value.b, 255 - value.a};
    if ((arg & D3DTA_ALPHAREPLICATE) != 0)
        value = Rgba{value.a, value.a, value.a, value.a};
    return value;
}

// Works on one channel at a time. Sums clamp to 255 and differences to 0. The blend operations
// weigh x1 by the chosen alpha: lerp(200, 100, 128) = (25600 + 12700 + 127) / 255 = 150. An
// unknown operation passes x1 through.
[[gnu::always_inline]] inline int32_t Operate(uint32_t op, int32_t x1, int32_t x2, const StageInputs& in) {
    auto lerp = [](int32_t a, int32_t b, int32_t w) { return (a * w + b * (255 - w) + 127) / 255; };
    switch (op) {
    case D3DTOP_SELECTARG1:
        return x1;
    case D3DTOP_SELECTARG2:
        return x2;
    case D3DTOP_MODULATE:
        return Mul(x1, x2);
    case D3DTOP_MODULATE2X:
        return std::min(255, 2 * Mul(x1, x2));
    case D3DTOP_MODULATE4X:
        return std::min(255, 4 * Mul(x1, x2));
    case D3DTOP_ADD:
        return std::min(255, x1 + x2);
    case D3DTOP_ADDSIGNED:
        return Clamp255(x1 + x2 - 128);
    case D3DTOP_ADDSIGNED2X:
        return Clamp255(2 * (x1 + x2 - 128));
    case D3DTOP_SUBTRACT:
        return std::max(0, x1 - x2);
    case D3DTOP_ADDSMOOTH:
        return Clamp255(x1 + x2 - Mul(x1, x2));
    case D3DTOP_BLENDDIFFUSEALPHA:
        return lerp(x1, x2, in.diffuse.a);
    case D3DTOP_BLENDTEXTUREALPHA:
        return lerp(x1, x2, in.texel.a);
    case D3DTOP_BLENDFACTORALPHA:
        return lerp(x1, x2, in.factor.a);
    case D3DTOP_BLENDCURRENTALPHA:
        return lerp(x1, x2, in.current.a);
    default:
        return x1;
    }
}

// The pixel path is specialised by these properties of the primitive's state, so that a pixel
// pays only for what it uses; every specialisation computes what the general path computes.
enum ShadeFlag : uint32_t {
    kShadeDepth = 1,
    kShadeTexture = 2,
    kShadeSpecular = 4,
    kShadeFog = 8,
    kShadeBlend = 16,
    kShadeModulate = 32,
    // Each flag is one bit, so a flags value indexes kPixelFunctions and kSpanFunctions directly.
    // kShadeVariants, 64, is one past the largest combination of the six flags.
    kShadeVariants = 64,
};

uint32_t ShadeFlags(const Context& context) {
    const RasterState& state = *context.state;
    uint32_t flags = 0;
    if (context.useDepth)
        flags |= kShadeDepth;
    if (context.texturing)
        flags |= kShadeTexture;
    if (context.needsSpecular)
        flags |= kShadeSpecular;
    if (state.fogEnable)
        flags |= kShadeFog;
    if (state.blendEnable)
        flags |= kShadeBlend;
    // The modulate flag is set only together with the texture flag.
    if (context.texturing && context.modulate)
        flags |= kShadeModulate;
    return flags;
}

// Runs the two texture stages; false when a keyed texel removes the pixel.
template <uint32_t F>
[[gnu::always_inline]] inline bool Combine(const Context& context, const float* values, float w, Rgba diffuse,
                                           Rgba specular, Rgba& out) {
    const RasterState& state = *context.state;
    StageInputs in;
    in.diffuse = diffuse;
    in.specular = specular;
    in.current = diffuse;
    in.factor = context.factor;
    // u and v are held multiplied by q, so multiplying by w, the reciprocal of the interpolated q,
    // gives the perspective-correct coordinates.
    const float u = values[kU] * w;
    const float v = values[kV] * w;
    // In the modulate case, colour is the texel times diffuse directly. Alpha still goes through
    // stage 0's alpha operation, or keeps diffuse alpha when that operation is disabled.
    if constexpr ((F & kShadeModulate) != 0) {
        const RasterStage& stage = state.stages[0];
        if (!Sample(context, stage, context.textures[0], u, v, in.texel))
            return false;
        Rgba result = in.current;
        result.r = Mul(in.texel.r, diffuse.r);
        result.g = Mul(in.texel.g, diffuse.g);
        result.b = Mul(in.texel.b, diffuse.b);
        if (stage.alphaOp != D3DTOP_DISABLE)
            result.a =
                Operate(stage.alphaOp, Argument(stage.alphaArg1, in).a, Argument(stage.alphaArg2, in).a, in);
        out = result;
        return true;
    }
    // Stages run in order and stop at the first one whose colour operation is disabled. A disabled
    // alpha operation keeps the previous alpha. A stage that does not sample sees the texel left
    // by stage 0.
    for (int i = 0; i < 2; ++i) {
        const RasterStage& stage = state.stages[i];
        if (stage.colorOp == D3DTOP_DISABLE)
            break;
        if (context.stageSamples[i] && !Sample(context, stage, context.textures[i], u, v, in.texel))
            return false;
        const Rgba c1 = Argument(stage.colorArg1, in);
        const Rgba c2 = Argument(stage.colorArg2, in);
        Rgba result = in.current;
        result.r = Operate(stage.colorOp, c1.r, c2.r, in);
        result.g = Operate(stage.colorOp, c1.g, c2.g, in);
        result.b = Operate(stage.colorOp, c1.b, c2.b, in);
        if (stage.alphaOp != D3DTOP_DISABLE)
            result.a =
                Operate(stage.alphaOp, Argument(stage.alphaArg1, in).a, Argument(stage.alphaArg2, in).a, in);
        in.current = result;
    }
    out = in.current;
    return true;
}

[[gnu::always_inline]] inline float FogFactor(const RasterState& state, float depth, int32_t specularAlpha) {
    if (state.fogTableMode == D3DFOG_NONE)
        return static_cast<float>(specularAlpha) / 255.0f;
    float factor = 1.0f;
    switch (state.fogTableMode) {
    case D3DFOG_LINEAR:
        if (state.fogEnd != state.fogStart)
            factor = (state.fogEnd - depth) / (state.fogEnd - state.fogStart);
        else
            factor = depth < state.fogEnd ? 1.0f : 0.0f;
        break;
    case D3DFOG_EXP:
        factor = std::exp(-(state.fogDensity * depth));
        break;
    case D3DFOG_EXP2: {
        const float d = state.fogDensity * depth;
        factor = std::exp(-(d * d));
        break;
    }
    default:
        break;
    }
    if (!(factor >= 0.0f))
        return std::isnan(factor) ? 1.0f : 0.0f;
    return std::min(factor, 1.0f);
}

struct Factor {
    int32_t r;
    int32_t g;
    int32_t b;
    int32_t a;
};

// SRCALPHASAT weights colour by the smaller of source alpha and 255 minus destination alpha, but
// weights alpha by the full 255. Unknown modes act as a factor of 255, that is, one.
[[gnu::always_inline]] inline Factor BlendFactor(uint32_t mode, const Rgba& src, const Rgba& dst) {
    switch (mode) {
    case D3DBLEND_ZERO:
        return {0, 0, 0, 0};
    case D3DBLEND_SRCCOLOR:
        return {src.r, src.g, src.b, src.a};
    case D3DBLEND_INVSRCCOLOR:
        return {255 - src.r, 255 - src.g, 255 - src.b, 255 - src.a};
    case D3DBLEND_SRCALPHA:
    case D3DBLEND_BOTHSRCALPHA:
        return {src.a, src.a, src.a, src.a};
    case D3DBLEND_INVSRCALPHA:
    case D3DBLEND_BOTHINVSRCALPHA:
        return {255 - src.a, 255 - src.a, 255 - src.a, 255 - src.a};
    case D3DBLEND_DESTALPHA:
        return {dst.a, dst.a, dst.a, dst.a};
    case D3DBLEND_INVDESTALPHA:
        return {255 - dst.a, 255 - dst.a, 255 - dst.a, 255 - dst.a};
    case D3DBLEND_DESTCOLOR:
        return {dst.r, dst.g, dst.b, dst.a};
    case D3DBLEND_INVDESTCOLOR:
        return {255 - dst.r, 255 - dst.g, 255 - dst.b, 255 - dst.a};
    case D3DBLEND_SRCALPHASAT: {
        const int32_t f = std::min(src.a, 255 - dst.a);
        return {f, f, f, 255};
    }
    default:
        return {255, 255, 255, 255};
    }
}

[[gnu::always_inline]] inline Rgba Blend(const RasterState& state, const Rgba& src, const Rgba& dst) {
    uint32_t sourceMode = state.sourceBlend;
    uint32_t destMode = state.destBlend;
    // The "both" factors set the destination factor as well.
    if (sourceMode == D3DBLEND_BOTHSRCALPHA)
        destMode = D3DBLEND_INVSRCALPHA;
    else if (sourceMode == D3DBLEND_BOTHINVSRCALPHA)
        destMode = D3DBLEND_SRCALPHA;
    const Factor fs = BlendFactor(sourceMode, src, dst);
    const Factor fd = BlendFactor(destMode, src, dst);
    // Each channel is a weighted sum, rounded by 255 and capped at 255. For example, source 200 at
    // alpha 128 over destination 100 with INVSRCALPHA gives (200 * 128 + 100 * 127 + 127) / 255 =
    // 150.
    auto mix = [](int32_t s, int32_t f, int32_t d, int32_t g) {
        return std::min(255, (s * f + d * g + 127) / 255);
    };
    return Rgba{mix(src.r, fs.r, dst.r, fd.r), mix(src.g, fs.g, dst.g, fd.g), mix(src.b, fs.b, dst.b, fd.b),
                mix(src.a, fs.a, dst.a, fd.a)};
}

// Compares the new z with the stored one as unsigned integers of the channel's range. ALWAYS and
// any unknown function pass.
[[gnu::always_inline]] inline bool DepthPasses(uint32_t function, uint32_t incoming, uint32_t stored) {
    switch (function) {
    case D3DCMP_NEVER:
        return false;
    case D3DCMP_LESS:
        return incoming < stored;
    case D3DCMP_EQUAL:
        return incoming == stored;
    case D3DCMP_LESSEQUAL:
        return incoming <= stored;
    case D3DCMP_GREATER:
        return incoming > stored;
    case D3DCMP_NOTEQUAL:
        return incoming != stored;
    case D3DCMP_GREATEREQUAL:
        return incoming >= stored;
    default:
        return true;
    }
}

// Shades and writes one pixel inside the target.
template <uint32_t F>
[[gnu::always_inline]] inline void ShadePixel(const Context& context, int64_t x, int64_t y,
                                              const float* values) {
    const RasterState& state = *context.state;
    // z is clamped to 0 to 1, with NaN going to 0, before it is both tested and used by table fog.
    float depth = values[kZ];
    if (!(depth > 0.0f))
        depth = 0.0f;
    depth = std::min(depth, 1.0f);

    uint8_t* depthAt = nullptr;
    uint32_t depthValue = 0;
    if constexpr ((F & kShadeDepth) != 0) {
        depthAt = state.depth.bits + y * state.depth.pitch + x * context.depth->bytes;
        const Channel& channel = context.depth->r;
        // Scales z to the channel's range and rounds to nearest: with a 16-bit mask, z = 0.5 gives
        // 32767.5 + 0.5 = 32768.
        depthValue =
            static_cast<uint32_t>(static_cast<double>(depth) * static_cast<double>(channel.max) + 0.5);
        // ALWAYS skips reading the stored z. Any other function returns before anything is written
        // when the test fails.
        if (state.zFunc != D3DCMP_ALWAYS) {
            const uint32_t raw = ReadRaw(depthAt, context.depth->bytes);
            const uint32_t stored = static_cast<uint32_t>((raw & channel.mask) >> channel.shift);
            if (!DepthPasses(state.zFunc, depthValue, stored))
                return;
        }
    }

    float q = values[kQ];
    // w undoes the perspective weight. A q that is zero, negative or not finite gives w = 0, which
    // turns every interpolated colour, u and v into 0.
    const float w = (q > 0.0f && std::isfinite(q)) ? 1.0f / q : 0.0f;
    const Rgba diffuse{ToByte(values[kR] * w), ToByte(values[kG] * w), ToByte(values[kB] * w),
                       ToByte(values[kA] * w)};
    Rgba specular;
    if constexpr ((F & kShadeSpecular) != 0)
        specular = Rgba{ToByte(values[kSR] * w), ToByte(values[kSG] * w), ToByte(values[kSB] * w),
                        ToByte(values[kSA] * w)};
    Rgba color = diffuse;
    if constexpr ((F & kShadeTexture) != 0) {
        if (!Combine<F>(context, values, w, diffuse, specular, color))
            return;
    }
    // The specular flag can be set for fog or a stage alone, so the add itself still checks
    // specularEnable.
    if ((F & kShadeSpecular) != 0 && state.specularEnable) {
        color.r = std::min(255, color.r + specular.r);
        color.g = std::min(255, color.g + specular.g);
        color.b = std::min(255, color.b + specular.b);
    }
    if constexpr ((F & kShadeFog) != 0) {
        // f is the share of the colour kept, from 0 to 255: 255 leaves the colour unchanged and 0
        // gives the fog colour. Alpha is not fogged.
        const auto f = static_cast<int32_t>(FogFactor(state, depth, specular.a) * 255.0f + 0.5f);
        const Rgba fog = FromArgb(state.fogColor);
        color.r = (color.r * f + fog.r * (255 - f) + 127) / 255;
        color.g = (color.g * f + fog.g * (255 - f) + 127) / 255;
        color.b = (color.b * f + fog.b * (255 - f) + 127) / 255;
    }

    // Blending unpacks the present target pixel through the same layout, so a target without alpha
    // gives a destination alpha of 255.
    uint8_t* at = state.target.bits + y * state.target.pitch + x * context.target->bytes;
    if constexpr ((F & kShadeBlend) != 0)
        color = Blend(state, color, Unpack(ReadRaw(at, context.target->bytes), *context.target));
    // Channels the target lacks pack to nothing, so the alpha value is dropped on a target without
    // alpha.
    const uint32_t raw = Pack(static_cast<uint32_t>(color.r), context.target->r) |
                         Pack(static_cast<uint32_t>(color.g), context.target->g) |
                         Pack(static_cast<uint32_t>(color.b), context.target->b) |
                         Pack(static_cast<uint32_t>(color.a), context.target->a);
    WriteRaw(at, context.target->bytes, raw);

    if ((F & kShadeDepth) != 0 && state.zWrite) {
        const Channel& channel = context.depth->r;
        // Bits beside the depth (stencil) are kept; a depth that fills its bytes has none.
        const uint32_t kept =
            context.depthFillsBytes ? 0 : ReadRaw(depthAt, context.depth->bytes) & ~channel.mask;
        // depthValue never exceeds the channel's max, so shifting and masking put it back exactly
        // in the bits it was read from.
        WriteRaw(depthAt, context.depth->bytes, kept | ((depthValue << channel.shift) & channel.mask));
    }
}

// The pixels x = left..right of row y, each value from its row base and x gradient.
template <uint32_t F>
void ShadeSpan(const Context& context, int64_t y, int64_t left, int64_t right, const float* rowBase,
               const float* gradientX, double x0) {
    // Zero-initialised, so any values a variant does not compute hold 0.
    float pixel[kVaryingCount] = {};
    for (int64_t x = left; x <= right; ++x) {
        // Each pixel's values come from the row base afresh rather than by accumulation, so
        // rounding does not build up along the span.
        const auto dx = static_cast<float>(static_cast<double>(x) - x0);
        for (int k = kZ; k <= kA; ++k)
            pixel[k] = rowBase[k] + gradientX[k] * dx;
        if constexpr ((F & kShadeSpecular) != 0) {
            for (int k = kSR; k <= kSA; ++k)
                pixel[k] = rowBase[k] + gradientX[k] * dx;
        }
        if constexpr ((F & kShadeTexture) != 0) {
            pixel[kU] = rowBase[kU] + gradientX[kU] * dx;
            pixel[kV] = rowBase[kV] + gradientX[kV] * dx;
        }
        ShadePixel<F>(context, x, y, pixel);
    }
}

using PixelFunction = void (*)(const Context&, int64_t, int64_t, const float*);
using SpanFunction = void (*)(const Context&, int64_t, int64_t, int64_t, const float*, const float*, double);

// Instantiates ShadePixel for each flag combination from 0 to 63, so the array index equals the
// flags value.
template <size_t... I>
constexpr std::array<PixelFunction, kShadeVariants> PixelFunctions(std::index_sequence<I...>) {
    return {&ShadePixel<static_cast<uint32_t>(I)>...};
}
template <size_t... I>
constexpr std::array<SpanFunction, kShadeVariants> SpanFunctions(std::index_sequence<I...>) {
    return {&ShadeSpan<static_cast<uint32_t>(I)>...};
}
// Both tables are built at compile time. A primitive picks its function once, through ShadeFlags,
// instead of branching at each pixel.
constexpr auto kPixelFunctions = PixelFunctions(std::make_index_sequence<kShadeVariants>());
constexpr auto kSpanFunctions = SpanFunctions(std::make_index_sequence<kShadeVariants>());

// The fast road: the states nearly every draw of the editor and the levels uses. A 16-bit target
// without alpha, no z or a 16-bit z that fills its bytes, the Gouraud colour alone or modulated
// by one 16-bit texture (point or linear filtering), colour key, no blend, fog or specular. It
// computes what the generic road computes, bit for bit: each value at a pixel is the same float
// expression of the row base and gradient (dx is exact in float for positions the road takes),
// the perspective divide is the same float division, texel coordinates scale by a power of two
// (exact in float), and the depth rounding is done in integers. Alpha is not computed, since
// nothing reads it without blending and a target alpha channel.
constexpr int64_t kFastCoordinateLimit = int64_t{1} << 22; // in 1/16 pixel: 262,144 pixels

// Mask serves wrapping on power-of-two sizes, Clamp serves clamp and border, and Other falls back
// to Address with the stage's mode.
enum class FastAddress { Mask, Clamp, Other };

// A copy of the texture fields the fast spans read, filled by FastVariant only in the textured
// case.
struct FastTexture {
    const uint8_t* bits = nullptr;
    int32_t pitch = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float widthF = 0.0f;
    float heightF = 0.0f;
    FastAddress modeU = FastAddress::Other;
    FastAddress modeV = FastAddress::Other;
    bool keyed = false;
    uint32_t keyLow = 0;
    uint32_t keyHigh = 0;
};

// Filled by FastVariant and DrawTriangle before any fast span runs.
struct FastSetup {
    float x0 = 0.0f;
    FastTexture texture;
};

bool PowerOfTwo(uint32_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

// FastVariant admits only power-of-two sizes, so Other is left for mirror.
FastAddress FastAddressOf(uint32_t mode, uint32_t size) {
    if (mode == D3DTADDRESS_CLAMP || mode == D3DTADDRESS_BORDER)
        return FastAddress::Clamp;
    if (mode != D3DTADDRESS_MIRROR && PowerOfTwo(size))
        return FastAddress::Mask;
    return FastAddress::Other;
}

// The fast span variant for the context (an index into kFastSpans), or -1 for the generic road.
int FastVariant(const Context& context, uint32_t flags, FastSetup& setup) {
    const RasterState& state = *context.state;
    if ((flags & (kShadeSpecular | kShadeFog | kShadeBlend)) != 0)
        return -1;
    const Layout& target = *context.target;
    if (target.bytes != 2 || target.a.max != 0 || !target.r.tabled || !target.g.tabled || !target.b.tabled)
        return -1;
    if (context.useDepth && (context.depth->bytes != 2 || !context.depthFillsBytes))
        return -1;
    int variant = context.useDepth ? 1 : 0;
    if ((flags & kShadeTexture) != 0) {
        if ((flags & kShadeModulate) == 0)
            return -1;
        const RasterStage& stage = state.stages[0];
        const Texture& texture = context.textures[0];
        if (texture.source == nullptr || texture.layout->bytes != 2 || !texture.layout->r.tabled ||
            !texture.layout->g.tabled || !texture.layout->b.tabled)
            return -1;
        const RasterImage& image = texture.source->image;
        if (!PowerOfTwo(image.width) || !PowerOfTwo(image.height))
            return -1;
        FastTexture& fast = setup.texture;
        fast.bits = image.bits;
        fast.pitch = image.pitch;
        fast.width = image.width;
        fast.height = image.height;
        fast.widthF = static_cast<float>(image.width);
        fast.heightF = static_cast<float>(image.height);
        fast.modeU = FastAddressOf(stage.addressU, image.width);
        fast.modeV = FastAddressOf(stage.addressV, image.height);
        // The key applies only when colour keying is on as well, the same condition Sample tests.
        fast.keyed = state.colorKeyEnable && texture.source->keyed;
        fast.keyLow = texture.source->keyLow;
        fast.keyHigh = texture.source->keyHigh;
        variant += stage.magFilter == D3DTFG_LINEAR ? 4 : 2;
    }
    return variant;
}

// 32-bit forms of Address's mask and clamp; with size 8, index -3 masks to 5. Other modes go
// through Address with the stage's own mode.
[[gnu::always_inline]] inline int64_t FastAddressIndex(int32_t index, uint32_t size, FastAddress mode,
                                                       uint32_t generic) {
    switch (mode) {
    case FastAddress::Mask:
        return index & static_cast<int32_t>(size - 1);
    case FastAddress::Clamp:
        return std::clamp<int32_t>(index, 0, static_cast<int32_t>(size) - 1);
    default:
        return Address(index, size, generic);
    }
}

// Reads two bytes a texel, which FastVariant guarantees for this texture.
[[gnu::always_inline]] inline uint32_t FastTexel(const FastTexture& texture, int64_t x, int64_t y) {
    uint16_t raw;
    std::memcpy(&raw, texture.bits + y * texture.pitch + x * 2, 2);
    return raw;
}

// A table look-up without Expand's checks for a missing or wide channel. This holds only because
// FastVariant requires tabled r, g and b.
[[gnu::always_inline]] inline int32_t ExpandTabled(uint32_t raw, const Channel& channel) {
    return channel.expand[(raw & channel.mask) >> channel.shift];
}

// The texel's colour as Sample gives it (alpha left out), or false when it is keyed out. fs and
// ft are floor(s * 256) and floor(t * 256) of the texel coordinates s and t: the nearest texel is
// their whole part; for the linear filter, floor(256 (s - 0.5)) = fs - 128 holds the texel left
// of the sample point in its whole part and the weight in its low 8 bits, the same bits the
// generic road's double arithmetic gives.
template <bool Linear>
[[gnu::always_inline]] inline bool FastSample(const Context& context, const FastTexture& texture, int32_t fs,
                                              int32_t ft, Rgba& out) {
    const RasterStage& stage = context.state->stages[0];
    const Layout& layout = *context.textures[0].layout;
    const int64_t nx = FastAddressIndex(fs >> 8, texture.width, texture.modeU, stage.addressU);
    const int64_t ny = FastAddressIndex(ft >> 8, texture.height, texture.modeV, stage.addressV);
    if constexpr (!Linear) {
        const uint32_t raw = FastTexel(texture, nx, ny);
        if (texture.keyed && raw >= texture.keyLow && raw <= texture.keyHigh)
            return false;
        out.r = ExpandTabled(raw, layout.r);
        out.g = ExpandTabled(raw, layout.g);
        out.b = ExpandTabled(raw, layout.b);
        return true;
    } else {
        if (texture.keyed) {
            const uint32_t raw = FastTexel(texture, nx, ny);
            if (raw >= texture.keyLow && raw <= texture.keyHigh)
                return false;
        }
        // Example: s = 3.75 gives fs = 960 and ls = 832, so ix = 3 and wx = 64, the same texel and
        // weight Sample computes.
        const int32_t ls = fs - 128;
        const int32_t lt = ft - 128;
        const int32_t wx = ls & 255;
        const int32_t wy = lt & 255;
        const int32_t ix = ls >> 8;
        const int32_t iy = lt >> 8;
        const int64_t x0 = FastAddressIndex(ix, texture.width, texture.modeU, stage.addressU);
        const int64_t x1 = FastAddressIndex(ix + 1, texture.width, texture.modeU, stage.addressU);
        const int64_t y0 = FastAddressIndex(iy, texture.height, texture.modeV, stage.addressV);
        const int64_t y1 = FastAddressIndex(iy + 1, texture.height, texture.modeV, stage.addressV);
        const uint32_t c00 = FastTexel(texture, x0, y0);
        const uint32_t c10 = FastTexel(texture, x1, y0);
        const uint32_t c01 = FastTexel(texture, x0, y1);
        const uint32_t c11 = FastTexel(texture, x1, y1);
        auto mix = [&](const Channel& c) {
            const int32_t top = ExpandTabled(c00, c) * (256 - wx) + ExpandTabled(c10, c) * wx;
            const int32_t bottom = ExpandTabled(c01, c) * (256 - wx) + ExpandTabled(c11, c) * wx;
            return (top * (256 - wy) + bottom * wy + 32768) >> 16;
        };
        out.r = mix(layout.r);
        out.g = mix(layout.g);
        out.b = mix(layout.b);
        return true;
    }
}

// The pixels x = left..right of row y on the fast road, in chunks: the float part four pixels at
// a time in lanes, then the z test and the texel pixel by pixel, then the colour in lanes again,
// then the stores. The passes meet through small arrays rather than lane by lane, which would
// stall each vector load on the narrow stores before it. Variant bit 1: z; bits 2 and 4: a point
// or a linear filtered texture.
using FastSpanFunction = void (*)(const Context&, const FastSetup&, int64_t, int64_t, int64_t, const float*,
                                  const float*);

// The lanes: eight pixels to a vector where the processor has AVX2, four (SSE2, the baseline)
// elsewhere. Both give the same bits; the wider one is chosen once, at start-up.
namespace lanes8 {
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
constexpr int kRun = 8;
#include "platform/directx/SoftRasteriserLanes.inc"
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
} // namespace lanes8

namespace lanes4 {
constexpr int kRun = 4;
#include "platform/directx/SoftRasteriserLanes.inc"
} // namespace lanes4

// Chosen once per process, since a function-local static is initialised only once, even with
// several threads. __builtin_cpu_init runs before __builtin_cpu_supports reads the processor's
// features.
const FastSpanFunction* FastSpans() {
    static const FastSpanFunction* const spans = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? lanes8::kFastSpans : lanes4::kFastSpans;
    }();
    return spans;
}

// Drops a vertex with any non-finite position, z, rhw or texture coordinate, or with a position
// beyond SoftRasteriser::kMaxCoordinate. This keeps the 16x snapped coordinates bounded. Colours
// are integers and need no test.
bool Finite(const RasterVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.rhw) &&
           std::isfinite(v.u) && std::isfinite(v.v) && std::fabs(v.x) <= SoftRasteriser::kMaxCoordinate &&
           std::fabs(v.y) <= SoftRasteriser::kMaxCoordinate;
}

// The vertex's values with the perspective weight applied.
void VertexValues(const RasterVertex& vertex, float q, uint32_t diffuse, uint32_t specular, float* out) {
    // Colours and texture coordinates are multiplied by q, so that interpolating them linearly on
    // screen and dividing by the interpolated q at each pixel is perspective-correct. z and q
    // themselves are not weighted.
    const Rgba d = FromArgb(diffuse);
    const Rgba s = FromArgb(specular);
    out[kZ] = vertex.z;
    out[kQ] = q;
    out[kR] = static_cast<float>(d.r) * q;
    out[kG] = static_cast<float>(d.g) * q;
    out[kB] = static_cast<float>(d.b) * q;
    out[kA] = static_cast<float>(d.a) * q;
    out[kSR] = static_cast<float>(s.r) * q;
    out[kSG] = static_cast<float>(s.g) * q;
    out[kSB] = static_cast<float>(s.b) * q;
    out[kSA] = static_cast<float>(s.a) * q;
    out[kU] = vertex.u * q;
    out[kV] = vertex.v * q;
}

// Uses the rhw values only when perspective is on and every rhw is positive and below 1e30;
// otherwise every weight is 1 and interpolation is affine. Dividing by the largest keeps the
// ratios: 0.002 and 0.0005 become 1 and 0.25. With fewer than three vertices, the look-up falls
// back to index 0, so only filled entries are read.
bool PerspectiveWeights(const RasterState& state, const RasterVertex* const* vertices, int count, float* q) {
    bool usable = state.perspective;
    for (int i = 0; i < count && usable; ++i)
        usable = vertices[i]->rhw > 0.0f && vertices[i]->rhw < 1e30f;
    for (int i = 0; i < count; ++i)
        q[i] = usable ? vertices[i]->rhw : 1.0f;
    // Weights of very different size lose the small ones in float; scale them to the largest.
    if (usable) {
        float largest = std::max({q[0], q[count > 1 ? 1 : 0], q[count > 2 ? 2 : 0]});
        for (int i = 0; i < count; ++i)
            q[i] /= largest;
    }
    return usable;
}

} // namespace

void SoftRasteriser::DrawTriangle(const RasterState& state, const RasterVertex& a, const RasterVertex& b,
                                  const RasterVertex& c) {
    // Point and wireframe modes hand the vertices to DrawPoint and DrawLine before the area test,
    // so culling never applies to them.
    if (state.fillMode == D3DFILL_POINT) {
        DrawPoint(state, a);
        DrawPoint(state, b);
        DrawPoint(state, c);
        return;
    }
    if (state.fillMode == D3DFILL_WIREFRAME) {
        DrawLine(state, a, b);
        DrawLine(state, b, c);
        DrawLine(state, c, a);
        return;
    }
    Context context;
    // Nothing is drawn unless MakeContext succeeds and all three vertices pass Finite.
    if (!MakeContext(state, context) || !Finite(a) || !Finite(b) || !Finite(c))
        return;

    const RasterVertex* v[3] = {&a, &b, &c};
    int64_t X[3];
    int64_t Y[3];
    for (int i = 0; i < 3; ++i) {
        // Snaps to the nearest 1/16 pixel: x = 10.53 gives nearbyint(168.48) = 168, which is 10.5
        // pixels.
        X[i] = static_cast<int64_t>(std::nearbyint(static_cast<double>(v[i]->x) * kSubPixel));
        Y[i] = static_cast<int64_t>(std::nearbyint(static_cast<double>(v[i]->y) * kSubPixel));
    }
    // Twice the signed area, in units of 1/256 pixel. Zero means a degenerate triangle, which
    // draws nothing.
    const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0)
        return;
    // Positive area is clockwise on the screen (y grows downwards).
    if ((state.cullMode == D3DCULL_CCW && area < 0) || (state.cullMode == D3DCULL_CW && area > 0))
        return;
    // Flat shading takes the first vertex's colours, whatever the order below.
    const uint32_t flatDiffuse = a.diffuse;
    const uint32_t flatSpecular = a.specular;
    // A counter-clockwise triangle is reordered so that, for both windings, the edge functions
    // below are positive inside.
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
    }

    const int64_t width = state.target.width;
    const int64_t height = state.target.height;
    // The bounding box of pixel centres within the vertices' extent, clipped to the target. For
    // example, X from 37 to 100 (2.3125 to 6.25 pixels) gives columns 3 to 6.
    const int64_t minX = std::max<int64_t>(CeilDiv(std::min({X[0], X[1], X[2]}), kSubPixel), 0);
    const int64_t maxX = std::min<int64_t>(FloorDiv(std::max({X[0], X[1], X[2]}), kSubPixel), width - 1);
    const int64_t minY = std::max<int64_t>(CeilDiv(std::min({Y[0], Y[1], Y[2]}), kSubPixel), 0);
    const int64_t maxY = std::min<int64_t>(FloorDiv(std::max({Y[0], Y[1], Y[2]}), kSubPixel), height - 1);
    if (minX > maxX || minY > maxY)
        return;

    // Edge i runs from vertex i to vertex i + 1; the inside is where every edge function is
    // positive, and a pixel centre on an edge belongs to the triangle when the edge is a top or a
    // left edge.
    int64_t edgeA[3];
    int64_t edgeDx[3];
    int64_t edgeConst[3];
    int64_t bias[3];
    // At pixel (px, py), the edge function edgeA * px + edgeDx * 16 * py + edgeConst is the cross
    // product of the edge with the vector from its start to the pixel centre, exact in 1/256
    // units. A pixel is inside when the function is at least bias. Bias 1 makes that strictly
    // positive on non-top-left edges.
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const int64_t dx = X[j] - X[i];
        const int64_t dy = Y[j] - Y[i];
        edgeA[i] = -kSubPixel * dy;
        edgeDx[i] = dx;
        edgeConst[i] = dy * X[i] - dx * Y[i];
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        bias[i] = topLeft ? 0 : 1;
    }

    // Plane equations of the values over the snapped positions.
    float q[3];
    PerspectiveWeights(state, v, 3, q);
    float values[3][kVaryingCount];
    const bool flat = state.shadeMode == D3DSHADE_FLAT;
    // Flat shading gives all three vertices the first vertex's colours. After the per-pixel divide
    // by q, every pixel gets that colour.
    for (int i = 0; i < 3; ++i)
        VertexValues(*v[i], q[i], flat ? flatDiffuse : v[i]->diffuse, flat ? flatSpecular : v[i]->specular,
                     values[i]);
    const double x0 = static_cast<double>(X[0]) / kSubPixel;
    const double y0 = static_cast<double>(Y[0]) / kSubPixel;
    const double e1x = static_cast<double>(X[1] - X[0]) / kSubPixel;
    const double e1y = static_cast<double>(Y[1] - Y[0]) / kSubPixel;
    const double e2x = static_cast<double>(X[2] - X[0]) / kSubPixel;
    const double e2y = static_cast<double>(Y[2] - Y[0]) / kSubPixel;
    const double det = e1x * e2y - e2x * e1y;
    float gradientX[kVaryingCount];
    float gradientY[kVaryingCount];
    // Solves, for each value, the plane through the three vertices, using the two edge vectors and
    // det, which is area / 256 in pixel units. The work is done in double. A gradient that is not
    // finite in float is zeroed, which leaves that value constant at the first vertex's.
    for (int k = 0; k < kVaryingCount; ++k) {
        const double d1 = static_cast<double>(values[1][k]) - values[0][k];
        const double d2 = static_cast<double>(values[2][k]) - values[0][k];
        gradientX[k] = static_cast<float>((d1 * e2y - d2 * e1y) / det);
        gradientY[k] = static_cast<float>((d2 * e1x - d1 * e2x) / det);
        if (!std::isfinite(gradientX[k]) || !std::isfinite(gradientY[k]))
            gradientX[k] = gradientY[k] = 0.0f;
    }

    const uint32_t flags = ShadeFlags(context);
    const SpanFunction span = kSpanFunctions[flags];
    FastSetup fast;
    int fastVariant = -1;
    const FastSpanFunction* spans = FastSpans();
    // The fast road is tried only when mFastSpans is set and every snapped coordinate is under
    // 2^22 sixteenths. Otherwise, or when FastVariant returns -1, the generic span runs.
    if (mFastSpans && std::all_of(X, X + 3, [](int64_t c) { return std::abs(c) < kFastCoordinateLimit; }) &&
        std::all_of(Y, Y + 3, [](int64_t c) { return std::abs(c) < kFastCoordinateLimit; })) {
        fastVariant = FastVariant(context, flags, fast);
        fast.x0 = static_cast<float>(x0);
    }
    float rowBase[kVaryingCount];
    // Each edge bounds x by floor(m / |edgeA|), m = rowValue - bias (edge function at pixel (x, y):
    // edgeA * x + rowValue, compared with the bias). m grows by edgeDx * 16 a row, so the quotient
    // and remainder are stepped exactly from row to row instead of divided anew.
    struct EdgeWalk {
        int64_t m = 0;
        int64_t stepM = 0;
        int64_t divisor = 0;
        int64_t q = 0;
        int64_t r = 0;
        int64_t stepQ = 0;
        int64_t stepR = 0;
    };
    EdgeWalk walks[3];
    for (int i = 0; i < 3; ++i) {
        EdgeWalk& walk = walks[i];
        // Starts at row minY and keeps 0 <= r < divisor. Example: m = -5, divisor 16 and stepM 24
        // give q = -1 and r = 11. One step gives r = 19, which carries to q = 1 and r = 3,
        // matching FloorDiv(19, 16) = 1.
        walk.m = edgeDx[i] * (kSubPixel * minY) + edgeConst[i] - bias[i];
        walk.stepM = edgeDx[i] * kSubPixel;
        // A horizontal edge has edgeA = 0 and so divisor 0. For it, only the sign of m is used.
        walk.divisor = edgeA[i] < 0 ? -edgeA[i] : edgeA[i];
        if (walk.divisor != 0) {
            walk.q = FloorDiv(walk.m, walk.divisor);
            walk.r = walk.m - walk.q * walk.divisor;
            walk.stepQ = FloorDiv(walk.stepM, walk.divisor);
            walk.stepR = walk.stepM - walk.stepQ * walk.divisor;
        }
    }
    for (int64_t y = minY; y <= maxY; ++y) {
        int64_t left = minX;
        int64_t right = maxX;
        bool empty = false;
        for (int i = 0; i < 3; ++i) {
            EdgeWalk& walk = walks[i];
            // A positive edgeA bounds x from below and a negative one from above. A horizontal
            // edge admits the whole row, or none of it when m < 0. The walk then steps to the next
            // row.
            if (edgeA[i] > 0)
                left = std::max(left, -walk.q);
            else if (edgeA[i] < 0)
                right = std::min(right, walk.q);
            else if (walk.m < 0)
                empty = true;
            walk.m += walk.stepM;
            walk.q += walk.stepQ;
            walk.r += walk.stepR;
            if (walk.r >= walk.divisor && walk.divisor != 0) {
                walk.r -= walk.divisor;
                ++walk.q;
            }
        }
        if (empty || left > right)
            continue;
        // A row's values are the first vertex's values plus gradientY times the row's distance
        // from that vertex's y. The spans add gradientX times each pixel's distance in x.
        const auto dy = static_cast<float>(static_cast<double>(y) - y0);
        for (int k = 0; k < kVaryingCount; ++k)
            rowBase[k] = values[0][k] + gradientY[k] * dy;
        if (fastVariant >= 0)
            spans[fastVariant](context, fast, y, left, right, rowBase, gradientX);
        else
            span(context, y, left, right, rowBase, gradientX, x0);
    }
}

void SoftRasteriser::DrawLine(const RasterState& state, const RasterVertex& a, const RasterVertex& b) {
    Context context;
    // Lines skip fill modes, culling and the fast road, and shade each pixel through
    // kPixelFunctions.
    if (!MakeContext(state, context) || !Finite(a) || !Finite(b))
        return;
    const RasterVertex* v[2] = {&a, &b};
    float q[2];
    PerspectiveWeights(state, v, 2, q);
    float values[2][kVaryingCount];
    const bool flat = state.shadeMode == D3DSHADE_FLAT;
    for (int i = 0; i < 2; ++i)
        VertexValues(*v[i], q[i], flat ? a.diffuse : v[i]->diffuse, flat ? a.specular : v[i]->specular,
                     values[i]);

    // Steps one pixel along the major axis over the half-open span from the first end to the
    // second, taking the pixel whose centre is nearest the line on the minor axis.
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const double major0 = xMajor ? a.x : a.y;
    const double major1 = xMajor ? b.x : b.y;
    const double minor0 = xMajor ? a.y : a.x;
    const double length = major1 - major0;
    if (length == 0.0)
        return;
    const double slope = (xMajor ? dy : dx) / length;
    const int64_t limit = xMajor ? state.target.width : state.target.height;
    int64_t first;
    int64_t last;
    // The major-axis pixels are those whose centre lies in [major0, major1) going forward, or in
    // (major1, major0] going backward. From 2.5 to 6.0 that is pixels 3 to 5; from 6.0 back to 2.5
    // it is pixels 3 to 6.
    if (length > 0) {
        first = static_cast<int64_t>(std::ceil(major0));
        last = static_cast<int64_t>(std::ceil(major1)) - 1;
    } else {
        first = static_cast<int64_t>(std::floor(major1)) + 1;
        last = static_cast<int64_t>(std::floor(major0));
    }
    // Only the major axis is clipped here. The minor coordinate is checked pixel by pixel below.
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, limit - 1);
    const PixelFunction shade = kPixelFunctions[ShadeFlags(context)];
    float pixel[kVaryingCount];
    for (int64_t m = first; m <= last; ++m) {
        const double t = (static_cast<double>(m) - major0) / length;
        // The minor coordinate rounds half up, so a centre distance of exactly 0.5 takes the
        // higher pixel.
        const double minor = std::floor(minor0 + slope * (static_cast<double>(m) - major0) + 0.5);
        const int64_t x = xMajor ? m : static_cast<int64_t>(minor);
        const int64_t y = xMajor ? static_cast<int64_t>(minor) : m;
        if (x < 0 || y < 0 || x >= static_cast<int64_t>(state.target.width) ||
            y >= static_cast<int64_t>(state.target.height))
            continue;
        const auto tf = static_cast<float>(t);
        for (int k = 0; k < kVaryingCount; ++k)
            pixel[k] = values[0][k] + (values[1][k] - values[0][k]) * tf;
        shade(context, x, y, pixel);
    }
}

void SoftRasteriser::DrawPoint(const RasterState& state, const RasterVertex& a) {
    Context context;
    if (!MakeContext(state, context) || !Finite(a))
        return;
    // Rounds half up: x = 3.5 lands on pixel 4 and 3.49 on pixel 3. The values take q = 1, so
    // there is no perspective weight.
    const double x = std::floor(static_cast<double>(a.x) + 0.5);
    const double y = std::floor(static_cast<double>(a.y) + 0.5);
    // The test is made in double before conversion, so a position outside the target never reaches
    // the integer casts.
    if (x < 0 || y < 0 || x >= state.target.width || y >= state.target.height)
        return;
    float values[kVaryingCount];
    VertexValues(a, 1.0f, a.diffuse, a.specular, values);
    kPixelFunctions[ShadeFlags(context)](context, static_cast<int64_t>(x), static_cast<int64_t>(y), values);
}

// Each call returns a new rasteriser. The layout cache belongs to the thread, not to the
// rasteriser.
std::unique_ptr<Rasteriser> MakeSoftRasteriser() {
    return std::make_unique<SoftRasteriser>();
}

} // namespace qvdirectx

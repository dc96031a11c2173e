/*
 * Holds plain records and constexpr numbers that the interface calls take and return, so values
 * set on the device, viewport or textures are compared and switched on by name. The render,
 * texture-stage and light state identifiers are indices kept below the count constants beside
 * them. The mode, operation and factor values are what those states hold, and they are compared
 * whole. The argument modifiers, vertex format bits, and draw, clear and capability flags are
 * separate bits, combined with OR and tested with AND.
 */
#pragma once

#include <cstdint>

// The Direct3D 6 records and values of the stand-in's device, viewport and textures, as far as
// the back end uses them.

using D3DCOLOR = uint32_t;

// Holds two corner points of a rectangle in integer coordinates; Clear2 takes an array of these
// with a count.
struct D3DRECT {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};

struct D3DVIEWPORT2 {
    // kSize is the byte size of the eleven 4-byte fields below, 11 × 4 = 44. dwSize starts at 0,
    // so a default-built record does not carry that size.
    static constexpr uint32_t kSize = 44;
    uint32_t dwSize = 0;
    uint32_t dwX = 0;
    uint32_t dwY = 0;
    uint32_t dwWidth = 0;
    uint32_t dwHeight = 0;
    float dvClipX = 0.0f;
    float dvClipY = 0.0f;
    float dvClipWidth = 0.0f;
    float dvClipHeight = 0.0f;
    float dvMinZ = 0.0f;
    // With dvMinZ at 0, a default viewport spans the depth range 0 to 1.
    float dvMaxZ = 1.0f;
};

// Render states.
constexpr uint32_t D3DRENDERSTATE_ANTIALIAS = 2;
constexpr uint32_t D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4;
constexpr uint32_t D3DRENDERSTATE_ZENABLE = 7;
constexpr uint32_t D3DRENDERSTATE_FILLMODE = 8;
constexpr uint32_t D3DRENDERSTATE_SHADEMODE = 9;
constexpr uint32_t D3DRENDERSTATE_ZWRITEENABLE = 14;
constexpr uint32_t D3DRENDERSTATE_SRCBLEND = 19;
constexpr uint32_t D3DRENDERSTATE_DESTBLEND = 20;
constexpr uint32_t D3DRENDERSTATE_CULLMODE = 22;
constexpr uint32_t D3DRENDERSTATE_ZFUNC = 23;
constexpr uint32_t D3DRENDERSTATE_DITHERENABLE = 26;
constexpr uint32_t D3DRENDERSTATE_ALPHABLENDENABLE = 27;
constexpr uint32_t D3DRENDERSTATE_FOGENABLE = 28;
constexpr uint32_t D3DRENDERSTATE_SPECULARENABLE = 29;
constexpr uint32_t D3DRENDERSTATE_FOGCOLOR = 34;
constexpr uint32_t D3DRENDERSTATE_FOGTABLEMODE = 35;
constexpr uint32_t D3DRENDERSTATE_FOGTABLESTART = 36;
constexpr uint32_t D3DRENDERSTATE_FOGTABLEEND = 37;
constexpr uint32_t D3DRENDERSTATE_FOGTABLEDENSITY = 38;
constexpr uint32_t D3DRENDERSTATE_COLORKEYENABLE = 41;
constexpr uint32_t D3DRENDERSTATE_ZBIAS = 47;
// The highest render state named here is 60, well below the kRenderStateCount bound of 256.
constexpr uint32_t D3DRENDERSTATE_TEXTUREFACTOR = 60;
// Render states are numbered below this.
constexpr uint32_t kRenderStateCount = 256;

// Texture-stage states; stages are numbered below kTextureStageCount.
constexpr uint32_t D3DTSS_COLOROP = 1;
constexpr uint32_t D3DTSS_COLORARG1 = 2;
constexpr uint32_t D3DTSS_COLORARG2 = 3;
constexpr uint32_t D3DTSS_ALPHAOP = 4;
constexpr uint32_t D3DTSS_ALPHAARG1 = 5;
constexpr uint32_t D3DTSS_ALPHAARG2 = 6;
constexpr uint32_t D3DTSS_ADDRESS = 12;
constexpr uint32_t D3DTSS_ADDRESSU = 13;
constexpr uint32_t D3DTSS_ADDRESSV = 14;
constexpr uint32_t D3DTSS_MAGFILTER = 16;
constexpr uint32_t D3DTSS_MINFILTER = 17;
constexpr uint32_t D3DTSS_MIPFILTER = 18;
// Every stage state named above, up to D3DTSS_MIPFILTER at 18, lies below this bound of 32.
constexpr uint32_t kTextureStageStateCount = 32;
constexpr uint32_t kTextureStageCount = 8;

// Light states.
constexpr uint32_t D3DLIGHTSTATE_FOGMODE = 4;
constexpr uint32_t kLightStateCount = 16;

// Texture operations and arguments.
constexpr uint32_t D3DTOP_DISABLE = 1;
constexpr uint32_t D3DTOP_SELECTARG1 = 2;
constexpr uint32_t D3DTOP_SELECTARG2 = 3;
constexpr uint32_t D3DTOP_MODULATE = 4;
constexpr uint32_t D3DTOP_MODULATE2X = 5;
constexpr uint32_t D3DTOP_MODULATE4X = 6;
constexpr uint32_t D3DTOP_ADD = 7;
constexpr uint32_t D3DTOP_ADDSIGNED = 8;
constexpr uint32_t D3DTOP_ADDSIGNED2X = 9;
constexpr uint32_t D3DTOP_SUBTRACT = 10;
constexpr uint32_t D3DTOP_ADDSMOOTH = 11;
constexpr uint32_t D3DTOP_BLENDDIFFUSEALPHA = 12;
constexpr uint32_t D3DTOP_BLENDTEXTUREALPHA = 13;
constexpr uint32_t D3DTOP_BLENDFACTORALPHA = 14;
// The numbering goes from 14 straight to 16, so the operations are not a dense range.
constexpr uint32_t D3DTOP_BLENDCURRENTALPHA = 16;
// The low four bits choose the source, 0 to 4 below. COMPLEMENT and ALPHAREPLICATE lie above the
// mask and are ORed on as modifiers, so D3DTA_TEXTURE | D3DTA_COMPLEMENT is 0x12, which masks back
// to 2.
constexpr uint32_t D3DTA_SELECTMASK = 0xF;
constexpr uint32_t D3DTA_DIFFUSE = 0;
constexpr uint32_t D3DTA_CURRENT = 1;
constexpr uint32_t D3DTA_TEXTURE = 2;
constexpr uint32_t D3DTA_TFACTOR = 3;
constexpr uint32_t D3DTA_SPECULAR = 4;
constexpr uint32_t D3DTA_COMPLEMENT = 0x10;
constexpr uint32_t D3DTA_ALPHAREPLICATE = 0x20;

// Texture addressing and filtering.
constexpr uint32_t D3DTADDRESS_WRAP = 1;
constexpr uint32_t D3DTADDRESS_MIRROR = 2;
constexpr uint32_t D3DTADDRESS_CLAMP = 3;
constexpr uint32_t D3DTADDRESS_BORDER = 4;
// The magnification and minification filters share the values 1 and 2. The mip filter starts with
// NONE at 1, so its point is 2 and its linear is 3, and the groups cannot be swapped.
constexpr uint32_t D3DTFG_POINT = 1;
constexpr uint32_t D3DTFG_LINEAR = 2;
constexpr uint32_t D3DTFN_POINT = 1;
constexpr uint32_t D3DTFN_LINEAR = 2;
constexpr uint32_t D3DTFP_NONE = 1;
constexpr uint32_t D3DTFP_POINT = 2;
constexpr uint32_t D3DTFP_LINEAR = 3;

// Blend factors.
constexpr uint32_t D3DBLEND_ZERO = 1;
constexpr uint32_t D3DBLEND_ONE = 2;
constexpr uint32_t D3DBLEND_SRCCOLOR = 3;
constexpr uint32_t D3DBLEND_INVSRCCOLOR = 4;
constexpr uint32_t D3DBLEND_SRCALPHA = 5;
constexpr uint32_t D3DBLEND_INVSRCALPHA = 6;
constexpr uint32_t D3DBLEND_DESTALPHA = 7;
constexpr uint32_t D3DBLEND_INVDESTALPHA = 8;
constexpr uint32_t D3DBLEND_DESTCOLOR = 9;
constexpr uint32_t D3DBLEND_INVDESTCOLOR = 10;
constexpr uint32_t D3DBLEND_SRCALPHASAT = 11;
constexpr uint32_t D3DBLEND_BOTHSRCALPHA = 12;
constexpr uint32_t D3DBLEND_BOTHINVSRCALPHA = 13;

// Compare functions.
constexpr uint32_t D3DCMP_NEVER = 1;
constexpr uint32_t D3DCMP_LESS = 2;
constexpr uint32_t D3DCMP_EQUAL = 3;
constexpr uint32_t D3DCMP_LESSEQUAL = 4;
constexpr uint32_t D3DCMP_GREATER = 5;
constexpr uint32_t D3DCMP_NOTEQUAL = 6;
constexpr uint32_t D3DCMP_GREATEREQUAL = 7;
constexpr uint32_t D3DCMP_ALWAYS = 8;

// Fog, shading, fill, cull and anti-alias modes.
constexpr uint32_t D3DFOG_NONE = 0;
// Fog modes start at 0, unlike the shade, fill and cull values, which begin at 1, so a fog mode of
// 0 is NONE.
constexpr uint32_t D3DFOG_EXP = 1;
constexpr uint32_t D3DFOG_EXP2 = 2;
constexpr uint32_t D3DFOG_LINEAR = 3;
constexpr uint32_t D3DSHADE_FLAT = 1;
constexpr uint32_t D3DSHADE_GOURAUD = 2;
constexpr uint32_t D3DFILL_POINT = 1;
constexpr uint32_t D3DFILL_WIREFRAME = 2;
constexpr uint32_t D3DFILL_SOLID = 3;
constexpr uint32_t D3DCULL_NONE = 1;
constexpr uint32_t D3DCULL_CW = 2;
constexpr uint32_t D3DCULL_CCW = 3;
// As with fog, a value of 0 here is NONE.
constexpr uint32_t D3DANTIALIAS_NONE = 0;
constexpr uint32_t D3DANTIALIAS_SORTDEPENDENT = 1;

// Primitive types, vertex formats and draw flags.
constexpr uint32_t D3DPT_POINTLIST = 1;
constexpr uint32_t D3DPT_LINELIST = 2;
constexpr uint32_t D3DPT_LINESTRIP = 3;
constexpr uint32_t D3DPT_TRIANGLELIST = 4;
// XYZRHW lies inside the position mask 0xE, so a format's position type is read as format &
// D3DFVF_POSITION_MASK.
constexpr uint32_t D3DFVF_XYZRHW = 0x4;
constexpr uint32_t D3DFVF_POSITION_MASK = 0xE;
constexpr uint32_t D3DFVF_DIFFUSE = 0x40;
constexpr uint32_t D3DFVF_SPECULAR = 0x80;
// The texture coordinate count sits in bits 8 to 11. For a format of 0x4 | 0x40 | 0x100 = 0x144,
// (0x144 & 0xF00) >> 8 gives 1 coordinate set.
constexpr uint32_t D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr uint32_t D3DFVF_TEXCOUNT_SHIFT = 8;
// The draw flags are distinct bits and may be ORed together.
constexpr uint32_t D3DDP_DONOTCLIP = 0x4;
constexpr uint32_t D3DDP_DONOTUPDATEEXTENTS = 0x8;
constexpr uint32_t D3DDP_DONOTLIGHT = 0x10;

// Clear flags.
constexpr uint32_t D3DCLEAR_TARGET = 0x1;
// The flags combine, so TARGET | ZBUFFER = 0x3 clears both the render target and the z-buffer.
constexpr uint32_t D3DCLEAR_ZBUFFER = 0x2;

// Device capabilities read by the back end.
constexpr uint32_t D3DDEVCAPS_SEPARATETEXTUREMEMORIES = 0x4000;
constexpr uint32_t D3DPRASTERCAPS_FOGTABLE = 0x100;
// Each filter capability is its own bit, from 0x1 to 0x20, so a caps word is tested with AND for
// each filter.
constexpr uint32_t D3DPTFILTERCAPS_NEAREST = 0x1;
constexpr uint32_t D3DPTFILTERCAPS_LINEAR = 0x2;
constexpr uint32_t D3DPTFILTERCAPS_MIPNEAREST = 0x4;
constexpr uint32_t D3DPTFILTERCAPS_MIPLINEAR = 0x8;
constexpr uint32_t D3DPTFILTERCAPS_LINEARMIPNEAREST = 0x10;
constexpr uint32_t D3DPTFILTERCAPS_LINEARMIPLINEAR = 0x20;

/*
 * Defines HRESULT as a signed 32-bit integer and names the DirectDraw and Direct3D result codes,
 * so that callers compare a result against a named constant and test success by its sign. Most
 * codes come from dxresult::Make, which adds a small code number to one base, so each name is read
 * as that number. Five names reuse general COM values instead. DD_OK and D3D_OK are zero and count
 * as success. Every other named code has its top bit set, so FAILED holds for it.
 */
#pragma once

#include <cstdint>

// Result codes of the DirectDraw and Direct3D stand-in, with the values the back end tests and
// names. Failures are negative; the facility of both APIs is 0x876.
using HRESULT = int32_t;

namespace dxresult {

// Adds the code number to a base whose top bit is set, then casts to the signed type, so every
// result is negative. For example, Make(5) gives 0x88760005, which becomes a negative HRESULT. The
// number stays in the low 16 bits only while it is below 0x10000; the largest used here, 2090,
// fits well inside that.
constexpr HRESULT Make(uint32_t code) {
    return static_cast<HRESULT>(0x88760000u + code);
}

} // namespace dxresult

// Both success values are zero, so an equality test against either name accepts the same results,
// and SUCCEEDED holds for both.
constexpr HRESULT DD_OK = 0;
constexpr HRESULT D3D_OK = 0;
// Four DirectDraw codes are the general COM codes.
constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DDERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
// E_NOINTERFACE, like the four values above it, is a general value rather than a Make value. A
// test of the high bits alone would not class these five with the others, but FAILED still treats
// each as a failure, since each has its top bit set.
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

// The DirectDraw numbers all lie below 700 and the Direct3D ones start at 700, so the two families
// share one Make range without colliding. No two names may share a number, since callers tell
// results apart with ==.
constexpr HRESULT DDERR_ALREADYINITIALIZED = dxresult::Make(5);
constexpr HRESULT DDERR_CANNOTATTACHSURFACE = dxresult::Make(10);
constexpr HRESULT DDERR_CANNOTDETACHSURFACE = dxresult::Make(20);
constexpr HRESULT DDERR_CURRENTLYNOTAVAIL = dxresult::Make(40);
constexpr HRESULT DDERR_EXCEPTION = dxresult::Make(55);
constexpr HRESULT DDERR_HEIGHTALIGN = dxresult::Make(90);
constexpr HRESULT DDERR_INCOMPATIBLEPRIMARY = dxresult::Make(95);
constexpr HRESULT DDERR_INVALIDCAPS = dxresult::Make(100);
constexpr HRESULT DDERR_INVALIDCLIPLIST = dxresult::Make(110);
constexpr HRESULT DDERR_INVALIDMODE = dxresult::Make(120);
constexpr HRESULT DDERR_INVALIDOBJECT = dxresult::Make(130);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = dxresult::Make(145);
constexpr HRESULT DDERR_INVALIDRECT = dxresult::Make(150);
constexpr HRESULT DDERR_LOCKEDSURFACES = dxresult::Make(160);
constexpr HRESULT DDERR_NO3D = dxresult::Make(170);
constexpr HRESULT DDERR_NOALPHAHW = dxresult::Make(180);
constexpr HRESULT DDERR_NOCLIPLIST = dxresult::Make(205);
constexpr HRESULT DDERR_NOCOLORCONVHW = dxresult::Make(210);
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = dxresult::Make(212);
constexpr HRESULT DDERR_NOCOLORKEY = dxresult::Make(215);
constexpr HRESULT DDERR_NOCOLORKEYHW = dxresult::Make(220);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = dxresult::Make(225);
constexpr HRESULT DDERR_NOFLIPHW = dxresult::Make(230);
constexpr HRESULT DDERR_NOGDI = dxresult::Make(240);
constexpr HRESULT DDERR_NOMIRRORHW = dxresult::Make(250);
constexpr HRESULT DDERR_NOTFOUND = dxresult::Make(255);
constexpr HRESULT DDERR_NOOVERLAYHW = dxresult::Make(260);
constexpr HRESULT DDERR_NORASTEROPHW = dxresult::Make(280);
constexpr HRESULT DDERR_NOROTATIONHW = dxresult::Make(290);
constexpr HRESULT DDERR_NOSTRETCHHW = dxresult::Make(310);
constexpr HRESULT DDERR_NOT4BITCOLOR = dxresult::Make(316);
constexpr HRESULT DDERR_NOT4BITCOLORINDEX = dxresult::Make(317);
constexpr HRESULT DDERR_NOT8BITCOLOR = dxresult::Make(320);
constexpr HRESULT DDERR_NOTEXTUREHW = dxresult::Make(330);
constexpr HRESULT DDERR_NOVSYNCHW = dxresult::Make(335);
constexpr HRESULT DDERR_NOZBUFFERHW = dxresult::Make(340);
constexpr HRESULT DDERR_NOZOVERLAYHW = dxresult::Make(350);
constexpr HRESULT DDERR_OUTOFCAPS = dxresult::Make(360);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = dxresult::Make(380);
constexpr HRESULT DDERR_OVERLAYCANTCLIP = dxresult::Make(382);
constexpr HRESULT DDERR_OVERLAYCOLORKEYONLYONEACTIVE = dxresult::Make(384);
constexpr HRESULT DDERR_PALETTEBUSY = dxresult::Make(387);
constexpr HRESULT DDERR_COLORKEYNOTSET = dxresult::Make(400);
constexpr HRESULT DDERR_SURFACEALREADYATTACHED = dxresult::Make(410);
constexpr HRESULT DDERR_SURFACEALREADYDEPENDENT = dxresult::Make(420);
constexpr HRESULT DDERR_SURFACEBUSY = dxresult::Make(430);
constexpr HRESULT DDERR_SURFACEISOBSCURED = dxresult::Make(440);
constexpr HRESULT DDERR_SURFACELOST = dxresult::Make(450);
constexpr HRESULT DDERR_SURFACENOTATTACHED = dxresult::Make(460);
constexpr HRESULT DDERR_TOOBIGHEIGHT = dxresult::Make(470);
constexpr HRESULT DDERR_TOOBIGSIZE = dxresult::Make(480);
constexpr HRESULT DDERR_TOOBIGWIDTH = dxresult::Make(490);
constexpr HRESULT DDERR_UNSUPPORTEDFORMAT = dxresult::Make(510);
constexpr HRESULT DDERR_UNSUPPORTEDMASK = dxresult::Make(520);
constexpr HRESULT DDERR_VERTICALBLANKINPROGRESS = dxresult::Make(537);
constexpr HRESULT DDERR_WASSTILLDRAWING = dxresult::Make(540);
constexpr HRESULT DDERR_XALIGN = dxresult::Make(560);
constexpr HRESULT DDERR_INVALIDDIRECTDRAWGUID = dxresult::Make(561);
constexpr HRESULT DDERR_DIRECTDRAWALREADYCREATED = dxresult::Make(562);
constexpr HRESULT DDERR_NODIRECTDRAWHW = dxresult::Make(563);
constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = dxresult::Make(564);
constexpr HRESULT DDERR_NOEMULATION = dxresult::Make(565);
constexpr HRESULT DDERR_REGIONTOOSMALL = dxresult::Make(566);
constexpr HRESULT DDERR_CLIPPERISUSINGHWND = dxresult::Make(567);
constexpr HRESULT DDERR_NOCLIPPERATTACHED = dxresult::Make(568);
constexpr HRESULT DDERR_NOHWND = dxresult::Make(569);
constexpr HRESULT DDERR_HWNDSUBCLASSED = dxresult::Make(570);
constexpr HRESULT DDERR_HWNDALREADYSET = dxresult::Make(571);
constexpr HRESULT DDERR_NOPALETTEATTACHED = dxresult::Make(572);
constexpr HRESULT DDERR_NOPALETTEHW = dxresult::Make(573);
constexpr HRESULT DDERR_BLTFASTCANTCLIP = dxresult::Make(574);
constexpr HRESULT DDERR_NOBLTHW = dxresult::Make(575);
constexpr HRESULT DDERR_NODDROPSHW = dxresult::Make(576);
constexpr HRESULT DDERR_OVERLAYNOTVISIBLE = dxresult::Make(577);
constexpr HRESULT DDERR_NOOVERLAYDEST = dxresult::Make(578);
constexpr HRESULT DDERR_INVALIDPOSITION = dxresult::Make(579);
constexpr HRESULT DDERR_NOTAOVERLAYSURFACE = dxresult::Make(580);
constexpr HRESULT DDERR_EXCLUSIVEMODEALREADYSET = dxresult::Make(581);
constexpr HRESULT DDERR_NOTFLIPPABLE = dxresult::Make(582);
constexpr HRESULT DDERR_CANTDUPLICATE = dxresult::Make(583);
constexpr HRESULT DDERR_NOTLOCKED = dxresult::Make(584);
constexpr HRESULT DDERR_CANTCREATEDC = dxresult::Make(585);
constexpr HRESULT DDERR_NODC = dxresult::Make(586);
constexpr HRESULT DDERR_WRONGMODE = dxresult::Make(587);
constexpr HRESULT DDERR_IMPLICITLYCREATED = dxresult::Make(588);
constexpr HRESULT DDERR_NOTPALETTIZED = dxresult::Make(589);

// The Direct3D numbering has gaps that no name here fills, such as 726, 733 and 2080, so a result
// with one of those numbers matches none of these constants.
constexpr HRESULT D3DERR_BADMAJORVERSION = dxresult::Make(700);
constexpr HRESULT D3DERR_BADMINORVERSION = dxresult::Make(701);
constexpr HRESULT D3DERR_EXECUTE_CREATE_FAILED = dxresult::Make(710);
constexpr HRESULT D3DERR_EXECUTE_DESTROY_FAILED = dxresult::Make(711);
constexpr HRESULT D3DERR_EXECUTE_LOCK_FAILED = dxresult::Make(712);
constexpr HRESULT D3DERR_EXECUTE_UNLOCK_FAILED = dxresult::Make(713);
constexpr HRESULT D3DERR_EXECUTE_LOCKED = dxresult::Make(714);
constexpr HRESULT D3DERR_EXECUTE_NOT_LOCKED = dxresult::Make(715);
constexpr HRESULT D3DERR_EXECUTE_FAILED = dxresult::Make(716);
constexpr HRESULT D3DERR_EXECUTE_CLIPPED_FAILED = dxresult::Make(717);
constexpr HRESULT D3DERR_TEXTURE_NO_SUPPORT = dxresult::Make(720);
constexpr HRESULT D3DERR_TEXTURE_CREATE_FAILED = dxresult::Make(721);
constexpr HRESULT D3DERR_TEXTURE_DESTROY_FAILED = dxresult::Make(722);
constexpr HRESULT D3DERR_TEXTURE_LOCK_FAILED = dxresult::Make(723);
constexpr HRESULT D3DERR_TEXTURE_UNLOCK_FAILED = dxresult::Make(724);
constexpr HRESULT D3DERR_TEXTURE_LOAD_FAILED = dxresult::Make(725);
constexpr HRESULT D3DERR_TEXTURELOCKED = dxresult::Make(727);
constexpr HRESULT D3DERR_TEXTURE_NOT_LOCKED = dxresult::Make(728);
constexpr HRESULT D3DERR_MATRIX_CREATE_FAILED = dxresult::Make(730);
constexpr HRESULT D3DERR_MATRIX_DESTROY_FAILED = dxresult::Make(731);
constexpr HRESULT D3DERR_MATRIX_SETDATA_FAILED = dxresult::Make(732);
constexpr HRESULT D3DERR_SETVIEWPORTDATA_FAILED = dxresult::Make(734);
constexpr HRESULT D3DERR_MATERIAL_CREATE_FAILED = dxresult::Make(740);
constexpr HRESULT D3DERR_MATERIAL_DESTROY_FAILED = dxresult::Make(741);
constexpr HRESULT D3DERR_MATERIAL_SETDATA_FAILED = dxresult::Make(742);
constexpr HRESULT D3DERR_LIGHT_SET_FAILED = dxresult::Make(750);
constexpr HRESULT D3DERR_SCENE_IN_SCENE = dxresult::Make(760);
constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = dxresult::Make(761);
constexpr HRESULT D3DERR_SCENE_BEGIN_FAILED = dxresult::Make(762);
constexpr HRESULT D3DERR_SCENE_END_FAILED = dxresult::Make(763);
// The numbering jumps here, so the Direct3D codes form two blocks: 700 to 763 and 2050 to 2090.
constexpr HRESULT D3DERR_COLORKEYATTACHED = dxresult::Make(2050);
constexpr HRESULT D3DERR_VERTEXBUFFEROPTIMIZED = dxresult::Make(2060);
constexpr HRESULT D3DERR_VBUF_CREATE_FAILED = dxresult::Make(2061);
constexpr HRESULT D3DERR_VERTEXBUFFERLOCKED = dxresult::Make(2062);
constexpr HRESULT D3DERR_ZBUFFER_NOTPRESENT = dxresult::Make(2070);
constexpr HRESULT D3DERR_STENCILBUFFER_NOTPRESENT = dxresult::Make(2071);
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = dxresult::Make(2072);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = dxresult::Make(2073);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = dxresult::Make(2074);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = dxresult::Make(2075);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = dxresult::Make(2076);
constexpr HRESULT D3DERR_TOOMANYOPERATIONS = dxresult::Make(2077);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = dxresult::Make(2078);
constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = dxresult::Make(2079);
constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = dxresult::Make(2081);
constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = dxresult::Make(2082);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = dxresult::Make(2086);
constexpr HRESULT D3DERR_TOOMANYPRIMITIVES = dxresult::Make(2088);
constexpr HRESULT D3DERR_INVALIDMATRIX = dxresult::Make(2089);
constexpr HRESULT D3DERR_TOOMANYVERTICES = dxresult::Make(2090);

// Only the sign decides. Every negative value fails, and zero or any positive value counts as
// success, even one that matches no name here.
inline bool FAILED(HRESULT result) {
    return result < 0;
}
// The exact complement of FAILED: a value succeeds precisely when it does not fail, so no result
// is both or neither.
inline bool SUCCEEDED(HRESULT result) {
    return result >= 0;
}

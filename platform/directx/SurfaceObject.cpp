// Surfaces, clippers and palettes of the stand-in: plain memory in the surface's own pixel format.
#include <algorithm>
#include <bit>
#include <cstring>
#include <cwchar>
#include <new>
#include <set>
#include <vector>

#include "platform/directx/StandInInternal.h"

namespace qvdirectx {
namespace {

using detail::TakeFailure;

// Holds only the window handed to SetHWnd, as a plain pointer with no reference taken;
// QueryInterface answers E_NOINTERFACE for every id and clears out when it is given.
class ClipperObject final : public detail::Counted<IDirectDrawClipper> {
public:
    HRESULT QueryInterface(const GUID&, void** out) override {
        if (out != nullptr)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    // The flags are ignored, and any window, null included, replaces the one stored before.
    HRESULT SetHWnd(uint32_t, qvplatform::Window* window) override {
        mWindow = window;
        return DD_OK;
    }
    HRESULT GetHWnd(qvplatform::Window** window) override {
        if (window == nullptr)
            return DDERR_INVALIDPARAMS;
        *window = mWindow;
        return DD_OK;
    }

private:
    qvplatform::Window* mWindow = nullptr;
};

// Keeps a fixed number of entries chosen at creation (CreatePalette asks for 256 or 16);
// std::vector value-initialises them until SetEntries fills them.
class PaletteObject final : public detail::Counted<IDirectDrawPalette> {
public:
    explicit PaletteObject(uint32_t count) : mEntries(count) {}
    HRESULT QueryInterface(const GUID&, void** out) override {
        if (out != nullptr)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    // The flags are ignored; count entries starting at first are copied out, and a count of 0
    // copies nothing and succeeds.
    HRESULT GetEntries(uint32_t, uint32_t first, uint32_t count, PALETTEENTRY* entries) override {
        if (entries == nullptr || !InRange(first, count))
            return DDERR_INVALIDPARAMS;
        std::copy_n(mEntries.begin() + first, count, entries);
        return DD_OK;
    }
    HRESULT SetEntries(uint32_t, uint32_t first, uint32_t count, const PALETTEENTRY* entries) override {
        if (entries == nullptr || !InRange(first, count))
            return DDERR_INVALIDPARAMS;
        std::copy_n(entries, count, mEntries.begin() + first);
        return DD_OK;
    }

private:
    // Written as a subtraction so first + count cannot wrap: with 256 entries, first 250 and count
    // 6 pass, count 7 fails, and first 300 fails the first test before the subtraction runs.
    bool InRange(uint32_t first, uint32_t count) const {
        return first <= mEntries.size() && count <= mEntries.size() - first;
    }
    std::vector<PALETTEENTRY> mEntries;
};

class SurfaceObject;
// Every SurfaceObject alive is in this set: the constructor adds it and the destructor removes it,
// so LoseAllSurfaces reaches back buffers and z-buffers as well as chains. The function-local
// static exists before the first surface is made.
std::set<SurfaceObject*>& LiveSurfaces() {
    static std::set<SurfaceObject*> surfaces;
    return surfaces;
}

// Rectangles are checked in 64 bits so that no sum of outside values wraps.
struct Area {
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
    int64_t Width() const { return right - left; }
    int64_t Height() const { return bottom - top; }
    // Zero and negative extents both count as empty, so a rectangle given with right below left is
    // refused rather than flipped; for example left 10, right 10 is empty.
    bool Empty() const { return right <= left || bottom <= top; }
};

// Each RECT edge is widened to 64 bits before any arithmetic is done on it.
Area ToArea(const RECT& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// The texture interface of a surface: one object with the surface, sharing its count.
class TextureFaceOf final : public IDirect3DTexture2 {
public:
    // Has no count of its own: it is a member of its SurfaceObject and forwards AddRef, Release
    // and QueryInterface to it, so the owner's lifetime always covers the face.
    explicit TextureFaceOf(SurfaceObject* owner) : mOwner(owner) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT Load(IDirect3DTexture2* source) override;
    SurfaceObject* Owner() const { return mOwner; }

private:
    SurfaceObject* mOwner;
};

// One level of a surface, with its pixels between two guard regions in mStorage. A mip chain hangs
// on mNextLevel and a flipping chain on mBackBuffer, and each surface holds a reference to the
// next one. Lock and GetDC share the single mLocked flag, so only one of them can be out at a
// time.
class SurfaceObject final : public detail::Counted<IDirectDrawSurface4> {
public:
    // The width and height are passed apart from the request because each mip level is smaller;
    // videoBytes is the charge the destructor gives back to the shared budget. The pitch rounds
    // up, so 3 pixels of 3 bytes (9 bytes) take a 12-byte row.
    SurfaceObject(const detail::SurfaceRequest& request, uint32_t width, uint32_t height,
                  std::shared_ptr<detail::VideoMemory> memory, uint32_t videoBytes)
        : mWidth(width), mHeight(height), mFormat(request.format), mCaps(request.caps),
          mBytesPerPixel(detail::BytesPerPixel(request.format)), mMemory(std::move(memory)),
          mVideoBytes(videoBytes) {
        // Rows start on 4-byte boundaries, as display memory lays them out.
        mPitch = (width * mBytesPerPixel + 3u) & ~3u;
        // The guard is rounded up to a multiple of 16 (1 becomes 16, 0 stays 0), so the pixels
        // start a multiple of 16 bytes past the start of the storage.
        mGuard = (Config().guardBytes + 15u) & ~15u;
        // The pixels start zeroed; only the two guard regions are filled with kGuardByte.
        mStorage.assign(size_t{mGuard} * 2 + size_t{mPitch} * height, 0);
        std::fill_n(mStorage.begin(), mGuard, kGuardByte);
        std::fill_n(mStorage.end() - mGuard, mGuard, kGuardByte);
        LiveSurfaces().insert(this);
    }
    // Gives the video-memory charge back to the shared budget, then drops every reference this
    // surface holds, so releasing the first level tears down the rest of the mip chain and the
    // flipping chain in turn.
    ~SurfaceObject() override {
        LiveSurfaces().erase(this);
        if (mMemory)
            mMemory->used -= mVideoBytes;
        if (mNextLevel != nullptr)
            mNextLevel->Release();
        if (mClipper != nullptr)
            mClipper->Release();
        if (mPalette != nullptr)
            mPalette->Release();
        if (mAttachedZ != nullptr)
            mAttachedZ->Release();
        if (mBackBuffer != nullptr)
            mBackBuffer->Release();
    }

    // Takes over the reference from CreateSurface's new; the destructor releases it.
    void SetNextLevel(SurfaceObject* next) { mNextLevel = next; }
    // The next surface of a flipping chain, whose reference this one holds.
    void SetBackBuffer(SurfaceObject* back) { mBackBuffer = back; }
    void SetLevelCount(uint32_t count) { mLevelCount = count; }

    // Marks this level and every later one, never earlier levels, back buffers or the attached
    // z-buffer; losing level 0 loses the whole mip chain.
    void Lose() {
        for (SurfaceObject* level = this; level != nullptr; level = level->mNextLevel)
            level->mLost = true;
    }
    // With a guard of 0 both ranges are empty, and std::all_of then gives true.
    bool GuardsIntact() const {
        return std::all_of(mStorage.begin(), mStorage.begin() + mGuard, IsGuard) &&
               std::all_of(mStorage.end() - mGuard, mStorage.end(), IsGuard);
    }

    // The surface interface is always given; the texture interface is given only to surfaces made
    // with DDSCAPS_TEXTURE, and FailCall("QueryTexture") can make it fail. Each success adds a
    // reference to the surface, which the face's Release takes back.
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (out == nullptr)
            return DDERR_INVALIDPARAMS;
        if (iid == IID_IDirectDrawSurface4) {
            AddRef();
            *out = static_cast<IDirectDrawSurface4*>(this);
            return DD_OK;
        }
        if (iid == IID_IDirect3DTexture2 && (mCaps & DDSCAPS_TEXTURE) != 0) {
            if (HRESULT failure = TakeFailure("QueryTexture")) {
                *out = nullptr;
                return failure;
            }
            AddRef();
            *out = static_cast<IDirect3DTexture2*>(&mTextureFace);
            return DD_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

    // Checks run in a fixed order: a FailCall result first, then lost, then locked, then the
    // effects structure, then the rectangles.
    HRESULT Blt(const RECT* destRect, IDirectDrawSurface4* source, const RECT* sourceRect, uint32_t flags,
                const DDBLTFX* fx) override {
        if (HRESULT failure = TakeFailure("Blt"))
            return failure;
        if (mLost)
            return DDERR_SURFACELOST;
        if (mLocked)
            return DDERR_SURFACEBUSY;
        // The effects structure is required for COLORFILL and DDFX alike, but only COLORFILL reads
        // it below.
        if ((flags & (DDBLT_COLORFILL | DDBLT_DDFX)) != 0 && (fx == nullptr || fx->dwSize != DDBLTFX::kSize))
            return DDERR_INVALIDPARAMS;
        const Area whole{0, 0, mWidth, mHeight};
        const Area dest = destRect != nullptr ? ToArea(*destRect) : whole;
        if (dest.Empty())
            return DDERR_INVALIDRECT;
        // A clipper keeps the blit inside the surface; without one the rectangle must fit.
        Area clipped = dest;
        // With a clipper the rectangle is cut to the surface: on a 100 x 50 surface,
        // (-10,-10,30,20) becomes (0,0,30,20). The full dest still sets the stretch, so the
        // visible part reads the source as it would have without clipping.
        if (mClipper != nullptr) {
            clipped = {std::max<int64_t>(dest.left, 0), std::max<int64_t>(dest.top, 0),
                       std::min<int64_t>(dest.right, mWidth), std::min<int64_t>(dest.bottom, mHeight)};
            // A rectangle wholly off the surface succeeds without writing anything, and the source
            // is never checked.
            if (clipped.Empty())
                return DD_OK;
        } else if (!Inside(dest, whole)) {
            return DDERR_INVALIDRECT;
        }

        // A colour fill ignores the source and its rectangle; Fill masks the colour to the pixel
        // size.
        if ((flags & DDBLT_COLORFILL) != 0) {
            Fill(clipped, fx->dwFillColor);
            return DD_OK;
        }
        SurfaceObject* src = nullptr;
        Area srcArea;
        if (HRESULT failure = TakeSource(source, sourceRect, src, srcArea); failure != DD_OK)
            return failure;
        // Copy gets dest, to work out the scale, and clipped, to limit what is written.
        return Copy(*src, srcArea, dest, clipped, (flags & DDBLT_KEYSRC) != 0, (flags & DDBLT_KEYDEST) != 0);
    }

    // The source of a blit and the rectangle read from it: a stand-in surface that is neither
    // lost nor locked by another, and a rectangle wholly inside it (the whole surface when none).
    HRESULT TakeSource(IDirectDrawSurface4* source, const RECT* sourceRect, SurfaceObject*& src, Area& area) {
        src = dynamic_cast<SurfaceObject*>(source);
        if (src == nullptr)
            return DDERR_INVALIDPARAMS;
        if (src->mLost)
            return DDERR_SURFACELOST;
        if (src->mLocked && src != this)
            return DDERR_SURFACEBUSY;
        // The source rectangle is never clipped: it must lie wholly inside the source surface.
        area = sourceRect != nullptr ? ToArea(*sourceRect) : Area{0, 0, src->mWidth, src->mHeight};
        if (area.Empty() || !Inside(area, Area{0, 0, src->mWidth, src->mHeight}))
            return DDERR_INVALIDRECT;
        return DD_OK;
    }

    // Copies without stretching, the destination having the source rectangle's size, and refuses
    // any surface that has a clipper attached.
    HRESULT BltFast(int32_t x, int32_t y, IDirectDrawSurface4* source, const RECT* sourceRect,
                    uint32_t flags) override {
        if (HRESULT failure = TakeFailure("BltFast"))
            return failure;
        if (mLost)
            return DDERR_SURFACELOST;
        if (mLocked)
            return DDERR_SURFACEBUSY;
        if (mClipper != nullptr)
            return DDERR_BLTFASTCANTCLIP;
        SurfaceObject* src = nullptr;
        Area srcArea;
        if (HRESULT failure = TakeSource(source, sourceRect, src, srcArea); failure != DD_OK)
            return failure;
        // The sum is done in 64 bits so that a huge x cannot wrap. For example x 90 with a 20-wide
        // source on a 100-wide surface gives right 110, which is refused.
        const Area dest{x, y, int64_t{x} + srcArea.Width(), int64_t{y} + srcArea.Height()};
        if (!Inside(dest, Area{0, 0, mWidth, mHeight}))
            return DDERR_INVALIDRECT;
        // There is nothing to clip here, so dest is passed as both the scaling and the clipped
        // area.
        return Copy(*src, srcArea, dest, dest, (flags & DDBLTFAST_SRCCOLORKEY) != 0,
                    (flags & DDBLTFAST_DESTCOLORKEY) != 0);
    }

    // The flags and the last argument are ignored. One lock at a time is allowed per surface,
    // whatever the rectangle, and Describe overwrites the caller's whole description.
    HRESULT Lock(const RECT* rect, DDSURFACEDESC2* desc, uint32_t, void*) override {
        if (HRESULT failure = TakeFailure("Lock"))
            return failure;
        if (desc == nullptr || desc->dwSize != DDSURFACEDESC2::kSize)
            return DDERR_INVALIDPARAMS;
        if (mLost)
            return DDERR_SURFACELOST;
        if (mLocked)
            return DDERR_SURFACEBUSY;
        const Area area = rect != nullptr ? ToArea(*rect) : Area{0, 0, mWidth, mHeight};
        if (area.Empty() || !Inside(area, Area{0, 0, mWidth, mHeight}))
            return DDERR_INVALIDRECT;
        Describe(*desc);
        desc->dwFlags |= DDSD_LPSURFACE;
        // Points at the rectangle's top-left pixel: with pitch 1280, 2-byte pixels and a rectangle
        // at (10,3), this is 3*1280 + 10*2 = 3860 bytes into the pixels. The reported pitch is the
        // whole surface's, so stepping rows works.
        desc->lpSurface = Bits() + area.top * mPitch + area.left * mBytesPerPixel;
        mLocked = true;
        return DD_OK;
    }

    // The rectangle is ignored. While a GetDC context is out this refuses, so ReleaseDC must end
    // that lock. A FailCall result leaves the surface locked.
    HRESULT Unlock(const RECT*) override {
        if (HRESULT failure = TakeFailure("Unlock"))
            return failure;
        if (!mLocked || mDcOut)
            return DDERR_NOTLOCKED;
        mLocked = false;
        return DD_OK;
    }

    // Clears the lost mark on this level and on the later ones; the pixels are kept as they were,
    // and back buffers are not reached.
    HRESULT Restore() override {
        if (HRESULT failure = TakeFailure("Restore"))
            return failure;
        for (SurfaceObject* level = this; level != nullptr; level = level->mNextLevel)
            level->mLost = false;
        return DD_OK;
    }

    // Has no FailCall hook, so it always reports the surface's actual state.
    HRESULT IsLost() override { return mLost ? DDERR_SURFACELOST : DD_OK; }

    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override {
        if (HRESULT failure = TakeFailure("GetSurfaceDesc"))
            return failure;
        if (desc == nullptr || desc->dwSize != DDSURFACEDESC2::kSize)
            return DDERR_INVALIDPARAMS;
        Describe(*desc);
        return DD_OK;
    }

    // Has no FailCall hook and answers for lost surfaces too.
    HRESULT GetPixelFormat(DDPIXELFORMAT* format) override {
        if (format == nullptr || format->dwSize != DDPIXELFORMAT::kSize)
            return DDERR_INVALIDPARAMS;
        *format = mFormat;
        return DD_OK;
    }

    // The flags must be exactly DDCKEY_SRCBLT or DDCKEY_DESTBLT, because KeySlot compares them for
    // equality; a null key clears the chosen key instead of setting it.
    HRESULT SetColorKey(uint32_t flags, const DDCOLORKEY* key) override {
        if (HRESULT failure = TakeFailure("SetColorKey"))
            return failure;
        if (mLost)
            return DDERR_SURFACELOST;
        DDCOLORKEY* slot = KeySlot(flags);
        // Looked up before the null check, but used only after KeySlot has accepted the same
        // flags.
        bool* set = KeySetSlot(flags);
        if (slot == nullptr)
            return DDERR_INVALIDPARAMS;
        if (key == nullptr) {
            *set = false;
            return DD_OK;
        }
        *slot = *key;
        *set = true;
        return DD_OK;
    }

    // Works on lost surfaces and has no FailCall hook; a key that was never set, or that was
    // cleared, gives DDERR_NOCOLORKEY.
    HRESULT GetColorKey(uint32_t flags, DDCOLORKEY* key) override {
        DDCOLORKEY* slot = KeySlot(flags);
        if (slot == nullptr || key == nullptr)
            return DDERR_INVALIDPARAMS;
        if (!*KeySetSlot(flags))
            return DDERR_NOCOLORKEY;
        *key = *slot;
        return DD_OK;
    }

    // When several capability bits are asked for, the z-buffer wins, then the back buffer, then
    // the next mip level. A surface given back carries a new reference for the caller.
    HRESULT GetAttachedSurface(const DDSCAPS2* caps, IDirectDrawSurface4** out) override {
        if (caps == nullptr || out == nullptr)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if ((caps->dwCaps & DDSCAPS_ZBUFFER) != 0) {
            if (mAttachedZ == nullptr)
                return DDERR_NOTFOUND;
            mAttachedZ->AddRef();
            *out = mAttachedZ;
            return DD_OK;
        }
        if ((caps->dwCaps & DDSCAPS_BACKBUFFER) != 0) {
            if (mBackBuffer == nullptr)
                return DDERR_NOTFOUND;
            mBackBuffer->AddRef();
            *out = mBackBuffer;
            return DD_OK;
        }
        // The next mip level is found only when MIPMAP is asked for; on the last level it is not
        // found.
        if ((caps->dwCaps & DDSCAPS_MIPMAP) == 0 || mNextLevel == nullptr)
            return DDERR_NOTFOUND;
        mNextLevel->AddRef();
        *out = mNextLevel;
        return DD_OK;
    }

    // AddRef runs before Release, so setting the clipper already attached cannot drop its count to
    // zero on the way; null detaches it.
    HRESULT SetClipper(IDirectDrawClipper* clipper) override {
        if (clipper != nullptr)
            clipper->AddRef();
        if (mClipper != nullptr)
            mClipper->Release();
        mClipper = clipper;
        return DD_OK;
    }

    // Only 8- or 4-bit palettised formats take a palette, but detaching with null works on any
    // format; the order of AddRef and Release has the same reason as in SetClipper.
    HRESULT SetPalette(IDirectDrawPalette* palette) override {
        if (palette != nullptr && (mFormat.dwFlags & (DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXED4)) == 0)
            return DDERR_NOTPALETTIZED;
        if (palette != nullptr)
            palette->AddRef();
        if (mPalette != nullptr)
            mPalette->Release();
        mPalette = palette;
        return DD_OK;
    }

    // Writes null when no palette is attached, and adds a reference only on success.
    HRESULT GetPalette(IDirectDrawPalette** palette) override {
        if (palette == nullptr)
            return DDERR_INVALIDPARAMS;
        *palette = mPalette;
        if (mPalette == nullptr)
            return DDERR_NOPALETTEATTACHED;
        mPalette->AddRef();
        return DD_OK;
    }

    // Counts as a lock of the whole surface: Lock, Blt and BltFast refuse while the context is
    // out, and Unlock cannot end it.
    HRESULT GetDC(HDC* dc) override {
        if (HRESULT failure = TakeFailure("GetDC"))
            return failure;
        if (dc == nullptr)
            return DDERR_INVALIDPARAMS;
        if (mLost)
            return DDERR_SURFACELOST;
        if (mLocked)
            return DDERR_SURFACEBUSY;
        // The handle is the address of this member, so it stays valid until the surface is
        // destroyed, and a second GetDC is refused until ReleaseDC.
        mContext = DeviceContext{Bits(), mWidth, mHeight, static_cast<int32_t>(mPitch), mFormat};
        mLocked = true;
        mDcOut = true;
        *dc = &mContext;
        return DD_OK;
    }

    // Only the exact handle given out is accepted; there is no FailCall hook.
    HRESULT ReleaseDC(HDC dc) override {
        if (!mDcOut || dc != &mContext)
            return DDERR_INVALIDPARAMS;
        mDcOut = false;
        mLocked = false;
        return DD_OK;
    }

    HRESULT AddAttachedSurface(IDirectDrawSurface4* surface) override {
        if (HRESULT failure = TakeFailure("AddAttachedSurface"))
            return failure;
        auto* z = dynamic_cast<SurfaceObject*>(surface);
        if (z == nullptr || z == this || (z->mCaps & DDSCAPS_ZBUFFER) == 0)
            return DDERR_CANNOTATTACHSURFACE;
        if (mAttachedZ != nullptr)
            return DDERR_SURFACEALREADYATTACHED;
        // The z-buffer must be at least as large in both sides: a 640 x 480 z-buffer on an 800 x
        // 600 target is refused, while a larger one is accepted.
        if (z->mWidth < mWidth || z->mHeight < mHeight)
            return DDERR_CANNOTATTACHSURFACE;
        z->AddRef();
        mAttachedZ = z;
        return DD_OK;
    }

    // The flags are ignored; a null surface detaches whichever z-buffer is attached, and any other
    // surface than the attached one is refused.
    HRESULT DeleteAttachedSurface(uint32_t, IDirectDrawSurface4* surface) override {
        if (mAttachedZ == nullptr || (surface != nullptr && surface != mAttachedZ))
            return DDERR_SURFACENOTATTACHED;
        mAttachedZ->Release();
        mAttachedZ = nullptr;
        return DD_OK;
    }

    // Gives the face without adding a reference.
    IDirect3DTexture2* TextureFace() { return &mTextureFace; }
    SurfaceObject* AttachedZ() const { return mAttachedZ; }

    // The pointer stays valid while the surface lives, since mStorage is never resized after
    // construction; the fields are copied now and do not follow later changes.
    detail::SurfaceMemory Memory() {
        detail::SurfaceMemory memory;
        memory.bits = Bits();
        memory.width = mWidth;
        memory.height = mHeight;
        memory.pitch = static_cast<int32_t>(mPitch);
        memory.format = mFormat;
        memory.lost = mLost;
        memory.keyed = mSourceKeySet;
        memory.key = mSourceKey;
        return memory;
    }

    // Copies the source's levels into this chain, level by level.
    HRESULT LoadFrom(SurfaceObject* source) {
        if (HRESULT failure = TakeFailure("Load"))
            return failure;
        if (source == nullptr)
            return DDERR_INVALIDPARAMS;
        if (mLost || source->mLost)
            return DDERR_SURFACELOST;
        if (source->mWidth != mWidth || source->mHeight != mHeight ||
            std::memcmp(&source->mFormat, &mFormat, sizeof(mFormat)) != 0)
            return D3DERR_TEXTURE_LOAD_FAILED;
        // Loading a texture into itself succeeds without copying, after the lost and size checks.
        if (source == this)
            return D3D_OK;
        SurfaceObject* to = this;
        for (SurfaceObject* from = source; from != nullptr && to != nullptr;
             from = from->mNextLevel, to = to->mNextLevel) {
            // Each row copies at most the destination pitch, and the loop stops at the shorter
            // level's height, so levels of different sizes in chains of different lengths never
            // write past the destination.
            const size_t rowBytes = size_t{from->mWidth} * from->mBytesPerPixel;
            for (uint32_t y = 0; y < from->mHeight && y < to->mHeight; ++y)
                std::memcpy(to->Bits() + size_t{y} * to->mPitch, from->Bits() + size_t{y} * from->mPitch,
                            std::min(rowBytes, size_t{to->mPitch}));
        }
        mSourceKey = source->mSourceKey;
        mSourceKeySet = source->mSourceKeySet;
        return D3D_OK;
    }

private:
    static bool IsGuard(uint8_t byte) { return byte == kGuardByte; }
    // The edges count as inside, so an area equal to the whole surface passes.
    static bool Inside(const Area& inner, const Area& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    }

    // Skips the front guard; everything that addresses pixels goes through here.
    uint8_t* Bits() { return mStorage.data() + mGuard; }
    // Does no bounds check: callers have checked their areas against the surface beforehand.
    uint8_t* PixelAt(int64_t x, int64_t y) { return Bits() + y * mPitch + x * mBytesPerPixel; }

    uint32_t Read(const uint8_t* p) const {
        uint32_t value = 0;
        std::memcpy(&value, p, mBytesPerPixel);
        return value;
    }
    void Write(uint8_t* p, uint32_t value) const { std::memcpy(p, &value, mBytesPerPixel); }

    // Compares for exact equality, so flags combining both keys, or with any other bit set, get
    // null.
    DDCOLORKEY* KeySlot(uint32_t flags) {
        if (flags == DDCKEY_SRCBLT)
            return &mSourceKey;
        if (flags == DDCKEY_DESTBLT)
            return &mDestKey;
        return nullptr;
    }
    bool* KeySetSlot(uint32_t flags) { return flags == DDCKEY_SRCBLT ? &mSourceKeySet : &mDestKeySet; }

    // Resets the whole description first. The mip count counts this level and the ones after it,
    // so level 2 of a 4-level chain reports 2. Only the source key is reported.
    void Describe(DDSURFACEDESC2& desc) const {
        desc = DDSURFACEDESC2{};
        desc.dwSize = DDSURFACEDESC2::kSize;
        desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
        desc.dwWidth = mWidth;
        desc.dwHeight = mHeight;
        desc.lPitch = static_cast<int32_t>(mPitch);
        desc.ddpfPixelFormat = mFormat;
        desc.ddsCaps.dwCaps = mCaps;
        if ((mCaps & DDSCAPS_MIPMAP) != 0) {
            desc.dwFlags |= DDSD_MIPMAPCOUNT;
            desc.dwMipMapCount = mLevelCount;
        }
        if (mSourceKeySet) {
            desc.dwFlags |= DDSD_CKSRCBLT;
            desc.ddckCKSrcBlt = mSourceKey;
        }
    }

    // Gives 0xFFFF for 2 bytes and 0xFFFFFF for 3; 4 bytes gets all ones directly, since shifting
    // a 32-bit value by 32 is undefined.
    uint32_t PixelMask() const {
        return mBytesPerPixel >= 4 ? 0xFFFFFFFFu : (1u << (8 * mBytesPerPixel)) - 1u;
    }

    // The area has been checked or clipped by the caller beforehand, so every pixel it covers is
    // inside the surface.
    void Fill(const Area& area, uint32_t value) {
        value &= PixelMask();
        const size_t rowBytes = static_cast<size_t>(area.Width()) * mBytesPerPixel;
        // Rows that follow each other without a gap are filled as one run.
        if (rowBytes == mPitch) {
            // Taken only when the area spans the whole pitch: 640 two-byte pixels in a 1280-byte
            // pitch are filled in one call, while 3 one-byte pixels in a 4-byte pitch go row by
            // row so that the row padding is not written.
            detail::FillPixels(PixelAt(area.left, area.top),
                               static_cast<size_t>(area.Width() * area.Height()), mBytesPerPixel, value);
            return;
        }
        for (int64_t y = area.top; y < area.bottom; ++y)
            detail::FillPixels(PixelAt(area.left, y), static_cast<size_t>(area.Width()), mBytesPerPixel,
                               value);
    }

    // Copies the source area onto the destination area (stretching to it, nearest pixel), writing
    // only inside the clipped part of the destination.
    HRESULT Copy(SurfaceObject& src, const Area& srcArea, const Area& dest, const Area& clipped,
                 bool sourceKey, bool destKey) {
        // Formats are compared only by pixel size, so 5-6-5 pixels blitted onto 5-5-5 pixels copy
        // their raw bits unchanged.
        if (src.mBytesPerPixel != mBytesPerPixel)
            return DDERR_INVALIDPIXELFORMAT;
        if (sourceKey && !src.mSourceKeySet)
            return DDERR_NOCOLORKEY;
        if (destKey && !mDestKeySet)
            return DDERR_NOCOLORKEY;
        // Reading from a copy lets a surface blit onto itself with overlapping areas.
        std::vector<uint8_t> snapshot;
        const uint8_t* srcBits = src.Bits();
        // Without the snapshot, a stretched or overlapping blit within one surface would read
        // pixels it had already overwritten.
        if (&src == this) {
            snapshot.assign(Bits(), Bits() + size_t{mPitch} * mHeight);
            srcBits = snapshot.data();
        }
        CopyJob job{srcBits, src.mPitch, srcArea, dest, clipped, sourceKey, destKey};
        // Keys are masked to the pixel size so that stray high bits do not stop a match: a 16-bit
        // key of 0x1F81F compares as 0xF81F.
        const uint32_t mask = PixelMask();
        job.sourceLow = src.mSourceKey.dwColorSpaceLowValue & mask;
        job.sourceHigh = src.mSourceKey.dwColorSpaceHighValue & mask;
        job.destLow = mDestKey.dwColorSpaceLowValue & mask;
        job.destHigh = mDestKey.dwColorSpaceHighValue & mask;
        // BytesPerPixel gives only 1 to 4 for surfaces that were created, so the default case
        // handles 4-byte pixels.
        switch (mBytesPerPixel) {
        case 1:
            CopyPixels<1>(job);
            break;
        case 2:
            CopyPixels<2>(job);
            break;
        case 3:
            CopyPixels<3>(job);
            break;
        default:
            CopyPixels<4>(job);
            break;
        }
        return DD_OK;
    }

    struct CopyJob {
        const uint8_t* srcBits;
        uint32_t srcPitch;
        Area srcArea;
        Area dest;
        Area clipped;
        bool sourceKey;
        bool destKey;
        uint32_t sourceLow = 0;
        uint32_t sourceHigh = 0;
        uint32_t destLow = 0;
        uint32_t destHigh = 0;
    };

    template <uint32_t Bytes>
    static uint32_t ReadPixel(const uint8_t* p) {
        uint32_t value = 0;
        std::memcpy(&value, p, Bytes);
        return value;
    }

    // Maps destination pixels to source pixels by integer division (nearest below): a 4-wide
    // source onto an 8-wide dest reads columns 0,0,1,1,2,2,3,3. Unkeyed rows of equal width are
    // copied with memcpy; source-keyed rows of equal width take the branchless loop; everything
    // else is handled pixel by pixel.
    template <uint32_t Bytes>
    void CopyPixels(const CopyJob& job) {
        const Area& srcArea = job.srcArea;
        const Area& dest = job.dest;
        const Area& clipped = job.clipped;
        const int64_t sw = srcArea.Width();
        const int64_t sh = srcArea.Height();
        const int64_t dw = dest.Width();
        const int64_t dh = dest.Height();
        const bool sameWidth = sw == dw;
        const bool plain = !job.sourceKey && !job.destKey && sameWidth;
        for (int64_t y = clipped.top; y < clipped.bottom; ++y) {
            // With a source height of 10, a dest height of 5 and a row 3 below dest.top, this
            // reads source row top + 3*10/5 = top + 6; the offset is always below dh, so the row
            // stays inside the source.
            const int64_t sy = srcArea.top + (y - dest.top) * sh / dh;
            const uint8_t* srcRow = job.srcBits + sy * job.srcPitch;
            uint8_t* out = PixelAt(clipped.left, y);
            if (plain) {
                // At equal widths, the clipped columns cut from the left of dest are skipped in
                // the source as well.
                std::memcpy(out, srcRow + (srcArea.left + clipped.left - dest.left) * Bytes,
                            static_cast<size_t>(clipped.Width()) * Bytes);
                continue;
            }
            const uint8_t* in = srcRow + (srcArea.left + clipped.left - dest.left) * Bytes;
            if (sameWidth && job.sourceKey && !job.destKey) {
                // Every pixel is written, a keyed one with what was there, so the loop has no branch.
                for (int64_t i = 0; i < clipped.Width(); ++i, out += Bytes) {
                    const uint32_t value = ReadPixel<Bytes>(in + i * Bytes);
                    const uint32_t under = ReadPixel<Bytes>(out);
                    // The key range is inclusive at both ends; with low above high, no pixel
                    // matches.
                    const bool keyed = value >= job.sourceLow && value <= job.sourceHigh;
                    const uint32_t result = keyed ? under : value;
                    std::memcpy(out, &result, Bytes);
                }
                continue;
            }
            // A source key skips matching pixels; a destination key writes only over pixels
            // already inside the destination range. Both can apply to one pixel.
            for (int64_t x = clipped.left; x < clipped.right; ++x, out += Bytes) {
                // Stretched columns scale the column's offset within dest, not within clipped, so
                // clipping does not shift the picture.
                const uint8_t* from = sameWidth ? in + (x - clipped.left) * Bytes
                                                : srcRow + (srcArea.left + (x - dest.left) * sw / dw) * Bytes;
                const uint32_t value = ReadPixel<Bytes>(from);
                if (job.sourceKey && value >= job.sourceLow && value <= job.sourceHigh)
                    continue;
                if (job.destKey) {
                    const uint32_t under = ReadPixel<Bytes>(out);
                    if (under < job.destLow || under > job.destHigh)
                        continue;
                }
                std::memcpy(out, &value, Bytes);
            }
        }
    }

    uint32_t mWidth;
    uint32_t mHeight;
    DDPIXELFORMAT mFormat;
    uint32_t mCaps;
    uint32_t mBytesPerPixel;
    // The row stride in bytes, a multiple of 4; it can exceed mWidth * mBytesPerPixel.
    uint32_t mPitch = 0;
    uint32_t mGuard = 0;
    std::shared_ptr<detail::VideoMemory> mMemory;
    // Non-zero only for surfaces placed in video memory, and given back by the destructor.
    uint32_t mVideoBytes = 0;
    std::vector<uint8_t> mStorage;
    // The number of levels from this one to the end of its chain.
    uint32_t mLevelCount = 1;
    // The next mip level, whose reference this surface holds.
    SurfaceObject* mNextLevel = nullptr;
    IDirectDrawClipper* mClipper = nullptr;
    IDirectDrawPalette* mPalette = nullptr;
    DDCOLORKEY mSourceKey;
    DDCOLORKEY mDestKey;
    bool mSourceKeySet = false;
    bool mDestKeySet = false;
    bool mLost = false;
    bool mLocked = false;
    bool mDcOut = false;
    DeviceContext mContext;
    // An attached z-buffer, whose reference this surface holds until DeleteAttachedSurface or
    // destruction.
    SurfaceObject* mAttachedZ = nullptr;
    SurfaceObject* mBackBuffer = nullptr;
    TextureFaceOf mTextureFace{this};
};

// Each face call goes to the owning surface, so references taken through the texture interface
// count on the surface itself.
HRESULT TextureFaceOf::QueryInterface(const GUID& iid, void** out) {
    return mOwner->QueryInterface(iid, out);
}
uint32_t TextureFaceOf::AddRef() {
    return mOwner->AddRef();
}
uint32_t TextureFaceOf::Release() {
    return mOwner->Release();
}
HRESULT TextureFaceOf::Load(IDirect3DTexture2* source) {
    auto* face = dynamic_cast<TextureFaceOf*>(source);
    return mOwner->LoadFrom(face != nullptr ? face->Owner() : nullptr);
}

// Halves once per level but never goes below 1: 640 at level 3 gives 80, and 5 at level 3 gives 0,
// raised to 1.
uint32_t LevelSide(uint32_t side, uint32_t level) {
    return std::max(1u, side >> level);
}

} // namespace

namespace detail {

// 4-bit palettised formats are not stored; all others go by bit count, and any count other than 8,
// 16, 24 or 32 gives 0, which CreateSurface refuses.
uint32_t BytesPerPixel(const DDPIXELFORMAT& format) {
    if ((format.dwFlags & DDPF_PALETTEINDEXED4) != 0)
        return 0;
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

// A count of 0 returns before any byte is touched, including the alignment step below.
void FillPixels(uint8_t* at, size_t count, uint32_t bytes, uint32_t value) {
    if (count == 0)
        return;
    switch (bytes) {
    case 1:
        std::memset(at, static_cast<int>(value & 0xFF), count);
        break;
    case 2: {
        // Pixels are aligned to their size (rows start on 4-byte boundaries); pairs of them go
        // through the library's wide-character fill, which runs at the speed of memset.
        const auto word = static_cast<uint16_t>(value);
        // A start that sits 2 bytes past a 4-byte boundary gets one pixel written alone, so the
        // pairs start aligned: 5 pixels from such an address make 1 pixel, then 2 pairs.
        if ((reinterpret_cast<uintptr_t>(at) & 2) != 0) {
            std::memcpy(at, &word, 2);
            at += 2;
            --count;
        }
        // Both halves hold the pixel, so each wide character written covers two pixels.
        const uint32_t pair = word | (uint32_t{word} << 16);
        std::wmemset(reinterpret_cast<wchar_t*>(at), static_cast<wchar_t>(pair), count / 2);
        // An odd pixel left over goes after the pairs: 5 aligned pixels make 2 pairs, then one at
        // byte 8.
        if ((count & 1) != 0)
            std::memcpy(at + (count / 2) * 4, &word, 2);
        break;
    }
    case 3: {
        // Twelve bytes hold four pixels; a block of them is built once and copied along.
        uint8_t block[48];
        // Sixteen pixels fill the 48 bytes exactly, so every full block, and the start of the last
        // one, begins on a pixel boundary.
        for (size_t i = 0; i < 16; ++i) {
            block[3 * i] = static_cast<uint8_t>(value);
            block[3 * i + 1] = static_cast<uint8_t>(value >> 8);
            block[3 * i + 2] = static_cast<uint8_t>(value >> 16);
        }
        size_t left = count * 3;
        while (left >= sizeof(block)) {
            std::memcpy(at, block, sizeof(block));
            at += sizeof(block);
            left -= sizeof(block);
        }
        // The remainder is always a whole number of pixels: 20 pixels are 60 bytes, one block of
        // 48, then 12 bytes taken from the block's start.
        std::memcpy(at, block, left);
        break;
    }
    default:
        std::wmemset(reinterpret_cast<wchar_t*>(at), static_cast<wchar_t>(value), count);
        break;
    }
}

// Checks the request, counts the bytes of every level, chooses video or system memory, then builds
// the mip chain and any flipping chain. Nothing is charged or built until every check has passed.
HRESULT CreateSurface(const SurfaceRequest& request, std::shared_ptr<VideoMemory> memory,
                      IDirectDrawSurface4** out) {
    if (out == nullptr)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (request.width == 0 || request.height == 0)
        return DDERR_INVALIDPARAMS;
    if (request.width > kMaxSurfaceSide || request.height > kMaxSurfaceSide)
        return request.width > kMaxSurfaceSide ? DDERR_TOOBIGWIDTH : DDERR_TOOBIGHEIGHT;
    if (request.format.dwSize != DDPIXELFORMAT::kSize || BytesPerPixel(request.format) == 0)
        return DDERR_INVALIDPIXELFORMAT;
    // The largest side sets the number of levels: 256 x 64 allows bit_width(256) = 9 levels, from
    // 256 down to 1.
    const auto maxLevels = static_cast<uint32_t>(std::bit_width(std::max(request.width, request.height)));
    if (request.levels == 0 || request.levels > maxLevels)
        return DDERR_INVALIDPARAMS;

    const uint32_t bpp = BytesPerPixel(request.format);
    // Every level is counted with its padded pitch: 64 x 64 at 2 bytes over 3 levels is 128*64 +
    // 64*32 + 32*16 = 10752 bytes.
    uint64_t bytes = 0;
    for (uint32_t level = 0; level < request.levels; ++level) {
        const uint64_t pitch = (uint64_t{LevelSide(request.width, level)} * bpp + 3u) & ~uint64_t{3};
        bytes += pitch * LevelSide(request.height, level);
    }
    // Explicit video memory must fit the budget; without a memory request the surface goes to
    // video memory when it fits and to system memory otherwise.
    uint32_t caps = request.caps;
    bool video = (caps & DDSCAPS_VIDEOMEMORY) != 0;
    // Without a memory flag, a non-primary surface takes video memory only when a budget exists
    // and all of its levels fit in what is left; a primary surface without a flag gets neither
    // memory flag.
    if ((caps & (DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY)) == 0 && (caps & DDSCAPS_PRIMARYSURFACE) == 0)
        video = memory && bytes <= memory->total - memory->used;
    if (video) {
        if (!memory || bytes > memory->total - memory->used)
            return DDERR_OUTOFVIDEOMEMORY;
        // The system-memory flag is dropped and both video-memory flags are set, so the caps
        // GetSurfaceDesc reports show where the surface went.
        caps = (caps & ~DDSCAPS_SYSTEMMEMORY) | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
    } else if ((caps & DDSCAPS_PRIMARYSURFACE) == 0) {
        caps |= DDSCAPS_SYSTEMMEMORY;
    }

    SurfaceRequest levelRequest = request;
    levelRequest.caps = caps;
    SurfaceObject* first = nullptr;
    SurfaceObject* previous = nullptr;
    try {
        for (uint32_t level = 0; level < request.levels; ++level) {
            const uint32_t w = LevelSide(request.width, level);
            const uint32_t h = LevelSide(request.height, level);
            const uint32_t pitch = (w * bpp + 3u) & ~3u;
            // Each level is charged separately and gives back its own share when it is destroyed.
            const uint32_t levelBytes = video ? pitch * h : 0;
            auto* surface = new SurfaceObject(levelRequest, w, h, video ? memory : nullptr, levelBytes);
            if (video)
                memory->used += levelBytes;
            // Counts from this level to the end, so a 3-level chain gets 3, 2 and 1.
            surface->SetLevelCount(request.levels - level);
            if (previous != nullptr)
                previous->SetNextLevel(surface);
            else
                first = surface;
            previous = surface;
        }
        // A flipping chain: each back buffer hangs on the surface before it.
        SurfaceRequest backRequest = levelRequest;
        // Back buffers take the full size and one level, drop the primary flag and gain the
        // back-buffer flag; they are made without the shared memory, so nothing is charged for
        // them.
        backRequest.caps = (caps & ~DDSCAPS_PRIMARYSURFACE) | DDSCAPS_BACKBUFFER;
        SurfaceObject* front = first;
        // Each buffer hangs on the one before it: front, then back 1, then back 2, each holding
        // the next one's reference.
        for (uint32_t i = 0; i < request.backBuffers; ++i) {
            auto* back = new SurfaceObject(backRequest, request.width, request.height, nullptr, 0);
            back->SetLevelCount(1);
            front->SetBackBuffer(back);
            front = back;
        }
    } catch (const std::bad_alloc&) {
        if (first != nullptr)
            first->Release();
        return DDERR_OUTOFMEMORY;
    }
    *out = first;
    return DD_OK;
}

// The new clipper starts with one reference, which passes to the caller.
HRESULT CreateClipper(IDirectDrawClipper** out) {
    if (out == nullptr)
        return DDERR_INVALIDPARAMS;
    *out = new ClipperObject;
    return DD_OK;
}

// DDPCAPS_8BIT wins when both size flags are set; entries must hold that many entries, 256 or 16,
// and any other flags are ignored.
HRESULT CreatePalette(uint32_t flags, const PALETTEENTRY* entries, IDirectDrawPalette** out) {
    if (out == nullptr || entries == nullptr)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    uint32_t count = 0;
    if ((flags & DDPCAPS_8BIT) != 0)
        count = 256;
    else if ((flags & DDPCAPS_4BIT) != 0)
        count = 16;
    else
        return DDERR_INVALIDPARAMS;
    auto* palette = new PaletteObject(count);
    palette->SetEntries(0, 0, count, entries);
    *out = palette;
    return DD_OK;
}

} // namespace detail

void LoseSurface(IDirectDrawSurface4* surface) {
    if (auto* object = dynamic_cast<SurfaceObject*>(surface))
        object->Lose();
}

// Reaches every live surface, back buffers and attached z-buffers included, since all of them are
// in the set.
void LoseAllSurfaces() {
    for (SurfaceObject* surface : LiveSurfaces())
        surface->Lose();
}

namespace detail {

// Fails only for null or foreign surfaces; a lost surface still answers, with its lost field set.
bool GetSurfaceMemory(IDirectDrawSurface4* surface, SurfaceMemory& memory) {
    auto* object = dynamic_cast<SurfaceObject*>(surface);
    if (object == nullptr)
        return false;
    memory = object->Memory();
    return true;
}

IDirectDrawSurface4* AttachedZBuffer(IDirectDrawSurface4* surface) {
    auto* object = dynamic_cast<SurfaceObject*>(surface);
    return object != nullptr ? object->AttachedZ() : nullptr;
}

IDirectDrawSurface4* SurfaceOfTexture(IDirect3DTexture2* texture) {
    auto* face = dynamic_cast<TextureFaceOf*>(texture);
    return face != nullptr ? face->Owner() : nullptr;
}

} // namespace detail

// Null and foreign surfaces report false rather than intact.
bool GuardsIntact(IDirectDrawSurface4* surface) {
    auto* object = dynamic_cast<SurfaceObject*>(surface);
    return object != nullptr && object->GuardsIntact();
}

} // namespace qvdirectx

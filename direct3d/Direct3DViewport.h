/*
 * Declares the Viewport implementation backed by Direct3D: every setter and getter works on the
 * mDescription copy, and only Update sends that copy to the interface. Save and Restore copy the
 * whole description to and from mSaved, a single slot, so a second Save overwrites the first.
 */
#pragma once

#include "direct3d/Viewport.h"
#include "platform/directx/DirectDraw.h"

// The viewport on an IDirect3DViewport3. The interface is owned: Release gives it back; the
// destructor does not.
class Direct3DViewport final : public Viewport {
public:
    Direct3DViewport();

    void Release() override;
    bool Update() override;
    bool Clear(uint32_t flags) override;
    bool ClearRect(const float* rect, uint32_t flags) override;
    void SetPosition(int32_t x, int32_t y) override;
    void SetX(int32_t x) override;
    void SetY(int32_t y) override;
    void SetSize(int32_t width, int32_t height) override;
    void SetHeight(int32_t height) override;
    void SetWidth(int32_t width) override;
    // The Z and clip setters store the floats as given, with no range check.
    void SetMinZ(float value) override { mDescription.dvMinZ = value; }
    void SetMaxZ(float value) override { mDescription.dvMaxZ = value; }
    void SetClipX(float value) override { mDescription.dvClipX = value; }
    void SetClipY(float value) override { mDescription.dvClipY = value; }
    void SetClipWidth(float value) override { mDescription.dvClipWidth = value; }
    void SetClipHeight(float value) override { mDescription.dvClipHeight = value; }
    void GetPosition(int32_t* x, int32_t* y) const override;
    void GetSize(int32_t* width, int32_t* height) const override;
    int32_t GetHeight() const override { return static_cast<int32_t>(mDescription.dwHeight); }
    int32_t GetWidth() const override { return static_cast<int32_t>(mDescription.dwWidth); }
    int32_t GetX() const override { return static_cast<int32_t>(mDescription.dwX); }
    int32_t GetY() const override { return static_cast<int32_t>(mDescription.dwY); }
    float GetMinZ() const override { return mDescription.dvMinZ; }
    float GetMaxZ() const override { return mDescription.dvMaxZ; }
    float GetClipX() const override { return mDescription.dvClipX; }
    float GetClipY() const override { return mDescription.dvClipY; }
    float GetClipWidth() const override { return mDescription.dvClipWidth; }
    float GetClipHeight() const override { return mDescription.dvClipHeight; }
    void Save() override { mSaved = mDescription; }
    void Restore() override { mDescription = mSaved; }

    // Public and not set by this class; it is null again after Release or a failed Update.
    IDirect3DViewport3* mViewport = nullptr;
    D3DVIEWPORT2 mDescription;
    // Restore does not call Update, so a restored description reaches the interface only at the
    // next Update.
    D3DVIEWPORT2 mSaved;

private:
    // Shared by Clear and ClearRect; gives false without an interface or when Clear2 fails.
    bool ClearArea(const D3DRECT& rect, uint32_t flags);
};

/*
 * Keeps a D3DVIEWPORT2 description in memory and sends it to the owned IDirect3DViewport3 only in
 * Update, so the setters change nothing on the device until then. Clears go to the interface
 * directly, over the description's pixel rectangle or over a caller's float rectangle rounded to
 * integers. A failed Update reports the error and releases the interface.
 */
#include "direct3d/Direct3DViewport.h"

#include <cmath>

#include "direct3d/DirectXError.h"

namespace {

// Starts with the full clip volume, -1 to 1 in x and y, and depth 0 to 1; pixel position and size
// are left to the setters.
D3DVIEWPORT2 InitialDescription() {
    D3DVIEWPORT2 description;
    description.dwSize = D3DVIEWPORT2::kSize;
    description.dvClipX = -1.0f;
    description.dvClipY = -1.0f;
    description.dvClipWidth = 2.0f;
    description.dvClipHeight = 2.0f;
    description.dvMinZ = 0.0f;
    description.dvMaxZ = 1.0f;
    return description;
}

// Nearest integer, halves to even; a value out of range gives the nearest end.
int32_t Round(float value) {
    if (std::isnan(value))
        return 0;
    const double rounded = std::nearbyint(static_cast<double>(value));
    // Compared in double so the int32 ends are exact: 3e9 gives INT32_MAX and -3e9 gives INT32_MIN
    // instead of going through an out-of-range cast.
    if (rounded <= -2147483648.0)
        return INT32_MIN;
    if (rounded >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(rounded);
}

} // namespace

// Reads only through the Viewport getters, so it prints any Viewport implementation.
std::ostream& operator<<(std::ostream& out, const Viewport& viewport) {
    out << "\tPosition   = " << viewport.GetX() << ", " << viewport.GetY() << '\n';
    out << "\tDimensions = " << viewport.GetWidth() << ", " << viewport.GetHeight() << '\n';
    out << "\tZ Bounds   = " << viewport.GetMinZ() << ", " << viewport.GetMaxZ() << '\n';
    out << "\tClipX,Y    = " << viewport.GetClipX() << ", " << viewport.GetClipY() << '\n';
    out << "\tClip Dim.  = " << viewport.GetClipWidth() << ", " << viewport.GetClipHeight() << '\n';
    return out;
}

Direct3DViewport::Direct3DViewport() : mDescription(InitialDescription()), mSaved(InitialDescription()) {}

void Direct3DViewport::Release() {
    if (mViewport != nullptr)
        mViewport->Release();
    mViewport = nullptr;
}

bool Direct3DViewport::Update() {
    if (mViewport == nullptr)
        return false;
    const HRESULT result = mViewport->SetViewport2(&mDescription);
    if (SUCCEEDED(result))
        return true;
    ReportDirectXError(__FILE__, __LINE__, "Viewport::Update::SetViewport2()", result);
    // With the interface gone, later Update and clear calls return false at once.
    Release();
    return false;
}

bool Direct3DViewport::ClearArea(const D3DRECT& rect, uint32_t flags) {
    // Without an interface there is nothing to clear through.
    if (mViewport == nullptr)
        return false;
    // One rectangle, cleared to mClearColor with depth 1.0 and stencil 0, for whichever buffers
    // flags name.
    const HRESULT result = mViewport->Clear2(1, &rect, flags, mClearColor, 1.0f, 0);
    if (SUCCEEDED(result))
        return true;
    ReportDirectXError(__FILE__, __LINE__, "Viewport clear failed.", result);
    return false;
}

bool Direct3DViewport::Clear(uint32_t flags) {
    D3DRECT rect;
    rect.x1 = static_cast<int32_t>(mDescription.dwX);
    rect.y1 = static_cast<int32_t>(mDescription.dwY);
    // Right and bottom are exclusive: position 10,20 with size 640x480 gives (10,20)-(650,500).
    rect.x2 = static_cast<int32_t>(mDescription.dwX + mDescription.dwWidth);
    rect.y2 = static_cast<int32_t>(mDescription.dwY + mDescription.dwHeight);
    return ClearArea(rect, flags);
}

bool Direct3DViewport::ClearRect(const float* rect, uint32_t flags) {
    // A null rectangle clears the whole viewport.
    if (rect == nullptr)
        return Clear(flags);
    D3DRECT area;
    // The array is read as x1, x2, y1, y2, in that order.
    area.x1 = Round(rect[0]);
    area.x2 = Round(rect[1]);
    area.y1 = Round(rect[2]);
    area.y2 = Round(rect[3]);
    return ClearArea(area, flags);
}

void Direct3DViewport::SetPosition(int32_t x, int32_t y) {
    SetX(x);
    SetY(y);
}

void Direct3DViewport::SetX(int32_t x) {
    // Stored by a plain cast into the unsigned field; GetX casts back, so -5 reads back as -5.
    mDescription.dwX = static_cast<uint32_t>(x);
}

void Direct3DViewport::SetY(int32_t y) {
    mDescription.dwY = static_cast<uint32_t>(y);
}

void Direct3DViewport::SetSize(int32_t width, int32_t height) {
    SetWidth(width);
    SetHeight(height);
}

void Direct3DViewport::SetHeight(int32_t height) {
    mDescription.dwHeight = static_cast<uint32_t>(height);
}

void Direct3DViewport::SetWidth(int32_t width) {
    mDescription.dwWidth = static_cast<uint32_t>(width);
}

void Direct3DViewport::GetPosition(int32_t* x, int32_t* y) const {
    if (x != nullptr)
        *x = GetX();
    if (y != nullptr)
        *y = GetY();
}

void Direct3DViewport::GetSize(int32_t* width, int32_t* height) const {
    if (width != nullptr)
        *width = GetWidth();
    if (height != nullptr)
        *height = GetHeight();
}

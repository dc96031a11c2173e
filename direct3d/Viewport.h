#pragma once

#include <cstdint>
#include <ostream>

#include "foundation/String.h"

// A rectangle of the render target with its depth range and clipping volume, through which the
// target and the z-buffer are cleared. Setters change the stored description only; Update makes
// it take effect.
class Viewport {
public:
    virtual ~Viewport() = default;

    virtual void Release() = 0;
    virtual bool Update() = 0;
    virtual bool Clear(uint32_t flags) = 0;
    // The rectangle as left, right, top, bottom, rounded to the nearest integers.
    virtual bool ClearRect(const float* rect, uint32_t flags) = 0;
    virtual void SetPosition(int32_t x, int32_t y) = 0;
    virtual void SetX(int32_t x) = 0;
    virtual void SetY(int32_t y) = 0;
    virtual void SetSize(int32_t width, int32_t height) = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual void SetWidth(int32_t width) = 0;
    virtual void SetMinZ(float value) = 0;
    virtual void SetMaxZ(float value) = 0;
    virtual void SetClipX(float value) = 0;
    virtual void SetClipY(float value) = 0;
    virtual void SetClipWidth(float value) = 0;
    virtual void SetClipHeight(float value) = 0;
    virtual void GetPosition(int32_t* x, int32_t* y) const = 0;
    virtual void GetSize(int32_t* width, int32_t* height) const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetX() const = 0;
    virtual int32_t GetY() const = 0;
    virtual float GetMinZ() const = 0;
    virtual float GetMaxZ() const = 0;
    virtual float GetClipX() const = 0;
    virtual float GetClipY() const = 0;
    virtual float GetClipWidth() const = 0;
    virtual float GetClipHeight() const = 0;
    virtual void Save() = 0;
    virtual void Restore() = 0;

    String mName;
    // Direct3D colour layout, alpha in the top byte.
    uint32_t mClearColor = 0xFF000000u;
};

// One item per line: position, dimensions, z bounds, clip position and clip dimensions.
std::ostream& operator<<(std::ostream& out, const Viewport& viewport);

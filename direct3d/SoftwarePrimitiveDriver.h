#pragma once

#include <cstdint>

#include "direct3d/Direct3DPrimitiveDriver.h"
#include "direct3d/SoftwareRasterizer.h"

class DirectDrawSurface;
class TextureManager;

// The primitive driver of the renderer's own software path: the same submission, buffers and
// stamps as the Direct3D driver, but every batch is drawn by its SoftwareRasterizer into the
// back buffer and z-buffer instead of by the device. Triangles take the texture manager's main
// texture (its system-memory copy); every line keeps the colour of its first vertex.
class SoftwarePrimitiveDriver final : public Direct3DPrimitiveDriver {
public:
    static constexpr uint32_t kClampBothAddressing = 3;

    SoftwarePrimitiveDriver();
    ~SoftwarePrimitiveDriver() override;

    // The wrappers whose surfaces each batch draws into; read at every flush, so a restored
    // surface is drawn into as it stands.
    void SetTargets(DirectDrawSurface* backBuffer, DirectDrawSurface* zBuffer) {
        mBackBuffer = backBuffer;
        mZBuffer = zBuffer;
    }
    void SetTextureManager(const TextureManager* textures) { mTextures = textures; }

    // Takes the clamp bit from the main texture's addressing before the batch is drawn.
    void FlushTriangles() override;

    SoftwareRasterizer& GetRasterizer() { return mRasterizer; }

    // A line vertex's diffuse colour as a pixel of the target's format.
    static uint16_t PackLineColour(uint32_t diffuse, bool rgb555);

protected:
    void DrawTriangleBatch(const Direct3DVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                           uint32_t indexCount) override;
    void DrawLineBatch(const Direct3DLineVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                       uint32_t indexCount) override;

private:
    bool BeginTarget();
    IDirectDrawSurface4* MainSystemTexture() const;

    SoftwareRasterizer mRasterizer;
    DirectDrawSurface* mBackBuffer = nullptr;
    DirectDrawSurface* mZBuffer = nullptr;
    const TextureManager* mTextures = nullptr;
};

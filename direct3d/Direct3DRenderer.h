#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "direct3d/Direct3DRendererGuts.h"

class FontManager;
class Surface;
class Viewport;

// The one concrete renderer: creation on a window, the environment and its managers, the frame
// (clear, scene brackets, flip or blit to the window), lost-surface recovery, text, the frame-rate
// counter and the statistics lines.
class Direct3DRenderer : public Direct3DRendererGuts {
public:
    static constexpr uint32_t kFrameRateInterval = 40;
    static constexpr int32_t kFrameRateWidth = 80;
    static constexpr int32_t kFrameRateHeight = 25;
    static constexpr const char* kDefaultViewportName = "DefaultViewport";
    // Set to anything but "0" to draw through the renderer's own software rasteriser.
    static constexpr const char* kSoftwareRasteriserVariable = "QVEDITOR_SOFTWARE_RASTERISER";

    // Whether the environment asks for the software rasteriser; the flag is cleared otherwise.
    static bool SoftwareRasteriserRequested();

    // Milliseconds since some fixed time; the frame-rate counter reads it.
    using TickSource = std::function<uint32_t()>;

    Direct3DRenderer();
    ~Direct3DRenderer() override;

    bool SetGdiMode(bool on) override;
    bool Create(qvplatform::Window* window, float width, float height) override;
    bool Reset(float width, float height) override;
    bool RestoreDisplayMode() override;
    bool IsHardware() const override;
    uint32_t GetWidth() const override;
    uint32_t GetHeight() const override;
    bool Clear(const float* rect) override;
    bool BeginScene() override;
    bool Flip() override;
    bool EndFrame(bool drawFrameRate) override;
    bool EndScene() override;
    void DrawText(const char* text, int32_t x, int32_t y, const char* fontName) override;

    virtual bool CreateEnvironment();
    virtual void RememberWindowsMode();
    // Restores the buffers (and the z-buffer) after they were lost and clears them to black.
    virtual void RestoreSurfaces();
    virtual void DrawFrameRate();
    // Null when Direct3D cannot make or add the viewport.
    virtual std::unique_ptr<Viewport> CreateViewport(const char* name);
    virtual HRESULT SetCurrentViewport(Viewport* viewport);
    // Fills the front and then the back buffer with 0; raises "ClearBuffers() : Blt()".
    void ClearBuffers();

    // The clock of the frame-rate counter; the system's steady clock unless replaced.
    void SetTickSource(TickSource source) { mTickSource = std::move(source); }
    FontManager* GetFontManager() const { return mFontManager.get(); }
    Surface* GetFrameRateSurface() const { return mFrameRateSurface.get(); }
    uint32_t FramesPerSecond() const { return mFramesPerSecond; }

    // The desktop's display mode, as RememberWindowsMode found it.
    uint32_t mDesktopWidth = 0;
    uint32_t mDesktopHeight = 0;
    uint32_t mDesktopBits = 0;

private:
    std::unique_ptr<FontManager> mFontManager;
    uint32_t mFrameRateTick = 0;
    uint32_t mFrameRateCount = 0;
    uint32_t mFramesPerSecond = 0;
    int32_t mFrameRateX = 4;
    int32_t mFrameRateY = 4;
    uint32_t mFrameRateInterval = kFrameRateInterval;
    std::unique_ptr<Surface> mFrameRateSurface;
    TickSource mTickSource;
};

#pragma once

#include <cstdint>

class DirectDrawSurface;
class MainWindow;

// Opens the main window, starts the renderer in the Plan Window and owns it until exit; writes
// screenshots of the rendered frame and packs colours into the display's 16-bit pixels.
class Display {
public:
    static constexpr const char* kScreenshotPattern = "DorvikScreenShot%d.bmp";
    // The renderer's option bits: a back buffer and a z-buffer always, the software device when
    // software rendering was chosen, the primary display driver when asked for.
    static constexpr uint32_t kAlwaysOptions = 0x28;
    static constexpr uint32_t kSoftwareOption = 0x02;
    static constexpr uint32_t kPrimaryDisplayOption = 0x80;

    // Opens and shows the main window at (50, 50) with the size given.
    Display(bool software, int32_t width, int32_t height);
    virtual ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool Init();
    bool CreateRenderer();
    void LoadRendererData();
    void TakeScreenshot();
    // A 24-bit bottom-up BMP of the surface, or of the renderer's target surface when null.
    bool WriteScreenshot(DirectDrawSurface* surface, const char* fileName);
    DirectDrawSurface* GetTargetSurface() const;
    // The first "DorvikScreenShot<n>.bmp" that does not exist in the current directory.
    static int32_t NextScreenshotNumber();

    void RgbToPixel16(uint8_t red, uint8_t green, uint8_t blue, uint16_t& pixel) const;
    // Red in bits 0-7, green 8-15, blue 16-23.
    void PackedColourToPixel16(uint32_t packed, uint16_t& pixel) const;
    // Takes the shifts from the 16-bit masks of the target surface's pixel format.
    void SetPixelShifts(uint32_t redMask, uint32_t greenMask, uint32_t blueMask);

    MainWindow* GetWindow() const { return mWindow; }
    bool IsInitialised() const { return mInitialised; }

    bool mInitialised = false;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    bool mSoftware = false;
    // For red, green and blue: the right shift that drops an 8-bit channel's low bits, and the
    // left shift that places the rest in the pixel.
    uint8_t mRightShift[3] = {3, 2, 3};
    uint8_t mLeftShift[3] = {11, 5, 0};

private:
    // Deleted with the display, after the renderer.
    MainWindow* mWindow = nullptr;
};

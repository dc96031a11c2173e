/*
 * Owns the editor's main window and the global Direct3D renderer. The constructor opens the
 * window, Init creates the renderer on the editor widget's Plan Window and presents a first frame,
 * and LoadRendererData then parses the material file. The renderer lives in gRenderer, shared with
 * the rest of the program, and the destructor deletes it before the window. Screenshots lock the
 * renderer's back buffer and convert its 16- or 32-bit pixels into a 24-bit BMP. SetPixelShifts,
 * fed from that same back buffer's masks, drives the reverse packing of 8-bit channels into 16-bit
 * pixels.
 */
#include "editor/Display.h"

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "direct3d/Direct3DRenderer.h"
#include "direct3d/DirectDrawSurface.h"
#include "direct3d/DirectXError.h"
#include "editor/EditorWidget.h"
#include "editor/Game.h"
#include "editor/Input.h"
#include "editor/MainWindow.h"
#include "editor/QtMissionEditorUI.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"
#include "foundation/Options.h"
#include "renderer/SurfaceManager.h"

namespace {

// Pixel-format flag bit tested in WriteScreenshot; a surface with it set is written as a blank
// image.
constexpr uint32_t kPalettised = 0x20;
constexpr int32_t kPixelsPerMetre = 4740;
// The 14-byte BMP file header plus the 40-byte info header; the pixel rows start right after them.
constexpr uint32_t kHeadersSize = 54;

// Appends in little-endian order, as BMP fields are stored: 0x4D42 becomes the byte 0x42 followed
// by 0x4D.
void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Describes how to pull one colour channel out of a packed pixel and stretch it to 8 bits.
struct Channel {
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint32_t scale = 0;
};

// A zero mask leaves shift and scale at 0, so Expand gives 0. The 16-bit red mask 0xF800 gives
// shift 11, field maximum 31 and scale 255/31 = 8, so full red expands to 248. The mask 0x00FF0000
// gives shift 16 and scale 1.
Channel ChannelOf(uint32_t mask) {
    Channel c;
    c.mask = mask;
    if (mask == 0)
        return c;
    c.shift = static_cast<uint32_t>(std::countr_zero(mask));
    c.scale = 255 / (mask >> c.shift);
    return c;
}

uint8_t Expand(const Channel& c, uint32_t pixel) {
    return static_cast<uint8_t>(((pixel & c.mask) >> c.shift) * c.scale);
}

// Null when no renderer exists or gRenderer is another renderer type, which makes GetTargetSurface
// null too.
Direct3DRenderer* TheRenderer() {
    return dynamic_cast<Direct3DRenderer*>(gRenderer);
}

} // namespace

Display::Display(bool software, int32_t width, int32_t height)
    : mWidth(width), mHeight(height), mSoftware(software) {
    // Cleared first so nothing sees a renderer before Init creates one.
    gRenderer = nullptr;
    mWindow = new MainWindow();
    mWindow->move(50, 50);
    mWindow->resize(width, height);
    mWindow->show();
    mWindow->activateWindow();
    mWindow->setFocus();
    mInitialised = true;
}

Display::~Display() {
    // The renderer goes before the window, and the global is reset so later code cannot reach the
    // deleted renderer.
    delete gRenderer;
    gRenderer = nullptr;
    delete mWindow;
}

bool Display::Init() {
    // On success the first frame is flipped and shown in the editor widget. On failure the error
    // is logged, mInitialised is cleared and the renderer object stays in gRenderer.
    if (CreateRenderer()) {
        gRenderer->Flip();
        if (EditorWidget* widget = gGame != nullptr ? gGame->GetEditorWidget() : nullptr)
            widget->PresentFrame();
        return true;
    }
    Log() << "Display: Unable to initialize renderer." << '\n';
    Log().Emit();
    mInitialised = false;
    return false;
}

bool Display::CreateRenderer() {
    // The game's software-only option overrides the flag passed to the constructor.
    if (gGame != nullptr && gGame->mOptions != nullptr)
        mSoftware = gGame->mOptions->mSoftwareOnly;
    auto* renderer = new Direct3DRenderer();
    // Installed globally before Create, so on any failure below it stays in gRenderer and is
    // deleted only by the destructor.
    gRenderer = renderer;
    renderer->SetGamma(1.0f);
    uint32_t options = kAlwaysOptions;
    if (mSoftware)
        options |= kSoftwareOption;
    if (gGame != nullptr && gGame->mOptions != nullptr && gGame->mOptions->mUsePrimaryDisplay)
        options |= kPrimaryDisplayOption;
    renderer->mCreationFlags |= options;

    EditorWidget* widget = gGame != nullptr ? gGame->GetEditorWidget() : nullptr;
    // Without an editor widget there is no Plan Window to render into.
    if (widget == nullptr)
        return false;
    int32_t width = 0;
    int32_t height = 0;
    widget->GetPlanWindowSize(width, height);
    // Create may throw RendererError; that counts as a plain failure.
    try {
        if (!renderer->Create(widget->GetPlanWindow(), static_cast<float>(width), static_cast<float>(height)))
            return false;
    } catch (const RendererError&) {
        return false;
    }
    renderer->mMessageFlags |= 1;
    renderer->mTempDrive = "C:";
    renderer->mTempDirectory = "\\Windows\\Temp\\";
    // The pixel shifts follow the back buffer's actual masks when its description can be read;
    // otherwise the 565 defaults stay.
    if (DirectDrawSurface* target = GetTargetSurface(); target != nullptr && target->GetSurfaceDesc()) {
        const DDPIXELFORMAT& format = target->GetDescription().mDesc.ddpfPixelFormat;
        SetPixelShifts(format.dwRBitMask, format.dwGBitMask, format.dwBBitMask);
    }
    return true;
}

void Display::LoadRendererData() {
    // mInitialised is false while the cursor is centred and the material file loads, and true
    // again afterwards.
    mInitialised = false;
    if (gGame != nullptr && gGame->mInput != nullptr)
        gGame->mInput->CentreCursor();
    if (gRenderer != nullptr && gRenderer->GetSurfaceManager() != nullptr && gGame != nullptr &&
        gGame->mPathTable != nullptr) {
        FileName material;
        material.SetDirectory((*gGame->mPathTable)[PathTable::TexturePath]);
        material.SetName("varnek.cxp");
        gRenderer->GetSurfaceManager()->ParseMaterialFile(material);
    }
    mInitialised = true;
}

int32_t Display::NextScreenshotNumber() {
    // Counts up from 0 until a name is free, and an existence check that fails with an error also
    // counts as free. Each call rescans from 0, so with shots 0 to 2 present it returns 3.
    for (int32_t n = 0;; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, kScreenshotPattern, n);
        std::error_code error;
        if (!std::filesystem::exists(name, error))
            return n;
    }
}

void Display::TakeScreenshot() {
    char name[64];
    std::snprintf(name, sizeof name, kScreenshotPattern, NextScreenshotNumber());
    WriteScreenshot(nullptr, name);
}

DirectDrawSurface* Display::GetTargetSurface() const {
    Direct3DRenderer* renderer = TheRenderer();
    return renderer != nullptr ? renderer->GetBackBuffer() : nullptr;
}

bool Display::WriteScreenshot(DirectDrawSurface* surface, const char* fileName) {
    if (surface == nullptr)
        surface = GetTargetSurface();
    if (surface == nullptr)
        return false;
    void* bits = nullptr;
    SurfaceDescription description;
    if (!surface->Lock(&bits, description))
        return false;
    const DDSURFACEDESC2& desc = description.mDesc;
    const uint32_t width = desc.dwWidth;
    const uint32_t height = desc.dwHeight;
    // Rounded up to a multiple of 4, e.g. 638 becomes 640; the extra pixels at each row's end stay
    // black.
    const uint32_t roundedWidth = (width + 3) & ~3u;
    // The rows written are the rounded width long, so the sizes in the headers are too.
    const uint32_t imageSize = roundedWidth * 3 * height;

    std::vector<uint8_t> file;
    file.reserve(kHeadersSize + imageSize);
    // The file header holds the signature, total size, two reserved fields and the pixel data
    // offset. The 40-byte info header follows: width, a positive height for bottom-up rows, one
    // plane, 24 bits, no compression, image size, resolution and zero palette counts.
    PutU16(file, 0x4D42);
    PutU32(file, imageSize + kHeadersSize);
    PutU16(file, 0);
    PutU16(file, 0);
    PutU32(file, kHeadersSize);
    PutU32(file, 40);
    PutU32(file, roundedWidth);
    PutU32(file, height);
    PutU16(file, 1);
    PutU16(file, 24);
    PutU32(file, 0);
    PutU32(file, imageSize);
    PutU32(file, kPixelsPerMetre);
    PutU32(file, kPixelsPerMetre);
    PutU32(file, 0);
    PutU32(file, 0);
    // The buffer is zero-filled, so unconverted formats and the padding pixels come out black.
    file.resize(kHeadersSize + imageSize, 0);

    const DDPIXELFORMAT& format = desc.ddpfPixelFormat;
    const uint32_t bytesPerPixel = format.dwRGBBitCount / 8;
    // Only direct-colour 16- and 32-bit surfaces are converted, and only when Lock supplied a
    // pointer.
    if ((format.dwFlags & kPalettised) == 0 && (bytesPerPixel == 2 || bytesPerPixel == 4) &&
        bits != nullptr) {
        const Channel red = ChannelOf(format.dwRBitMask);
        const Channel green = ChannelOf(format.dwGBitMask);
        const Channel blue = ChannelOf(format.dwBBitMask);
        const auto* base = static_cast<const uint8_t*>(bits);
        for (uint32_t y = 0; y < height; ++y) {
            // BMP rows run bottom-up, so output row 0 takes the surface's last row; lPitch, not
            // width, steps between source rows.
            const uint8_t* row = base + static_cast<std::ptrdiff_t>(height - 1 - y) * desc.lPitch;
            uint8_t* out = file.data() + kHeadersSize + static_cast<std::size_t>(y) * roundedWidth * 3;
            for (uint32_t x = 0; x < width; ++x) {
                // Assembles 2 or 4 bytes in little-endian order. Each output pixel is then written
                // blue, green, red, the order BMP uses.
                uint32_t pixel = row[x * bytesPerPixel] | (row[x * bytesPerPixel + 1] << 8);
                if (bytesPerPixel == 4)
                    pixel |= (row[x * 4 + 2] << 16) | (static_cast<uint32_t>(row[x * 4 + 3]) << 24);
                out[x * 3 + 0] = Expand(blue, pixel);
                out[x * 3 + 1] = Expand(green, pixel);
                out[x * 3 + 2] = Expand(red, pixel);
            }
        }
    }
    // Unlocked before the file is written, so the surface is held only for the copy.
    surface->Unlock();

    std::ofstream stream(fileName, std::ios::binary | std::ios::trunc);
    if (!stream.is_open()) {
        Log() << "Unable to open file [" << fileName << "]" << '\n';
        Log().Emit();
        return false;
    }
    stream.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    stream.flush();
    // Catches a failure of either the write or the flush.
    if (!stream) {
        Log() << "An error occurred writing file " << fileName << "." << '\n';
        Log().Emit();
        return false;
    }
    return true;
}

// For the red mask 0xF800: 5 bits give right shift 3 and the lowest set bit gives left shift 11,
// matching the defaults. A zero mask keeps the previous shifts.
void Display::SetPixelShifts(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    const uint32_t masks[3] = {redMask, greenMask, blueMask};
    for (int i = 0; i < 3; ++i) {
        if (masks[i] == 0)
            continue;
        const int bits = std::popcount(masks[i]);
        mRightShift[i] = static_cast<uint8_t>(bits < 8 ? 8 - bits : 0);
        mLeftShift[i] = static_cast<uint8_t>(std::countr_zero(masks[i]));
    }
}

void Display::RgbToPixel16(uint8_t red, uint8_t green, uint8_t blue, uint16_t& pixel) const {
    const uint8_t channels[3] = {red, green, blue};
    uint32_t value = 0;
    for (int i = 0; i < 3; ++i)
        value |= static_cast<uint32_t>(channels[i] >> mRightShift[i]) << mLeftShift[i];
    pixel = static_cast<uint16_t>(value);
}

void Display::PackedColourToPixel16(uint32_t packed, uint16_t& pixel) const {
    RgbToPixel16(static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
                 static_cast<uint8_t>(packed >> 16), pixel);
}

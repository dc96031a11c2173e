#pragma once

#include <cstdint>

#include "foundation/String.h"
#include "platform/window/Window.h"

// The window the renderer draws into, with its client area kept in step with the display mode.
class RenderWindow {
public:
    RenderWindow() = default;
    RenderWindow(const RenderWindow&) = delete;
    RenderWindow& operator=(const RenderWindow&) = delete;
    virtual ~RenderWindow() = default;

    // Sizes the window so that its client area is width x height, without moving it, changing
    // its z-order or activating it, then takes it out of the top-most band. Size messages that
    // arrive meanwhile are swallowed by the message hook.
    void SetClientSize(int32_t width, int32_t height);

    qvplatform::Window* GetWindow() const { return mWindow; }
    const qvplatform::Point& ClientOrigin() const { return mClientOrigin; }
    int32_t ClientWidth() const { return mClientWidth; }
    int32_t ClientHeight() const { return mClientHeight; }
    bool IsSizing() const { return mSizing != 0; }
    void SetSizing(bool on) { mSizing = on ? 1 : 0; }

    // When set, the image loader reads and writes its files in the temporary directory.
    uint8_t mTempDirectoryFlag = 0;
    String mTempDrive;
    String mTempDirectory;

protected:
    // Stored by Renderer::Create; the window is not owned.
    void SetWindow(qvplatform::Window* window) { mWindow = window; }
    void SetClientOrigin(const qvplatform::Point& origin) { mClientOrigin = origin; }

private:
    qvplatform::Window* mWindow = nullptr;
    qvplatform::Point mClientOrigin;
    int32_t mClientWidth = 0;
    int32_t mClientHeight = 0;
    uint8_t mSizing = 0;
};

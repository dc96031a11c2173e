/*
 * Resizes the render window's frame so that its client area has a requested size, and records that
 * size and the client's screen origin.
 */
#include "renderer/RenderWindow.h"

void RenderWindow::SetClientSize(int32_t width, int32_t height) {
    if (mWindow != nullptr) {
        const qvplatform::Rect client{50, 50, 50 + width, 50 + height};
        // While this is set, HandleWindowMessage consumes the Size messages the resize raises.
        mSizing = 1;
        const qvplatform::Rect frame = mWindow->AdjustForFrame(client);
        mWindow->Resize(frame.Width(), frame.Height());
        mWindow->SetNotTopMost();
        mSizing = 0;
        mClientOrigin = mWindow->ClientOriginOnScreen();
    }
    mClientWidth = width;
    mClientHeight = height;
}

/*
 * Computes window geometry in memory from the stored rectangle and frame margins, counting the
 * menu height only when the window has a menu.
 */
#include "platform/window/HeadlessWindow.h"

namespace qvplatform {

HeadlessWindow::HeadlessWindow(const Rect& windowRect, const Frame& frame, bool hasMenu)
    : mRect(windowRect), mFrame(frame), mHasMenu(hasMenu) {}

Rect HeadlessWindow::AdjustForFrame(const Rect& client) const {
    // With the default frame and a menu, client {0,0,640,480} gives the window {-4,-43,644,484}.
    const int32_t menu = mHasMenu ? mFrame.menuHeight : 0;
    return Rect{client.left - mFrame.left, client.top - mFrame.top - menu, client.right + mFrame.right,
                client.bottom + mFrame.bottom};
}

void HeadlessWindow::Resize(int32_t width, int32_t height) {
    mRect.right = mRect.left + width;
    mRect.bottom = mRect.top + height;
}

// Inverse of AdjustForFrame's left and top offsets.
Point HeadlessWindow::ClientOriginOnScreen() const {
    const int32_t menu = mHasMenu ? mFrame.menuHeight : 0;
    return Point{mRect.left + mFrame.left, mRect.top + mFrame.top + menu};
}

void HeadlessWindow::MoveTo(int32_t x, int32_t y) {
    const int32_t w = mRect.Width();
    const int32_t h = mRect.Height();
    mRect = Rect{x, y, x + w, y + h};
}

} // namespace qvplatform

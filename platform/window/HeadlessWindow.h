#pragma once

#include "platform/window/Window.h"

namespace qvplatform {

// A window without a display: it keeps its rectangle, frame margins and top-most state in
// memory, so the renderer's window services run and can be checked without a window system.
class HeadlessWindow : public Window {
public:
    // The frame adds these margins around the client area (a menu adds menuHeight on top).
    struct Frame {
        int32_t left = 4;
        int32_t top = 23;
        int32_t right = 4;
        int32_t bottom = 4;
        int32_t menuHeight = 20;
    };

    HeadlessWindow() = default;
    HeadlessWindow(const Rect& windowRect, const Frame& frame, bool hasMenu);

    Rect AdjustForFrame(const Rect& client) const override;
    void Resize(int32_t width, int32_t height) override;
    void SetNotTopMost() override { mTopMost = false; }
    Point ClientOriginOnScreen() const override;
    Rect WindowRect() const override { return mRect; }
    bool HasMenu() const override { return mHasMenu; }
    void BeginPaint() override { ++mPaintsBegun; }
    void EndPaint() override { ++mPaintsEnded; }

    void MoveTo(int32_t x, int32_t y);
    void SetTopMost(bool on) { mTopMost = on; }
    bool IsTopMost() const { return mTopMost; }
    int32_t PaintsBegun() const { return mPaintsBegun; }
    int32_t PaintsEnded() const { return mPaintsEnded; }

private:
    Rect mRect{100, 100, 740, 580};
    Frame mFrame;
    bool mHasMenu = false;
    bool mTopMost = false;
    int32_t mPaintsBegun = 0;
    int32_t mPaintsEnded = 0;
};

} // namespace qvplatform

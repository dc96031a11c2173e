#pragma once

#include <cstdint>

// The renderer's view of the window it draws into: just what it needs to keep the client area
// in step with the display mode and to answer the window messages it hooks. The editor supplies
// a toolkit window; tests and the headless program use HeadlessWindow.
namespace qvplatform {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

// Screen coordinates, right and bottom exclusive.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

// Tracking sizes a window may be dragged to, as the size-limits query asks for them.
struct SizeLimits {
    Point minTrackSize;
    Point maxTrackSize;
};

// The window messages the renderer's hook looks at; everything else arrives as Other.
enum class WindowMessage : uint32_t {
    SizeLimitsQuery,
    Move,
    Size,
    Paint,
    NonClientPaint,
    Moving,
    Other,
};

// What a message carries for the hook: the size-limits record to fill, or the proposed window
// rectangle of a move in progress, which the hook may overwrite.
struct WindowMessageArgs {
    SizeLimits* limits = nullptr;
    Rect* proposedRect = nullptr;
};

class Window {
public:
    virtual ~Window() = default;

    // The window rectangle that gives this client rectangle, for the window's style, extended
    // style and menu.
    virtual Rect AdjustForFrame(const Rect& client) const = 0;
    // Resizes the window without moving it, changing its z-order or activating it.
    virtual void Resize(int32_t width, int32_t height) = 0;
    // Takes the window out of the top-most band without moving, sizing or activating it.
    virtual void SetNotTopMost() = 0;
    virtual Point ClientOriginOnScreen() const = 0;
    virtual Rect WindowRect() const = 0;
    virtual bool HasMenu() const = 0;
    virtual void BeginPaint() = 0;
    virtual void EndPaint() = 0;
};

} // namespace qvplatform

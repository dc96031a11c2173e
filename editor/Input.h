#pragma once

#include <cstdint>

class QKeyEvent;

// Key codes of the engine, translated from the Windows virtual-key codes the window procedures
// were given; and the modifier state and last mouse position the plan map reads.
namespace vk {
constexpr int32_t kBack = 8, kTab = 9, kReturn = 13, kShift = 16, kControl = 17, kMenu = 18, kPause = 19,
                  kCapital = 20, kEscape = 27, kSpace = 32, kPrior = 33, kNext = 34, kEnd = 35, kHome = 36,
                  kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kInsert = 45, kDelete = 46, kNumpad0 = 96,
                  kMultiply = 106, kAdd = 107, kSubtract = 109, kDecimal = 110, kDivide = 111, kF1 = 112,
                  kF2 = 113, kF12 = 123, kNumLock = 144, kScroll = 145, kSemicolon = 186, kEquals = 187,
                  kComma = 188, kMinus = 189, kPeriod = 190, kSlash = 191, kGrave = 192, kLeftBracket = 219,
                  kBackslash = 220, kRightBracket = 221, kApostrophe = 222;
} // namespace vk

namespace keys {
constexpr int32_t kEscape = 128, kShift = 129, kControl = 130, kAlt = 131, kF1 = 132, kF2 = 133,
                  kBackspace = 147, kUp = 157, kDown = 159, kDelete = 161, kCapsLock = 179;
// The plan window's other keys.
constexpr int32_t kF3 = 134, kF6 = 137, kF7 = 138, kF8 = 139, kF9 = 140, kEquals = 181, kMinus = 183,
                  kLeftBracket = 187, kRightBracket = 189;
} // namespace keys

class Input {
public:
    virtual ~Input() = default;

    // The engine code of a virtual key; 0 for a key without one.
    static int32_t EngineKeyCode(int32_t virtualKey);

    // F2 also writes a screenshot, before the caller sees the key.
    void KeyDown(int32_t virtualKey);
    void KeyUp(int32_t virtualKey);
    void SetMousePosition(int32_t x, int32_t y);
    // The centre of the main window, stored and given to the screen cursor.
    void CentreCursor();

    int32_t mKeyCode = 0;
    uint8_t mCapsLock = 0;
    uint8_t mShift = 0;
    uint8_t mAlt = 0;
    uint8_t mCtrl = 0;
    int32_t mMouseX = 0;
    int32_t mMouseY = 0;

private:
    void SetModifier(int32_t virtualKey, uint8_t value);
};

// The virtual-key code of a toolkit key event (the US-layout key that gives its character for
// punctuation), 0 for a key the table has no code for.
int32_t VirtualKeyFromEvent(const QKeyEvent& event);

// What the windows do with a key press: auto-repeats are dropped (holding F2 writes one
// screenshot, holding a motion key starts one motion); otherwise the key goes to Input::KeyDown.
// True when the press reached the input.
bool FeedKeyPress(Input& input, const QKeyEvent& event);
bool FeedKeyRelease(Input& input, const QKeyEvent& event);

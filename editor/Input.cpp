/*
 * Turns the toolkit's key events into virtual-key codes, and those into the engine's key codes,
 * keeping the last code and the held modifiers in Input. FeedKeyPress and FeedKeyRelease pass each
 * non-repeated event through VirtualKeyFromEvent to KeyDown or KeyUp. These translate it again
 * with EngineKeyCode and set or clear the modifier flags. Input also holds the mouse position,
 * which CentreCursor resets to the middle of the display.
 */
#include "editor/Input.h"

#include <QCursor>
#include <QKeyEvent>
#include <QWidget>

#include "editor/Display.h"
#include "editor/Game.h"
#include "editor/MainWindow.h"

// Digits and capital letters keep their codes. The other keys map by runs or one by one, and a key
// matched by none of them gives 0.
int32_t Input::EngineKeyCode(int32_t key) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return key;
    // A run of consecutive virtual keys maps to a run of engine codes in the same order: F3 gives
    // keys::kF1 + 2, and numpad 7 gives 162 + 7 = 169.
    if (key >= vk::kF1 && key <= vk::kF12)
        return keys::kF1 + (key - vk::kF1);
    if (key >= vk::kNumpad0 && key <= vk::kNumpad0 + 9)
        return 162 + (key - vk::kNumpad0);
    if (key >= vk::kPrior && key <= vk::kHome)
        return 152 + (key - vk::kPrior);
    if (key >= vk::kLeft && key <= vk::kDown)
        return 156 + (key - vk::kLeft);
    if (key >= vk::kSemicolon && key <= vk::kGrave)
        return 180 + (key - vk::kSemicolon);
    if (key >= vk::kLeftBracket && key <= vk::kApostrophe)
        return 187 + (key - vk::kLeftBracket);
    switch (key) {
    case vk::kEscape:
        return keys::kEscape;
    case vk::kShift:
        return keys::kShift;
    case vk::kControl:
        return keys::kControl;
    case vk::kMenu:
        return keys::kAlt;
    case vk::kBack:
        return keys::kBackspace;
    case vk::kTab:
        return 148;
    case vk::kReturn:
        return 149;
    case vk::kPause:
        return 150;
    case vk::kSpace:
        return 151;
    case vk::kInsert:
        return 160;
    case vk::kDelete:
        return keys::kDelete;
    case vk::kMultiply:
        return 172;
    case vk::kAdd:
        return 173;
    case vk::kSubtract:
        return 174;
    case vk::kDecimal:
        return 175;
    case vk::kDivide:
        return 176;
    case vk::kNumLock:
        return 177;
    case vk::kScroll:
        return 178;
    case vk::kCapital:
        return keys::kCapsLock;
    default:
        return 0;
    }
}

// Only Shift, Control, Alt and Caps Lock are tracked, each as held (1) or released (0). Caps Lock
// thus follows the key, not the lock's state.
void Input::SetModifier(int32_t virtualKey, uint8_t value) {
    switch (virtualKey) {
    case vk::kShift:
        mShift = value;
        break;
    case vk::kControl:
        mCtrl = value;
        break;
    case vk::kMenu:
        mAlt = value;
        break;
    case vk::kCapital:
        mCapsLock = value;
        break;
    default:
        break;
    }
}

void Input::KeyDown(int32_t virtualKey) {
    mKeyCode = EngineKeyCode(virtualKey);
    SetModifier(virtualKey, 1);
    // F2 also takes a screenshot when a display exists, besides being recorded like any other key.
    if (virtualKey == vk::kF2 && gGame != nullptr && gGame->mDisplay != nullptr)
        gGame->mDisplay->TakeScreenshot();
}

void Input::KeyUp(int32_t virtualKey) {
    // Releasing overwrites mKeyCode too, so it holds the last key pressed or released.
    mKeyCode = EngineKeyCode(virtualKey);
    SetModifier(virtualKey, 0);
}

void Input::SetMousePosition(int32_t x, int32_t y) {
    mMouseX = x;
    mMouseY = y;
}

// With no game or display nothing changes. Otherwise a display 870 wide and 640 high puts the
// stored position at (435, 320), and the system cursor is moved there, mapped from window to
// screen coordinates.
void Input::CentreCursor() {
    if (gGame == nullptr || gGame->mDisplay == nullptr)
        return;
    Display& display = *gGame->mDisplay;
    mMouseX = display.mWidth / 2;
    mMouseY = display.mHeight / 2;
    if (QWidget* window = display.GetWindow())
        QCursor::setPos(window->mapToGlobal(QPoint(mMouseX, mMouseY)));
}

int32_t VirtualKeyFromEvent(const QKeyEvent& event) {
    const int key = event.key();
    // The keypad is checked first, since the toolkit reports keypad digits and operators with the
    // main keyboard's keys plus the keypad modifier; without this step numpad 5 would come out as
    // '5'.
    if (event.modifiers().testFlag(Qt::KeypadModifier)) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return vk::kNumpad0 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk:
            return vk::kMultiply;
        case Qt::Key_Plus:
            return vk::kAdd;
        case Qt::Key_Minus:
            return vk::kSubtract;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return vk::kDecimal;
        case Qt::Key_Slash:
            return vk::kDivide;
        case Qt::Key_Enter:
            return vk::kReturn;
        default:
            break;
        }
    }
    // The toolkit's codes for digits and capital letters match the virtual keys', and its F1 to
    // F12 are consecutive, so both pass by arithmetic.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return vk::kF1 + (key - Qt::Key_F1);
    // Shifted digits arrive as their characters; the key is the digit's.
    static constexpr struct {
        int qt;
        int32_t virtualKey;
    } kTable[] = {
        {Qt::Key_Escape, vk::kEscape},
        {Qt::Key_Shift, vk::kShift},
        {Qt::Key_Control, vk::kControl},
        {Qt::Key_Alt, vk::kMenu},
        {Qt::Key_Backspace, vk::kBack},
        {Qt::Key_Tab, vk::kTab},
        {Qt::Key_Backtab, vk::kTab},
        {Qt::Key_Return, vk::kReturn},
        {Qt::Key_Enter, vk::kReturn},
        {Qt::Key_Pause, vk::kPause},
        {Qt::Key_Space, vk::kSpace},
        {Qt::Key_PageUp, vk::kPrior},
        {Qt::Key_PageDown, vk::kNext},
        {Qt::Key_End, vk::kEnd},
        {Qt::Key_Home, vk::kHome},
        {Qt::Key_Left, vk::kLeft},
        {Qt::Key_Up, vk::kUp},
        {Qt::Key_Right, vk::kRight},
        {Qt::Key_Down, vk::kDown},
        {Qt::Key_Insert, vk::kInsert},
        {Qt::Key_Delete, vk::kDelete},
        {Qt::Key_NumLock, vk::kNumLock},
        {Qt::Key_ScrollLock, vk::kScroll},
        {Qt::Key_CapsLock, vk::kCapital},
        {Qt::Key_Semicolon, vk::kSemicolon},
        {Qt::Key_Colon, vk::kSemicolon},
        {Qt::Key_Equal, vk::kEquals},
        {Qt::Key_Plus, vk::kEquals},
        {Qt::Key_Comma, vk::kComma},
        {Qt::Key_Less, vk::kComma},
        {Qt::Key_Minus, vk::kMinus},
        {Qt::Key_Underscore, vk::kMinus},
        {Qt::Key_Period, vk::kPeriod},
        {Qt::Key_Greater, vk::kPeriod},
        {Qt::Key_Slash, vk::kSlash},
        {Qt::Key_Question, vk::kSlash},
        {Qt::Key_QuoteLeft, vk::kGrave},
        {Qt::Key_AsciiTilde, vk::kGrave},
        {Qt::Key_BracketLeft, vk::kLeftBracket},
        {Qt::Key_BraceLeft, vk::kLeftBracket},
        {Qt::Key_Backslash, vk::kBackslash},
        {Qt::Key_Bar, vk::kBackslash},
        {Qt::Key_BracketRight, vk::kRightBracket},
        {Qt::Key_BraceRight, vk::kRightBracket},
        {Qt::Key_Apostrophe, vk::kApostrophe},
        {Qt::Key_QuoteDbl, vk::kApostrophe},
        {Qt::Key_Exclam, '1'},
        {Qt::Key_At, '2'},
        {Qt::Key_NumberSign, '3'},
        {Qt::Key_Dollar, '4'},
        {Qt::Key_Percent, '5'},
        {Qt::Key_AsciiCircum, '6'},
        {Qt::Key_Ampersand, '7'},
        {Qt::Key_Asterisk, '8'},
        {Qt::Key_ParenLeft, '9'},
        {Qt::Key_ParenRight, '0'},
    };
    // A linear scan in which the first match wins. Keypad plus and asterisk were taken above, so
    // here Plus means the equals key and Asterisk means the digit 8.
    for (const auto& entry : kTable) {
        if (entry.qt == key)
            return entry.virtualKey;
    }
    // Keys found nowhere, such as F13, give 0.
    return 0;
}

// Auto-repeats are dropped, so a held key gives one press and one release; false tells the caller
// the event was not fed.
bool FeedKeyPress(Input& input, const QKeyEvent& event) {
    if (event.isAutoRepeat())
        return false;
    input.KeyDown(VirtualKeyFromEvent(event));
    return true;
}

bool FeedKeyRelease(Input& input, const QKeyEvent& event) {
    if (event.isAutoRepeat())
        return false;
    input.KeyUp(VirtualKeyFromEvent(event));
    return true;
}

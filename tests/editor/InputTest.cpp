/*
 * Checks how Input turns toolkit key events into engine key codes and modifier flags. Press and
 * Release build the events, and FeedKeyPress and FeedKeyRelease hand them to an Input, returning
 * whether it took them. The table shows that letters and digits keep their character codes and
 * named keys take codes from 128 up. The keypad modifier selects separate codes for digits and
 * operators, a shifted symbol reports its unshifted key, and keys without a code give 0.
 */
#include <QKeyEvent>

#include "editor/Input.h"
#include "tests/editor/support/WidgetTestApplication.h"

namespace {

// The text is left empty; only the key, the modifiers and the repeat flag matter to these tests.
QKeyEvent Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
    return QKeyEvent(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
}

QKeyEvent Release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return QKeyEvent(QEvent::KeyRelease, key, modifiers);
}

TEST(Input, ToolkitKeysBecomeTheEngineCodesOfTheirVirtualKeys) {
    WidgetTestApplication();
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int32_t code;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    // Examples from the table: Key_Exclam with Shift gives 49, the code of '1'. Key_0 gives 48,
    // but 162 with the keypad modifier. Return and keypad Enter share 149, while '-' is 183 and
    // keypad '-' is 174.
    const Case cases[] = {
        {"A", Qt::Key_A, none, 65},
        {"Z", Qt::Key_Z, none, 90},
        {"0", Qt::Key_0, none, 48},
        {"9", Qt::Key_9, none, 57},
        {"shifted 1", Qt::Key_Exclam, Qt::ShiftModifier, 49},
        {"Escape", Qt::Key_Escape, none, 128},
        {"Shift", Qt::Key_Shift, none, 129},
        {"Ctrl", Qt::Key_Control, none, 130},
        {"Alt", Qt::Key_Alt, none, 131},
        {"F1", Qt::Key_F1, none, 132},
        {"F2", Qt::Key_F2, none, 133},
        {"F12", Qt::Key_F12, none, 143},
        {"Backspace", Qt::Key_Backspace, none, 147},
        {"Tab", Qt::Key_Tab, none, 148},
        {"Enter", Qt::Key_Return, none, 149},
        {"keypad Enter", Qt::Key_Enter, pad, 149},
        {"Pause", Qt::Key_Pause, none, 150},
        {"Space", Qt::Key_Space, none, 151},
        {"Page Up", Qt::Key_PageUp, none, 152},
        {"Page Down", Qt::Key_PageDown, none, 153},
        {"End", Qt::Key_End, none, 154},
        {"Home", Qt::Key_Home, none, 155},
        {"Left", Qt::Key_Left, none, 156},
        {"Up", Qt::Key_Up, none, 157},
        {"Right", Qt::Key_Right, none, 158},
        {"Down", Qt::Key_Down, none, 159},
        {"Insert", Qt::Key_Insert, none, 160},
        {"Delete", Qt::Key_Delete, none, 161},
        {"keypad 0", Qt::Key_0, pad, 162},
        {"keypad 9", Qt::Key_9, pad, 171},
        {"keypad *", Qt::Key_Asterisk, pad, 172},
        {"keypad +", Qt::Key_Plus, pad, 173},
        {"keypad -", Qt::Key_Minus, pad, 174},
        {"keypad .", Qt::Key_Period, pad, 175},
        {"keypad /", Qt::Key_Slash, pad, 176},
        {"Num Lock", Qt::Key_NumLock, none, 177},
        {"Scroll Lock", Qt::Key_ScrollLock, none, 178},
        {"Caps Lock", Qt::Key_CapsLock, none, 179},
        {";", Qt::Key_Semicolon, none, 180},
        {"shifted ;", Qt::Key_Colon, Qt::ShiftModifier, 180},
        {"=", Qt::Key_Equal, none, 181},
        {",", Qt::Key_Comma, none, 182},
        {"-", Qt::Key_Minus, none, 183},
        {".", Qt::Key_Period, none, 184},
        {"/", Qt::Key_Slash, none, 185},
        {"`", Qt::Key_QuoteLeft, none, 186},
        {"[", Qt::Key_BracketLeft, none, 187},
        {"\\", Qt::Key_Backslash, none, 188},
        {"]", Qt::Key_BracketRight, none, 189},
        {"'", Qt::Key_Apostrophe, none, 190},
        {"media key", Qt::Key_VolumeUp, none, 0},
        {"Meta", Qt::Key_Meta, none, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input input;
        // -1 is not a code in the table, so even a case expecting 0 shows the feed wrote the code.
        input.mKeyCode = -1;
        const QKeyEvent press = Press(c.key, c.modifiers);
        EXPECT_TRUE(FeedKeyPress(input, press));
        EXPECT_EQ(input.mKeyCode, c.code);
        // Cleared again so the release is shown to set the same code on its own.
        input.mKeyCode = -1;
        EXPECT_TRUE(FeedKeyRelease(input, Release(c.key, c.modifiers)));
        EXPECT_EQ(input.mKeyCode, c.code);
    }
}

// Shift and Ctrl go to 1 on press and back to 0 on release. An auto-repeated press is refused and
// leaves the key code as it was. The last release is Shift's, so the code left is 129.
TEST(Input, ModifiersFollowTheirKeysAndAutoRepeatsAreDropped) {
    WidgetTestApplication();
    Input input;
    EXPECT_TRUE(FeedKeyPress(input, Press(Qt::Key_Shift)));
    EXPECT_EQ(input.mShift, 1);
    EXPECT_TRUE(FeedKeyPress(input, Press(Qt::Key_Control, Qt::ShiftModifier)));
    EXPECT_EQ(input.mCtrl, 1);
    // A held key repeats: the repeats never reach the input.
    input.mKeyCode = 0;
    EXPECT_FALSE(FeedKeyPress(input, Press(Qt::Key_W, Qt::NoModifier, true)));
    EXPECT_EQ(input.mKeyCode, 0);
    EXPECT_TRUE(FeedKeyRelease(input, Release(Qt::Key_Control)));
    EXPECT_EQ(input.mCtrl, 0);
    EXPECT_TRUE(FeedKeyRelease(input, Release(Qt::Key_Shift)));
    EXPECT_EQ(input.mShift, 0);
    EXPECT_EQ(input.mKeyCode, 129);

    EXPECT_TRUE(FeedKeyPress(input, Press(Qt::Key_CapsLock)));
    EXPECT_EQ(input.mCapsLock, 1);
    EXPECT_TRUE(FeedKeyPress(input, Press(Qt::Key_Alt)));
    EXPECT_EQ(input.mAlt, 1);
    EXPECT_EQ(input.mKeyCode, 131);
    input.SetMousePosition(12, 34);
    EXPECT_EQ(input.mMouseX, 12);
    EXPECT_EQ(input.mMouseY, 34);
}

} // namespace

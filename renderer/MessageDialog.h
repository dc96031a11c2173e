#pragma once

#include <cstdint>

// The severity icon of a renderer message, by its cell in the dialog's picture. Loaders show
// Notice for a model or surface they can use only in part, Warning for a surface that fits no
// texture category and FileError for a file they cannot find or read; no caller uses Caution.
enum class MessageIcon : uint32_t {
    Notice = 0,
    Caution = 1,
    Warning = 2,
    FileError = 3,
};

// The renderer's modal message with a severity icon. The program shows a dialog; the headless
// program and tests use LogMessageDialog.
class MessageDialog {
public:
    virtual ~MessageDialog() = default;
    // Returns when the user has closed the message.
    virtual void Show(const char* text, MessageIcon icon) = 0;
};

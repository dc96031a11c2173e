#pragma once

#include <cstdint>

// The renderer's modal message with a severity icon: 0 notice to 3 missing or unreadable file.
// The program shows a dialog; the headless program and tests use LogMessageDialog.
class MessageDialog {
public:
    virtual ~MessageDialog() = default;
    // Returns when the user has closed the message.
    virtual void Show(const char* text, uint32_t icon) = 0;
};

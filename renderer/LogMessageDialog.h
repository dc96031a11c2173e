#pragma once

#include "renderer/MessageDialog.h"

// Writes the message to the log instead of showing it.
class LogMessageDialog : public MessageDialog {
public:
    void Show(const char* text, MessageIcon icon) override;
};

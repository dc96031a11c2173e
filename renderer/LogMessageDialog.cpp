/*
 * Logs the text with its icon's number; a null text is logged as empty.
 */
#include "renderer/LogMessageDialog.h"

#include "foundation/EnumValue.h"
#include "foundation/LogStream.h"

void LogMessageDialog::Show(const char* text, MessageIcon icon) {
    Log() << "RENDERER: Message (icon " << ValueOf(icon) << "): " << (text != nullptr ? text : "") << '\n';
    Log().Emit();
}

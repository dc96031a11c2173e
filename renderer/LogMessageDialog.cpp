#include "renderer/LogMessageDialog.h"

#include "foundation/LogStream.h"

void LogMessageDialog::Show(const char* text, uint32_t icon) {
    Log() << "RENDERER: Message (icon " << icon << "): " << (text != nullptr ? text : "") << '\n';
    Log().Emit();
}

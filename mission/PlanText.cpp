#include "mission/PlanText.h"

#include "foundation/String.h"

#include <charconv>
#include <cstring>
#include <ostream>

namespace PlanText {

void WriteFloat(std::ostream& out, float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    out.write(text, result.ptr - text);
}

void WriteName(std::ostream& out, const String& name) {
    const char* text = name.Text() ? name.Text() : "";
    if (std::strchr(text, '"') && text[0] != '"' && !std::strpbrk(text, " \t\r")) {
        out << text;
        return;
    }
    out << '"';
    for (const char* c = text; *c; ++c)
        if (*c != '"')
            out << *c;
    out << '"';
}

void WriteWord(std::ostream& out, const char* text) {
    // A carriage return at the end of a line would be taken for part of the line end.
    const bool bare = text[0] != '\0' && text[0] != '"' && !std::strpbrk(text, " \t\r") &&
                      !(text[0] == '/' && (text[1] == '/' || text[1] == '*'));
    if (bare)
        out << text;
    else
        WriteName(out, String(text));
}

void WriteWord(std::ostream& out, const String& word) {
    WriteWord(out, word.Text() ? word.Text() : "");
}

bool IsWritableName(const char* text) {
    return !std::strpbrk(text, "\"\r\n");
}

} // namespace PlanText

#include "mission/PlanText.h"

#include "foundation/Parser.h"
#include "foundation/String.h"
#include "foundation/maths/Vector3.h"

#include <charconv>
#include <cstring>
#include <ostream>

namespace PlanText {

void WriteFloat(std::ostream& out, float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    out.write(text, result.ptr - text);
}

namespace {

// The token reader cuts lines after 1023 characters, and a token cannot span the cut. A token
// that could not share a line with its keyword starts a line of its own (line breaks carry no
// meaning to the reader); a quoted one must then still fit with its two quotes.
constexpr std::size_t kLongToken = 900;
constexpr std::size_t kLongestQuoted = Parser::kMaxLineLength - 2;

bool ReadsBackBare(const char* text) {
    // A carriage return at the end of a line would be taken for part of the line end.
    return text[0] != '\0' && text[0] != '"' && !std::strpbrk(text, " \t\r") &&
           !(text[0] == '/' && (text[1] == '/' || text[1] == '*'));
}

void WriteQuoted(std::ostream& out, const char* text) {
    const std::size_t length = std::strlen(text);
    if (length > kLongToken)
        out << '\n';
    out << '"';
    std::size_t written = 0;
    for (const char* c = text; *c && written < kLongestQuoted; ++c) {
        if (*c != '"') {
            out << *c;
            ++written;
        }
    }
    out << '"';
}

void WriteBare(std::ostream& out, const char* text) {
    if (std::strlen(text) > kLongToken)
        out << '\n';
    out << text;
}

} // namespace

void WriteName(std::ostream& out, const String& name) {
    const char* text = name.Text() ? name.Text() : "";
    // Only a bare token can hold a quote, so such a name is written bare again; so is a name
    // too long to fit a line between quotes, which can likewise only have come from a bare token.
    if (ReadsBackBare(text) && (std::strchr(text, '"') || std::strlen(text) > kLongestQuoted))
        WriteBare(out, text);
    else
        WriteQuoted(out, text);
}

void WriteWord(std::ostream& out, const char* text) {
    if (ReadsBackBare(text))
        WriteBare(out, text);
    else
        WriteName(out, String(text));
}

void WriteWord(std::ostream& out, const String& word) {
    WriteWord(out, word.Text() ? word.Text() : "");
}

bool IsWritableName(const char* text) {
    return !std::strpbrk(text, "\"\r\n");
}

bool SetWritableName(String& name, const char* text) {
    if (!text || !IsWritableName(text))
        return false;
    name = text;
    return true;
}

Vector3 ReadVector3(Parser& parser) {
    String token;
    Vector3 position;
    parser.ReadToken(token);
    position.x = ParseFloat(token.Text());
    parser.ReadToken(token);
    position.y = ParseFloat(token.Text());
    parser.ReadToken(token);
    position.z = ParseFloat(token.Text());
    return position;
}

} // namespace PlanText

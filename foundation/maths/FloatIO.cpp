/*
 * Reads and writes floats as text and as raw bytes for the maths types. ExtractFloat scans a
 * decimal number by hand from the stream buffer and converts it with from_chars, so the stream's
 * locale plays no part, and it saturates values out of float range. ReadLenientFloat builds on it
 * to step over separators between numbers, and SkipExpectedChar passes one expected punctuation
 * mark. PrintFloat writes six significant digits, and the raw pair hands the work to BoundedReader
 * and ByteWriter.
 */
#include "foundation/maths/FloatIO.h"

#include <cfloat>
#include <charconv>
#include <istream>
#include <ostream>
#include <string>

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"

namespace {

bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

// Values beyond float range saturate instead of failing, so one huge number in a text form
// cannot shift the numbers after it.
float OutOfRangeValue(const std::string& text) {
    const bool negative = !text.empty() && text[0] == '-';
    // A negative exponent, or only zeros before the point or exponent, means the value
    // underflowed. So "1e-60" gives 0 and "-1e60" gives -FLT_MAX.
    bool tiny = text.find("e-") != std::string::npos || text.find("E-") != std::string::npos;
    if (!tiny) {
        bool leadingZeros = true;
        for (char ch : text) {
            if (ch == '.' || ch == 'e' || ch == 'E') {
                break;
            }
            if (ch >= '1' && ch <= '9') {
                leadingZeros = false;
            }
        }
        tiny = leadingZeros;
    }
    const float magnitude = tiny ? 0.0f : FLT_MAX;
    return negative ? -magnitude : magnitude;
}

// The stream's number extraction, with the "C" rules whatever the stream's locale: skips white
// space, takes the longest prefix of a decimal float and leaves the character that ended it.
bool ExtractFloat(std::istream& in, float& value) {
    using Traits = std::char_traits<char>;
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr) {
        in.setstate(std::ios::badbit);
        return false;
    }
    Traits::int_type c = buffer->sgetc();
    while (!Traits::eq_int_type(c, Traits::eof()) && IsSpace(c)) {
        c = buffer->snextc();
    }
    std::string text;
    auto take = [&] {
        text.push_back(Traits::to_char_type(c));
        c = buffer->snextc();
    };
    // The number is an optional sign, digits, an optional fraction, and an exponent only after at
    // least one digit. A lone "-" or "." is consumed and then fails.
    if (c == '+' || c == '-') {
        take();
    }
    bool digits = false;
    while (IsDigit(c)) {
        take();
        digits = true;
    }
    if (c == '.') {
        take();
        while (IsDigit(c)) {
            take();
            digits = true;
        }
    }
    // An exponent marker without digits is still consumed; from_chars then converts only the part
    // before it, so "1e+" reads as 1.
    if (digits && (c == 'e' || c == 'E')) {
        take();
        if (c == '+' || c == '-') {
            take();
        }
        while (IsDigit(c)) {
            take();
        }
    }
    // Reaching the end sets eofbit even when a number was read, as the stream's own extraction
    // does.
    if (Traits::eq_int_type(c, Traits::eof())) {
        in.setstate(std::ios::eofbit);
    }
    if (!digits) {
        in.setstate(std::ios::failbit);
        return false;
    }
    const char* first = text.data();
    // from_chars does not accept a leading plus, so it is stepped over here.
    if (*first == '+') {
        ++first;
    }
    float parsed = 0.0f;
    const auto result = std::from_chars(first, text.data() + text.size(), parsed);
    if (result.ec == std::errc::result_out_of_range) {
        parsed = OutOfRangeValue(text);
    }
    value = parsed;
    return true;
}

} // namespace

std::istream& SkipExpectedChar(std::istream& in, char expected) {
    using Traits = std::char_traits<char>;
    std::streambuf* buffer = in.rdbuf();
    // A stream already failed or at its end is left alone. A different or missing character is
    // left in place without setting failbit.
    if (!in.good() || buffer == nullptr) {
        return in;
    }
    Traits::int_type c = buffer->sgetc();
    while (!Traits::eq_int_type(c, Traits::eof()) && IsSpace(c)) {
        c = buffer->snextc();
    }
    if (Traits::eq_int_type(c, Traits::to_int_type(expected))) {
        buffer->sbumpc();
    }
    return in;
}

bool ReadLenientFloat(std::istream& in, float& value) {
    while (in.good()) {
        // A failed extraction has consumed at most a sign or a point. The stopping character is
        // then skipped, so "<1, 2>" gives 1 on the first call and 2 on the next.
        if (ExtractFloat(in, value)) {
            return true;
        }
        // No number remains, so the failure returns with eofbit and failbit still set.
        if (in.eof()) {
            return false;
        }
        // The character that stopped the number is a separator ("<", ",", "[" ...): pass it.
        in.clear();
        in.rdbuf()->sbumpc();
    }
    return false;
}

std::ostream& PrintFloat(std::ostream& out, float value) {
    char text[32];
    // This uses the general format with six significant digits: 1234567.0f prints as 1.23457e+06
    // and 0.5f as 0.5, which fits easily in 32 bytes.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return out.write(text, result.ptr - text);
}

std::istream& ReadRawFloat(std::istream& in, float& value) {
    BoundedReader(in).Read(value);
    return in;
}

std::ostream& WriteRawFloat(std::ostream& out, float value) {
    ByteWriter(out).Write(value);
    return out;
}

#include "foundation/Parser.h"

#include "foundation/String.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <system_error>

Parser::Parser() = default;

Parser::Parser(std::istream& source) {
    Attach(source);
}

void Parser::Attach(std::istream& source) {
    mSource = &source;
    mEndOfInput = false;
    mPushBack = false;
    mLine[0] = '\0';
    mCursor = 0;
    mToken[0] = '\0';
}

bool Parser::EndOfInput() {
    mEndOfInput = true;
    mToken[0] = '\0';
    return false;
}

// Called at the end of the current line: reads the next one, or reports that none follows.
bool Parser::EndOfLine() {
    if (!mSource || mSource->peek() == std::istream::traits_type::eof())
        return false;
    ReadLine();
    return true;
}

void Parser::ReadLine() {
    mCursor = 0;
    mLine[0] = '\0';
    if (!mSource)
        return;
    std::istream& in = *mSource;
    in.getline(mLine, static_cast<std::streamsize>(kMaxLineLength + 1));
    if (in.eof())
        return;
    const std::streamsize count = in.gcount();
    if (in.fail()) {
        // A full piece of a longer line: the rest comes as the next line.
        if (count == static_cast<std::streamsize>(kMaxLineLength))
            in.clear(in.rdstate() & ~std::ios::failbit);
        return;
    }
    // The line feed was taken; files written on Windows put a carriage return before it.
    const std::streamsize length = count - 1;
    if (length > 0 && mLine[length - 1] == '\r')
        mLine[length - 1] = '\0';
}

bool Parser::NextToken() {
    if (mEndOfInput) {
        mToken[0] = '\0';
        return false;
    }
    if (mPushBack) {
        mPushBack = false;
        return true;
    }
    for (;;) {
        const char c = mLine[mCursor++];
        if (c == '\0' || (c == '/' && mLine[mCursor] == '/')) {
            if (!EndOfLine())
                return EndOfInput();
            continue;
        }
        if (c == '/' && mLine[mCursor] == '*') {
            ++mCursor;
            for (;;) {
                const char d = mLine[mCursor];
                if (d == '\0') {
                    if (!EndOfLine())
                        return EndOfInput();
                } else if (d == '*' && mLine[mCursor + 1] == '/') {
                    mCursor += 2;
                    break;
                } else {
                    ++mCursor;
                }
            }
            continue;
        }
        if (c == ' ' || c == '\t')
            continue;

        // A line holds at most 1023 characters, so a token always fits its buffer.
        std::size_t length = 0;
        if (c == '"') {
            while (mLine[mCursor] != '"' && mLine[mCursor] != '\0')
                mToken[length++] = mLine[mCursor++];
            if (mLine[mCursor] == '"')
                ++mCursor;
            else
                ReadLine();
        } else {
            mToken[length++] = c;
            for (;;) {
                const char d = mLine[mCursor];
                if (d == '\0') {
                    ReadLine();
                    break;
                }
                ++mCursor;
                if (d == ' ' || d == '\t')
                    break;
                mToken[length++] = d;
            }
        }
        mToken[length] = '\0';
        return true;
    }
}

void Parser::ReadToken(String& result) {
    if (!NextToken())
        throw ReadException();
    result = mToken;
}

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* SkipSpaceAndSign(const char* p, bool& negative) {
    while (IsSpace(*p))
        ++p;
    negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    return p;
}

} // namespace

int32_t ParseInt(const char* text) {
    if (!text)
        return 0;
    bool negative = false;
    const char* p = SkipSpaceAndSign(text, negative);
    constexpr int64_t kLimit = int64_t{1} << 40; // far past the range, so clamping stays exact
    int64_t magnitude = 0;
    for (; IsDigit(*p); ++p) {
        if (magnitude < kLimit)
            magnitude = magnitude * 10 + (*p - '0');
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

float ParseFloat(const char* text) {
    if (!text)
        return 0.0f;
    bool negative = false;
    const char* p = SkipSpaceAndSign(text, negative);
    const char* start = p;
    // The decimal exponent of the leading digit, to tell overflow from underflow below.
    int64_t magnitude = 0;
    bool significant = false;
    bool anyDigit = false;
    for (; IsDigit(*p); ++p) {
        anyDigit = true;
        significant = significant || *p != '0';
        if (significant)
            ++magnitude;
    }
    if (*p == '.') {
        ++p;
        for (; IsDigit(*p); ++p) {
            anyDigit = true;
            if (!significant && *p == '0')
                --magnitude;
            significant = significant || *p != '0';
        }
    }
    if (!anyDigit)
        return 0.0f;
    const char* end = p;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (*q == '+' || *q == '-')
            negativeExponent = *q++ == '-';
        if (IsDigit(*q)) {
            int64_t exponent = 0;
            for (; IsDigit(*q); ++q) {
                if (exponent < (int64_t{1} << 40))
                    exponent = exponent * 10 + (*q - '0');
            }
            magnitude += negativeExponent ? -exponent : exponent;
            end = q;
        }
    }
    float value = 0.0f;
    const std::from_chars_result result = std::from_chars(start, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = magnitude > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    else if (result.ec != std::errc())
        value = 0.0f;
    return negative ? -value : value;
}

#include "foundation/Parser.h"

#include "foundation/String.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <limits>
#include <streambuf>
#include <system_error>

namespace {

using Traits = std::istream::traits_type;

// The characters a stream buffer already holds, read in place: a line is found and copied in one
// pass and the buffer is advanced past that line alone, so the stream is left exactly where a
// line-by-line reader leaves it, without the cost of getline and peek on every line.
class GetArea : public std::streambuf {
public:
    static const char* Begin(const std::streambuf& buffer) { return (buffer.*&GetArea::gptr)(); }
    static std::size_t Size(const std::streambuf& buffer) {
        return static_cast<std::size_t>((buffer.*&GetArea::egptr)() - (buffer.*&GetArea::gptr)());
    }
    static void Consume(std::streambuf& buffer, std::size_t count) {
        (buffer.*&GetArea::gbump)(static_cast<int>(count));
    }
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Copies a plain token from line into token and returns its length: the bytes before the first
// blank, tab or NUL. Eight bytes at a time while both buffers have room for a whole word.
std::size_t CopyPlainToken(char* token, const char* line, std::size_t tokenRoom, std::size_t lineRoom) {
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101u;
        constexpr uint64_t kHighBits = 0x8080808080808080u;
        for (; i + 8 <= tokenRoom && i + 8 <= lineRoom; i += 8) {
            uint64_t word;
            std::memcpy(&word, line + i, 8);
            std::memcpy(token + i, &word, 8);
            const uint64_t blanks = word ^ (kOnes * ' ');
            const uint64_t tabs = word ^ (kOnes * '\t');
            const uint64_t ends =
                ((blanks - kOnes) & ~blanks) | ((tabs - kOnes) & ~tabs) | ((word - kOnes) & ~word);
            if ((ends & kHighBits) != 0)
                return i + static_cast<std::size_t>(std::countr_zero(ends & kHighBits)) / 8;
        }
    }
    for (; !IsBlank(line[i]) && line[i] != '\0'; ++i)
        token[i] = line[i];
    return i;
}

// Copies bytes from begin into line up to the first line feed among the first limit bytes and
// returns how many came before it, or limit when none is there. Lines are short, so a word at a
// time without a call beats memchr and memcpy: a line feed in a word is the lowest byte that
// borrows when one is taken from every byte of the word xor line feeds.
std::size_t CopyToLineFeed(char* line, const char* begin, std::size_t limit) {
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101u;
        constexpr uint64_t kHighBits = 0x8080808080808080u;
        constexpr uint64_t kFeeds = kOnes * '\n';
        for (; i + 8 <= limit; i += 8) {
            uint64_t word;
            std::memcpy(&word, begin + i, 8);
            std::memcpy(line + i, &word, 8);
            const uint64_t x = word ^ kFeeds;
            const uint64_t feeds = (x - kOnes) & ~x & kHighBits;
            if (feeds != 0)
                return i + static_cast<std::size_t>(std::countr_zero(feeds)) / 8;
        }
    }
    for (; i < limit && begin[i] != '\n'; ++i)
        line[i] = begin[i];
    return i;
}

// Terminates a line that ended at a line feed; files written on Windows put a carriage return
// before it.
void EndLine(char* line, std::size_t length) {
    if (length > 0 && line[length - 1] == '\r')
        --length;
    line[length] = '\0';
}

// ReadLine for a line that runs past the characters in the buffer: the buffer is refilled as
// often as it takes.
[[gnu::noinline]] bool ReadLineAcrossBuffers(std::istream& stream, std::streambuf& source, char* line) {
    std::size_t length = 0;
    bool taken = false;
    for (;;) {
        if (GetArea::Size(source) == 0 && Traits::eq_int_type(source.sgetc(), Traits::eof())) {
            stream.setstate(std::ios::eofbit);
            line[length] = '\0';
            return taken;
        }
        // A buffer without a get area is read a character at a time.
        const bool buffered = GetArea::Size(source) != 0;
        const char single = buffered ? '\0' : Traits::to_char_type(source.sgetc());
        const char* begin = buffered ? GetArea::Begin(source) : &single;
        const std::size_t available = buffered ? GetArea::Size(source) : 1;
        auto consume = [&](std::size_t count) {
            if (buffered)
                GetArea::Consume(source, count);
            else if (count != 0)
                source.sbumpc();
            taken = taken || count != 0;
        };

        const std::size_t room = Parser::kMaxLineLength - length;
        const auto* feed = static_cast<const char*>(std::memchr(begin, '\n', std::min(available, room + 1)));
        if (feed != nullptr) {
            const auto count = static_cast<std::size_t>(feed - begin);
            std::memcpy(line + length, begin, count);
            consume(count + 1);
            EndLine(line, length + count);
            return true;
        }
        if (room == 0) {
            // A full piece of a longer line: the rest comes as the next line.
            line[length] = '\0';
            return true;
        }
        const std::size_t count = std::min(available, room);
        std::memcpy(line + length, begin, count);
        length += count;
        consume(count);
    }
}

} // namespace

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

// The next line into mLine, as getline with room for kMaxLineLength characters takes it: up to
// and including the line feed, or a piece of kMaxLineLength characters of a longer line (a line
// feed right after them still belongs to it), or the rest of the input. False when the input
// had nothing left.
bool Parser::ReadLine() {
    mCursor = 0;
    mLine[0] = '\0';
    std::streambuf* source = mSource != nullptr && mSource->good() ? mSource->rdbuf() : nullptr;
    if (source == nullptr)
        return false;
    // Most lines lie whole in the buffer.
    const std::size_t window = std::min(GetArea::Size(*source), kMaxLineLength + 1);
    const std::size_t length = CopyToLineFeed(mLine, GetArea::Begin(*source), window);
    if (length < window) {
        GetArea::Consume(*source, length + 1);
        EndLine(mLine, length);
        return true;
    }
    return ReadLineAcrossBuffers(*mSource, *source, mLine);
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
        std::size_t at = mCursor;
        while (IsBlank(mLine[at]))
            ++at;
        const char c = mLine[at];
        if (c == '\0' || (c == '/' && mLine[at + 1] == '/')) {
            if (!ReadLine())
                return EndOfInput();
            continue;
        }
        if (c == '/' && mLine[at + 1] == '*') {
            // The comment ends at the first "*/" on one line, however many lines it runs over.
            const char* close = std::strstr(mLine + at + 2, "*/");
            while (close == nullptr) {
                if (!ReadLine())
                    return EndOfInput();
                close = std::strstr(mLine, "*/");
            }
            mCursor = static_cast<std::size_t>(close - mLine) + 2;
            continue;
        }

        // A line holds at most 1023 characters, so a token always fits its buffer.
        std::size_t end = at;
        std::size_t length = 0;
        if (c == '"') {
            for (char d = mLine[++end]; d != '"' && d != '\0'; d = mLine[++end])
                mToken[length++] = d;
        } else {
            length = CopyPlainToken(mToken, mLine + at, kTokenBufferSize - 1, kLineBufferSize - at);
            end = at + length;
        }
        mToken[length] = '\0';
        // A token that ends its line takes the next line in at once.
        if (mLine[end] == '\0')
            ReadLine();
        else
            mCursor = end + 1;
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

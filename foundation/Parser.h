#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

class String;

// Cuts a text stream into tokens: runs of characters between blanks, tabs and line ends, or
// the text between two double quotes on one line. "//" and "/* */" comments are skipped where
// a token could begin. It knows no keywords or numbers: readers compare and convert tokens.
//
//     Parser parser(stream);
//     String name;
//     parser.ReadToken(name);          // throws Parser::ReadException at the end of input
//     while (parser.NextToken())       // a list that may run to the end of the file
//         Use(parser.Token());
class Parser {
public:
    // Thrown by ReadToken and by readers when a required token is missing.
    class ReadException {};

    static constexpr std::size_t kLineBufferSize = 1026;
    // A longer line is delivered in pieces of this many characters.
    static constexpr std::size_t kMaxLineLength = 1023;
    static constexpr std::size_t kTokenBufferSize = 1024;

    Parser();
    explicit Parser(std::istream& source);
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    void Attach(std::istream& source);

    // True when a token (perhaps empty, from "") is in Token(); false at the end of input,
    // and for ever after, with an empty token.
    bool NextToken();
    // NextToken for a token the format requires.
    void ReadToken(String& result);

    // The current token; valid until the next call of NextToken.
    const char* Token() const { return mToken; }
    // The next NextToken returns true at once with the current token again.
    void PushBack() { mPushBack = true; }

private:
    bool ReadLine();
    bool EndOfInput();

    std::istream* mSource = nullptr;
    bool mEndOfInput = false;
    bool mPushBack = false;
    char mLine[kLineBufferSize] = {};
    std::size_t mCursor = 0;
    char mToken[kTokenBufferSize] = {};
};

// The usual decimal conversions, independent of the process locale: leading white space and a
// sign, then the digits up to the first character that is not one; 0 when there are none.
// Integers beyond the 32-bit range clamp to its ends.
int32_t ParseInt(const char* text);
// Likewise with an optional fraction and exponent ("-1.5e3"); no hexadecimal, inf or nan.
float ParseFloat(const char* text);

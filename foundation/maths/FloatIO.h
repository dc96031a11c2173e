#pragma once

#include <iosfwd>

// Shared steps of the maths types' stream forms. Numbers always go through the "C" rules,
// whatever locale the stream or the process carries.

// Skips white space, then takes the next character only when it is `expected`. Never fails
// and never changes the stream's state.
std::istream& SkipExpectedChar(std::istream& in, char expected);
// One number of a text form: while the stream is good, tries to read a float; a character
// that cannot start one is taken and the read tried again. At the end of the input the value
// keeps what it held. Returns true when a number was read.
bool ReadLenientFloat(std::istream& in, float& value);
// A number in the stream's default float form: at most six significant digits, the shorter
// of fixed and exponent notation, no trailing zeros ("%g").
std::ostream& PrintFloat(std::ostream& out, float value);
// One little-endian f32. A short read sets fail and eof and leaves the value unchanged.
std::istream& ReadRawFloat(std::istream& in, float& value);
std::ostream& WriteRawFloat(std::ostream& out, float value);

#pragma once

#include "foundation/GrowArray.h"
#include "foundation/String.h"

#include <cstdint>
#include <iosfwd>

class Parser;
class Vector3;

// Pieces of the element blocks that several elements share.
namespace ElementText {

// x, y and z separated by one blank, in the general form of six significant digits.
void WriteVector(std::ostream& out, const Vector3& v);
// A count, then that many names. The names are read one by one before the list takes them,
// so a count larger than the file holds ends at the end of input without a large allocation.
// Throws Parser::ReadException when a name is missing; false for a negative count.
bool ReadNames(Parser& parser, int32_t count, GrowArray<String>& names);
// One line per name: a tab, the name in double quotes.
void WriteNames(std::ostream& out, const GrowArray<String>& names);
int32_t ReadInt(Parser& parser);
float ReadFloat(Parser& parser);

} // namespace ElementText

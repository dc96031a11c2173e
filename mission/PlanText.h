#pragma once

#include <iosfwd>

class Parser;
class String;
class Vector3;

// Number and name forms shared by the plan and mission readers and writers, independent of the process
// locale.
namespace PlanText {

// The general form with at most six significant digits ("%g"): 1.5, 100, 0.333333, 1e+06.
void WriteFloat(std::ostream& out, float value);
// Between double quotes. A name that holds a double quote can only have come from a bare token,
// so it is written bare again; quoting it would end it early.
void WriteName(std::ostream& out, const String& name);
// Bare as a rule, quoted when it would not read back as one token bare (empty, a blank or tab,
// a carriage return, a leading quote or comment opener).
void WriteWord(std::ostream& out, const String& word);
void WriteWord(std::ostream& out, const char* word);
// Three numbers read as a position (x, y, z), in the "C" rules.
Vector3 ReadVector3(Parser& parser);
// Whether text may stand in a name: no double quote, carriage return or line feed.
bool IsWritableName(const char* text);
// Sets name to text where text may stand in a name; otherwise false, and name stays as it was.
bool SetWritableName(String& name, const char* text);

} // namespace PlanText

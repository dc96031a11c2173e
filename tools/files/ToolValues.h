#pragma once

#include "foundation/String.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// The value routines the four tool editors share: range tests, the clamping that every reader
// applies before it shows a number, and the file-name and token rules of their text files.
// Numbers are formatted with the "C" rules whatever locale the process carries.

// True when low <= value <= high, compared in double precision.
bool IsInRange(float value, float low, float high);

// Limits the value to [low, high] and gives it as "%d".
String ClampIntToText(int32_t& value, int32_t low, int32_t high);
// Limits the value to [low, high] and gives it as "%.2f".
String ClampFloatToText(float& value, float low, float high);
// The value limited to 0 to 255, as "%d".
String ClampByteToText(int32_t value);

// "%.2f" of the value.
String FormatFixed2(double value);
// "%d" of the value.
String FormatInt(int32_t value);

// The message a check builds from its format ("... %.2f ... (%.2f, %.2f)\n"): the value and the
// two bounds, each with two decimals. A "%s" before them takes `name`.
String FormatRangeMessage(const char* format, double value, double low, double high,
                          const char* name = nullptr);

// Case-insensitive comparisons of Windows names.
bool EqualsNoCase(const char* a, const char* b);
bool EndsWithNoCase(const char* text, const char* suffix);
// The name with the extension (".kit") appended unless it already ends with it, in any case.
String WithExtension(const String& name, const char* extension);
// A name typed for a new file: not empty, no folder part ('/', '\\', ".."), no drive, and no
// character that cannot stand in a file name of the data tree.
bool IsBareFileName(const char* name);
// A text that the files can hold in one token: no double quote, no line break, and short
// enough that a line of three such tokens and its comment stays within the reader's line.
bool IsFileText(const char* text);
inline constexpr std::size_t kMaxFileText = 300;

// One token as the readers take it back: bare when the text reads back as itself, between
// double quotes otherwise (an empty text, a blank, a leading quote or comment). `quoted` forces
// the quotes, as the formats do for names. False, with nothing written, for a text no token can
// hold (a double quote or a line break).
bool WriteToken(std::ostream& out, const char* text, bool quoted);

// The files of one kind in one folder: the names (as spelled on the disk) whose extension is
// `extension` ("kit") in any case, sorted as a sorted list box sorts them (ignoring case).
std::vector<String> ListToolFiles(const String& directory, const char* extension);

// The full path of a file of a data folder.
String JoinPath(const String& directory, const String& name);

// The position of the text among the texts compared exactly (or ignoring case), -1 when absent.
int32_t FindText(const std::vector<String>& texts, const char* text, bool ignoreCase = false);

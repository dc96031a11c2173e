#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Data names come from Windows: either separator, an optional drive letter, and any case.
// Every open of a named data file goes through here.
namespace qvplatform {

// The name as a Linux path without touching the disk: both separators become '/', a leading
// drive ("C:") is dropped, and trailing dots and spaces go as Windows drops them when it makes a
// full path: every trailing '.' and ' ' of the last name, one trailing '.' of a folder name
// (names of dots only are left alone). Empty when the name is longer than PATH_MAX.
std::optional<std::filesystem::path> ToNativePath(std::string_view dataName);

// The name as a user of this system is shown it: with '/' only and no drive (the path table makes
// its paths with backslashes).
std::string ShownPath(std::string_view dataName);

// Linux lets one folder hold names that differ only in case, which a folder made on Windows
// never does. Of such names, the one a request for `wanted` takes is the exact spelling, then
// the all-lower-case one, then the first in byte order. True when a comes before b. The data-file
// index and ResolvePath both keep this rule.
bool SpellingPrecedes(std::string_view a, std::string_view b, std::string_view wanted);

// The existing file or folder the name refers to: the exact spelling first, then a
// case-insensitive match folder by folder in the order of SpellingPrecedes, going back to the
// next spelling of a folder when the first one does not hold the rest of the name. Empty when
// nothing matches or the name is too long.
std::optional<std::filesystem::path> ResolvePath(std::string_view dataName);

// Where a file of that name is to be written: the existing file when one matches, otherwise
// the resolved folder with the last component spelled as given. Empty when the folder is
// missing or the name is too long.
std::optional<std::filesystem::path> ResolvePathForWriting(std::string_view dataName);

// The first entry matching the name, whose last component may hold the wildcards '*' and '?'
// (matched without regard to case); the folders before it are resolved as ResolvePath does.
std::optional<std::filesystem::path> FindFirstMatch(std::string_view pattern);

// Opens the resolved file for reading. Binary by default: text readers take CRLF and LF alike
// themselves. On failure the stream is left closed (and so delivers no characters).
bool OpenInputFile(std::ifstream& stream, std::string_view dataName,
                   std::ios::openmode mode = std::ios::binary);

// The same as OpenInputFile, as an owned stream; null when the file cannot be opened.
std::unique_ptr<std::ifstream> OpenInputStream(std::string_view dataName,
                                               std::ios::openmode mode = std::ios::binary);

} // namespace qvplatform

#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>

// Data names come from Windows: either separator, an optional drive letter, and any case.
// Every open of a named data file goes through here.
namespace qvplatform {

// The name as a Linux path without touching the disk: both separators become '/', a leading
// drive ("C:") is dropped. Empty when the name is longer than PATH_MAX.
std::optional<std::filesystem::path> ToNativePath(std::string_view dataName);

// The existing file or folder the name refers to: the exact spelling first, then a
// case-insensitive match folder by folder. Empty when nothing matches or the name is too long.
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

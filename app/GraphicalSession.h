#pragma once

#include <string>

// Whether the toolkit will find a display to start on, found out before it tries: without one it
// ends the process with an abort. Empty when it will, or when that cannot be told (a platform
// other than the X server's alone is the toolkit's to judge); otherwise what is missing, for the
// one line the program ends with.
std::string MissingGraphicalSession(int argc, const char* const* argv);

#pragma once

#include "foundation/String.h"

// The program's entry, kept apart from the classes of the start-up so that the file that makes
// the toolkit application needs nothing else.

// The program: opens the log, builds the Game, reads the string table, starts, runs the main
// loop until the main window closes and shuts down. 0 after a normal run, 1 when start-up failed.
// A toolkit application must exist.
int WinMain(const char* commandLine);

// The command line as the program was given it: the arguments joined by blanks, those holding a
// blank in double quotes.
String JoinCommandLine(int argc, const char* const* argv);

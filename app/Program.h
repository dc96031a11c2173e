#pragma once

#include "editor/WinMain.h"

// The program on a toolkit application that exists: the toolkit's choosers, message boxes and
// sound preview in place, the tool editors on the Tools menu, then WinMain's start-up, main loop
// and shutdown. The services in force before come back when it returns. windowReady, when given,
// is called once the main window stands with its tool editors, before the main loop.
int RunProgram(const char* commandLine, const WindowReady& windowReady = {});

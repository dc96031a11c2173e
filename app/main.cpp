// The mission editor: the toolkit application, then the program's own start-up, main loop and
// shutdown.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include "app/Program.h"
#include "foundation/String.h"

namespace {

int gSignalPipe[2] = {-1, -1};

void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &byte, 1);
}

// An interrupt from the terminal or a terminate request closes the main window, as its close box
// does, so the program shuts down in order and ends with 0.
void CloseOnTerminate(QApplication& application) {
    if (pipe(gSignalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = read(gSignalPipe[0], &byte, 1);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                window->close();
        }
    });
    std::signal(SIGINT, OnTerminate);
    std::signal(SIGTERM, OnTerminate);
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Without a display to connect to, and no platform chosen, the toolkit gives up with an abort;
// the program ends as any other failed start-up does, with one line and exit code 1.
bool HasGraphicalSession(int argc, char** argv) {
    if (IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (!HasGraphicalSession(argc, argv)) {
        std::fputs("qveditor: no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set); run it in "
                   "one, or under `xvfb-run -a` for a virtual one\n",
                   stderr);
        return 1;
    }
    // The command line is read before the toolkit takes its own options out of it.
    const String commandLine = JoinCommandLine(argc, argv);
    QApplication application(argc, argv);
    CloseOnTerminate(application);
    return RunProgram(commandLine.Text() != nullptr ? commandLine.Text() : "");
}

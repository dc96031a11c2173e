// The mission editor: the toolkit application, then the program's own start-up, main loop and
// shutdown.
#include <csignal>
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

} // namespace

int main(int argc, char** argv) {
    // The command line is read before the toolkit takes its own options out of it.
    const String commandLine = JoinCommandLine(argc, argv);
    QApplication application(argc, argv);
    CloseOnTerminate(application);
    return RunProgram(commandLine.Text() != nullptr ? commandLine.Text() : "");
}

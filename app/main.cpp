// The mission editor: the toolkit application, then the program's own start-up, main loop and
// shutdown.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include "app/GraphicalSession.h"
#include "app/Program.h"
#include "foundation/String.h"

namespace {

int gSignalPipe[2] = {-1, -1};

void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &byte, 1);
}

void CloseVisibleWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            window->close();
    }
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
        CloseVisibleWindows();
    });
    std::signal(SIGINT, OnTerminate);
    std::signal(SIGTERM, OnTerminate);
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// For timing the whole start from outside (bench/ProgramStartBench): with
// QVEDITOR_QUIT_AFTER_FIRST_FRAME set, the first paint of the Plan Window once start-up is done
// (with a map on the command line, the map's first frame) is followed by a round trip to the
// display, so that the frame has reached it, then "first frame presented" on standard output,
// and the main window closes as its close box closes it.
constexpr const char* kQuitAfterFirstFrameVariable = "QVEDITOR_QUIT_AFTER_FIRST_FRAME";

class QuitAfterFirstFrame : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the paint and the flush of the window's image to the display come first.
            QTimer::singleShot(0, this, [] {
                QGuiApplication::sync();
                std::fputs("first frame presented\n", stdout);
                std::fflush(stdout);
                CloseVisibleWindows();
            });
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    // Without a display the toolkit gives up with an abort; the program ends as any other failed
    // start-up does, with one line and exit code 1.
    const std::string missing = MissingGraphicalSession(argc, argv);
    if (!missing.empty()) {
        std::fprintf(stderr,
                     "qveditor: no graphical session (%s); run it in one, or under `xvfb-run -a` for a "
                     "virtual one\n",
                     missing.c_str());
        return 1;
    }
    // The command line is read before the toolkit takes its own options out of it.
    const String commandLine = JoinCommandLine(argc, argv);
    QApplication application(argc, argv);
    CloseOnTerminate(application);
    WindowReady windowReady;
    if (IsSet(kQuitAfterFirstFrameVariable)) {
        windowReady = [&application](MainWindow&, const PathTable&) {
            for (QWidget* widget : QApplication::allWidgets()) {
                if (widget->objectName() == QLatin1String("Plan Window"))
                    widget->installEventFilter(new QuitAfterFirstFrame(&application));
            }
        };
    }
    return RunProgram(commandLine.Text() != nullptr ? commandLine.Text() : "", windowReady);
}

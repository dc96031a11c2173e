/*
 * Makes the suite's single QApplication on first call and installs the dialog watch right after
 * it.
 */
#include "tests/editor/support/WidgetTestApplication.h"

#include <QApplication>

#include "tests/editor/support/DialogWatch.h"

QApplication& WidgetTestApplication() {
    // QApplication keeps references to argc and argv for its whole life, so both must be static.
    static int argc = 1;
    static char name[] = "editor_tests";
    static char* argv[] = {name, nullptr};
    // Set before the application exists, because the platform is chosen when it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* application = [] {
        auto* made = new QApplication(argc, argv);
        WatchForUnexpectedDialogs();
        return made;
    }();
    return *application;
}

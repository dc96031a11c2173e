#pragma once

class QApplication;

// The one toolkit application of a widget suite, on the offscreen platform unless the
// environment names another; made on first use and kept for the life of the process. A modal
// dialog that its test does not expect fails the test (DialogWatch.h).
QApplication& WidgetTestApplication();

// A base that makes the application before the members of the class deriving from it.
struct WithWidgetApplication {
    WithWidgetApplication() { WidgetTestApplication(); }
};

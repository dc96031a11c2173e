#pragma once

class QApplication;

// The one toolkit application of a widget suite, on the offscreen platform unless the
// environment names another; made on first use and kept for the life of the process.
QApplication& WidgetTestApplication();

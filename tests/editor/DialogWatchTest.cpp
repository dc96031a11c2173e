// The suites' watch for dialogs and questions no test expects: each fails the test at once,
// naming itself, and is closed so that the test goes on; what a test expects passes.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include "tests/editor/support/DialogWatch.h"
#include "tests/editor/support/RecordingServices.h"
#include "tests/editor/support/WidgetTestApplication.h"

namespace dialog_watch_test {

// A dialog with a title and a line of text. Should the watch miss it, it closes itself after a
// while, so that this test fails rather than hangs.
struct Surprise : QDialog {
    Surprise() {
        setWindowTitle("Surprise");
        new QLabel("Nobody asked for this", this);
        QTimer::singleShot(2000, this, [this] { done(kClosedByItself); });
    }
    static constexpr int kClosedByItself = 7;
};

TEST(DialogWatch, AModalDialogNoTestExpectsFailsNamingItselfAndIsRejected) {
    WidgetTestApplication();
    int result = -1;
    {
        Surprise dialog;
        EXPECT_NONFATAL_FAILURE(result = dialog.exec(), "\"Surprise\" showing: Nobody asked for this");
        EXPECT_EQ(result, QDialog::Rejected);
    }

    // Expected, it is left to its answer.
    {
        Surprise dialog;
        AnswerDialogAfter(0, [&dialog] { dialog.accept(); });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    }
    {
        Surprise dialog;
        const ExpectedDialogs expected([&dialog](QDialog& shown) { return &shown == &dialog; });
        AnswerDialogAfter(0, [&dialog] { dialog.accept(); });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    }

    // An answer that came before any dialog expects none after it; a claim that does not
    // take a dialog expects none either.
    {
        bool answered = false;
        AnswerDialogAfter(0, [&answered] { answered = true; });
        QCoreApplication::processEvents();
        ASSERT_TRUE(answered);
        Surprise dialog;
        const ExpectedDialogs other([](QDialog& shown) { return shown.windowTitle() == "Other"; });
        EXPECT_NONFATAL_FAILURE(result = dialog.exec(), "\"Surprise\"");
        EXPECT_EQ(result, QDialog::Rejected);
    }

    // A dialog shown without a loop of its own is not modal: the watch leaves it.
    Surprise modeless;
    modeless.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(modeless.isVisible());
}

TEST(DialogWatch, AMessageBoxWithoutAQueuedAnswerFailsNamingItAndIsClosed) {
    RecordingServices services;
    struct Case {
        MessageButtons buttons;
        MessageResult closed;
    };
    const Case cases[] = {{MessageButtons::Ok, MessageResult::Ok},
                          {MessageButtons::OkCancel, MessageResult::Cancel},
                          {MessageButtons::YesNo, MessageResult::Cancel},
                          {MessageButtons::YesNoCancel, MessageResult::Cancel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.buttons));
        MessageBoxRequest request;
        request.caption = "Kit";
        request.text = "Are you sure?";
        request.buttons = c.buttons;
        MessageResult result = MessageResult::Yes;
        EXPECT_NONFATAL_FAILURE(result = ShowMessageBox(request),
                                "a message box no test expects: \"Kit\": \"Are you sure?\"");
        EXPECT_EQ(result, c.closed);
        // Queued, the answer is given and nothing fails.
        services.messages.answers.push_back(MessageResult::Yes);
        EXPECT_EQ(ShowMessageBox(request), MessageResult::Yes);
    }
    // A standing answer takes every box with its text, before the queue.
    services.messages.AnswerEvery("Mission Saved", MessageResult::Ok);
    services.messages.answers.push_back(MessageResult::No);
    MessageBoxRequest saved;
    saved.caption = "Report";
    saved.text = "Mission Saved";
    EXPECT_EQ(ShowMessageBox(saved), MessageResult::Ok);
    EXPECT_EQ(ShowMessageBox(saved), MessageResult::Ok);
    EXPECT_EQ(services.messages.answers.size(), 1u);
    services.messages.answers.clear();
}

} // namespace dialog_watch_test

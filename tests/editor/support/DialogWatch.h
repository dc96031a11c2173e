#pragma once

#include <functional>
#include <string>

class QDialog;

// Every modal dialog a widget suite shows must be one its test expects: a dialog that nothing
// expects is reported as a test failure naming its title and texts, and rejected, so that the
// test goes on to its end instead of waiting for an answer that never comes. The watch is
// installed with the suite's application (WidgetTestApplication); tests tell it what they expect
// through the two helpers below, which every dialog-answering helper uses.

// Expects the modal dialogs that claim accepts (every one when it is empty) for as long as it
// lives; claim is asked once for each dialog as it is shown, the innermost expectation first.
class ExpectedDialogs {
public:
    using Claim = std::function<bool(QDialog&)>;
    explicit ExpectedDialogs(Claim claim = {});
    ~ExpectedDialogs();
    ExpectedDialogs(const ExpectedDialogs&) = delete;
    ExpectedDialogs& operator=(const ExpectedDialogs&) = delete;

private:
    int mId;
};

// QTimer::singleShot(msec, answer) for an answer to a dialog: one modal dialog shown before the
// answer runs is expected (the one it is there to answer).
void AnswerDialogAfter(int msec, std::function<void()> answer);

// The dialog as a failure names it: its title, then the texts it shows.
std::string DescribeDialog(const QDialog& dialog);

// Installs the watch on the running application; WidgetTestApplication does it once.
void WatchForUnexpectedDialogs();

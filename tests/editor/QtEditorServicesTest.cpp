/*
 * Tests how file type filters reach the toolkit's file dialog. The chooser calls go through the
 * installed editor services, and their requests land in the fixture's RecordingServices. The first
 * test reads the last request's filters back through ToolkitFilterText, and the second feeds that
 * function filters directly. The third test installs a real QtFileChooser in place of the
 * recording one, cancels the save dialog from a timer and then puts the recording services back.
 */
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include "editor/DialogUtilities.h"
#include "editor/FileDialogs.h"
#include "editor/QtEditorServices.h"
#include "tests/editor/support/DialogWatch.h"
#include "tests/editor/support/RecordingServices.h"
#include "tests/editor/support/WidgetTestApplication.h"
#include "tests/support/TestSupport.h"

namespace {

class QtFileChooserTest : public ::testing::Test {
protected:
    void SetUp() override { WidgetTestApplication(); }
    // The request the program's chooser call made.
    const FileChooserRequest& LastRequest() const {
        // Flags a test in which no chooser call was recorded.
        EXPECT_FALSE(mServices.files.calls.empty());
        return mServices.files.calls.back().request;
    }
    RecordingServices mServices;
};

TEST_F(QtFileChooserTest, EveryTypeListThePromptsAskForNamesEachTypeOnce) {
    String path;
    // The File menu's dialogs and the Browse buttons of the pages and tool editors: one
    // extension, two, a two-letter one and the kit editor's any.
    struct Case {
        const char* name;
        std::function<void()> ask;
        const char* shown;
    };
    const Case cases[] = {
        {"open mission", [&] { ChooseFileToOpen(nullptr, String("mis"), String("/m"), path); }, "(*.mis)"},
        {"save mission", [&] { ChooseFileToSave(nullptr, String("mis"), String("/m"), path); }, "(*.mis)"},
        {"open map", [&] { ChooseFileToOpen(nullptr, String("map"), String("/m"), path); }, "(*.map)"},
        {"sound", [&] { BrowseForFile(nullptr, {String("wav")}, String("/s"), path); }, "(*.wav)"},
        {"equipment", [&] { BrowseForFile(nullptr, {String("eq")}, String("/e"), path); }, "(*.eq)"},
        {"actor",
         [&] {
             BrowseForFile(nullptr, {String("ter"), String("hst")}, String("/a"), path);
         },
         "(*.ter *.hst)"},
        {"texture",
         [&] {
             BrowseForFile(nullptr, {String("bmp"), String("qvb")}, String("/c"), path);
         },
         "(*.bmp *.qvb)"},
        {"any file", [&] { BrowseForFile(nullptr, {String("*")}, String("/c"), path); }, "(*.*)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.ask();
        // Only the newest request is read, so each case's call must add one.
        EXPECT_EQ(ToolkitFilterText(LastRequest().filters).toStdString(), c.shown);
    }
}

TEST_F(QtFileChooserTest, ADescriptionsOwnWordsStayBeforeTheTypes) {
    struct Case {
        const char* description;
        std::vector<String> patterns;
        const char* shown;
    };
    const Case cases[] = {
        {"Missions", {String("*.mis")}, "Missions (*.mis)"},
        {"Missions (*.mis)", {String("*.mis")}, "Missions (*.mis)"},
        {"Pictures (.bmp, .QVB)", {String("*.bmp"), String("*.qvb")}, "Pictures (*.bmp *.qvb)"},
        // Other types than the patterns' are words of the description, not the filter's types.
        {"(*.txt)", {String("*.mis")}, "(*.txt) (*.mis)"},
        {"(.ter)", {String("*.ter"), String("*.hst")}, "(.ter) (*.ter *.hst)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // The expectations show the rule: a description already ending in a parenthesis of the
        // same types, written with bare dots or in other case, gives way to the canonical list,
        // while anything else keeps its words and gets the list after a space; several filters are
        // joined with ;; in order, as Qt name filter strings are.
        EXPECT_EQ(ToolkitFilterText({FileFilter{String(c.description), c.patterns}}).toStdString(), c.shown);
    }
    // Lines of a list of filters, in order.
    EXPECT_EQ(ToolkitFilterText({FileFilter{String("(.wav)"), {String("*.wav")}},
                                 FileFilter{String("(*.mis)"), {String("*.mis")}}})
                  .toStdString(),
              "(*.wav);;(*.mis)");
}

// The toolkit's own dialog (the offscreen platform has no native one) shows the type once.
TEST_F(QtFileChooserTest, TheSaveDialogShowsTheTypeOnceAndACancelKeepsThePath) {
    QtFileChooser toolkitChooser;
    // Services() is copied before the swap so the recording set can be installed again once the
    // dialog is gone.
    const EditorServices recording = Services();
    EditorServices services = recording;
    services.files = &toolkitChooser;
    InstallServices(services);
    qvtest::TempDir folder;
    std::vector<std::string> types;
    std::string filter;
    bool seen = false;
    const ExpectedDialogs chooser(
        [](QDialog& dialog) { return qobject_cast<QFileDialog*>(&dialog) != nullptr; });
    QTimer poll;
    // ChooseFileToSave blocks in the dialog's modal loop, so the dialog can only be inspected from
    // a timer whose timeout runs inside that loop; seen keeps later ticks from handling it twice.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || seen)
            return;
        seen = true;
        // fileTypeCombo is the object name of the type list in Qt's own dialog; if it is absent,
        // types stays empty and the comparison below fails.
        if (const auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < combo->count(); ++i)
                types.push_back(combo->itemText(i).toStdString());
        filter = dialog->selectedNameFilter().toStdString();
        // Rejecting acts as Cancel, which makes ChooseFileToSave return false.
        dialog->reject();
    });
    poll.start(10);
    // A dialog that is never found fails the test instead of waiting for ever.
    QTimer::singleShot(10000, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    String path("kept");
    // The path starts as kept so a cancel can be seen to leave it alone.
    EXPECT_FALSE(ChooseFileToSave(nullptr, String("mis"), String(folder.Path().string().c_str()), path));
    // Restored before the assertions, since a failing ASSERT_TRUE returns at once and would leave
    // the real chooser installed for later tests.
    InstallServices(recording);
    ASSERT_TRUE(seen);
    EXPECT_EQ(types, std::vector<std::string>{"(*.mis)"});
    EXPECT_EQ(filter, "(*.mis)");
    EXPECT_STREQ(path.Text(), "kept");
}

} // namespace

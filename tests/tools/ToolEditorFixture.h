/*
 * Gives each tool-editor test a private folder that serves as every tool path, recording services
 * that answer choosers and message boxes from answers the test queues, and helpers that find
 * controls by numeric id and drive them through real mouse clicks, key presses and emitted
 * signals. A test copies or writes files into the folder, builds an editor with Paths(), queues
 * any answers the next action will ask for, then acts and checks. A control that cannot be found
 * fails the test, and the helper then does nothing more with it.
 */
#pragma once

#include "editor/DialogUtilities.h"
#include "editor/UiText.h"
#include "tests/editor/support/DialogWatch.h"
#include "tests/editor/support/RecordingServices.h"
#include "tests/editor/support/WidgetTestApplication.h"
#include "tests/tools/ToolFileFixture.h"
#include "tools/ToolEditorFrame.h"
#include "tools/files/ToolPaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tooltest {

// A tool editor over a folder of the test's own, with recording services for every chooser and
// message box.
class ToolEditorTest : public ::testing::Test {
protected:
    // Makes sure a widget application exists before any editor is built in the test.
    void SetUp() override { WidgetTestApplication(); }

    // Every path kind points at the one folder, so editors list, read, write and browse only
    // there.
    ToolPaths Paths() const {
        ToolPaths paths;
        paths.actor = paths.equipment = paths.bitmap = paths.model = paths.sound = paths.character =
            folder.Dir();
        return paths;
    }

    template <class Control = QWidget>
    static Control* C(const QWidget* dialog, int32_t id) {
        Control* control = FindControl<Control>(dialog, id);
        EXPECT_NE(control, nullptr) << "no control c" << id;
        return control;
    }

    // A real mouse click runs the button's own signals just as a user's click would.
    static void Click(const QWidget* dialog, int32_t id) {
        if (auto* button = C<QAbstractButton>(dialog, id)) {
            // A check box takes a click only where its laid-out indicator and label are.
            if (!button->window()->isVisible())
                button->window()->show();
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    // Selecting all and pressing Delete clears the edit by key events. Typing then goes key by
    // key, so each keystroke passes through the edit's own filtering and change handling; the text
    // is taken as Latin-1.
    static void Type(const QWidget* dialog, int32_t id, const char* text) {
        if (auto* edit = C<QLineEdit>(dialog, id)) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
    }

    // A line edit is looked for before a combo box, and a combo gives its current entry's text. If
    // neither exists, the test fails and "" is returned.
    static std::string Text(const QWidget* dialog, int32_t id) {
        if (auto* edit = FindControl<QLineEdit>(dialog, id))
            return edit->text().toStdString();
        if (auto* list = FindControl<QComboBox>(dialog, id))
            return list->currentText().toStdString();
        ADD_FAILURE() << "no text control c" << id;
        return "";
    }

    // List 1206 is the default because each of the four editors has one; the terrorist/hostage
    // editor also has 1207.
    static std::vector<std::string> Entries(const QWidget* dialog, int32_t id = 1206) {
        std::vector<std::string> entries;
        if (auto* list = C<QListWidget>(dialog, id)) {
            for (int row = 0; row < list->count(); ++row)
                entries.push_back(list->item(row)->text().toStdString());
        }
        return entries;
    }

    // The highlighted entry, or "" for none.
    static std::string Highlighted(const QWidget* dialog, int32_t id = 1206) {
        auto* list = C<QListWidget>(dialog, id);
        if (list == nullptr || list->selectedItems().isEmpty())
            return "";
        // Only the first selected item is returned.
        return list->selectedItems().front()->text().toStdString();
    }

    // Chooses an entry as the user does.
    static void Choose(const QWidget* dialog, const char* entry, int32_t id = 1206) {
        // The entry is made current directly, not clicked. An entry that is missing or listed
        // twice stops the test.
        auto* list = C<QListWidget>(dialog, id);
        ASSERT_NE(list, nullptr);
        const auto found = list->findItems(QString::fromLatin1(entry), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry;
        list->setCurrentItem(found.front());
    }

    // setCurrentIndex does not emit activated, since Qt emits that only for a user's choice. The
    // helper emits it itself so the editor's handlers run as for a user.
    static void ChooseCombo(const QWidget* dialog, int32_t id, int index) {
        auto* list = C<QComboBox>(dialog, id);
        ASSERT_NE(list, nullptr);
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    // Clicks the New button and answers the new-name dialog with the name (OK), or cancels it
    // when the name is null.
    static void NewFile(const QWidget* dialog, int32_t newId, const char* name) {
        // The answer is set up before the click, because the modal new-name dialog keeps the click
        // from returning until it closes.
        AnswerDialogAfter(0, [name] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* asked = dynamic_cast<NewFileNameDialog*>(top);
                if (asked == nullptr || !asked->isVisible())
                    continue;
                // On the new-name dialog, the helper uses id 1 for OK, id 2 for cancel and 1207
                // for the name edit.
                if (name == nullptr) {
                    Click(asked, 2);
                    return;
                }
                Type(asked, 1207, name);
                Click(asked, 1);
                // A refused name leaves the dialog open: cancel it then.
                if (asked->isVisible())
                    Click(asked, 2);
                return;
            }
            // Finding no visible new-name dialog fails the test.
            ADD_FAILURE() << "no new-name dialog";
        });
        Click(dialog, newId);
    }

    bool SaveEnabled(const QWidget* dialog, int32_t id) const {
        // A missing button counts as disabled.
        auto* save = C<QPushButton>(dialog, id);
        return save != nullptr && save->isEnabled();
    }

    std::vector<std::string> Shown() const {
        // Gives the text of every message box recorded so far, in the order shown.
        std::vector<std::string> texts;
        for (const MessageBoxRequest& request : services.messages.shown)
            texts.push_back(Str(request.text));
        return texts;
    }

    RecordingServices services;
    ToolFolder folder;
};

} // namespace tooltest

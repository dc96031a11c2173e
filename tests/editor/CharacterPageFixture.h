/*
 * Sets up a Character page on its own over a small mission and gives tests helpers to drive it.
 * The constructor fills the model, then shows the page, initialises and activates it, fills it
 * from the mission details and reselects. Helpers find controls by their numeric id under the page
 * or under a dialog, select tree items, click buttons and choose combo entries. WhenOpen schedules
 * the answer to a modal dialog; tests call it before the click that opens that dialog.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "editor/CharacterPage.h"
#include "editor/DialogUtilities.h"
#include "editor/UiText.h"
#include "mission/MECharacterData.h"
#include "mission/MEMissionObjectiveData.h"
#include "mission/MEPlan.h"
#include "mission/MEPlanSteps.h"
#include "mission/METeamMissionData.h"
#include "mission/MissionDetails.h"
#include "tests/editor/support/DialogWatch.h"
#include "tests/editor/support/RecordingServices.h"
#include "tests/editor/support/WidgetTestApplication.h"

#include <gtest/gtest.h>

// Null text becomes "", so comparisons on unnamed items do not build a std::string from a null
// pointer.
inline std::string Str(const String& text) {
    return text.Text() != nullptr ? text.Text() : "";
}

// The Character page on its own over a mission of one terrorist team "Alpha" (members "Tango1"
// and "Tango2") and one hostage team "Civilians" (member "Hank"), with a mission objective
// "Bomb", a vehicle "Truck" and the zones "1" and "2".
class CharacterPageTest : public ::testing::Test, public WithWidgetApplication {
protected:
    // The zone names come from the lambda rather than from files, which gives the zones "1" and
    // "2". The page is shown and activated before FillPage loads the mission details.
    CharacterPageTest() {
        alpha = details.AddTeam("Terrorist Teams", "Alpha");
        tango1 = details.AddTerrorist("Tango1", alpha);
        tango2 = details.AddTerrorist("Tango2", alpha);
        civilians = details.AddTeam("Hostage Teams", "Civilians");
        hank = details.AddHostage("Hank", civilians);
        details.mObjectives.push_back(std::make_unique<MEMissionObjectiveData>());
        details.mObjectives.back()->mName = "Bomb";
        details.AddVehicle("Truck");
        page.SetZoneNameSource([] { return std::vector<String>{String("1"), String("2")}; });
        page.resize(240, 700);
        page.show();
        page.OnPageInitialise();
        page.OnPageActivated();
        page.FillPage(details);
        page.ReselectPage();
    }

    // Searches the page's widgets for the control with the given id. The default QWidget is enough
    // for checks that a control is enabled.
    template <class Control = QWidget>
    Control* C(int32_t id) const {
        return FindControl<Control>(&page, id);
    }
    QTreeWidget* Tree() const { return C<QTreeWidget>(1075); }
    QTreeWidgetItem* Root(int i) const { return Tree()->topLevelItem(i); }
    // The tree item with the label, searched depth first.
    QTreeWidgetItem* Item(const char* label) const {
        // Returns the first match, or nullptr when no item has the label, which tests use to check
        // that nothing was added.
        const QList<QTreeWidgetItem*> found =
            Tree()->findItems(QString::fromLatin1(label), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    // Selects as a user's click does.
    void Select(QTreeWidgetItem* item) const {
        ASSERT_NE(item, nullptr);
        // Changing the current item this way makes the tree report the change, which is what the
        // page responds to.
        Tree()->setCurrentItem(item);
    }
    void Click(int32_t id) const {
        auto* button = C<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    static void Choose(QComboBox* combo, int index) {
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(index);
        // QComboBox::setCurrentIndex does not emit activated, which Qt sends only for user
        // choices, so the signal is raised by hand to reach handlers connected to it.
        emit combo->activated(index);
    }
    void ChoosePlan(int index) const { Choose(C<QComboBox>(1043), index); }
    void ChooseStep(int row) const {
        auto* list = C<QListWidget>(1035);
        // The selection is cleared first, so that only the new row ends up selected.
        list->clearSelection();
        list->setCurrentRow(row);
    }
    QStringList Texts(const QComboBox* combo) const {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts.push_back(combo->itemText(i));
        return texts;
    }
    static QStringList Texts(const QListWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(list->item(i)->text());
        return texts;
    }
    QStringList StepTexts() const { return Texts(C<QListWidget>(1035)); }

    // Runs answer on the dialog named "d<id>" once it is open; a dialog left open afterwards is
    // cancelled, so that a refused OK cannot hang the test. stayedOpen tells which happened.
    static void WhenOpen(int32_t templateId, std::function<void(QDialog*)> answer, bool* stayedOpen = nullptr,
                         int attempts = 100) {
        // The first call, made with the default 100 attempts, asks for no delay; each retry asks
        // for 10, so a dialog that is slow to open gets about 100 more chances.
        AnswerDialogAfter(attempts == 100 ? 0 : 10, [templateId, answer, stayedOpen, attempts] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The answer is only given to the visible modal dialog whose object name is "d"
            // followed by the id.
            if (dialog == nullptr || !dialog->isVisible() ||
                dialog->objectName() != QStringLiteral("d%1").arg(templateId)) {
                // The dialog before it may still be closing.
                if (attempts > 0) {
                    WhenOpen(templateId, answer, stayedOpen, attempts - 1);
                    return;
                }
                ADD_FAILURE() << "dialog " << templateId << " is not open";
                // Rejecting a wrong dialog ends its modal loop, so the click that opened it can
                // return.
                if (dialog != nullptr)
                    dialog->reject();
                return;
            }
            answer(dialog);
            // An answer can leave the dialog open, for example when the dialog refuses its OK.
            // stayedOpen records this before the dialog is cancelled through button 2.
            const bool open = dialog->isVisible();
            if (stayedOpen != nullptr)
                *stayedOpen = open;
            if (open)
                FindControl<QAbstractButton>(dialog, 2)->click();
        });
    }
    static void Type(QDialog* dialog, int32_t id, const char* text) {
        auto* edit = FindControl<QLineEdit>(dialog, id);
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(QString::fromLatin1(text));
    }
    // The OK button has id 1 and the Cancel button has id 2, both in Ok/Cancel here and in the
    // clean-up inside WhenOpen.
    static void Ok(QDialog* dialog) { FindControl<QAbstractButton>(dialog, 1)->click(); }
    static void Cancel(QDialog* dialog) { FindControl<QAbstractButton>(dialog, 2)->click(); }

    // Members are built in declaration order and destroyed in reverse, so services and details
    // exist before page is built and outlive it.
    RecordingServices services;
    MissionDetails details;
    // These point into details and are set by the constructor.
    METeamMissionData* alpha = nullptr;
    METeamMissionData* civilians = nullptr;
    MECharacterData* tango1 = nullptr;
    MECharacterData* tango2 = nullptr;
    MECharacterData* hank = nullptr;
    CharacterPage page;
};

#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "editor/DialogUtilities.h"

#include "editor/EditorWidget.h"
#include "editor/MainWindow.h"
#include "editor/MainWindowCommands.h"
#include "editor/QtMissionEditorUI.h"
#include "editor/planmap/PlanMapLoader.h"
#include "foundation/DataFile.h"
#include "foundation/FastSqrt.h"
#include "foundation/LanguageList.h"
#include "foundation/Options.h"
#include "foundation/PathTable.h"
#include "foundation/StringTable.h"
#include "mission/MEPlanMap.h"
#include "mission/MissionEditor.h"
#include "tests/editor/support/DialogWatch.h"
#include "tests/editor/support/SampleTree.h"
#include "tests/editor/support/WidgetTestApplication.h"

// The sample tree as the program's installation, with its options, data index and string
// table, as the start-up makes them.
struct SampleInstallation : WithWidgetApplication {
    SampleInstallation() {
        InitSqrtTables();
        options.Load();
        options.mLanguageList.Read(options.mPathTable[PathTable::TextPath]);
        DataFile::BuildIndex(String(), options);
        StringTable::Instance().Clear();
        StringTable::Instance().Read(
            (tree.Text() / "interface" / "english" / "cv_string_table.txt").string().c_str());
    }
    ~SampleInstallation() {
        DataFile::ClearIndex();
        StringTable::Instance().Clear();
    }
    const PathTable& Paths() const { return options.mPathTable; }
    std::filesystem::path Data() const { return tree.Root() / "data"; }
    std::filesystem::path SampleMission() const { return Data() / "mission" / "sample_mission.mis"; }

    SampleTree tree;
    Options options;
};

// The main window with its commands over a mission editor on the real level loader: what the
// program builds, without the display. Maps load through the plan-map loader beside the window,
// or with programMaps as the program loads them: through the window side, into its editor
// widget, with the window side's own check of the file.
struct CommandsWorld : SampleInstallation {
    explicit CommandsWorld(bool programMaps = false)
        : editor(&ui, programMaps ? static_cast<MissionMapLoader*>(&ui) : &loader) {
        ui.Create(&window);
        if (programMaps)
            ui.GetEditorWidget()->SetMapContext(&options.mPathTable, nullptr);
        ui.SetMissionEditor(&editor, &options.mPathTable, &options.mLanguageList);
        editor.SetDataPaths(&options.mPathTable, &options.mLanguageList);
        commands.SetPlanMapView({[] { return CurrentPlanMap() != nullptr; }, [this] { ++viewToggles; }});
    }

    QAction* Action(int32_t id) const { return window.FindAction(id); }

    MainWindow window;
    QtMissionEditorUI ui;
    PlanMapLoader loader{&options.mPathTable, nullptr};
    MissionEditor editor;
    MainWindowCommands commands{&window, &editor, &ui, &options.mPathTable};
    int viewToggles = 0;
};

// Answers the modal dialogs of type Dialog that open while the object lives, in turn, with the
// given handlers (the handler gets the dialog and should end it; one left open is rejected). A
// dialog of the type beyond them is counted as unexpected, and the dialog watch fails the test
// and rejects it.
template <class Dialog>
class DialogAnswers {
public:
    using Handler = std::function<void(Dialog*)>;
    explicit DialogAnswers(std::vector<Handler> handlers)
        : mHandlers(std::move(handlers)), mExpected([this](QDialog& shown) { return Claim(shown); }) {
        QObject::connect(&mTimer, &QTimer::timeout, [this] { Poll(); });
        mTimer.start(1);
    }
    int answered = 0;
    int unexpected = 0;

private:
    bool Claim(QDialog& shown) {
        auto* dialog = dynamic_cast<Dialog*>(&shown);
        if (dialog == nullptr)
            return false;
        if (mClaimed.size() == mHandlers.size()) {
            ++unexpected;
            return false;
        }
        mClaimed.emplace_back(dialog);
        return true;
    }
    void Poll() {
        if (mNext == mClaimed.size())
            return;
        const QPointer<Dialog> dialog = mClaimed[mNext];
        // A dialog above it is answered first.
        if (dialog != nullptr && dialog->isVisible() && QApplication::activeModalWidget() != dialog)
            return;
        // The handler may open the next dialog, which is polled while it runs.
        const Handler& handler = mHandlers[mNext++];
        if (dialog == nullptr || !dialog->isVisible())
            return;
        ++answered;
        handler(dialog);
        if (dialog != nullptr && dialog->isVisible())
            dialog->reject();
    }
    std::vector<Handler> mHandlers;
    std::vector<QPointer<Dialog>> mClaimed;
    std::size_t mNext = 0;
    ExpectedDialogs mExpected;
    QTimer mTimer;
};

// As the user does: a click on the button, typing over an edit's text.
inline void ClickControl(const QWidget* parent, int32_t id) {
    auto* button = FindControl<QAbstractButton>(parent, id);
    ASSERT_NE(button, nullptr) << id;
    if (!button->window()->isVisible())
        button->window()->show();
    // A check box takes a click only on its indicator and label, at its left.
    const QPoint at =
        dynamic_cast<QCheckBox*>(button) != nullptr ? QPoint(6, button->height() / 2) : QPoint();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}
// As the user clicks the list's entry with that text (a multiple-selection list toggles it).
inline void ClickListEntry(const QWidget* parent, int32_t id, const char* text) {
    auto* list = FindControl<QListWidget>(parent, id);
    ASSERT_NE(list, nullptr) << id;
    const QList<QListWidgetItem*> found = list->findItems(QString::fromLatin1(text), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text << " in " << id;
    list->scrollToItem(found.front());
    const QRect place = list->visualItemRect(found.front());
    ASSERT_TRUE(list->viewport()->rect().contains(place.center())) << text;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
}
// A click on the entry with that text of the numbered list.
struct ListClick {
    int32_t list;
    const char* entry;
};
inline void ClickListEntries(const QWidget* parent, const std::vector<ListClick>& clicks) {
    for (const ListClick& click : clicks)
        ClickListEntry(parent, click.list, click.entry);
}
inline void TypeInto(const QWidget* parent, int32_t id, const char* text) {
    auto* edit = FindControl<QLineEdit>(parent, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromLatin1(text));
}
inline std::string EditText(const QWidget* parent, int32_t id) {
    auto* edit = FindControl<QLineEdit>(parent, id);
    return edit != nullptr ? edit->text().toStdString() : std::string("<none>");
}
inline std::vector<std::string> ListTexts(const QWidget* parent, int32_t id, bool selectedOnly = false) {
    std::vector<std::string> texts;
    auto* list = FindControl<QListWidget>(parent, id);
    for (int row = 0; list != nullptr && row < list->count(); ++row)
        if (!selectedOnly || list->item(row)->isSelected())
            texts.push_back(list->item(row)->text().toStdString());
    return texts;
}

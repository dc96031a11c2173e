// The main window's Tools menu opens each editor; an edit saved there is what the editor shows
// when the menu opens it again.
#include "editor/MainWindow.h"
#include "foundation/PathTable.h"
#include "tests/tools/ToolEditorFixture.h"
#include "tools/ToolEditors.h"

#include <QAction>

#include <functional>

namespace {

using tooltest::ToolEditorTest;

// Triggers the menu command and runs `act` on the editor it opens, which must be the dialog
// with the template id; false when none opened.
bool RunFromMenu(MainWindow& window, int32_t command, int32_t dialogId,
                 const std::function<void(QDialog*)>& act) {
    bool opened = false;
    // The callback is registered before the trigger below, which is what opens the dialog it looks
    // for. It matches a visible top-level dialog by the object name built from the template id.
    AnswerDialogAfter(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<QDialog*>(top);
            if (dialog != nullptr && dialog->isVisible() && dialog->objectName() == ControlName(dialogId)) {
                opened = true;
                act(dialog);
                // act may already have closed the dialog, for example by a save that ends it; only
                // a dialog that is still visible is rejected, so the editor does not stay open
                // into the next run.
                if (dialog->isVisible())
                    dialog->reject();
                return;
            }
        }
    });
    QAction* action = window.FindAction(command);
    if (action == nullptr)
        return false;
    action->trigger();
    return opened;
}

TEST_F(ToolEditorTest, EveryEditorOpensFromTheToolsMenuAndSavesItsFile) {
    folder.Copy(tooltest::SampleActorDir() / "MTER_V3.ter");
    for (const char* name : {"M1KST2_PST1.kit", "MP5SD.wpn", "reticules.txt", "gfcm.txt", "tr_arm1.eq"})
        folder.Copy(tooltest::SampleKitDir() / name);
    PathTable table;
    // Every path the tools use points at the one temporary folder, so loads and saves both use the
    // copies.
    for (PathTable::PathId id : {PathTable::ActorPath, PathTable::EquipmentPath, PathTable::BitmapPath,
                                 PathTable::ModelPath, PathTable::SoundPath, PathTable::CharacterPath})
        table[id] = folder.Dir();
    MainWindow window;
    ConnectToolsMenu(window, table);

    struct Case {
        int32_t command;
        int32_t dialog;
        std::function<void(QDialog*)> edit;
        int32_t save;
        int32_t shown;
        const char* expected;
    };
    // Each case gives the menu command, the editor's dialog id, an edit, the save button, the
    // control read when the editor opens again and its expected text. For the first case, dialog
    // 151 is the armour editor: its encumbrance spin (1201) steps down once, and edit 1203 must
    // show the result later.
    const Case cases[] = {
        {40053, 151, [](QDialog* d) { C<QSpinBox>(d, 1201)->stepDown(); }, 1193, 1203, "254"},
        {40054, 149, [](QDialog* d) { Type(d, 1260, "0.50"); }, 1215, 1260, "0.50"},
        {40055, 150, [](QDialog* d) { Type(d, 1262, "Menu Man"); }, 1257, 1262, "Menu Man"},
        {40056, 166, [](QDialog* d) { Type(d, 1301, "Menu Kit"); }, 1299, 1301, "Menu Kit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The first run edits and saves; the second opens the same editor again and only reads, so
        // the expected text must come from what was saved.
        EXPECT_TRUE(RunFromMenu(window, c.command, c.dialog, [&](QDialog* d) {
            c.edit(d);
            Click(d, c.save);
        }));
        std::string shown;
        EXPECT_TRUE(RunFromMenu(window, c.command, c.dialog, [&](QDialog* d) { shown = Text(d, c.shown); }));
        EXPECT_EQ(shown, c.expected);
    }
    // None of the runs may raise a message that Shown() records.
    EXPECT_TRUE(Shown().empty());
}

} // namespace

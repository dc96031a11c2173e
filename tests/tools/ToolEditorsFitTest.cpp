// Each tool editor as the Tools menu opens it, with every sample file shown in turn, and its
// new-file dialog: no control shows less than its whole text.
#include "editor/MainWindow.h"
#include "foundation/PathTable.h"
#include "tests/editor/support/ControlFit.h"
#include "tests/support/LogCapture.h"
#include "tests/tools/ToolEditorFixture.h"
#include "tools/ToolEditors.h"

#include <QAction>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using tooltest::ToolEditorTest;

TEST_F(ToolEditorTest, EveryToolEditorShowsEverySampleFileWhole) {
    // Every sample except the .json expected-value files is copied, and all six path table entries
    // point at the folder.
    for (const std::filesystem::path& dir : {tooltest::SampleActorDir(), tooltest::SampleKitDir()})
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().extension() != ".json")
                folder.Copy(entry.path());
    PathTable table;
    for (PathTable::PathId id : {PathTable::ActorPath, PathTable::EquipmentPath, PathTable::BitmapPath,
                                 PathTable::ModelPath, PathTable::SoundPath, PathTable::CharacterPath})
        table[id] = folder.Dir();
    MainWindow window;
    window.resize(870, 640);
    window.show();
    ConnectToolsMenu(window, table);
    qvtest::LogCapture log;

    // Each case gives the name used in traces, the menu command that opens the editor, the file
    // lists to step through and the New button.
    struct Case {
        const char* editor;
        int32_t command;
        std::vector<int32_t> fileLists;
        int32_t newButton;
    };
    const Case cases[] = {
        {"Armor Editor", 40053, {1206}, 1191},
        {"Weapon Editor", 40054, {1206}, 1214},
        {"Terrorist/Hostage Editor", 40055, {1206, 1207}, 1259},
        {"Kit Editor", 40056, {1206}, 1298},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor);
        // VisitModalDialog triggers the command and runs the check on the dialog while it is open.
        // Its result, checked below, tells whether a dialog opened.
        const bool opened = VisitModalDialog(
            [&] { window.FindAction(c.command)->trigger(); },
            [&](QDialog& editor) {
                for (const int32_t id : c.fileLists) {
                    auto* files = C<QListWidget>(&editor, id);
                    ASSERT_NE(files, nullptr);
                    ASSERT_GT(files->count(), 0) << "no sample file in c" << id;
                    for (int row = 0; row < files->count(); ++row) {
                        // Each row is made current in turn, and the whole dialog is checked for
                        // clipped controls after every read.
                        files->setCurrentRow(row);
                        ExpectControlsFit(editor, std::string(c.editor) + ", " +
                                                      files->item(row)->text().toStdString());
                    }
                }
                // Every file is as read: the new-file dialog opens without asking to save.
                auto* add = C<QAbstractButton>(&editor, c.newButton);
                ASSERT_NE(add, nullptr);
                // Clicking New opens the new-file dialog, which is checked for fit the same way.
                EXPECT_TRUE(VisitModalDialog([add] { add->click(); },
                                             [&](QDialog& dialog) {
                                                 ExpectControlsFit(dialog,
                                                                   std::string(c.editor) + ", new file");
                                             }));
            });
        EXPECT_TRUE(opened);
    }
}

} // namespace

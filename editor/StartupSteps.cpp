/*
 * Creates a Game and runs it to its first painted frame; if start-up or the string table fails, it
 * deletes the Game and returns null.
 */
#include "editor/StartupSteps.h"

#include <QCoreApplication>

#include "editor/EditorWidget.h"
#include "editor/Game.h"
#include "foundation/DataFile.h"
#include "foundation/StringTable.h"

Game* MakeStartedGame() {
    auto* game = new Game("");
    DataFile strings;
    if (!game->StartedUp() || !strings.FindLocalized("cv_string_table.txt") ||
        !StringTable::Instance().Read(strings)) {
        delete game;
        return nullptr;
    }
    game->Start();
    game->Tick();
    if (EditorWidget* widget = game->GetEditorWidget())
        widget->GetPlanWindow()->repaint();
    // Lets queued events run before the game is returned.
    QCoreApplication::processEvents();
    return game;
}

void DeleteGame(Game* game) {
    delete game;
}

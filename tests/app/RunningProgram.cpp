/*
 * Gives the global game's editor widget and mission editor, or null while gGame is null.
 */
#include "tests/app/RunningProgram.h"

#include "editor/Game.h"

namespace e2e {

EditorWidget* RunningEditorWidget() {
    return gGame != nullptr ? gGame->GetEditorWidget() : nullptr;
}

MissionEditor* RunningMissionEditor() {
    return gGame != nullptr ? gGame->mMissionEditor.get() : nullptr;
}

} // namespace e2e

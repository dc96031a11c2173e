#pragma once

// What the end-to-end driver reaches of the running program, kept apart from the file that
// includes the toolkit's application headers: those declare the X display type under the name
// of the editor's Display, which the program's own headers declare too.

class EditorWidget;
class MissionEditor;

namespace e2e {

// The running program's editor widget and mission editor; null before start-up and after
// shutdown.
EditorWidget* RunningEditorWidget();
MissionEditor* RunningMissionEditor();

} // namespace e2e

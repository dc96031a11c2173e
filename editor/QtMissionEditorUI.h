#pragma once

#include <memory>

#include "mission/MissionEditorUI.h"

class EditorWidget;
class LanguageList;
class MainWindow;
class MissionEditor;
class PathTable;

// The window side of the mission editor: it owns the editor widget with the Plan Window, the
// Editor Window and the pages, and answers the mission model's requests for dialogs and
// message boxes through the editor's services.
class QtMissionEditorUI : public MissionEditorUI, public MissionMapLoader {
public:
    // The windows are made in that main window by CreateWindows.
    explicit QtMissionEditorUI(MainWindow* mainWindow = nullptr);
    ~QtMissionEditorUI() override;

    // Creates the editor widget's windows in the main window; false when they cannot be made.
    bool Create(MainWindow* mainWindow);
    EditorWidget* GetEditorWidget() const { return mEditorWidget.get(); }
    // The mission the property sheet edits, and where its pages browse.
    void SetMissionEditor(MissionEditor* editor, const PathTable* paths, const LanguageList* languages);

    bool ShowErrorMessages(const StringList& lines) override;
    bool ShowNewMissionDialog(String& missionName) override;
    void ShowMessage(const String& caption, const String& text) override;
    void ShowProperties() override;
    void SetWaitCursor(bool wait) override;
    void SetStatusText(const char* text, int32_t part) override;
    void ClearMissionDetails() override;
    void SetMissionDetails(MissionDetails* details) override;
    bool CreateWindows() override;
    void RenderFrame(bool present) override;
    bool ShowDoorStateDialog(int32_t& state) override;

    // The level goes to the editor widget's plan map.
    void LoadMap(const String& mapFile, const String& mapDirectory) override;
    bool CanLoadMap(const String& mapFile, const String& mapDirectory) const override;
    int32_t GetRoomCount() const override;
    String GetRoomName(int32_t room) const override;

private:
    MainWindow* mMainWindow = nullptr;
    MissionEditor* mMissionEditor = nullptr;
    const PathTable* mPaths = nullptr;
    const LanguageList* mLanguages = nullptr;
    std::unique_ptr<EditorWidget> mEditorWidget;
};

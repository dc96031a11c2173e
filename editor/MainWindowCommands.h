#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QObject>

#include "foundation/String.h"

class Input;
class MainWindow;
class MissionEditor;
class MissionEditorUI;
class PathTable;
class QAction;
class QKeyEvent;
class RecentFiles;

// What the commands need of the plan map of the loaded level.
struct PlanMapView {
    // A plan map exists (a map is loaded).
    std::function<bool()> exists;
    // Switches the plan map between its 2D plan and the 3D view.
    std::function<void()> toggleView;
};

// The main window's commands: the File, Mission and Help menus, the 3D toggle of the toolbar and
// the S key, the recent missions, and the menu and toolbar states that follow the editing state
// (started, map loaded, mission open, mission closed). The tool editors are connected by the
// program apart from these.
class MainWindowCommands : public QObject {
public:
    // Menu item states, as the menu calls take them.
    static constexpr uint32_t kEnabled = 0, kGreyed = 3, kChecked = 8;

    enum Command : int32_t {
        GeneralProperties = 40005,
        NewMission = 40006,
        OpenMap = 40009,
        OpenMission = 40012,
        Easy = 40014,
        Medium = 40015,
        Hard = 40016,
        SaveAs = 40017,
        Save = 40019,
        Toggle3D = 40021,
        Exit = 40034,
        About = 40035,
        Close = 40038,
    };

    // ui shows the property sheet; input, when given, takes the main window's key presses.
    MainWindowCommands(MainWindow* window, MissionEditor* editor, MissionEditorUI* ui, const PathTable* paths,
                       Input* input = nullptr);
    ~MainWindowCommands() override;

    void SetPlanMapView(PlanMapView view) { mPlanMap = std::move(view); }
    // The command of a menu item or toolbar button; unknown commands do nothing.
    void OnCommand(int32_t command);
    // A map was loaded other than through Open Map (the command line): the map-loaded state.
    void OnMapLoaded();

    bool OpenMissionFile(const String& path);
    void SetDifficultyMenu(bool difficultySettingsExist);
    void SetTransformToolbarState(bool is3D);
    void EnableViewToggle(bool enable);
    bool IsToolbarButtonChecked(int32_t command) const;
    void SetMenuItemState(int32_t id, uint32_t state);
    // The question before the program ends: true when it may end.
    bool ConfirmExit();

    bool IsMissionOpen() const { return mMissionOpen; }
    bool IsView3D() const { return mView3D; }
    RecentFiles& GetRecentFiles() { return *mRecent; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Confirm(int32_t stringId) const;
    void OnRecentFile(int32_t slot);
    void OnKeyPress(const QKeyEvent& event);
    void ApplyMissionOpenState();
    void ApplyMissionClosedState();
    void ShowAbout();
    String Path(int32_t id) const;

    MainWindow* mWindow;
    MissionEditor* mEditor;
    MissionEditorUI* mUI;
    const PathTable* mPaths;
    Input* mInput;
    PlanMapView mPlanMap;
    std::unique_ptr<RecentFiles> mRecent;
    // Set when a mission is created or opened; it decides whether Close, Open Map and Exit ask.
    bool mMissionOpen = false;
    bool mView3D = false;
};

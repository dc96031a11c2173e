#pragma once

#include <filesystem>
#include <functional>
#include <memory>

class EditorWidget;
class MEPlanMapWidget;
class MissionEditor;
class MainWindow;
class SampleTree;

// The real program started on a copy of the sample tree with the sample level loaded, for the
// tests that drive the Plan Window with the mouse and keys. Kept apart from the toolkit's test
// headers, whose X display type clashes with the program's Display.
class PlanMapSession {
public:
    // prepareTree, when given, changes the copied tree before the program starts.
    explicit PlanMapSession(const std::function<void(const std::filesystem::path& root)>& prepareTree = {});
    ~PlanMapSession();
    PlanMapSession(const PlanMapSession&) = delete;
    PlanMapSession& operator=(const PlanMapSession&) = delete;

    MainWindow* Main() const;
    EditorWidget* Widgets() const;
    MissionEditor* Editor() const;
    // The plan map of the loaded level.
    MEPlanMapWidget* PlanMap() const;
    void LoadMap(const char* file);
    // The toolbar button's checked state.
    void SetButton(int id, bool down);

private:
    struct State;
    std::unique_ptr<State> mState;
};

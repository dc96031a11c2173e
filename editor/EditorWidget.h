#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QMetaObject>
#include <QPoint>
#include <QPointer>

#include "editor/EditorPage.h"
#include "editor/EditorWindow.h"
#include "editor/MainWindow.h"
#include "editor/PlanWindow.h"
#include "editor/planmap/PlanMapHost.h"

class MEPlanMapWidget;
class MissionDetails;
class ModelManager;
class PathTable;
class PlanMapLoader;
class String;

// Owns the two windows that fill the main window, the "Plan Window" and the "Editor Window" with
// its nine pages; creates and switches the pages and sends them the page protocol, refreshes them
// when the mission data change, routes the Plan Window's input, and greys the toolbar's transform
// buttons for the shown page.
class EditorWidget : public PlanWindowInput, public PlanMapHost {
public:
    static constexpr int32_t kEditorWindowWidth = 222;
    // The Plan Window and the Editor Window side by side.
    static constexpr int32_t kPlanAreaWidth = PlanWindow::kWidth + kEditorWindowWidth;
    static constexpr int32_t kPageCount = EditorWindow::kPageCount;
    // The width pages are laid out for, inside the tab control's frame.
    static constexpr int32_t kPageWidth = 211;
    static constexpr int32_t kTitleLimit = 64;

    struct PageSpec {
        int32_t titleId;
        int32_t templateId;
    };
    // The pages in tab order: Character, Vehicle, Landmark, Mission Obj, Touchplate, Sounds,
    // Single Plr, Multi Plr, Room.
    static const std::array<PageSpec, kPageCount> kPages;
    // The transform buttons of the main toolbar.
    static constexpr int32_t kTranslate = 40022, kRotate = 40023, kScale = 40024, kXPlane = 40026,
                             kYPlane = 40027, kZPlane = 40028, kXZPlane = 40029, kSnapRotation = 40058;

    // Makes page index as a child of the frame; the program makes the nine real pages.
    using PageFactory = std::function<EditorPage*(int32_t index, QWidget* frame)>;
    static EditorPage* MakeStandardPage(int32_t index, QWidget* frame);

    EditorWidget();
    ~EditorWidget() override;
    EditorWidget(const EditorWidget&) = delete;
    EditorWidget& operator=(const EditorWidget&) = delete;

    // Takes effect for pages made afterwards; set it before Create.
    void SetPageFactory(PageFactory factory) { mPageFactory = std::move(factory); }
    bool Create(MainWindow* mainWindow);
    // Where maps are found and their models come from; the program's own when not set.
    void SetMapContext(const PathTable* paths, ModelManager* models);
    // A new plan map for the map (the old one goes first); it becomes the mission model's plan map.
    void CreatePlanMapWidget(const String& mapFile, const String& mapDirectory);
    // The map's file is there and begins as a map.
    bool CanLoadMap(const String& mapFile, const String& mapDirectory) const;
    MEPlanMapWidget* GetPlanMapWidget() const;
    // The rooms of the loaded level, in scene order.
    int32_t GetRoomCount() const;
    String GetRoomName(int32_t room) const;
    // Draws the plan map's frame, when a map is loaded.
    void Render();
    // The Plan Window shows the frame just presented.
    void PresentFrame();
    void GetPlanWindowSize(int32_t& width, int32_t& height) const;
    void ClearMissionDetails();
    void SetMissionDetails(MissionDetails* details);
    void RefreshPages();
    void SelectPage();
    void SetToolbarStates(int32_t mode);
    // Where the Plan Window sits in a client area of that size: centred in the area left of the
    // Editor Window, halves dropped.
    static QPoint PlanWindowPosition(int32_t clientWidth, int32_t clientHeight);
    // Both windows take their places in the main window's client area.
    void LayOut(int32_t clientWidth, int32_t clientHeight);
    // Ctrl+C and Ctrl+V go to the shown page.
    void ForwardHotKey(EditorPage::HotKey key);

    PlanWindow* GetPlanWindow() const { return mPlanWindow; }
    EditorWindow* GetEditorWindow() const { return mEditorWindow; }
    EditorPage* GetCurrentPage() const { return mCurrentPage; }
    EditorPage* GetPage(int32_t index) const { return mPageWindows[static_cast<std::size_t>(index)]; }
    bool HasPlanMap() const { return GetPlanMapWidget() != nullptr; }
    MissionDetails* GetMissionDetails() const { return mMissionDetails; }

    void OnPlanMouseMove(int32_t x, int32_t y) override;
    void OnPlanButtonDown(Button button, int32_t x, int32_t y) override;
    void OnPlanButtonUp(Button button, int32_t x, int32_t y) override;
    bool OnPlanKeyDown(const QKeyEvent& event) override;
    bool OnPlanKeyUp(const QKeyEvent& event) override;

    // The plan map's requests.
    void OnSelectedPointChanged() override;
    bool IsRoomPageCurrent() const override;
    void OnRoomPicked(const String& roomName) override;
    void EditDoorState(const String& doorName) override;
    void SetStatusText(const String& text) override;
    bool IsButtonDown(ToolbarButton button) const override;
    bool IsShiftHeld() const override;
    bool IsCtrlHeld() const override;
    void ReleaseCtrl() override;
    void PutCursorAtViewCentre() override;

    // The Character page's current plan-step pane, -1 for none.
    int32_t mCurrentPane = -1;
    // The control group the Single Plr page shows, -1 for none.
    int32_t mSinglePlayerValue = -1;

private:
    void CreatePages();
    // The new plan map's viewport, camera and clock.
    void SetUpPlanMapView();
    // Where maps are found and their models kept: the context set, else the program's.
    const PathTable* MapPaths() const;
    ModelManager* MapModels() const;

    QPointer<MainWindow> mParentWindow;
    PlanWindow* mPlanWindow = nullptr;
    QPointer<PlanWindow> mPlanWindowGuard;
    std::vector<QMetaObject::Connection> mConnections;
    EditorWindow* mEditorWindow = nullptr;
    // Holds the plan-map widget of the loaded level with the scene manager it loads into.
    std::unique_ptr<PlanMapLoader> mPlanMap;
    const PathTable* mMapPaths = nullptr;
    ModelManager* mMapModels = nullptr;
    bool mMapContextSet = false;
    MissionDetails* mMissionDetails = nullptr;
    EditorPage* mCurrentPage = nullptr;
    std::array<EditorPage*, kPageCount> mPageWindows{};
    PageFactory mPageFactory = &EditorWidget::MakeStandardPage;
};

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/DialogUtilities.h"
#include "foundation/String.h"

class MEPlanMapWidget;
class MEPlanStep;
class METeamMissionData;
class MissionDetails;
class QBoxLayout;
class QListWidget;
class QWidget;

// What the plan-step panes edit and consult; the page that lays them in provides it.
class PlanStepPaneHost {
public:
    virtual ~PlanStepPaneHost() = default;
    // The step the panes edit, or null.
    virtual MEPlanStep* GetCurrentPlanStep() const = 0;
    // The team whose plan is edited, or null (a vehicle's plan has none).
    virtual METeamMissionData* GetCurrentTeam() const { return nullptr; }
    virtual MissionDetails* GetCurrentMissionDetails() const = 0;
    // The zone names of the rooms, in room order, each once.
    virtual std::vector<String> GetZoneNames() const { return {}; }
    // The plan map's selected point changed while the vehicle patrol-path pane is current.
    virtual void OnVehiclePathPointChanged() {}
    // The owner of the modal dialogs the panes open.
    virtual QWidget* GetDialogOwner() const = 0;
};

// The display names of the waypoint actions 0 to 8.
extern const char* const kWaypointActionNames[9];
// The animations the "Play Animation" step offers, with the descriptions "Edit Animation" shows.
struct AnimationEntry {
    const char* name;
    const char* description;
};
constexpr int32_t kAnimationCount = 11;
extern const AnimationEntry kAnimations[kAnimationCount];

class PlanStepPane;

// The panes of the plan steps: row n edits a step of type n (0 to 24), row 25 the starting rules
// of engagement of a team. Each row is a control group (DialogUtilities.h) built on the page the
// first time it is shown. A page owns one table and shows at most one row at a time, its current
// pane: the Character page every row but 2 and 6, the Vehicle page rows 2 and 6.
class PlanStepPaneTable {
public:
    static constexpr int32_t kRowCount = 26;
    static constexpr int32_t kStartPlanRow = 25;
    static constexpr int32_t kNoPane = -1;
    // Reference controls: the Character page's "Plans" group box, the Vehicle page's "Vehicle".
    static constexpr int32_t kCharacterReference = 1058;
    static constexpr int32_t kVehicleReference = 1080;

    struct RowSpec {
        const char* name;
        int32_t templateId; // 0: the step has no parameters, so no pane
        int32_t referenceControlId;
    };
    static const std::array<RowSpec, kRowCount> kRows;

    PlanStepPaneTable(QWidget* page, PlanStepPaneHost& host);
    ~PlanStepPaneTable();
    PlanStepPaneTable(const PlanStepPaneTable&) = delete;
    PlanStepPaneTable& operator=(const PlanStepPaneTable&) = delete;

    // Adds the group that holds the page's step list (the panes' reference control) to the page's
    // layout, in a column that keeps room below it for the tallest of its panes in the page's
    // font, so that showing a pane moves nothing else. The step list shows a few steps and
    // scrolls the rest.
    static void AddPaneColumn(QWidget& page, QBoxLayout& pageLayout, QWidget* group, QListWidget* steps,
                              int32_t referenceControlId);

    // The row that shows a step of the type: -1 for a type without parameters or unknown.
    static int32_t RowOfStepType(int32_t type);

    int32_t GetCurrentPane() const { return mCurrentPane; }
    // Makes the row (or -1) current: when it differs, the old pane is hidden and the new shown.
    // Showing a row the first time builds it and fills it from the current step.
    void SetCurrentPane(int32_t row);
    // Hides the current pane's controls; it stays current.
    void HideCurrentPane();
    // The page's refresh message: the current pane shows the current step again.
    void RefreshCurrentPane();
    // The plan map's selected point changed.
    void OnSelectedPointChanged();

    ControlGroup& Group(int32_t row) { return mGroups[static_cast<std::size_t>(row)]; }
    // The row's controls, or null before they are built.
    QWidget* PaneWidget(int32_t row) const { return mGroups[static_cast<std::size_t>(row)].pane; }

private:
    QWidget* mPage;
    std::array<ControlGroup, kRowCount> mGroups;
    std::array<std::unique_ptr<PlanStepPane>, kRowCount> mPanes;
    int32_t mCurrentPane = kNoPane;
};

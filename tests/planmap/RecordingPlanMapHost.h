/*
 * Plays the plan map's window in tests. Each host callback either answers from a public field the
 * test sets beforehand (room page, Shift, Ctrl, toolbar buttons) or records what it was told in a
 * counter, list or string that the test reads afterwards.
 */
#pragma once

#include "editor/planmap/PlanMapHost.h"
#include "foundation/String.h"

#include <string>
#include <vector>

// Records what the plan map tells its window.
class RecordingPlanMapHost : public PlanMapHost {
public:
    void OnSelectedPointChanged() override { ++selectionChanges; }
    bool IsRoomPageCurrent() const override { return roomPage; }
    void OnRoomPicked(const String& roomName) override { rooms.emplace_back(roomName.Text()); }
    void EditDoorState(const String& doorName) override { doors.emplace_back(doorName.Text()); }
    // A null text is stored as an empty string, so status never holds a dangling value.
    void SetStatusText(const String& text) override { status = text.Text() ? text.Text() : ""; }
    // Linear search over the buttons the test set, so listing a button twice does no harm and an
    // empty list means no button is down.
    bool IsButtonDown(ToolbarButton button) const override {
        for (ToolbarButton down : buttons)
            if (down == button)
                return true;
        return false;
    }
    bool IsShiftHeld() const override { return shift; }
    bool IsCtrlHeld() const override { return ctrl; }
    // Clears ctrl as well as counting, so later IsCtrlHeld calls answer false, as a real release
    // would.
    void ReleaseCtrl() override {
        ctrl = false;
        ++ctrlReleases;
    }
    void PutCursorAtViewCentre() override { ++cursorCentred; }

    int selectionChanges = 0;
    int ctrlReleases = 0;
    int cursorCentred = 0;
    bool roomPage = false;
    bool shift = false;
    bool ctrl = false;
    std::vector<ToolbarButton> buttons;
    std::vector<std::string> rooms;
    std::vector<std::string> doors;
    std::string status;
};

#pragma once

#include <cstdint>

class String;

// What the plan map asks of the window that shows it: the page protocol's notifications, the
// door dialog, the status bar, the toolbar's transform buttons and the keyboard's modifiers.
// The editor widget implements it; without a host the plan map notifies nothing and every
// button and modifier counts as up.
class PlanMapHost {
public:
    // The toolbar's transform buttons, by command.
    enum ToolbarButton : int32_t {
        Translate = 40022,
        Rotate = 40023,
        Scale = 40024,
        XPlane = 40026,
        YPlane = 40027,
        ZPlane = 40028,
        XZPlane = 40029,
        SnapRotation = 40058,
    };

    virtual ~PlanMapHost() = default;

    // The current page learns that the selected point changed.
    virtual void OnSelectedPointChanged() = 0;
    // Whether the Room page is the current page: a click then picks a room.
    virtual bool IsRoomPageCurrent() const = 0;
    virtual void OnRoomPicked(const String& roomName) = 0;
    // The "Edit Door Properties" dialog over the door of that name.
    virtual void EditDoorState(const String& doorName) = 0;
    virtual void SetStatusText(const String& text) = 0;
    virtual bool IsButtonDown(ToolbarButton button) const = 0;
    virtual bool IsShiftHeld() const = 0;
    virtual bool IsCtrlHeld() const = 0;
    // Ctrl counts as released again (a dialog may have taken its release).
    virtual void ReleaseCtrl() = 0;
    // The screen's cursor goes to the centre of the view (the mouse look measures from there).
    virtual void PutCursorAtViewCentre() {}
};

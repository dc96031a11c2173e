#pragma once

#include <cstdint>

class MissionDetails;
class String;
class StringList;

// What the mission editor asks of its windows: its dialogs, message boxes, cursor and status
// bar, and the editor widget that shows one mission container. The editor gives it Qt dialogs;
// tests record the calls.
class MissionEditorUI {
public:
    virtual ~MissionEditorUI() = default;

    // The modal "Error Messages" dialog with every line in order: true for "Continue Save",
    // false for "Stop Save" (the default button).
    virtual bool ShowErrorMessages(const StringList& lines) = 0;
    // The "New Mission" dialog over the mission name: true on OK, with the edited name stored.
    virtual bool ShowNewMissionDialog(String& missionName) = 0;
    // A plain modal message box with an OK button.
    virtual void ShowMessage(const String& caption, const String& text) = 0;
    // The modal "General Properties" sheet.
    virtual void ShowProperties() = 0;
    // The wait cursor while true, the arrow again when false.
    virtual void SetWaitCursor(bool wait) = 0;
    virtual void SetStatusText(const char* text, int32_t part) = 0;
    // The editor widget forgets its current container, or takes a new one.
    virtual void ClearMissionDetails() = 0;
    virtual void SetMissionDetails(MissionDetails* details) = 0;
    // The editor's windows (the Plan Window and the Editor Window with its pages): false when
    // they cannot be made.
    virtual bool CreateWindows() { return true; }
    // One frame of the plan map; present shows it in the Plan Window.
    virtual void RenderFrame(bool /*present*/) {}
    // The modal "Edit Door Properties" dialog over a door state: true on OK with a state chosen,
    // which is then stored in state; false leaves state as it was.
    virtual bool ShowDoorStateDialog(int32_t& /*state*/) { return false; }
};

// What loading a level gives the mission editor: the plan map and simulation scene are set up
// by the implementer (it installs them as the current plan map and scene services); the editor
// takes the scene's room names, in room order.
class MissionMapLoader {
public:
    virtual ~MissionMapLoader() = default;
    // A level that fails to load leaves no rooms.
    virtual void LoadMap(const String& mapFile, const String& mapDirectory) = 0;
    // Whether the map is there and begins as a map that LoadMap reads; asked before the open
    // mission is given up for it.
    virtual bool CanLoadMap(const String& /*mapFile*/, const String& /*mapDirectory*/) const { return true; }
    // The rooms of the level that stands now.
    virtual int32_t GetRoomCount() const = 0;
    virtual String GetRoomName(int32_t room) const = 0;
};

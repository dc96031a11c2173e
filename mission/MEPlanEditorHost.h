#pragma once

#include <cstdint>

class MEPlanStep;
class String;

// The list box of a plan page that shows a plan's steps by their display names.
class MEPlanStepList {
public:
    virtual ~MEPlanStepList() = default;
    virtual void InsertItem(int32_t position, const char* text, MEPlanStep* step) = 0;
    virtual void AppendItem(const char* text, MEPlanStep* step) = 0;
    virtual void SelectItem(int32_t position) = 0;
    // Opens the page of the selected step.
    virtual void NotifySelectionChanged() = 0;
};

// What the mission model asks of the editor besides the plan map: the message box, and the
// lookups and error list of mission validation.
class MEPlanEditorHost {
public:
    virtual ~MEPlanEditorHost() = default;
    virtual void ShowMessage(const String& caption, const String& text) = 0;
    // Appends one line to the validation error list and sets its errors-present flag.
    virtual void AddValidationError(const String& line) = 0;
    // The number of lines in the validation error list: the place after its last line, which
    // a heading can later be put at so that it stands before the lines that follow.
    virtual int32_t GetValidationLineCount() = 0;
    // Puts a line at the place (0 before the first line), the lines from there on moving down.
    // A problem sets the errors-present flag; a heading does not.
    virtual void InsertValidationLine(int32_t place, const String& line, bool problem) = 0;
    // How many characters, mission objective objects, teams and vehicles of the mission being
    // validated carry the name.
    virtual int32_t CountCharacters(const String& name) = 0;
    virtual int32_t CountObjectiveObjects(const String& name) = 0;
    virtual int32_t CountTeams(const String& name) = 0;
    virtual int32_t CountVehicles(const String& name) = 0;
    // Whether some room of the loaded map carries the zone name.
    virtual bool ZoneExists(const String& zone) = 0;
};

// The editor, or null; the caller keeps ownership.
MEPlanEditorHost* CurrentPlanEditorHost();
void SetPlanEditorHost(MEPlanEditorHost* host);

#pragma once

#include "foundation/String.h"
#include "foundation/StringList.h"
#include "mission/MissionEditorUI.h"

#include <string>
#include <vector>

namespace missiontest {

// Records every dialog, box, cursor and status call of the mission editor, in order, and
// answers the dialogs as the test tells it.
class RecordingEditorUI : public MissionEditorUI {
public:
    bool ShowErrorMessages(const StringList& lines) override {
        std::vector<std::string> shown;
        for (StringList::Iterator it = lines.Head(); it; it = it->Next())
            shown.emplace_back(it->Text().Text() ? it->Text().Text() : "");
        errorDialogs.push_back(shown);
        calls.push_back("errors");
        const bool answer = continueAnswers.empty() ? true : continueAnswers.front();
        if (!continueAnswers.empty())
            continueAnswers.erase(continueAnswers.begin());
        return answer;
    }
    bool ShowNewMissionDialog(String& missionName) override {
        calls.push_back(std::string("new ") + (missionName.Text() ? missionName.Text() : ""));
        if (!newMissionOk)
            return false;
        missionName = newMissionName.c_str();
        return true;
    }
    void ShowMessage(const String& caption, const String& text) override {
        messages.push_back(std::string(caption.Text() ? caption.Text() : "") + ": " +
                           (text.Text() ? text.Text() : ""));
        calls.push_back("message");
    }
    void ShowProperties() override { calls.push_back("properties"); }
    void SetWaitCursor(bool wait) override { calls.push_back(wait ? "wait" : "arrow"); }
    void SetStatusText(const char* text, int32_t part) override {
        calls.push_back("status " + std::to_string(part) + " '" + text + "'");
    }
    void ClearMissionDetails() override { calls.push_back("clear details"); }
    void SetMissionDetails(MissionDetails* details) override {
        current = details;
        calls.push_back("set details");
    }

    std::vector<std::string> calls;
    std::vector<std::string> messages;
    std::vector<std::vector<std::string>> errorDialogs;
    // The answers of the "Error Messages" dialog, first to last; "Continue Save" when none is left.
    std::vector<bool> continueAnswers;
    bool newMissionOk = true;
    std::string newMissionName = "M01: New";
    MissionDetails* current = nullptr;
};

// A level of named rooms that "loads" whatever map it is given, counting the loads.
class FakeMapLoader : public MissionMapLoader {
public:
    void LoadMap(const String& mapFile, const String& mapDirectory) override {
        loads.push_back(std::string(mapFile.Text() ? mapFile.Text() : "") + "|" +
                        (mapDirectory.Text() ? mapDirectory.Text() : ""));
    }
    int32_t GetRoomCount() const override { return static_cast<int32_t>(rooms.size()); }
    String GetRoomName(int32_t room) const override {
        return String(rooms[static_cast<std::size_t>(room)].c_str());
    }

    std::vector<std::string> rooms;
    std::vector<std::string> loads;
};

// Whether the recorded lines hold this one exactly.
inline bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line)
            return true;
    return false;
}

} // namespace missiontest

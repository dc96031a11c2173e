#pragma once

#include "foundation/String.h"
#include "mission/MEPlanEditorHost.h"
#include "mission/MEPlanMap.h"

#include <map>
#include <string>
#include <vector>

namespace missiontest {

// A plan map that makes plain points and records every call, installed while it lives. Points
// at a refused position are not made, as over no planning level.
class FakePlanMap : public MEPlanMap {
public:
    FakePlanMap();
    ~FakePlanMap() override;

    void SetPointMode(int32_t mode) override;
    void SetCurrentPath(MEPlanMapPath* path) override;
    void UseGreenPathIcons() override { calls.push_back("green"); }
    void UseGoldPathIcons() override { calls.push_back("gold"); }
    void UseBluePathIcons() override { calls.push_back("blue"); }
    void UseStartLocationIcon() override { calls.push_back("start"); }
    void UseSpawnPointIcon() override { calls.push_back("spawn"); }
    void UseLandmarkIcon() override { calls.push_back("landmark"); }
    void UseZoneIcon(int32_t kind) override { calls.push_back("zone " + std::to_string(kind)); }
    MEPlanMapPoint* InsertPoint(const Vector3& position, float heading, bool hidden) override;
    // As the plan map does it: both corners 10 above the position, the centre between them
    // flat, appended as corner, centre, corner, and the first in the path selected.
    void CreateZone(const Vector3& position, SimLevel* level) override;
    void EndZoneCreation() override {
        creatingZone = false;
        calls.push_back("endzone");
    }
    // The selected corner takes the position as given; the box is refitted between the corners.
    void MoveSelectedPoint(const Vector3& position, SimLevel* level) override;
    void MoveViewTo(const Vector3&, float) override { calls.push_back("view"); }
    int32_t GetSelectedPointAction() override { return selected ? selected->mAction : 0; }
    void SetSelectedPointAction(int32_t action) override;
    void SetSelectedPointFacing(const Vector3& target) override;

    std::vector<std::string> calls;
    std::vector<Vector3> refused;
    MEPlanMapPath* path = nullptr;
    int32_t mode = 0;
    MEPlanMapPoint* selected = nullptr;
    bool creatingZone = false;
};

// The editor's side of validation and messages, with the mission's names given by the test.
class FakeEditorHost : public MEPlanEditorHost {
public:
    FakeEditorHost() { SetPlanEditorHost(this); }
    ~FakeEditorHost() override { SetPlanEditorHost(nullptr); }

    void ShowMessage(const String& caption, const String& text) override {
        messages.push_back(std::string(caption.Text()) + ": " + text.Text());
    }
    void AddValidationError(const String& line) override {
        errors.emplace_back(line.Text());
        errorsPresent = true;
    }
    int32_t GetValidationLineCount() override { return static_cast<int32_t>(errors.size()); }
    void InsertValidationLine(int32_t place, const String& line, bool problem) override {
        errors.insert(errors.begin() + place, line.Text());
        errorsPresent = errorsPresent || problem;
    }
    int32_t CountCharacters(const String& name) override {
        return characters[name.Text() ? name.Text() : ""];
    }
    int32_t CountObjectiveObjects(const String& name) override {
        return objects[name.Text() ? name.Text() : ""];
    }
    int32_t CountTeams(const String& name) override { return teams[name.Text() ? name.Text() : ""]; }
    int32_t CountVehicles(const String& name) override { return vehicles[name.Text() ? name.Text() : ""]; }
    bool ZoneExists(const String& zone) override { return zones[zone.Text() ? zone.Text() : ""] > 0; }

    std::vector<std::string> messages;
    std::vector<std::string> errors;
    bool errorsPresent = false;
    std::map<std::string, int32_t> characters, objects, teams, vehicles, zones;
};

} // namespace missiontest

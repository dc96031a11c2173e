#pragma once

#include "foundation/GrowArray.h"
#include "foundation/String.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class MECharacterData;
class MEPlan;
class MEPlanStep;
class MEPlanStepList;
class Parser;
class Vector3;

// The table of characters that a team's member indices address. The mission container owns the
// characters and implements it.
class MECharacterTable {
public:
    virtual ~MECharacterTable() = default;
    // The character in the slot, or null for an empty slot or a slot outside the table.
    virtual MECharacterData* GetCharacter(int32_t slot) const = 0;
};

// One team of a mission: its names, kind and flags, the character slots of its members and its
// plans. Plan 0 holds the start locations, plan 1 is the default plan, and every later plan is a
// trigger plan.
class METeamMissionData {
public:
    enum Kind : int32_t { TeamMember = 0, Hostage = 1, Terrorist = 2 };
    static constexpr int32_t kStartLocationsPlan = 0;
    static constexpr int32_t kDefaultPlan = 1;
    static constexpr int32_t kFirstTriggerPlan = 2;

    METeamMissionData();
    METeamMissionData(const METeamMissionData&) = delete;
    ~METeamMissionData();
    // Copies the texts, kind, flags and current plan, and replaces the plans by deep copies. The
    // members and the owner stay: the paste copies the member characters itself.
    METeamMissionData& operator=(const METeamMissionData& other);

    MEPlan* AddPlan();
    MEPlan* AddTriggerPlan();
    void DeletePlan(int32_t index);
    void SetDefaultRulesOfEngagement();
    // Null for an index outside the members or an empty character slot.
    MECharacterData* GetMember(int32_t n) const;
    String GetTypeLabel() const;
    int32_t GetPlanCount() const { return static_cast<int32_t>(mPlans.size()); }
    // Null for an index outside the plans.
    MEPlan* GetPlan(int32_t index) const;

    MEPlanStep* FindCurrentPlanEndToken() const;
    // False when the current plan does not take the step; the caller then keeps it.
    bool InsertStepInCurrentPlan(MEPlanStep* step, int32_t position);
    void RemoveStepFromCurrentPlan(MEPlanStep* step);
    void FillCurrentPlanList(MEPlanStepList* list) const;

    void ShowPlan(int32_t index);
    void HidePlan(int32_t index);
    void ShowCurrentPlan() { ShowPlan(mCurrentPlan); }
    void HideCurrentPlan() { HidePlan(mCurrentPlan); }
    bool IsPlanHidden(int32_t index) const;
    bool IsCurrentPlanHidden() const { return IsPlanHidden(mCurrentPlan); }
    void UpdateCurrentPlanVisibility();
    void SaveVisibilityAndHide();
    void RestoreVisibility();
    void SetIconScale(const Vector3& scale, float iconWidth);

    // Throws Parser::ReadException when a flag is missing.
    bool ReadFlags(Parser& parser);
    bool LoadStartLocations(Parser& parser);
    bool SaveStartLocations(std::ostream& out) const;
    // The default plan, the trigger plans and the closing "EndTeamPlan".
    bool LoadTeamPlan(Parser& parser);
    // Entered after "BeginTriggerPlan"; throws Parser::ReadException when a token is missing.
    bool LoadTriggerPlan(Parser& parser);
    // The team's own lines: name, kind, the three flags and an empty line.
    bool Write(std::ostream& out) const;
    // The default plan and the trigger plans.
    bool SaveTeamPlan(std::ostream& out) const;

    bool Validate();

    String mLocalizedName{"No name"};
    String mDescription{"No Description."};
    String mName;
    int32_t mKind = Terrorist;
    GrowArray<int32_t> mMembers{0};
    bool mStartsActive = true;
    bool mIsLocationKnown = true;
    bool mIsIconShown = true;
    int32_t mCurrentPlan = 0;
    std::vector<std::unique_ptr<MEPlan>> mPlans;
    MECharacterTable* mOwner = nullptr;

private:
    void AddStartLocationsPlan();
    void AddDefaultPlan();
};

// "TeamMember" 0; "Terrorist" and "Terrorist Teams" 2; any other word 1.
int32_t TeamTypeFromName(const char* word);
// The word that team and character blocks hold for a kind.
const char* TeamTypeWord(int32_t kind);

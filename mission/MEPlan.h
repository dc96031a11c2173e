#pragma once

#include "foundation/String.h"
#include "foundation/maths/Quaternion.h"
#include "mission/MEPlanMapPoint.h"
#include "mission/MEPlanStep.h"
#include "mission/METrigger.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class MEPlanStepList;
class Parser;
class Plan;

// A team's plan in the editor: its steps, and what its use needs besides them. Plan 0 of a team
// holds the start locations, plan 1 is the default plan with its initial rules of engagement,
// and every further plan is a trigger plan with a name, a priority and triggers.
class MEPlan {
public:
    // 256ths of a full turn, the unit of start-location headings.
    static constexpr float kHeadingToRadians = 6.28318530718f / 256.0f;
    static constexpr float kRadiansToHeading = 256.0f / 6.28318530718f;

    MEPlan() = default;
    MEPlan(const MEPlan&) = delete;
    ~MEPlan();
    MEPlan& operator=(const MEPlan& source);

    static MEPlanStep* ClonePlanStep(const MEPlanStep& step);
    static METrigger* CloneTrigger(const METrigger& trigger);
    void ClearTriggers();
    MEPlanStep* FindEndToken() const;
    // -1 appends, 0 to count - 1 inserts before that step, another negative position inserts
    // first. A position at or past the end takes nothing: false, and the caller keeps the step.
    bool InsertStep(MEPlanStep* step, int32_t position);
    void RemoveStep(MEPlanStep* step);
    // Refuses a name holding a double quote or a line break, which the header cannot carry.
    bool SetName(const char* name);

    void Show();
    void Hide();
    void SaveVisibilityAndHide();
    void RestoreVisibility();
    bool Validate();
    int32_t FillStepList(MEPlanStepList* list) const;

    bool SaveStartLocations(std::ostream& out) const;
    bool LoadStartLocations(Parser& parser);
    void SaveTriggers(std::ostream& out) const;
    // Throws Parser::ReadException when a token is missing.
    bool LoadTriggers(Parser& parser);
    void SetIconScale(const Vector3& scale, float iconWidth);
    // The heading in 256ths of a turn (0 faces +z, 64 faces +x) of a marker so turned,
    // rounded to the nearest and kept in 0 to 255.
    static int32_t StartLocationHeading(const Quaternion& rotation);

    void ImportPlan(const Plan& gamePlan, bool takeInitialRules);
    void BuildGamePlan(std::size_t& step, Plan& target) const;
    void SavePlan(std::ostream& out, bool withInitialRules) const;

    std::vector<std::unique_ptr<MEPlanStep>> mSteps;
    int32_t mInitialSpeed = 1;
    int32_t mInitialMode = 0;
    bool mHidden = false;
    bool mSavedHidden = false;
    bool mStartLocationsPlan = false;
    MEPlanMapPath mStartLocations;
    bool mTriggerPlan = false;
    bool mRemoveSamePriorityTriggers = false;
    String mName{"Trigger"};
    int32_t mPriority = 0;
    std::vector<std::unique_ptr<METrigger>> mTriggers;
};

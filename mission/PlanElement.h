#pragma once

#include <cstdint>

// One element of a game plan. Its kind is the index of its keyword in PlanElementKeywords; the
// elements of a plan are chained through mNext in plan order and owned by the plan.
class PlanElement {
public:
    explicit PlanElement(int32_t kind) : mKind(kind) {}
    PlanElement(const PlanElement&) = delete;
    PlanElement& operator=(const PlanElement&) = delete;
    virtual ~PlanElement() = default;

    int32_t mKind;
    PlanElement* mNext = nullptr;
};

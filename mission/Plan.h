#pragma once

#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>

class Parser;
class PlanElement;
class String;

// A game plan: the owning, ordered chain of elements that a character follows, as the mission
// file stores it between "BeginPlan" and "EndPlan".
class Plan {
public:
    // Loops, tracks and escort plans nest at most this deep; a deeper file is refused rather
    // than read by unbounded recursion.
    static constexpr int32_t kMaxNesting = 256;
    // The point a start block with no records gives.
    static constexpr float kNoStartCoordinate = 32768.0f;

    Plan() = default;
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
    ~Plan();

    PlanElement* Head() const { return mHead; }
    PlanElement* Tail() const { return mTail; }

    void Append(PlanElement* element);
    void Prepend(PlanElement* element);
    bool InsertAfter(PlanElement* element, int32_t n);
    void RemoveFirst();
    void RemoveAt(int32_t n);
    void Clear();
    bool IsEmpty() const;
    // The n-th element counting from 0, the elements of a group counted in its place.
    PlanElement* FindElement(int32_t n) const;
    void SetStartPoint(const Vector3& point);

    // Throws Parser::ReadException when a required token is missing.
    bool Load(Parser& parser, bool withStartBlock);
    static bool LoadPlanElement(Parser& parser, const String& keyword, Plan& plan);
    bool ReadStartPoints(Parser& parser, Vector3& point, int32_t& room);
    bool ReadMoveTo(Parser& parser);

    void Save(std::ostream& out, bool withStartBlock) const;

    bool CopyElements(const Plan& source, bool forward);
    void ExpandTrack();

    bool mHasStartPoint = false;
    Vector3 mStartPoint{0.0f, 0.0f, 0.0f};
    int32_t mStartRoom = 0;

private:
    bool LoadBody(Parser& parser, int32_t depth);
    static bool LoadElement(Parser& parser, const char* keyword, Plan& plan, int32_t depth);
    static bool LoadNested(Parser& parser, const char* endWord, Plan& nested, int32_t depth);

    PlanElement* mHead = nullptr;
    PlanElement* mTail = nullptr;
};

// Writes one element in the form of its kind; kinds without a form write nothing.
void WritePlanElement(std::ostream& out, const PlanElement& element);

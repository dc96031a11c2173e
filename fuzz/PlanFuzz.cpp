// Arbitrary bytes through the game plan reader, the trigger-plan header reader and the
// start-location reader. A plan that loads is saved, and its saved text must load again and
// save to itself from then on.
#include "foundation/FastSqrt.h"
#include "foundation/Parser.h"
#include "fuzz/FuzzSupport.h"
#include "mission/MEPlan.h"
#include "mission/MEPlanMap.h"
#include "mission/Plan.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

// Makes plain points, as a plan map over one endless level would.
class PointMaker : public MEPlanMap {
public:
    void SetPointMode(int32_t) override {}
    void SetCurrentPath(MEPlanMapPath* path) override { mPath = path; }
    void UseGreenPathIcons() override {}
    void UseGoldPathIcons() override {}
    void UseBluePathIcons() override {}
    void UseStartLocationIcon() override {}
    void UseSpawnPointIcon() override {}
    void UseLandmarkIcon() override {}
    void UseZoneIcon(int32_t) override {}
    MEPlanMapPoint* InsertPoint(const Vector3& position, float heading, bool hidden) override {
        if (!mPath)
            return nullptr;
        auto* p = new MEPlanMapPoint;
        p->mPosition = position;
        p->mKeepHidden = hidden;
        if (heading != 0.0f)
            p->mMarker.mModel->mRotation.FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), heading);
        mPath->push_back(p);
        return p;
    }
    void CreateZone(const Vector3&, SimLevel*) override {}
    void EndZoneCreation() override {}
    void MoveSelectedPoint(const Vector3&, SimLevel*) override {}
    void MoveViewTo(const Vector3&, float) override {}
    int32_t GetSelectedPointAction() override { return 0; }
    void SetSelectedPointAction(int32_t) override {}
    void SetSelectedPointFacing(const Vector3&) override {}

private:
    MEPlanMapPath* mPath = nullptr;
};

bool Load(const std::string& text, Plan& plan, bool withStartBlock) {
    std::istringstream in(text);
    Parser parser(in);
    try {
        return plan.Load(parser, withStartBlock);
    } catch (const Parser::ReadException&) {
        return false;
    }
}

std::string Save(const Plan& plan) {
    std::ostringstream out;
    plan.Save(out, false);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        Log().SetDebugOutput(false);
        InitSqrtTables();
        return true;
    }();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);

    for (bool withStartBlock : {false, true}) {
        Plan plan;
        if (!Load(text, plan, withStartBlock))
            continue;
        // Whatever loads saves to a text that loads. Overflowed numbers and the like settle in
        // the first save; from the second on the written form is its own fixpoint.
        Plan second;
        if (!Load(Save(plan), second, false))
            __builtin_trap();
        const std::string saved = Save(second);
        Plan third;
        if (!Load(saved, third, false) || Save(third) != saved)
            __builtin_trap();
    }

    {
        MEPlan plan;
        std::istringstream in(text);
        Parser parser(in);
        try {
            if (plan.LoadTriggers(parser)) {
                std::ostringstream out;
                plan.SaveTriggers(out);
                MEPlan back;
                std::istringstream again(out.str());
                Parser reparse(again);
                if (!back.LoadTriggers(reparse) || back.mTriggers.size() != plan.mTriggers.size())
                    __builtin_trap();
            }
        } catch (const Parser::ReadException&) {
        }
    }

    {
        PointMaker planMap;
        SetCurrentPlanMap(&planMap);
        MEPlan plan;
        plan.mStartLocationsPlan = true;
        std::istringstream in(text);
        Parser parser(in);
        if (plan.LoadStartLocations(parser)) {
            std::ostringstream out;
            plan.SaveStartLocations(out);
        }
        SetCurrentPlanMap(nullptr);
    }
    return 0;
}

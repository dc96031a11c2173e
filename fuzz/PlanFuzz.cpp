// Arbitrary bytes through the game plan reader, the trigger-plan header reader and the
// start-location reader. A plan that loads is saved, and its saved text must load again and
// save to itself from then on.
#include "foundation/Parser.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/MissionFuzzSupport.h"
#include "mission/MEPlan.h"
#include "mission/MEPlanMap.h"
#include "mission/Plan.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

using fuzzsupport::PointMaker;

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
    fuzzsupport::PrepareProcess();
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
        MEPlan plan;
        plan.mStartLocationsPlan = true;
        std::istringstream in(text);
        Parser parser(in);
        if (plan.LoadStartLocations(parser)) {
            std::ostringstream out;
            plan.SaveStartLocations(out);
        }
    }
    return 0;
}

#pragma once

#include <string>

class Plan;

namespace missiontest {

// Every field of every element, one element a line, nested plans indented; floats with nine
// significant digits so that two floats print alike only when they are equal. The current start
// delay of a check-in is left out: each read draws it anew.
std::string DumpPlan(const Plan& plan);

} // namespace missiontest

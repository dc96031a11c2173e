#include "foundation/FastSqrt.h"

#include <cmath>

namespace fastsqrt_detail {
uint32_t gInvSqrtTable[1024];
uint32_t gSqrtTable[1024];
} // namespace fastsqrt_detail

namespace {
constexpr uint32_t kMantissaMask = 0x7FE000;
bool gTablesBuilt = false;
} // namespace

void InitSqrtTables() {
    using namespace fastsqrt_detail;
    if (gTablesBuilt) {
        return;
    }
    for (uint32_t i = 0; i < 1024; ++i) {
        const float x = std::bit_cast<float>(0x3F000000u | (i << 14));
        const float r = static_cast<float>(1.0 / std::sqrt(static_cast<double>(x)));
        // 1/sqrt(1) is the one root that leaves the table's exponent range; all mantissa bits
        // set gives the largest value just under it instead.
        gInvSqrtTable[i] = r == 1.0f ? kMantissaMask : (std::bit_cast<uint32_t>(r) & kMantissaMask);
        const float s = std::sqrt(x);
        gSqrtTable[i] = s == 1.0f ? 0 : (std::bit_cast<uint32_t>(s) & kMantissaMask);
    }
    gTablesBuilt = true;
}

bool SqrtTablesBuilt() {
    return gTablesBuilt;
}

namespace {
// Built again during static initialisation, so that no caller, test or static object can meet
// empty tables; the start-up's own call then finds them ready.
const bool gBuiltAtLoad = (InitSqrtTables(), true);
} // namespace

#include "foundation/FastSqrt.h"

#include <gtest/gtest.h>

namespace {

// The program builds the square-root tables before anything else; so does this suite.
class SimSqrtTables : public ::testing::Environment {
public:
    void SetUp() override { InitSqrtTables(); }
};

const ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SimSqrtTables);

} // namespace

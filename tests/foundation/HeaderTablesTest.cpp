/*
 * Checks the shared constant tables. The float maths constants are compared with their rounded
 * literals and with double references, and the EAX room name list is checked by its size and
 * selected entries. The string tables used for token delimiters and plan file keywords are
 * checked, along with the default names and grey colours.
 */
#include "foundation/HeaderTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <type_traits>

// The map loader installs it as its per-step progress callback: a function without arguments.
static_assert(std::is_same_v<decltype(&NullLoadCallback), void (*)()>);

TEST(HeaderTables, MathConstantsAreTheRoundedFloats) {
    EXPECT_EQ(MathConstants::Pi, 3.1415927f);
    EXPECT_EQ(MathConstants::HalfPi, 1.5707964f);
    EXPECT_EQ(MathConstants::TwoPi, 6.2831855f);
    EXPECT_EQ(MathConstants::Sqrt2, 1.4142135f);
    EXPECT_EQ(MathConstants::Sqrt3, 1.7320508f);
    EXPECT_EQ(MathConstants::SixthPi, 0.5235988f);
    EXPECT_EQ(MathConstants::Pi015, 0.4712389f);
    // The near checks tie the rounded literals back to values computed in double, within 1e-7.
    EXPECT_NEAR(MathConstants::Sqrt3, std::sqrt(3.0), 1e-7);
    EXPECT_NEAR(MathConstants::SixthPi, std::acos(-1.0) / 6.0, 1e-7);
}

TEST(HeaderTables, EaxNamesFollowTheEnvironmentNumbers) {
    ASSERT_EQ(std::size(EAXRoomNames), 26u);
    EXPECT_TRUE(EAXRoomNames[0] == "GENERIC");
    EXPECT_TRUE(EAXRoomNames[11] == "CARPETEDHALLWAY");
    EXPECT_TRUE(EAXRoomNames[13] == "STONECORRIDOR");
    EXPECT_TRUE(EAXRoomNames[25] == "PSYCHOTIC");
}

TEST(HeaderTables, TheBlankOfEmptyStringAndTokenDelimitersIsTheSameText) {
    EXPECT_TRUE(EmptyString[0].HasBuffer());
    EXPECT_EQ(EmptyString[0].Length(), 0u);
    // The second entry of EmptyString and the second entry of TokenDelimiters must compare equal
    // as text.
    EXPECT_TRUE(EmptyString[1] == TokenDelimiters[1]);
    EXPECT_TRUE(TokenDelimiters[0] == "\"");
    EXPECT_TRUE(TokenDelimiters[2] == "\t");
}

TEST(HeaderTables, NamesAndDefaults) {
    EXPECT_TRUE(PlanFileKeywords[0] == "EndTeamPlan");
    EXPECT_TRUE(PlanFileKeywords[1] == "EndTriggers");
    EXPECT_TRUE(PlanFileKeywords[2] == "NONE");
    EXPECT_TRUE(StandardColourNames[2] == "QVC_TRANSPARENT");
    EXPECT_TRUE(GadgetNames[8] == "RemoteFakeHeartbeatPuck");
    EXPECT_TRUE(SkyboxModelName == "skybox.qob");
    EXPECT_TRUE(DefaultMissionName == "M??: Mission Name");
    // Each grey is checked on single channels; the third entry has zero green and full alpha.
    EXPECT_EQ(DefaultGreyColours[0].r, 0.21568629f);
    EXPECT_EQ(DefaultGreyColours[1].b, 0.21568629f);
    EXPECT_EQ(DefaultGreyColours[2].g, 0.0f);
    EXPECT_EQ(DefaultGreyColours[2].a, 1.0f);
}

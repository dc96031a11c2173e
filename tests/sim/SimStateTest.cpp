/*
 * Tests SimState's starting values, its fixed-size binary record and the stance-name parser. The
 * record test builds the expected bytes independently with ByteBuilder and also writes back what
 * was read, so any field that is dropped or reordered shows up as a byte difference. A short
 * record must fail, log one line and leave the state untouched. ParseStanceType must match names
 * exactly, giving index zero and one log line for any other word.
 */
#include "engine/sim/SimState.h"
#include "engine/sim/StanceType.h"
#include "foundation/String.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(SimState, StartsAtTheOriginUnturnedAtUnitScale) {
    const SimState state;
    EXPECT_EQ(state.mPosition.x, 0.0f);
    EXPECT_EQ(state.mRotation.w, 1.0f);
    EXPECT_EQ(state.mRotation.x, 0.0f);
    EXPECT_EQ(state.mScale.y, 1.0f);
    EXPECT_EQ(state.mWord, 0u);
    EXPECT_EQ(state.mFlag, 0u);
}

TEST(SimState, WritesTheFortyFiveByteRecordFieldByFieldAndReadsItBack) {
    SimState state;
    state.SetPosition(Vector3(1.5f, -2.0f, 3.25f));
    state.SetRotation(Quaternion(0.0f, 0.5f, 0.0f, 0.75f));
    state.SetScale(Vector3(2.0f, 3.0f, 4.0f));
    state.mWord = 0x01020304;
    state.mFlag = 7;
    std::ostringstream out;
    state.Write(out);
    // Ten floats (position, rotation, scale) at 4 bytes each, a 4-byte word and a 1-byte flag: 40
    // + 4 + 1 = 45, which kBinarySize must equal.
    const std::string expected = qvtest::ByteBuilder()
                                     .F32s({1.5f, -2.0f, 3.25f, 0.0f, 0.5f, 0.0f, 0.75f, 2.0f, 3.0f, 4.0f})
                                     .U32(0x01020304)
                                     .U8(7)
                                     .Str();
    ASSERT_EQ(out.str().size(), SimState::kBinarySize);
    EXPECT_EQ(out.str(), expected);

    std::istringstream in(expected);
    SimState back;
    ASSERT_TRUE(back.Read(in));
    // Writing the read state again and comparing bytes checks every field, not just the two
    // checked below.
    std::ostringstream again;
    back.Write(again);
    EXPECT_EQ(again.str(), expected);
    EXPECT_EQ(back.mScale.z, 4.0f);
    EXPECT_EQ(back.mFlag, 7u);
}

TEST(SimState, AShortRecordIsLoggedAndLeavesTheStateAsItWas) {
    qvtest::LogCapture log;
    // Seven floats are only 28 of the 45 bytes, so the read runs out partway through.
    const std::string bytes = qvtest::ByteBuilder().F32s({9.0f, 9.0f, 9.0f, 0.0f, 0.0f, 0.0f, 1.0f}).Str();
    std::istringstream in(bytes);
    SimState state;
    EXPECT_FALSE(state.Read(in));
    // The bytes hold 9 here, so a read that applied the part it got would show it.
    EXPECT_EQ(state.mPosition.x, 0.0f);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "SimState: Error reading saved game file \n");
}

TEST(StanceType, NamesGiveTheirIndexExactlyAndUnknownWordsGiveZeroWithALogLine) {
    struct Case {
        const char* word;
        bool known;
        int32_t index;
    };
    // A lowercase name, a trailing space and an empty word are all unknown: the match is exact and
    // case-sensitive.
    const Case cases[] = {
        {"BulletToHeadFront", true, 0},          {"BulletToHeadRightSide", true, 3},
        {"BulletToChestFront", true, 4},         {"ExplosionToChestFront", true, 8},
        {"ExplosionToChestRightSide", true, 11}, {"bullettoheadfront", false, 0},
        {"BulletToHeadFront ", false, 0},        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        qvtest::LogCapture log;
        // Starts at 99 so the test sees that the parser writes zero itself for unknown words.
        int32_t index = 99;
        EXPECT_EQ(ParseStanceType(String(c.word), index), c.known);
        EXPECT_EQ(index, c.index);
        if (c.known) {
            EXPECT_TRUE(log.Lines().empty());
        } else {
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0], std::string("STANCETYPE: Unknown string ") + c.word + " passed\n");
        }
    }
}

} // namespace

#include "foundation/Profiler.h"

#include "foundation/LogStream.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Clocks whose readings the test dictates: the cycle counter returns the queued values in
// turn, the reference clock advances by a fixed step on every reading.
std::deque<uint64_t> gCycles;
uint64_t gReference = 0;
uint64_t gReferenceStep = 1000;

uint64_t FakeCycles() {
    if (gCycles.empty())
        return 0;
    const uint64_t value = gCycles.front();
    gCycles.pop_front();
    return value;
}

uint64_t FakeReference() {
    gReference += gReferenceStep;
    return gReference;
}

constexpr Profiler::Clocks kFakeClocks{FakeCycles, FakeReference, 1.0e6};

// A profiler set up with 1e7 cycles per second and a counter cost of 40 cycles:
// 2 500 000 cycles pass while the reference clock counts 250 000 ticks of a microsecond.
Profiler MakeCalibrated(int32_t slots) {
    gReference = 0;
    gReferenceStep = 1000;
    gCycles = {1000, 1000 + 2500000, 5000, 5040};
    Profiler profiler(kFakeClocks);
    profiler.Setup(slots);
    return profiler;
}

} // namespace

TEST(Profiler, StartsDisabledWithOneSlot) {
    Profiler profiler(kFakeClocks);
    EXPECT_FALSE(profiler.IsEnabled());
    EXPECT_EQ(profiler.SlotCount(), 1);
    EXPECT_EQ(profiler.GetSlot(1), nullptr);
}

TEST(Profiler, SetupCalibratesTheCounterAgainstTheReferenceClock) {
    Profiler profiler = MakeCalibrated(6);
    EXPECT_TRUE(profiler.IsEnabled());
    EXPECT_EQ(profiler.SlotCount(), 6);
    EXPECT_DOUBLE_EQ(profiler.CyclesPerSecond(), 1.0e7);
    EXPECT_EQ(profiler.CounterCost(), 40u);
}

TEST(Profiler, CalibrationDividesByTheTicksThatReallyPassed) {
    // The reference clock jumps 500 000 ticks in one reading, as when the thread is preempted:
    // 5 000 000 cycles in half a second is 1e7 per second, not the 2e7 of a 250 000-tick wait.
    gReference = 0;
    gReferenceStep = 500000;
    gCycles = {0, 5000000, 0, 0};
    Profiler profiler(kFakeClocks);
    profiler.Setup(1);
    EXPECT_DOUBLE_EQ(profiler.CyclesPerSecond(), 1.0e7);
}

TEST(Profiler, StopAccountsTheIntervalLessTheCounterCost) {
    Profiler profiler = MakeCalibrated(2);
    gCycles = {10000, 10000 + 40 + 1000, 20000, 20000 + 40 + 2000};
    profiler.Start(1);
    profiler.Stop(1);
    profiler.Start(1);
    profiler.Stop(1);
    const Profiler::Slot* slot = profiler.GetSlot(1);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->calls, 2u);
    EXPECT_EQ(slot->lastCycles, 2000u);
    EXPECT_EQ(slot->totalCycles, 3000u);
    // 2000 cycles at 1e7 per second are 0.2 ms; 3000 are 0.3 ms.
    EXPECT_DOUBLE_EQ(slot->lastMilliseconds, 0.2);
    EXPECT_DOUBLE_EQ(slot->totalMilliseconds, 0.3);
    EXPECT_EQ(profiler.GetSlot(0)->calls, 0u);
}

TEST(Profiler, IntervalsOf2To32CyclesOrMoreCountModulo2To32) {
    Profiler profiler = MakeCalibrated(1);
    gCycles = {100, 100 + 40 + (uint64_t{1} << 32) + 5};
    profiler.Start(0);
    profiler.Stop(0);
    EXPECT_EQ(profiler.GetSlot(0)->lastCycles, 5u);
}

TEST(Profiler, ResetSlotKeepsStartAndStop) {
    Profiler profiler = MakeCalibrated(1);
    gCycles = {100, 1140};
    profiler.Start(0);
    profiler.Stop(0);
    profiler.ResetSlot(0);
    const Profiler::Slot* slot = profiler.GetSlot(0);
    EXPECT_EQ(slot->start, 100u);
    EXPECT_EQ(slot->stop, 1140u);
    EXPECT_EQ(slot->calls, 0u);
    EXPECT_EQ(slot->totalCycles, 0u);
    EXPECT_EQ(slot->lastCycles, 0u);
    EXPECT_EQ(slot->totalMilliseconds, 0.0);
}

TEST(Profiler, ReportWritesTheTwoLines) {
    Profiler profiler = MakeCalibrated(1);
    gCycles = {0, 40 + 1000, 0, 40 + 2000};
    profiler.Start(0);
    profiler.Stop(0);
    profiler.Start(0);
    profiler.Stop(0);
    qvtest::LogCapture log;
    profiler.Report("Draw", 0);
    profiler.ReportAverage("Draw", 0);
    profiler.ReportLast("Draw", 0);
    const std::vector<std::string> expected = {
        "Draw : 2 calls using 3000 cycles @1e+07 frequency.\n",
        "Draw : Time per call = 1500 cycles = 0.15 milliseconds.\n",
        "Draw : 0.15 milliseconds.\n",
        "Draw : 0.2 milliseconds.\n",
    };
    EXPECT_EQ(log.Lines(), expected);
}

TEST(Profiler, ReportOfASlotWithoutCallsGivesZeroPerCall) {
    Profiler profiler = MakeCalibrated(1);
    qvtest::LogCapture log;
    profiler.Report("Idle", 0);
    const std::vector<std::string> expected = {
        "Idle : 0 calls using 0 cycles @1e+07 frequency.\n",
        "Idle : Time per call = 0 cycles = 0 milliseconds.\n",
    };
    EXPECT_EQ(log.Lines(), expected);
}

TEST(Profiler, SystemClocksMeasureAPositiveFrequency) {
    Profiler profiler;
    profiler.Setup(6);
    EXPECT_GT(profiler.CyclesPerSecond(), 0.0);
    profiler.Start(5);
    profiler.Stop(5);
    EXPECT_EQ(profiler.GetSlot(5)->calls, 1u);
    EXPECT_GE(profiler.GetSlot(5)->lastMilliseconds, 0.0);
}

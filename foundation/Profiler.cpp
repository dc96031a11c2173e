/*
 * Times numbered slots between Start and Stop using a cycle clock, and converts cycles to
 * milliseconds through a frequency measured against a reference clock. Setup must run first for
 * milliseconds to be non-zero, because it calibrates the frequency and the counter's own read
 * cost. Start and Stop do not check IsEnabled, so they count cycles before Setup too. The Report
 * methods read a slot's totals and write them to the log, emitting each line.
 */
#include "foundation/Profiler.h"

#include "foundation/LogStream.h"

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

constexpr uint64_t kCalibrationTicks = 250000;

// Raw ticks of steady_clock, whose tick rate SystemClocks takes from the clock's period.
uint64_t SteadyTicks() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// On other targets both clocks read steady_clock, so the measured frequency comes out near 1e9.
uint64_t CycleCounter() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
#endif
}

} // namespace

// den / num of the period is ticks per second; a nanosecond period of 1/1000000000 gives 1e9.
Profiler::Clocks Profiler::SystemClocks() {
    using Period = std::chrono::steady_clock::period;
    return {CycleCounter, SteadyTicks, static_cast<double>(Period::den) / static_cast<double>(Period::num)};
}

Profiler::Profiler() : Profiler(SystemClocks()) {}

// The member initializer already gives one slot; SetSize(1) keeps that count explicit.
Profiler::Profiler(const Clocks& clocks) : mClocks(clocks) {
    mSlots.SetSize(1);
}

// Busy-waits 250000 reference ticks. With 1e9 ticks per second and 750000 cycles counted over
// exactly 250000 ticks, the frequency is 1e9 * 750000 / 250000 = 3e9 cycles per second.
void Profiler::Calibrate() {
    const uint64_t c0 = mClocks.reference();
    const uint64_t t0 = mClocks.cycles();
    uint64_t c1 = c0;
    while (c1 - c0 < kCalibrationTicks)
        c1 = mClocks.reference();
    const uint64_t t1 = mClocks.cycles();
    // Divided by the ticks that really passed, not the 250000 waited for, so that a wait
    // stretched by the scheduler does not inflate the frequency.
    const auto cycles = static_cast<uint32_t>(t1 - t0);
    mCyclesPerSecond =
        mClocks.referenceTicksPerSecond * static_cast<double>(cycles) / static_cast<double>(c1 - c0);

    // Two back-to-back reads measure the cost of one read, which Stop subtracts from every
    // interval.
    const uint64_t first = mClocks.cycles();
    const uint64_t second = mClocks.cycles();
    mCounterCost = second - first;
}

// Calibration comes before enabling, so IsEnabled is true only once a frequency exists.
void Profiler::Setup(int32_t n) {
    Calibrate();
    mEnabled = true;
    mSlots.SetSize(n);
    // Every slot, old or new, is zeroed, so totals never carry over from before Setup.
    for (int32_t i = 0; i < mSlots.Count(); ++i)
        ResetSlot(i);
}

Profiler::Slot* Profiler::SlotAt(int32_t i) {
    return i >= 0 && i < mSlots.Count() ? &mSlots[i] : nullptr;
}

const Profiler::Slot* Profiler::GetSlot(int32_t i) const {
    return i >= 0 && i < mSlots.Count() ? &mSlots[i] : nullptr;
}

void Profiler::ResetSlot(int32_t i) {
    if (Slot* slot = SlotAt(i)) {
        slot->calls = 0;
        slot->totalMilliseconds = 0.0;
        slot->totalCycles = 0;
        slot->lastMilliseconds = 0.0;
        slot->lastCycles = 0;
    }
}

void Profiler::Start(int32_t i) {
    if (Slot* slot = SlotAt(i))
        slot->start = mClocks.cycles();
}

// An invalid index is ignored, like in Start. Stop without a matching Start measures from the
// slot's last start value.
void Profiler::Stop(int32_t i) {
    Slot* slot = SlotAt(i);
    if (!slot)
        return;
    slot->stop = mClocks.cycles();
    slot->lastCycles = static_cast<uint32_t>(slot->stop - mCounterCost - slot->start);
    slot->totalCycles += slot->lastCycles;
    // Before Setup the frequency is unknown; the interval then counts no time.
    slot->lastMilliseconds =
        mCyclesPerSecond > 0.0 ? static_cast<double>(slot->lastCycles) * 1000.0 / mCyclesPerSecond : 0.0;
    slot->totalMilliseconds += slot->lastMilliseconds;
    ++slot->calls;
}

void Profiler::Report(const char* name, int32_t i) const {
    const Slot* slot = GetSlot(i);
    if (!slot)
        return;
    const auto totalCycles = static_cast<uint32_t>(slot->totalCycles);
    Log() << name << " : " << slot->calls << " calls using " << totalCycles << " cycles @" << mCyclesPerSecond
          << " frequency." << '\n';
    Log().Emit();
    // Integer division over the 32-bit total: 900 cycles over 3 calls gives 300 per call.
    const uint32_t cyclesPerCall = slot->calls ? totalCycles / slot->calls : 0;
    const double millisecondsPerCall = slot->calls ? slot->totalMilliseconds / slot->calls : 0.0;
    Log() << name << " : Time per call = " << cyclesPerCall << " cycles = " << millisecondsPerCall
          << " milliseconds." << '\n';
    Log().Emit();
}

void Profiler::ReportAverage(const char* name, int32_t i) const {
    const Slot* slot = GetSlot(i);
    if (!slot)
        return;
    Log() << name << " : " << (slot->calls ? slot->totalMilliseconds / slot->calls : 0.0) << " milliseconds."
          << '\n';
    Log().Emit();
}

void Profiler::ReportLast(const char* name, int32_t i) const {
    const Slot* slot = GetSlot(i);
    if (!slot)
        return;
    Log() << name << " : " << slot->lastMilliseconds << " milliseconds." << '\n';
    Log().Emit();
}

#pragma once

#include "foundation/GrowArray.h"

#include <cstdint>

// Measures code sections in processor cycles and milliseconds and writes the results to the log.
// The cycle counter is the processor's time-stamp counter (__rdtsc) on x86, and the nanoseconds
// of std::chrono::steady_clock elsewhere; the reference clock that calibrates it is
// std::chrono::steady_clock.
class Profiler {
public:
    struct Slot {
        uint64_t start = 0;
        uint64_t stop = 0;
        uint32_t calls = 0;
        double totalMilliseconds = 0.0;
        uint64_t totalCycles = 0;
        double lastMilliseconds = 0.0;
        uint64_t lastCycles = 0;
    };

    // The two clocks read by the profiler; tests hand in their own.
    struct Clocks {
        uint64_t (*cycles)();
        uint64_t (*reference)();
        double referenceTicksPerSecond;
    };
    static Clocks SystemClocks();

    // Disabled, with one slot.
    Profiler();
    explicit Profiler(const Clocks& clocks);

    // Calibrates the cycle counter, measures the cost of reading it, enables the profiler and
    // gives it n fresh slots.
    void Setup(int32_t n);
    // Zeroes the call count, totals and last values; start and stop stay.
    void ResetSlot(int32_t i);
    void Start(int32_t i);
    // Accounts the interval since Start on 32 bits, as the counter difference always was: an
    // interval of 2^32 cycles or more counts modulo 2^32.
    void Stop(int32_t i);

    // Two log lines: the calls, total cycles and frequency, then the cycles and milliseconds per
    // call (0 for a slot without calls).
    void Report(const char* name, int32_t i) const;
    void ReportAverage(const char* name, int32_t i) const;
    void ReportLast(const char* name, int32_t i) const;

    bool IsEnabled() const { return mEnabled; }
    uint64_t CounterCost() const { return mCounterCost; }
    double CyclesPerSecond() const { return mCyclesPerSecond; }
    int32_t SlotCount() const { return mSlots.Count(); }
    // Null for an index outside the slots.
    const Slot* GetSlot(int32_t i) const;

private:
    Slot* SlotAt(int32_t i);
    void Calibrate();

    bool mEnabled = false;
    uint64_t mCounterCost = 0;
    double mCyclesPerSecond = 0.0;
    GrowArray<Slot> mSlots{1};
    Clocks mClocks;
};

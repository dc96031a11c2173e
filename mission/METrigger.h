#pragma once

#include <cstdint>

// A condition that starts a trigger plan in the game. Kinds and values keep their file numbers.
class METrigger {
public:
    enum Kind : int32_t { Awareness = 1, Threat = 2, Time = 3, Zone = 4, Sound = 5 };
    static constexpr int32_t kSoundCategoryCount = 9;
    static const char* const kSoundCategoryWords[kSoundCategoryCount];

    METrigger(int32_t kind, int32_t value) : mKind(kind), mValue(value) {}
    METrigger(const METrigger&) = default;
    virtual ~METrigger() = default;

    int32_t mKind;
    int32_t mValue; // the integer value of every kind but the time trigger
    float mSeconds = 0.0f;
};

class AwarenessTrigger : public METrigger {
public:
    explicit AwarenessTrigger(int32_t value = 1) : METrigger(Awareness, value) {}
};

class ThreatTrigger : public METrigger {
public:
    explicit ThreatTrigger(int32_t value = 1) : METrigger(Threat, value) {}
};

class TimeTrigger : public METrigger {
public:
    explicit TimeTrigger(float seconds = 0.0f) : METrigger(Time, 0) { mSeconds = seconds; }
};

class ZoneTrigger : public METrigger {
public:
    explicit ZoneTrigger(int32_t zone = -1) : METrigger(Zone, zone) {}
};

class SoundTrigger : public METrigger {
public:
    explicit SoundTrigger(int32_t category = 0) : METrigger(Sound, category) {}
};

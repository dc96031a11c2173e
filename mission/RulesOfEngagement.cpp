/*
 * Holds an AI character's rules as a mode number and a speed number, sets them from plan words,
 * and answers behaviour questions by combining the two. Parse tries a word first as a mode, then
 * as a speed, and refuses a mode from another family. The alert flag and its start time are
 * measured against the current plan scene's clock, so MayEngage, MayEngageSilently and
 * IsReconWithoutAlert can clear an expired alert as a side effect.
 */
#include "mission/RulesOfEngagement.h"

#include "foundation/String.h"
#include "mission/PlanSceneServices.h"

#include <cstring>

const char* const RulesOfEngagement::kModeWords[kModeCount] = {
    "Engage", "SilentEngage", "Recon",           "Escort",  "Investigate",
    "Defend", "Advance",      "TerroristEscort", "Hostage", "HostageCaptive",
};

const char* const RulesOfEngagement::kSpeedWords[kSpeedCount] = {"Cautious", "Normal", "Blitz"};

namespace {

// Without a scene services object the clock reads 0, so an alert both started and checked in that
// state counts as fresh.
float SceneTime() {
    PlanSceneServices* services = CurrentPlanSceneServices();
    return services ? services->GetTime() : 0.0f;
}

// Family number: 0 for team member, 1 for terrorist, 2 for hostage, and -1 for a number outside
// every range. Parse compares these numbers so that a word never crosses families.
int32_t Family(int32_t mode) {
    if (RulesOfEngagement::IsTeamMemberMode(mode))
        return 0;
    if (RulesOfEngagement::IsTerroristMode(mode))
        return 1;
    if (RulesOfEngagement::IsHostageMode(mode))
        return 2;
    return -1;
}

} // namespace

// Preset 1 gives Investigate, 2 gives Hostage, and any other value gives Engage; the speed always
// starts at Normal.
RulesOfEngagement::RulesOfEngagement(int32_t preset)
    : mMode(preset == kInvestigatePreset ? Investigate
            : preset == kHostagePreset   ? Hostage
                                         : Engage),
      mSpeed(Normal) {}

int32_t RulesOfEngagement::FindModeWord(const char* word) {
    for (int32_t i = 0; i < kModeCount; ++i)
        if (std::strcmp(word, kModeWords[i]) == 0)
            return i;
    return -1;
}

int32_t RulesOfEngagement::FindSpeedWord(const char* word) {
    for (int32_t i = 0; i < kSpeedCount; ++i)
        if (std::strcmp(word, kSpeedWords[i]) == 0)
            return i;
    return -1;
}

const char* RulesOfEngagement::ModeWord(int32_t mode) {
    return mode >= 0 && mode < kModeCount ? kModeWords[mode] : nullptr;
}

const char* RulesOfEngagement::SpeedWord(int32_t speed) {
    return speed >= 0 && speed < kSpeedCount ? kSpeedWords[speed] : nullptr;
}

void RulesOfEngagement::Parse(const String& word) {
    Parse(word.Text() ? word.Text() : "");
}

// A mode word from another family is swallowed: the method returns without trying it as a speed.
// For example, a character in Engage (family 0) given "Hostage" (family 2) keeps Engage.
void RulesOfEngagement::Parse(const char* word) {
    const int32_t mode = FindModeWord(word);
    if (mode >= 0) {
        if (Family(mode) == Family(mMode))
            mMode = mode;
        return;
    }
    const int32_t speed = FindSpeedWord(word);
    if (speed >= 0)
        mSpeed = speed;
}

bool RulesOfEngagement::IsEngageAtWalkingSpeed() const {
    return (mMode == Engage || mMode == SilentEngage) && (mSpeed == Cautious || mSpeed == Normal);
}

// Recon gives 0; Blitz, Escort or any terrorist mode gives 1; everything else gives 2. For
// example, Defend at Normal gives 1 and SilentEngage at Cautious gives 2.
int32_t RulesOfEngagement::Level() const {
    if (mMode == Recon)
        return 0;
    if (mSpeed == Blitz || mMode == Escort || IsTerroristMode(mMode))
        return 1;
    return 2;
}

// Cycles Engage, SilentEngage, Recon, Escort and back to Engage, because the modulus is Escort + 1
// = 4. Modes of the other families stay as they are.
void RulesOfEngagement::NextTeamMemberMode() {
    if (IsTeamMemberMode(mMode))
        mMode = (mMode + 1) % (Escort + 1);
}

void RulesOfEngagement::NextSpeed() {
    if (mSpeed == Cautious)
        mSpeed = Normal;
    else if (mSpeed == Normal)
        mSpeed = Blitz;
    else if (mSpeed == Blitz) {
        mSpeed = Cautious;
        // mCounter is cleared only when the speed wraps from Blitz back to Cautious.
        mCounter = 0;
    }
}

bool RulesOfEngagement::IsQuiet() const {
    if (IsTerroristMode(mMode))
        return false;
    if (mMode == SilentEngage && mSpeed == Cautious)
        return true;
    return mMode == Recon && (mSpeed == Cautious || mSpeed == Normal);
}

bool RulesOfEngagement::IsHurried() const {
    return mMode != Investigate && (mSpeed == Blitz || mMode == Recon);
}

// Engage, Escort and every terrorist mode may always engage; the other modes may engage only
// within kAlertSeconds of StartAlert.
bool RulesOfEngagement::MayEngage() {
    if (mMode == Engage || mMode == Escort || IsTerroristMode(mMode))
        return true;
    return IsRecentlyAlerted();
}

bool RulesOfEngagement::MayEngageSilently() {
    if (MayEngage() || mMode == SilentEngage)
        return true;
    return IsRecentlyAlerted();
}

bool RulesOfEngagement::IsRecentlyAlerted() {
    if (mAlert && SceneTime() - mAlertTime <= kAlertSeconds)
        return true;
    mAlert = false;
    return false;
}

void RulesOfEngagement::StartAlert() {
    mAlert = true;
    mAlertTime = SceneTime();
}

bool RulesOfEngagement::IsReconWithoutAlert() {
    return mMode == Recon && !MayEngage();
}

// Team members get 2 for Cautious, 1 for Normal and 0 for Blitz; every other family gets 0.
int32_t RulesOfEngagement::SpeedLevel() const {
    if (!IsTeamMemberMode(mMode))
        return 0;
    return mSpeed == Cautious ? 2 : mSpeed == Normal ? 1 : 0;
}

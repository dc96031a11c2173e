/*
 * Reads and writes one character block and checks its name against the rest of the mission.
 * Enumerated fields are stored as indexes into word tables: Read maps each token to its index with
 * LookUp, keeping the current value for an unknown word, and Write maps the index back with
 * WordOf, writing the given fallback word for an index outside the table. The kind word is not
 * read here; the constructor takes it, and Write puts it first so the written block begins with
 * the word a reader uses to construct the character.
 */
#include "mission/MECharacterData.h"

#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "mission/MEPlanEditorHost.h"
#include "mission/PlanText.h"

#include <cstring>
#include <ostream>

// The order of the kind words matches the Kind values, which the constructor and GetKindWord use
// as indexes into this table.
const char* const MECharacterData::kKindWords[3] = {"TeamMember", "Hostage", "Terrorist"};
const char* const MECharacterData::kAlertnessWords[kAlertnessCount] = {"Bored", "Ready", "Alert"};
const char* const MECharacterData::kRadioTypeWords[kRadioTypeCount] = {"None", "Earpiece", "CellPhone"};
// kStand is 4, the index of "Stand" here, so the default stance and an out-of-range one both write
// as Stand.
const char* const MECharacterData::kStanceWords[kStanceCount] = {"Kneel", "Cower", "Sit",        "Squat",
                                                                 "Stand", "Lean",  "SitInChair", "Slouch"};

namespace {

// The index of the first word equal to the token; any other token leaves the value.
template <int32_t N>
void LookUp(const String& token, const char* const (&words)[N], int32_t& value) {
    for (int32_t i = 0; i < N; ++i) {
        if (token == words[i]) {
            value = i;
            return;
        }
    }
}

// A value set outside the tables by hand would index past them; such a one writes the default.
template <int32_t N>
const char* WordOf(const char* const (&words)[N], int32_t value, int32_t fallback) {
    return words[value >= 0 && value < N ? value : fallback];
}

} // namespace

MECharacterData::MECharacterData(const char* kindWord, METeamMissionData* team) : mTeam(team) {
    // A null word is treated as empty, which matches neither test and so gives a Hostage.
    const char* word = kindWord ? kindWord : "";
    if (std::strcmp(word, kKindWords[TeamMember]) == 0)
        mKind = TeamMember;
    else if (std::strcmp(word, kKindWords[Terrorist]) == 0)
        mKind = Terrorist;
    else
        mKind = Hostage;
}

MECharacterData& MECharacterData::operator=(const MECharacterData& other) {
    if (this == &other)
        return *this;
    mKind = other.mKind;
    mName = other.mName;
    mActorFile = other.mActorFile;
    mKitFile = other.mKitFile;
    mRadioType = other.mRadioType;
    mInitialStance = other.mInitialStance;
    mPrimaryObjective = other.mPrimaryObjective;
    return *this;
}

const char* MECharacterData::GetKindWord() const {
    if (mKind == TeamMember)
        return kKindWords[TeamMember];
    // Any kind other than TeamMember and Hostage, including an out-of-range value, writes as
    // Terrorist.
    return mKind == Hostage ? kKindWords[Hostage] : kKindWords[Terrorist];
}

bool MECharacterData::Read(Parser& parser) {
    try {
        String token;
        parser.ReadToken(mName);
        parser.ReadToken(mActorFile);
        parser.ReadToken(mKitFile);
        parser.ReadToken(token);
        // Any nonzero number marks the primary objective, so a 2 in the file reads as true and
        // writes back as 1.
        mPrimaryObjective = ParseInt(token.Text()) != 0;
        parser.ReadToken(token);
        LookUp(token, kAlertnessWords, mInitialAlertness);
        parser.ReadToken(token);
        LookUp(token, kRadioTypeWords, mRadioType);
        parser.ReadToken(token);
        LookUp(token, kStanceWords, mInitialStance);
    } catch (const Parser::ReadException&) {
        Log() << "MECharacterData: Problem parsing file" << '\n';
        Log().Emit();
        return false;
    }
    return true;
}

void MECharacterData::Write(std::ostream& out) const {
    PlanText::WriteName(out, String(GetKindWord()));
    out << "\t// character Type\n";
    PlanText::WriteName(out, mName);
    out << "\t// Character Name\n";
    PlanText::WriteName(out, mActorFile);
    out << "\t// Actor file\n";
    PlanText::WriteName(out, mKitFile);
    out << "\t// Kit file\n";
    out << (mPrimaryObjective ? 1 : 0) << "\t// Is Primary Objective\n";
    out << WordOf(kAlertnessWords, mInitialAlertness, 0) << "\t// initial alertness state\n";
    out << WordOf(kRadioTypeWords, mRadioType, kRadioNone) << "\t// Radio Type\n";
    out << WordOf(kStanceWords, mInitialStance, kStand) << "\t// Initial Stance\n";
    out << '\n';
}

bool MECharacterData::Validate() const {
    MEPlanEditorHost* host = CurrentPlanEditorHost();
    // Without a host the check passes; with one, the name passes only when the host counts exactly
    // one character by that name, so zero or two or more fail.
    if (!host || host->CountCharacters(mName) == 1)
        return true;
    host->AddValidationError("Error: Character name, " + mName + " is not unqiue.");
    return false;
}

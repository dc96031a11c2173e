/*
 * Turns a plan back into the mission-file text that its reader takes. Plan::Save writes the
 * optional start block, then BeginPlan, each top-level element through WritePlanElement, and
 * EndPlan. WritePlanElement switches on the element's kind, casts to the matching class and writes
 * the keyword and fields in that kind's order. For loops, tracks and escorts it recurses through
 * WriteNested. Numbers go through WriteFloat, and names and words through PlanText, so the output
 * does not depend on the process locale.
 */
#include "foundation/String.h"
#include "mission/Plan.h"
#include "mission/PlanElements.h"
#include "mission/PlanText.h"

#include <ostream>

namespace {

using PlanText::WriteFloat;
using PlanText::WriteName;
using PlanText::WriteWord;

// At most 13 characters a delay ("-1.23457e+06" and its blank), so a line stays far below the cut.
constexpr int32_t kDelaysPerLine = 64;

// Writes three numbers separated by single blanks, with no blank before or after, so callers add
// their own.
void WriteVector(std::ostream& out, const Vector3& v) {
    WriteFloat(out, v.x);
    out << ' ';
    WriteFloat(out, v.y);
    out << ' ';
    WriteFloat(out, v.z);
}

// The elements of a nested plan, each led by one tab before its first line only.
void WriteNested(std::ostream& out, const Plan& plan) {
    for (const PlanElement* e = plan.Head(); e; e = e->mNext) {
        // Indentation does not grow with depth: an inner loop's elements get one tab, like the
        // outer ones, and its EndLoop gets none.
        out << '\t';
        WritePlanElement(out, *e);
    }
}

// A table word for an in-range number; otherwise the word the file held, as read (an empty one
// quoted), so that nothing outside a table is ever read and the game reads the same unknown word.
void WriteTableWord(std::ostream& out, const char* tableWord, const String& readWord) {
    // A table word is written as it stands; only the stored word goes through WriteWord's quoting
    // rules.
    if (tableWord)
        out << tableWord;
    else
        WriteWord(out, readWord);
}

} // namespace

void Plan::Save(std::ostream& out, bool withStartBlock) const {
    // The block precedes BeginPlan and holds mStartPoint between two fixed numbers.
    if (withStartBlock) {
        out << "1\n";
        WriteVector(out, mStartPoint);
        out << " 0\n";
    }
    out << "BeginPlan\n";
    for (const PlanElement* e = mHead; e; e = e->mNext)
        WritePlanElement(out, *e);
    out << "EndPlan\n";
}

void WritePlanElement(std::ostream& out, const PlanElement& element) {
    // A kind outside the table gets an empty keyword, but such a kind also falls to the default
    // case and writes nothing.
    const char* keyword =
        element.mKind >= 0 && element.mKind < PlanKind::Count ? PlanElementKeywords[element.mKind] : "";
    switch (element.mKind) {
    case PlanKind::MoveTo: {
        // The cast relies on mKind matching the class, which each element's constructor fixes.
        const auto& e = static_cast<const MoveTo&>(element);
        out << keyword << ' ';
        WriteVector(out, e.mPosition);
        out << ' ' << (e.mHidden ? 1 : 0) << '\n';
        break;
    }
    case PlanKind::WaitFor:
        out << keyword << ' ' << static_cast<const WaitFor&>(element).mValue << '\n';
        break;
    case PlanKind::ROE:
        out << keyword << ' ';
        WriteWord(out, static_cast<const ROE&>(element).mWord);
        out << '\n';
        break;
    case PlanKind::PlanLoop:
        out << keyword << '\n';
        WriteNested(out, static_cast<const PlanLoop&>(element).mPlan);
        out << "EndLoop\n";
        break;
    case PlanKind::PlanTrack:
        out << keyword << '\n';
        WriteNested(out, static_cast<const PlanTrack&>(element).mPlan);
        out << "EndTrack\n";
        break;
    case PlanKind::Sleep:
    // Kinds with no fields write their keyword alone.
    case PlanKind::DetonateBreachingCharge:
    case PlanKind::UseRadio:
    case PlanKind::Surrender:
    case PlanKind::EngageHostagesOn:
    case PlanKind::EngageHostagesOff:
    case PlanKind::ClearZones:
    case PlanKind::PatrolZones:
        out << keyword << '\n';
        break;
    case PlanKind::SearchAndDestroy:
        out << keyword << ' ';
        WriteName(out, static_cast<const SearchAndDestroy&>(element).mName);
        out << '\n';
        break;
    case PlanKind::Defend: {
        const auto& e = static_cast<const Defend&>(element);
        out << keyword << ' ';
        WriteVector(out, e.mPosition);
        out << "  " << e.mValue << '\n';
        break;
    }
    case PlanKind::Snipe: {
        const auto& e = static_cast<const Snipe&>(element);
        out << keyword << ' ';
        WriteVector(out, e.mTarget);
        out << ' ';
        WriteVector(out, e.mPosition);
        out << ' ' << e.mValue << '\n';
        break;
    }
    case PlanKind::Cover: {
        const auto& e = static_cast<const Cover&>(element);
        out << keyword << ' ';
        WriteVector(out, e.mTarget);
        out << "  ";
        WriteVector(out, e.mPosition);
        out << ' ' << e.mValue << '\n';
        break;
    }
    case PlanKind::GrenadeRoom: {
        const auto& e = static_cast<const GrenadeRoom&>(element);
        out << keyword << ' ';
        WriteWord(out, e.mWord);
        out << ' ' << e.mValue << ' ';
        WriteVector(out, e.mPosition);
        out << " \n";
        break;
    }
    case PlanKind::BreachDoor: {
        const auto& e = static_cast<const BreachDoor&>(element);
        out << keyword << ' ';
        WriteVector(out, e.mPosition);
        out << ' ' << e.mValue << '\n';
        break;
    }
    case PlanKind::SetBreachingCharge:
        out << keyword << ' ';
        WriteVector(out, static_cast<const SetBreachingCharge&>(element).mPosition);
        out << '\n';
        break;
    case PlanKind::ActivateTeam:
        out << keyword << ' ';
        WriteName(out, static_cast<const ActivateTeam&>(element).mName);
        out << '\n';
        break;
    case PlanKind::RadioCheckIn: {
        const auto& e = static_cast<const RadioCheckIn&>(element);
        out << keyword << "\n\t" << e.mDelays.Count();
        for (int32_t i = 0; i < e.mDelays.Count(); ++i) {
            // The token reader cuts lines after 1023 characters: a long list goes on over lines.
            if (i > 0 && i % kDelaysPerLine == 0)
                out << "\n\t";
            out << ' ';
            WriteFloat(out, e.mDelays[i]);
        }
        // Text after // is a comment to the token reader, which is why ReadsBackBare will not let
        // a bare word start with it.
        out << "\t// Check-in start times\n\t";
        WriteFloat(out, e.mInterval);
        out << "\t// Check-in Interval\n";
        break;
    }
    case PlanKind::EscortHostage: {
        const auto& e = static_cast<const EscortHostage&>(element);
        out << keyword << ' ';
        WriteName(out, e.mName);
        // Unlike the nested plans of loops and tracks, the escort's nested plan is framed by
        // BeginPlan and EndPlan lines, each led by a tab.
        out << "\n\tBeginPlan\n";
        WriteNested(out, e.mPlan);
        out << "\tEndPlan\n";
        break;
    }
    case PlanKind::TargetActor:
        out << keyword << ' ';
        WriteName(out, static_cast<const TargetActor&>(element).mName);
        out << '\n';
        break;
    case PlanKind::ManipulateObject:
        out << keyword << ' ';
        WriteName(out, static_cast<const ManipulateObject&>(element).mName);
        out << " \n";
        break;
    case PlanKind::AddZone:
        out << keyword << ' ' << static_cast<const AddZone&>(element).mZone << '\n';
        break;
    case PlanKind::PlayAnimation: {
        const auto& e = static_cast<const PlayAnimation&>(element);
        out << keyword << ' ';
        // With code -1, AnimationCodeWord gives null, so the word read from the file is written
        // instead.
        WriteTableWord(out, AnimationCodeWord(e.mCode), e.mWord);
        out << '\n';
        break;
    }
    case PlanKind::PlaySound: {
        const auto& e = static_cast<const PlaySound&>(element);
        out << keyword << ' ';
        WriteTableWord(out, VoiceCueWord(e.mCue), e.mWord);
        out << '\n';
        break;
    }
    case PlanKind::GuardSpot: {
        const auto& e = static_cast<const GuardSpot&>(element);
        // The word plus is fixed text, written before the seconds for every guard spot.
        out << keyword << " plus ";
        WriteFloat(out, e.mSeconds);
        out << ' ' << (e.mCrouch ? 1 : 0) << '\n';
        break;
    }
    case PlanKind::KillSelf:
        out << keyword << ' ';
        {
            // The reader turns every unknown death word into the first type, so that is the
            // word for a type outside the table.
            const char* word = DeathTypeWord(static_cast<const KillSelf&>(element).mType);
            // Type 12 and type -1, for example, both come out as the first death word.
            out << (word ? word : DeathTypeWords[0]);
        }
        out << '\n';
        break;
    // Kinds outside the switch, including out-of-range ones, write no line at all, not even their
    // keyword.
    default:
        // Wait, groups and the game's own kinds have no written form.
        break;
    }
}

/*
 * Renders a Plan as text so that tests can compare whole plans as strings. Dump walks the element
 * list from Head through mNext and writes each element's keyword from PlanElementKeywords,
 * followed by that kind's fields. When NestedPlan gives an element a sub-plan, Dump recurses into
 * it with two more spaces of indent and closes it with an "end" line at the outer indent. Strings
 * are bracketed, so that empty names and names with spaces stay visible in the listing.
 */
#include "tests/mission/PlanDump.h"

#include "mission/Plan.h"
#include "mission/PlanElements.h"

#include <cstdio>

namespace missiontest {
namespace {

// Formats the value with %.9g, so 10.0f prints as "10" and 4.5f as "4.5". The 32-byte buffer holds
// any float in this format, sign and exponent included.
std::string F(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

std::string V(const Vector3& v) {
    return F(v.x) + " " + F(v.y) + " " + F(v.z);
}

// A null Text prints as "[]", the same as an empty string, so the listing does not tell the two
// apart; unknown-word fields such as "PlayAnimation 70 []" rely on this.
std::string S(const String& s) {
    return "[" + std::string(s.Text() ? s.Text() : "") + "]";
}

// Appends to out rather than returning, so nested calls share one buffer; indent grows by two
// spaces for each level of nesting.
void Dump(const Plan& plan, const std::string& indent, std::string& out) {
    for (const PlanElement* e = plan.Head(); e; e = e->mNext) {
        // mKind indexes the keyword table directly, so every kind, including field-less ones such
        // as Sleep, PlanLoop, PlanTrack and the PlanElement group, at least prints its keyword.
        out += indent + PlanElementKeywords[e->mKind];
        switch (e->mKind) {
        case PlanKind::MoveTo: {
            const auto& m = static_cast<const MoveTo&>(*e);
            // mHidden prints as 1 or 0, so any nonzero hidden value read from text, such as -4,
            // shows as 1.
            out += " " + V(m.mPosition) + " " + (m.mHidden ? "1" : "0");
            break;
        }
        case PlanKind::WaitFor:
            out += " " + std::to_string(static_cast<const WaitFor&>(*e).mValue);
            break;
        case PlanKind::ROE:
            out += " " + S(static_cast<const ROE&>(*e).mWord);
            break;
        case PlanKind::SearchAndDestroy:
            out += " " + S(static_cast<const SearchAndDestroy&>(*e).mName);
            break;
        case PlanKind::Defend: {
            const auto& d = static_cast<const Defend&>(*e);
            out += " " + V(d.mPosition) + " " + std::to_string(d.mValue);
            break;
        }
        case PlanKind::Snipe: {
            const auto& d = static_cast<const Snipe&>(*e);
            out += " " + V(d.mTarget) + " " + V(d.mPosition) + " " + std::to_string(d.mValue);
            break;
        }
        case PlanKind::Cover: {
            const auto& d = static_cast<const Cover&>(*e);
            out += " " + V(d.mTarget) + " " + V(d.mPosition) + " " + std::to_string(d.mValue);
            break;
        }
        case PlanKind::GrenadeRoom: {
            const auto& d = static_cast<const GrenadeRoom&>(*e);
            // Fields follow the element's own order: word, then value, then position, e.g.
            // "GrenadeRoom [Frag] 3 1 2 3".
            out += " " + S(d.mWord) + " " + std::to_string(d.mValue) + " " + V(d.mPosition);
            break;
        }
        case PlanKind::BreachDoor: {
            const auto& d = static_cast<const BreachDoor&>(*e);
            out += " " + V(d.mPosition) + " " + std::to_string(d.mValue);
            break;
        }
        case PlanKind::SetBreachingCharge:
            out += " " + V(static_cast<const SetBreachingCharge&>(*e).mPosition);
            break;
        case PlanKind::ActivateTeam:
            out += " " + S(static_cast<const ActivateTeam&>(*e).mName);
            break;
        case PlanKind::Wait:
            out += " " + F(static_cast<const Wait&>(*e).mSeconds);
            break;
        case PlanKind::RadioCheckIn: {
            const auto& r = static_cast<const RadioCheckIn&>(*e);
            // The count comes first, so a reader of the listing can split delays from the
            // interval; "RadioCheckIn 3 10 20 30 60" is three delays 10, 20 and 30, then the
            // interval 60.
            out += " " + std::to_string(r.mDelays.Count());
            for (float d : r.mDelays)
                out += " " + F(d);
            out += " " + F(r.mInterval);
            break;
        }
        case PlanKind::EscortHostage:
            out += " " + S(static_cast<const EscortHostage&>(*e).mName);
            break;
        case PlanKind::TargetActor:
            out += " " + S(static_cast<const TargetActor&>(*e).mName);
            break;
        case PlanKind::ManipulateObject:
            out += " " + S(static_cast<const ManipulateObject&>(*e).mName);
            break;
        case PlanKind::AddZone:
            out += " " + std::to_string(static_cast<const AddZone&>(*e).mZone);
            break;
        case PlanKind::PlayAnimation: {
            const auto& p = static_cast<const PlayAnimation&>(*e);
            // Both the table code and the free word are printed, so "-1 [Wave]" (unknown word)
            // differs from "70 []" (table entry).
            out += " " + std::to_string(p.mCode) + " " + S(p.mWord);
            break;
        }
        case PlanKind::PlaySound: {
            const auto& p = static_cast<const PlaySound&>(*e);
            out += " " + std::to_string(p.mCue) + " " + S(p.mWord);
            break;
        }
        case PlanKind::GuardSpot: {
            const auto& g = static_cast<const GuardSpot&>(*e);
            out += " " + F(g.mSeconds) + " " + (g.mCrouch ? "1" : "0");
            break;
        }
        case PlanKind::KillSelf:
            out += " " + std::to_string(static_cast<const KillSelf&>(*e).mType);
            break;
        // Kinds with no fields print the keyword alone.
        default:
            break;
        }
        out += "\n";
        // The "end" line keeps a sibling after a sub-plan apart from the sub-plan's last element,
        // e.g. "EscortHostage [Dr Ann Marsh]\n  MoveTo 1 2 3 0\nend\nSurrender\n".
        if (const Plan* nested = NestedPlan(*e)) {
            Dump(*nested, indent + "  ", out);
            out += indent + "end\n";
        }
    }
}

} // namespace

// Starts with no indent; an empty plan gives an empty string.
std::string DumpPlan(const Plan& plan) {
    std::string out;
    Dump(plan, "", out);
    return out;
}

} // namespace missiontest

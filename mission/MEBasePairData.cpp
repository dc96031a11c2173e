/*
 * Reads, writes, validates, hides and shows a base pair as a unit, passing each step to its two
 * side zones in order, blue then gold. The text block is the pair description, then each side's
 * zone block followed by that side's description, and Write emits exactly the order that Read
 * expects, so a written pair reads back field for field.
 */
#include "mission/MEBasePairData.h"

#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "mission/MEPlanEditorHost.h"
#include "mission/PlanText.h"

#include <ostream>

MEBasePairData::MEBasePairData() {
    mSides[0].mName = "Blue Side";
    mSides[1].mName = "Gold Side";
}

MEBasePairData& MEBasePairData::operator=(const MEBasePairData& other) {
    if (this == &other)
        return *this;
    mName = other.mName;
    mHidden = other.mHidden;
    mSavedHidden = other.mSavedHidden;
    mSides[0] = other.mSides[0];
    mSides[1] = other.mSides[1];
    return *this;
}

bool MEBasePairData::Read(Parser& parser) {
    try {
        parser.ReadToken(mDescription);
        // A side that fails has logged its own line; reading on would take its numbers for
        // the descriptions that follow.
        if (!mSides[0].Read(parser, 0))
            return false;
        parser.ReadToken(mSideDescriptions[0]);
        if (!mSides[1].Read(parser, 1))
            return false;
        parser.ReadToken(mSideDescriptions[1]);
    } catch (const Parser::ReadException&) {
        Log() << "MEZoneData: Problems parsing file " << '\n';
        Log().Emit();
        return false;
    }
    return true;
}

void MEBasePairData::Write(std::ostream& out) const {
    PlanText::WriteName(out, mDescription);
    out << '\n';
    mSides[0].Write(out);
    PlanText::WriteName(out, mSideDescriptions[0]);
    out << '\n';
    mSides[1].Write(out);
    PlanText::WriteName(out, mSideDescriptions[1]);
    out << '\n';
}

bool MEBasePairData::Validate() const {
    MEPlanEditorHost* host = CurrentPlanEditorHost();
    // The line count is taken before the sides validate, so the heading is inserted above the
    // lines the sides add rather than after them.
    const int32_t place = host ? host->GetValidationLineCount() : 0;
    const bool blue = mSides[0].Validate();
    const bool gold = mSides[1].Validate();
    if ((!blue || !gold) && host)
        host->InsertValidationLine(place, "Errors for base: " + mName + "...", false);
    return true;
}

void MEBasePairData::Hide() {
    mSides[0].Hide();
    mSides[1].Hide();
    mHidden = true;
}

void MEBasePairData::Show() {
    mSides[0].Show();
    mSides[1].Show();
    mHidden = false;
}

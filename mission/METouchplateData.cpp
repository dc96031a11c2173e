/*
 * Reads and writes a touchplate's text block, copies one touchplate into another and checks that
 * it stands in a room. The constructor gives the marker the unit box model at a default size, and
 * Read ends by calling SetPlacement so that the box's size and position from the file go onto the
 * marker. Read takes its tokens in the order Write emits them: name, four flags, text file,
 * position, size, then each name list after its count. Any parse failure is logged and gives
 * false, but the fields read before it keep their new values.
 */
#include "mission/METouchplateData.h"

#include "engine/scene/LitModel.h"
#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "mission/ElementText.h"
#include "mission/MEMarkerModels.h"
#include "mission/MEPlanEditorHost.h"
#include "mission/PlanText.h"

#include <ostream>

using ElementText::ReadFloat;
using ElementText::ReadInt;

METouchplateData::METouchplateData() {
    mHumansToTrigger.SetGrowStep(1);
    mObjectsToTrigger.SetGrowStep(1);
    mMarker.SetModel(GetLitMarkerModel(kModelFile, true));
    // The box's size is the marker's scale, so this is the size GetSize reports and Write saves
    // until SetPlacement replaces it.
    mMarker.GetLocalTransform().SetScale(Vector3(60.0f, 40.0f, 60.0f));
    mMarker.GetLocalTransform().SetPosition(Vector3(0.0f, 0.0f, 0.0f));
}

// The text file is not copied, so the target keeps its own.
METouchplateData& METouchplateData::operator=(const METouchplateData& other) {
    if (this == &other)
        return *this;
    mName = other.mName;
    mIsPressurePlate = other.mIsPressurePlate;
    mNotTriggeredByHostages = other.mNotTriggeredByHostages;
    mNotTriggeredByTerrorists = other.mNotTriggeredByTerrorists;
    mNotTriggeredByTeamMembers = other.mNotTriggeredByTeamMembers;
    mHumansToTrigger = other.mHumansToTrigger;
    mObjectsToTrigger = other.mObjectsToTrigger;
    mSavedHidden = other.mSavedHidden;
    // The actor's copy takes the source's room with it.
    mMarker = other.mMarker;
    return *this;
}

void METouchplateData::SetPlacement(const Vector3& position, const Vector3& size) {
    // The scale holds the size and the marker's position holds the box's position, so Write reads
    // both back from the marker.
    mMarker.GetLocalTransform().SetScale(size);
    PlaceMarker(position);
}

bool METouchplateData::Read(Parser& parser) {
    try {
        parser.ReadToken(mName);
        mIsPressurePlate = ReadInt(parser) != 0;
        mNotTriggeredByHostages = ReadInt(parser) != 0;
        mNotTriggeredByTerrorists = ReadInt(parser) != 0;
        mNotTriggeredByTeamMembers = ReadInt(parser) != 0;
        parser.ReadToken(mTextFile);
        Vector3 position, size;
        position = PlanText::ReadVector3(parser);
        size = PlanText::ReadVector3(parser);
        SetPlacement(position, size);
        // Each count is read just before its list, and the humans come first; a failed humans list
        // stops the read before the objects count is taken.
        if (!ElementText::ReadNames(parser, ReadInt(parser), mHumansToTrigger) ||
            !ElementText::ReadNames(parser, ReadInt(parser), mObjectsToTrigger))
            throw Parser::ReadException();
    } catch (const Parser::ReadException&) {
        Log() << "METouchplateData: Problem parsing file" << '\n';
        Log().Emit();
        return false;
    }
    return true;
}

// Position and size come from the marker, not from stored fields, so they reflect the last
// SetPlacement.
void METouchplateData::Write(std::ostream& out) {
    PlanText::WriteName(out, mName);
    out << '\n';
    out << (mIsPressurePlate ? 1 : 0) << "\t// Is pressure plate\n";
    out << (mNotTriggeredByHostages ? 1 : 0) << "\t// 1 == not triggered by hostages\n";
    out << (mNotTriggeredByTerrorists ? 1 : 0) << "\t// 1 == not triggered by terrorists\n";
    out << (mNotTriggeredByTeamMembers ? 1 : 0) << "\t// 1 == not triggered by team members\n";
    PlanText::WriteName(out, mTextFile);
    out << '\n';
    ElementText::WriteVector(out, GetPosition());
    out << '\n';
    ElementText::WriteVector(out, GetSize());
    out << '\n';
    out << mHumansToTrigger.Count() << "\t// Number of humans to trigger\n";
    ElementText::WriteNames(out, mHumansToTrigger);
    out << mObjectsToTrigger.Count() << "\t// Number of objects to trigger\n";
    ElementText::WriteNames(out, mObjectsToTrigger);
}

// Without an editor host the error is not recorded, but a touchplate outside every room still
// fails.
bool METouchplateData::Validate() {
    if (MarkerInRoom())
        return true;
    if (MEPlanEditorHost* host = CurrentPlanEditorHost())
        host->AddValidationError("Error: Touchplate, " + mName + ", is not contained in a room.");
    return false;
}

/*
 * Reads, writes and checks one mission objective object as a text record: type word, name, actor
 * file, position, rotation quaternion and a counted list of dependant names. Read takes the fields
 * in file order and loads the marker's model as soon as the actor file name is known. It then
 * places the marker, so the marker joins the room at its position. Write emits the same fields in
 * the same order, so a written record reads back. Validate reports through the editor host when no
 * room holds the marker.
 */
#include "mission/MEMissionObjectiveData.h"

#include "engine/scene/LitModel.h"
#include "foundation/DataFile.h"
#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "mission/ElementText.h"
#include "mission/MEMarkerModels.h"
#include "mission/MEPlanEditorHost.h"
#include "mission/PlanText.h"
#include "platform/files/PathResolver.h"

#include <cstring>
#include <fstream>
#include <ostream>

using ElementText::ReadFloat;
using ElementText::ReadInt;

const char* const MEMissionObjectiveData::kTypeWords[kTypeCount] = {
    "[None]",           "Deactivate Security", "Download Files", "Place Camera",
    "Place Explosives", "Plant Bug",           "Disarm Bomb",    "Switch",
};

int32_t ObjectiveTypeFromName(const char* text) {
    // A null text is treated like one that matches no word, so it also gives 0.
    const char* t = text ? text : "";
    for (int32_t i = 0; i < MEMissionObjectiveData::kTypeCount; ++i)
        if (std::strcmp(t, MEMissionObjectiveData::kTypeWords[i]) == 0)
            return i;
    return 0;
}

const char* ObjectiveTypeName(int32_t type) {
    // Example: type 8 or -1 gives "[None]".
    return MEMissionObjectiveData::kTypeWords[type >= 0 && type < MEMissionObjectiveData::kTypeCount ? type
                                                                                                     : 0];
}

MEMissionObjectiveData::MEMissionObjectiveData() {
    mDependants.SetGrowStep(1);
    // Starts at the origin with the identity rotation, whose w is the fourth part, so a Write
    // before any Read has a defined placement.
    mMarker.GetLocalTransform().SetPosition(Vector3(0.0f, 0.0f, 0.0f));
    mMarker.GetLocalTransform().SetRotation(Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
}

MEMissionObjectiveData& MEMissionObjectiveData::operator=(const MEMissionObjectiveData& other) {
    if (this == &other)
        return *this;
    mType = other.mType;
    mName = other.mName;
    mActorFile = other.mActorFile;
    mDependants = other.mDependants;
    mSavedHidden = other.mSavedHidden;
    // The actor's copy takes the source's room and model with it.
    mMarker = other.mMarker;
    return *this;
}

void MEMissionObjectiveData::LoadActorFile() {
    DataFile file;
    if (!file.Find(mActorFile))
        return;
    std::ifstream stream;
    // A missing file, or one that cannot be opened, returns quietly and leaves the current model.
    if (!qvplatform::OpenInputFile(stream, file.Text() ? file.Text() : ""))
        return;
    Parser parser(stream);
    String modelFile;
    try {
        // The second token names the model; the first is read only to skip it.
        parser.ReadToken(modelFile);
        parser.ReadToken(modelFile);
    } catch (const Parser::ReadException&) {
        Log() << "MEMissionObjectiveData: Error reading actor file " << file << '\n';
        Log().Emit();
        return;
    }
    // A name that yields no model leaves the marker's current model.
    if (LitModel* model = GetDataTreeModel(modelFile))
        mMarker.SetModel(model);
}

void MEMissionObjectiveData::SetPlacement(const Vector3& position, const Quaternion& rotation) {
    // The rotation goes in before PlaceMarker, so its InvalidateTransform covers both changes.
    mMarker.GetLocalTransform().SetRotation(rotation);
    PlaceMarker(position);
}

bool MEMissionObjectiveData::Read(Parser& parser) {
    try {
        String token;
        parser.ReadToken(token);
        mType = ObjectiveTypeFromName(token.Text());
        parser.ReadToken(mName);
        parser.ReadToken(mActorFile);
        LoadActorFile();
        const Vector3 position = PlanText::ReadVector3(parser);
        // Taken from the current rotation only to get a Quaternion; all four parts are then
        // overwritten in the x, y, z, w order that Write uses.
        Quaternion rotation = GetRotation();
        rotation.x = ReadFloat(parser);
        rotation.y = ReadFloat(parser);
        rotation.z = ReadFloat(parser);
        rotation.w = ReadFloat(parser);
        SetPlacement(position, rotation);
        // A count comes first, then that many names; a failed ReadNames takes the same error path
        // as a parse exception.
        if (!ElementText::ReadNames(parser, ReadInt(parser), mDependants))
            throw Parser::ReadException();
    } catch (const Parser::ReadException&) {
        Log() << "MEMissionObjectiveData: Problems parsing file" << '\n';
        Log().Emit();
        // Fields read before the failure keep their new values, and the marker may already have
        // moved.
        return false;
    }
    return true;
}

void MEMissionObjectiveData::Write(std::ostream& out) {
    PlanText::WriteName(out, String(ObjectiveTypeName(mType)));
    out << '\n';
    PlanText::WriteName(out, mName);
    out << '\n';
    PlanText::WriteName(out, mActorFile);
    out << '\n';
    ElementText::WriteVector(out, GetPosition());
    out << '\n';
    const Quaternion q = GetRotation();
    PlanText::WriteFloat(out, q.x);
    out << ' ';
    PlanText::WriteFloat(out, q.y);
    out << ' ';
    PlanText::WriteFloat(out, q.z);
    out << ' ';
    PlanText::WriteFloat(out, q.w);
    out << '\n';
    // The count stands on its own line for Read's ReadInt, before the names.
    out << mDependants.Count() << '\n';
    ElementText::WriteNames(out, mDependants);
}

bool MEMissionObjectiveData::Validate() {
    if (MarkerInRoom())
        return true;
    if (MEPlanEditorHost* host = CurrentPlanEditorHost())
        host->AddValidationError("Error: Mission Objective Object: " + mName +
                                 ", is not contained in a room.");
    return false;
}

/*
 * Reads, writes, copies and validates one sound emitter, whose marker model is loaded and scaled
 * by two when the object is built. SetPosition hands the position to PlaceMarker. Read and Write
 * share one field order: name, position, starts-playing flag, sound types, playback type and sound
 * file, then the two interval times only for Interval playback.
 */
#include "mission/MESoundEmitterData.h"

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

MESoundEmitterData::MESoundEmitterData() {
    mMarker.SetModel(GetLitMarkerModel(kModelFile, false));
    mMarker.GetLocalTransform().SetScale(Vector3(2.0f, 2.0f, 2.0f));
    mMarker.GetLocalTransform().SetPosition(Vector3(0.0f, 0.0f, 0.0f));
}

MESoundEmitterData& MESoundEmitterData::operator=(const MESoundEmitterData& other) {
    // Self-assignment returns early.
    if (this == &other)
        return *this;
    mName = other.mName;
    mStartsPlaying = other.mStartsPlaying;
    mPlaybackType = other.mPlaybackType;
    mSoundTypes = other.mSoundTypes;
    mSoundFile = other.mSoundFile;
    mMinimumInterval = other.mMinimumInterval;
    mMaximumInterval = other.mMaximumInterval;
    mSavedHidden = other.mSavedHidden;
    // The actor's copy takes the source's room with it.
    mMarker = other.mMarker;
    return *this;
}

void MESoundEmitterData::SetPosition(const Vector3& position) {
    PlaceMarker(position);
}

bool MESoundEmitterData::Read(Parser& parser) {
    try {
        parser.ReadToken(mName);
        // This order must match Write, or a saved file reads back shifted.
        SetPosition(PlanText::ReadVector3(parser));
        mStartsPlaying = ReadInt(parser) != 0;
        mSoundTypes = ReadInt(parser);
        mPlaybackType = ReadInt(parser);
        parser.ReadToken(mSoundFile);
        // Other playback types carry no interval times, so the two fields keep whatever values
        // they held before.
        if (mPlaybackType == Interval) {
            mMinimumInterval = ReadFloat(parser);
            mMaximumInterval = ReadFloat(parser);
        }
    } catch (const Parser::ReadException&) {
        Log() << "MESoundEmitterData: Problem parsing file" << '\n';
        Log().Emit();
        return false;
    }
    return true;
}

void MESoundEmitterData::Write(std::ostream& out) {
    PlanText::WriteName(out, mName);
    out << "\t// Unique Name\n";
    ElementText::WriteVector(out, GetPosition());
    out << "\t// Location\n";
    out << (mStartsPlaying ? 1 : 0) << "\t// Starts Playing\n";
    out << mSoundTypes << "\t// Sound Types\n";
    out << mPlaybackType << "\t// Playback Type\n";
    PlanText::WriteName(out, mSoundFile);
    out << "\t// Sound Filename\n";
    if (mPlaybackType == Interval) {
        PlanText::WriteFloat(out, mMinimumInterval);
        out << "\t// Minimum time interval\n";
        PlanText::WriteFloat(out, mMaximumInterval);
        out << "\t// Maximum time interval\n";
    }
}

bool MESoundEmitterData::Validate() {
    // An emitter outside every room fails; without a host it fails without a message.
    if (MarkerInRoom())
        return true;
    if (MEPlanEditorHost* host = CurrentPlanEditorHost())
        host->AddValidationError("Error: Sound emitter, " + mName + ", is not contained in a room.");
    return false;
}

/*
 * Keeps a landmark's text block and its single icon point in step. Read takes the name, position
 * and flag, then, when a plan map is current, points the map at this landmark's point list and
 * inserts the icon point at the read position; Write later takes the position back from that
 * point, so a moved icon is what gets saved. Validation, hiding and scaling all depend on that one
 * point existing.
 */
#include "mission/MELandmarkData.h"

#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "mission/ElementText.h"
#include "mission/MEPlanEditorHost.h"
#include "mission/MEPlanMap.h"
#include "mission/PlanText.h"

#include <ostream>

MELandmarkData::~MELandmarkData() {
    ClearPoints();
}

MELandmarkData& MELandmarkData::operator=(const MELandmarkData& other) {
    if (this == &other)
        return *this;
    mName = other.mName;
    mLocalizedName = other.mLocalizedName;
    mDescription = other.mDescription;
    mPosition = other.mPosition;
    mIsPrimaryObjective = other.mIsPrimaryObjective;
    mHidden = other.mHidden;
    mSavedHidden = other.mSavedHidden;
    CopyPath(mPoints, other.mPoints);
    return *this;
}

void MELandmarkData::ClearPoints() {
    DeletePathPoints(mPoints);
}

bool MELandmarkData::Read(Parser& parser) {
    try {
        parser.ReadToken(mName);
        // A missing token throws after earlier fields are already overwritten, so a failed read
        // can leave the name or position changed.
        mPosition = PlanText::ReadVector3(parser);
        mIsPrimaryObjective = ElementText::ReadInt(parser) != 0;
    } catch (const Parser::ReadException&) {
        Log() << "MELandmarkData: Problem parsing file" << '\n';
        Log().Emit();
        return false;
    }
    // Old points are cleared only after a successful parse, so a failed read leaves the existing
    // icon in place.
    ClearPoints();
    if (MEPlanMap* planMap = CurrentPlanMap()) {
        planMap->SetCurrentPath(&mPoints);
        planMap->SetPointMode(MEPlanMap::LandmarkPoints);
        planMap->UseLandmarkIcon();
        planMap->InsertPoint(mPosition, 0.0f, false);
    }
    return true;
}

void MELandmarkData::Write(std::ostream& out) {
    if (!mPoints.empty())
        mPosition = mPoints[0]->mPosition;
    PlanText::WriteName(out, mName);
    out << '\n';
    ElementText::WriteVector(out, mPosition);
    out << '\n';
    out << (mIsPrimaryObjective ? 1 : 0) << "\t// Is Primary Objective\n";
    out << '\n';
}

bool MELandmarkData::Validate(bool report) const {
    if (IsComplete())
        return true;
    if (report) {
        if (MEPlanEditorHost* host = CurrentPlanEditorHost())
            host->AddValidationError("Error: Landmark: " + mName + " has no icon location.");
    }
    return false;
}

void MELandmarkData::Hide() {
    if (!mPoints.empty())
        mPoints[0]->mMarker.mModel->mHidden = true;
    mHidden = true;
}

void MELandmarkData::Show() {
    if (!mPoints.empty())
        mPoints[0]->mMarker.mModel->mHidden = false;
    mHidden = false;
}

void MELandmarkData::SetIconScale(const Vector3& scale) {
    // With no point there is no model to scale, so the call does nothing.
    if (IsComplete())
        mPoints[0]->mMarker.mModel->mScale = scale;
}

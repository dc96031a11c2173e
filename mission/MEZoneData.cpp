#include "mission/MEZoneData.h"

#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "mission/MEPlanEditorHost.h"
#include "mission/MEPlanMap.h"
#include "mission/PlanSceneServices.h"
#include "mission/PlanText.h"

#include <ostream>

namespace {

// The plan map puts every point it makes this far above the floor point it was made for.
constexpr float kPointHeight = 10.0f;

void WriteCorner(std::ostream& out, const Vector3& p) {
    PlanText::WriteFloat(out, p.x);
    out << ' ';
    PlanText::WriteFloat(out, p.y);
    out << ' ';
    PlanText::WriteFloat(out, p.z);
    out << '\n';
}

void LogCornerOffLevel(const Vector3& p) {
    Log() << "MEZoneData: Corner <" << p.x << ", " << p.y << ", " << p.z << "> not found in level." << '\n';
    Log().Emit();
}

void LogParseProblem() {
    Log() << "MEZoneData: Problems parsing file " << '\n';
    Log().Emit();
}

} // namespace

// ---- Zones --------------------------------------------------------------------------------

MEZoneData::~MEZoneData() {
    ClearPoints();
}

MEZoneData& MEZoneData::operator=(const MEZoneData& other) {
    if (this == &other)
        return *this;
    mName = other.mName;
    mHidden = other.mHidden;
    mSavedHidden = other.mSavedHidden;
    CopyPath(mPoints, other.mPoints);
    return *this;
}

void MEZoneData::ClearPoints() {
    DeletePathPoints(mPoints);
}

bool MEZoneData::Read(Parser& parser, int32_t zoneKind) {
    Vector3 first, second;
    try {
        first = PlanText::ReadVector3(parser);
        second = PlanText::ReadVector3(parser);
    } catch (const Parser::ReadException&) {
        LogParseProblem();
        return false;
    }
    ClearPoints();
    MEPlanMap* planMap = CurrentPlanMap();
    PlanSceneServices* scene = CurrentPlanSceneServices();
    // Without a map nothing can be placed; the zone stays incomplete.
    if (!planMap || !scene)
        return true;
    SimLevel* firstLevel = scene->FindLevelAt(first);
    SimLevel* secondLevel = scene->FindLevelAt(second);
    if (!firstLevel || !secondLevel) {
        LogCornerOffLevel(firstLevel ? second : first);
        return true;
    }
    // The heights written are those of the points, above the floor. A corner over a floor
    // takes the floor's height; one over no floor keeps the height it was written with, so
    // that saving again does not raise it.
    Vector3 firstFloor = first;
    if (!scene->ProjectToFloor(firstLevel, firstFloor))
        firstFloor.y -= kPointHeight;
    Vector3 secondPoint = second;
    if (scene->ProjectToFloor(secondLevel, secondPoint))
        secondPoint.y += kPointHeight;

    planMap->SetCurrentPath(&mPoints);
    planMap->UseZoneIcon(zoneKind);
    planMap->SetPointMode(MEPlanMap::ZonePoints);
    planMap->CreateZone(firstFloor, firstLevel);
    // The plan map leaves the first point of the path selected, which is written as the first
    // corner; the second corner is the last point, which making the path current selects.
    planMap->SetCurrentPath(&mPoints);
    planMap->MoveSelectedPoint(secondPoint, secondLevel);
    planMap->EndZoneCreation();
    return true;
}

void MEZoneData::Write(std::ostream& out) const {
    if (!IsComplete())
        return;
    WriteCorner(out, mPoints[0]->mPosition);
    WriteCorner(out, mPoints[2]->mPosition);
}

bool MEZoneData::Validate() const {
    if (IsComplete())
        return true;
    if (MEPlanEditorHost* host = CurrentPlanEditorHost())
        host->AddValidationError("Error: Zone: " + mName + " is incomplete.");
    return false;
}

void MEZoneData::Hide() {
    for (MEPlanMapPoint* p : mPoints) {
        p->mMarker.mModel->mHidden = true;
        if (p->mActionIcon)
            p->mActionIcon->mHidden = true;
        for (auto& connector : p->mConnectors)
            connector->mModel->mHidden = true;
    }
    mHidden = true;
}

void MEZoneData::Show() {
    for (MEPlanMapPoint* p : mPoints)
        p->mMarker.mModel->mHidden = false;
    mHidden = false;
}

MEPlanMapPoint* MEZoneData::GetCentre() const {
    return IsComplete() ? mPoints[1] : nullptr;
}

MEPlanMapPoint* MEZoneData::GetCorner(int32_t n) const {
    if (!IsComplete())
        return nullptr;
    return n == 0 ? mPoints[0] : mPoints[2];
}

float MEZoneData::GetLevelHeight() const {
    PlanSceneServices* scene = CurrentPlanSceneServices();
    if (!IsComplete() || !scene || !mPoints[0]->mLevel)
        return 0.0f;
    return scene->GetLevelHeight(mPoints[0]->mLevel);
}

/*
 * Keeps a vehicle's plan steps, places its marker model from the patrol path, and reads, writes
 * and validates its text block. Read parses type, flags, name, vehicle file, passengers and delay,
 * skips the stored start, reads the steps, then calls LoadModel, which moves the marker to the
 * path's start and loads the model named in the vehicle file. Write does not keep the start it
 * read: it works out position and heading again from the first step with points. mPlan owns every
 * step through unique_ptr, so steps handed in as raw pointers become its own and are deleted when
 * removed or cleared.
 */
#include "mission/MEVehicleData.h"

#include "engine/scene/LitModel.h"
#include "foundation/FastSqrt.h"
#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "foundation/PathTable.h"
#include "foundation/maths/Quaternion.h"
#include "mission/ElementText.h"
#include "mission/MEMarkerModels.h"
#include "mission/MEPlanEditorHost.h"
#include "mission/MEPlanStep.h"
#include "mission/MEPlanSteps.h"
#include "mission/PlanSceneServices.h"
#include "mission/PlanText.h"
#include "platform/files/PathResolver.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>

using ElementText::ReadFloat;
using ElementText::ReadInt;

namespace {

// Used to mirror the acos angle, which only covers 0 to pi, into the half turn where dx is
// negative.
constexpr float kFullTurn = 6.283185307178f;

float HeadingStep() {
    return static_cast<float>(6.283185307179586 / 256.0);
}

} // namespace

const float MEVehicleData::kHeadingFactor = static_cast<float>(1.0 / static_cast<double>(HeadingStep()));

// The marker is taken out of its room so that no room is left holding it.
MEVehicleData::~MEVehicleData() {
    DeletePlanSteps();
    mMarker.SetRoom(nullptr);
}

MEVehicleData& MEVehicleData::operator=(const MEVehicleData& other) {
    if (this == &other)
        return *this;
    mType = other.mType;
    mName = other.mName;
    mVehicleFile = other.mVehicleFile;
    mPassengers = other.mPassengers;
    mAvoidsHumans = other.mAvoidsHumans;
    mLocalizedName = other.mLocalizedName;
    mDescription = other.mDescription;
    mIsIconShown = other.mIsIconShown;
    mIsPrimaryObjective = other.mIsPrimaryObjective;
    mTimeDelay = other.mTimeDelay;
    mHidden = other.mHidden;
    mSavedHidden = other.mSavedHidden;
    // Old steps are deleted first; a source step whose type CreateVehicleStep cannot make is
    // dropped, so the copy can have fewer steps.
    DeletePlanSteps();
    for (const auto& step : other.mPlan) {
        if (MEPlanStep* copy = CreateVehicleStep(step->mType)) {
            copy->Assign(*step);
            mPlan.emplace_back(copy);
        }
    }
    return *this;
}

// Setting the same file again leaves the flag as it was, so LoadModel does not parse the vehicle
// file again.
void MEVehicleData::SetVehicleFile(const String& file) {
    if (file != mVehicleFile)
        mModelOutOfDate = true;
    mVehicleFile = file;
}

MEPlanStep* MEVehicleData::CreateVehicleStep(int32_t type) {
    // Both patrol types give a vehicle patrol step; the caller owns the new step.
    switch (type) {
    case MEPlanStepType::PatrolPath:
    case MEPlanStepType::VehiclePatrolPath:
        return new MEVehiclePatrolPathPlanStep;
    case MEPlanStepType::ChangeSpeed:
        return new MEChangeSpeedPlanStep;
    default:
        return nullptr;
    }
}

// A null step is ignored. For a plan of 3 steps, position 5 clamps to 2 (before the last step) and
// position -4 clamps to 0 (the front).
void MEVehicleData::InsertPlanStep(MEPlanStep* step, int32_t position) {
    if (!step)
        return;
    const auto count = static_cast<int32_t>(mPlan.size());
    // With no steps every position appends.
    if (position == -1 || count == 0) {
        mPlan.emplace_back(step);
        return;
    }
    const int32_t at = std::clamp(position, 0, count - 1);
    mPlan.emplace(mPlan.begin() + at, step);
}

void MEVehicleData::RemovePlanStep(MEPlanStep* step) {
    // Erasing the unique_ptr deletes the step, so the caller's pointer must not be used
    // afterwards.
    const auto found =
        std::find_if(mPlan.begin(), mPlan.end(), [step](const auto& s) { return s.get() == step; });
    if (found != mPlan.end())
        mPlan.erase(found);
}

void MEVehicleData::DeletePlanSteps() {
    mPlan.clear();
}

void MEVehicleData::SetIconScale(const Vector3& scale, float iconWidth) {
    for (auto& step : mPlan)
        step->SetIconScale(scale, iconWidth);
}

bool MEVehicleData::GetStartFromPath(const MEPlanMapPath& points, Vector3& position, float& heading) {
    if (points.empty())
        return false;
    // A path in which no point is found as the start falls back to its first stored point.
    const MEPlanMapPoint* start = FirstPathPoint(points);
    if (!start)
        start = points.front();
    position = start->mPosition;
    float dx = 0.0f;
    float dz = 0.0f;
    // With neither a next point nor a level centre, dx and dz stay 0 and the heading becomes 0.
    if (start->mNext) {
        dx = start->mNext->mPosition.x - position.x;
        dz = start->mNext->mPosition.z - position.z;
    } else if (PlanSceneServices* scene = CurrentPlanSceneServices()) {
        Vector3 centre;
        if (SimLevel* level = scene->FindLevelAt(position); level && scene->GetLevelCentre(level, centre)) {
            dx = centre.x - position.x;
            dz = centre.z - position.z;
        }
    }
    const float length = FastSqrt(dx * dx + dz * dz);
    // A next point straight above or below gives no direction on the floor.
    if (!(length > 0.0f)) {
        heading = 0.0f;
        return true;
    }
    // The fast square root can leave the ratio just outside [-1, 1].
    const float angle = std::acos(std::clamp(dz / length, -1.0f, 1.0f));
    // Example: start (0, 0, 0) and next (3, y, 4) give length 5 and acos(0.8) of about 0.6435;
    // with dx = -3 the heading is instead about 2 pi - 0.6435, about 5.6397.
    heading = dx < 0.0f ? kFullTurn - angle : angle;
    return true;
}

// Example: 1.0 radian times about 40.74 gives 40.74, truncated to 40.
int32_t MEVehicleData::HeadingToFile(float angle) {
    return static_cast<int32_t>(static_cast<double>(angle) * static_cast<double>(kHeadingFactor));
}

void MEVehicleData::LoadModel() {
    // Only a step of the vehicle patrol type places the marker; the first such step is used.
    const auto path = std::find_if(mPlan.begin(), mPlan.end(), [](const auto& s) {
        return s->mType == MEPlanStepType::VehiclePatrolPath;
    });
    if (path == mPlan.end())
        return;
    const MEPlanMapPath* points = (*path)->GetPoints();
    Vector3 start;
    float heading = 0.0f;
    if (!points || !GetStartFromPath(*points, start, heading))
        return;
    // Over no level or no floor the marker stays where it was.
    PlanSceneServices* scene = CurrentPlanSceneServices();
    SimLevel* level = scene ? scene->FindLevelAt(start) : nullptr;
    Vector3 normal;
    if (level && scene->FindFloorNormal(level, start, normal)) {
        Quaternion rotation;
        rotation.FromAxisAngle(normal, heading);
        mMarker.GetLocalTransform().SetPosition(start);
        mMarker.GetLocalTransform().SetRotation(rotation);
        mMarker.InvalidateTransform();
        mMarker.SetRoom(scene->GetLevelRoom(level));
    }
    // The marker's position is refreshed on every call; the vehicle file is parsed only when the
    // flag is set.
    if (!mModelOutOfDate)
        return;
    const PathTable* paths = CurrentMissionPathTable();
    if (!paths)
        return;
    // The vehicle file is looked up under the mission's actor path, joined with a backslash.
    const String file = (*paths)[PathTable::ActorPath] + "\\" + mVehicleFile;
    std::ifstream stream;
    if (!qvplatform::OpenInputFile(stream, file.Text() ? file.Text() : ""))
        return;
    Parser parser(stream);
    String token;
    // Every token up to the model name is read and thrown away; token ends as the model file name.
    for (int32_t i = 0; i < kVehicleFileTokens; ++i)
        parser.ReadToken(token);
    if (LitModel* model = GetDataTreeModel(token))
        mMarker.SetModel(model);
    // The flag is cleared even when no model was found for the name, so the file is not read again
    // until the vehicle file changes.
    mModelOutOfDate = false;
}

// Show and Hide also reach every plan step, and the marker's own flag follows the vehicle's.
void MEVehicleData::Show() {
    for (auto& step : mPlan)
        step->Show();
    mHidden = false;
    mMarker.mHidden = 0;
}

void MEVehicleData::Hide() {
    for (auto& step : mPlan)
        step->Hide();
    mHidden = true;
    mMarker.mHidden = 1;
}

bool MEVehicleData::Read(Parser& parser) {
    bool known = true;
    try {
        String token;
        parser.ReadToken(token);
        // An unknown type is logged and the rest is still read; mType keeps its old value and Read
        // returns false at the end.
        if (token == "car") {
            mType = Car;
        } else if (token == "plane") {
            mType = Plane;
        } else {
            Log() << "MISSION:\tUnknown vehicle type " << token << '\n';
            Log().Emit();
            known = false;
        }
        mIsIconShown = ReadInt(parser) != 0;
        mIsPrimaryObjective = ReadInt(parser) != 0;
        mAvoidsHumans = ReadInt(parser) != 0;
        parser.ReadToken(mName);
        parser.ReadToken(token);
        SetVehicleFile(token);
        if (!ElementText::ReadNames(parser, ReadInt(parser), mPassengers))
            throw Parser::ReadException();
        // A car's target vehicle name, written as NONE, is read and discarded.
        if (mType == Car)
            parser.ReadToken(token);
        mTimeDelay = ReadInt(parser);
        // The start written is not read: it always comes from the patrol path.
        for (int i = 0; i < 4; ++i)
            parser.ReadToken(token);
        // The SOP token, written as NONE, is read and discarded.
        parser.ReadToken(token);
        const int32_t steps = ReadInt(parser);
        if (steps < 0)
            throw Parser::ReadException();
        for (int32_t i = 0; i < steps; ++i) {
            parser.ReadToken(token);
            std::unique_ptr<MEPlanStep> step;
            if (token == "PatrolPath")
                step.reset(CreateVehicleStep(MEPlanStepType::VehiclePatrolPath));
            else if (token == "ChangeSpeed")
                step.reset(CreateVehicleStep(MEPlanStepType::ChangeSpeed));
            // No step can stand for another word, and its values cannot be skipped.
            if (!step)
                throw Parser::ReadException();
            // The step has logged its own line.
            if (!step->Read(parser))
                return false;
            mPlan.push_back(std::move(step));
        }
        // A short vehicle file throws from LoadModel and is caught below as a parse problem.
        LoadModel();
    } catch (const Parser::ReadException&) {
        Log() << "MEVehicleData: Problems parsing file " << '\n';
        Log().Emit();
        return false;
    }
    return known;
}

void MEVehicleData::Write(std::ostream& out) const {
    out << (mType == Car ? "car" : "plane") << '\n';
    out << (mIsIconShown ? 1 : 0) << "\t// Is icon shown\n";
    out << (mIsPrimaryObjective ? 1 : 0) << "\t// Is primary objective\n";
    out << (mAvoidsHumans ? 1 : 0) << "\t// Does avoid humans\n";
    PlanText::WriteName(out, mName);
    out << '\t';
    PlanText::WriteName(out, mVehicleFile);
    out << '\n';
    out << mPassengers.Count() << "\t// Number of actors passengers\n";
    ElementText::WriteNames(out, mPassengers);
    if (mType == Car)
        out << "NONE\t// Target vehicle name\n";
    out << mTimeDelay << "\t// Time delay\n";

    Vector3 start(0.0f, 0.0f, 0.0f);
    float heading = 0.0f;
    // Any step with points is used here, whatever its type, while LoadModel uses only the vehicle
    // patrol type.
    const auto withPoints =
        std::find_if(mPlan.begin(), mPlan.end(), [](const auto& s) { return s->HasPoints(); });
    const MEPlanMapPath* points = withPoints == mPlan.end() ? nullptr : (*withPoints)->GetPoints();
    if (!points || !GetStartFromPath(*points, start, heading)) {
        if (MEPlanEditorHost* host = CurrentPlanEditorHost())
            host->ShowMessage("Save Error",
                              mName + " could not create starting location and facing from plan");
        start = Vector3(0.0f, 0.0f, 0.0f);
        heading = 0.0f;
    }
    ElementText::WriteVector(out, start);
    // The heading follows the start's x y z on the same line, giving the four tokens Read skips.
    out << ' ' << HeadingToFile(heading) << '\n';
    out << "NONE\t//No SOP\n";
    out << mPlan.size() << '\n';
    for (const auto& step : mPlan)
        step->Write(out);
}

bool MEVehicleData::Validate() {
    // The line count is taken before any error is added, so the heading line for this vehicle goes
    // above its errors.
    MEPlanEditorHost* host = CurrentPlanEditorHost();
    const int32_t place = host ? host->GetValidationLineCount() : 0;
    auto add = [host](const String& line) {
        if (host)
            host->AddValidationError(line);
    };
    bool problem = false;
    // Without a host the name and passenger checks are skipped; only the path and step checks can
    // fail.
    if (host && host->CountVehicles(mName) != 1) {
        add("Error: Does not have a unique name.");
        problem = true;
    }
    if (std::none_of(mPlan.begin(), mPlan.end(), [](const auto& s) { return s->HasPoints(); })) {
        add("Error: No acceptable starting location.");
        problem = true;
    }
    for (auto& step : mPlan)
        if (!step->Validate())
            problem = true;
    // A removed passenger shifts the later names down, so i is not advanced: with A, B, C and B
    // unknown, the list becomes A, C and index 1 then checks C.
    for (int32_t i = 0; i < mPassengers.Count();) {
        if (host && host->CountCharacters(mPassengers[i]) != 1) {
            add("Error: Passenger, " + mPassengers[i] + " not found. Deleting it now.");
            problem = true;
            for (int32_t j = i + 1; j < mPassengers.Count(); ++j)
                mPassengers[j - 1] = mPassengers[j];
            mPassengers.SetSize(mPassengers.Count() - 1);
            continue;
        }
        ++i;
    }
    if (problem && host)
        host->InsertValidationLine(place, "Errors for vehicle: " + mName + "...", false);
    return !problem;
}

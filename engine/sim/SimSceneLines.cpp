// The transition lines of a simulation scene: the lines the map stores, the lines through its
// portals, and the stair and ladder icons of the planning levels they reach.
#include "engine/sim/FootprintBox.h"
#include "engine/sim/PlanningLevel.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimPortal.h"
#include "engine/sim/SimProp.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/TransitionLine.h"
#include "foundation/GameSettings.h"
#include "foundation/LogStream.h"
#include "foundation/maths/GeometricQueries.h"
#include "foundation/maths/Quaternion.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The probes that find a line's two levels stand this far to each side of it.
constexpr float kProbeDistance = 50.0f;
// A portal whose normal leans no further from the horizontal than this stands upright.
constexpr float kUprightLimit = 0.05f;
// Beyond this the portal lies flat, a hatch, and gets no line.
constexpr float kFlatLimit = 0.707f;
// Icons float this far above their planning level.
constexpr float kIconLift = 10.0f;
constexpr float kLowestFloat = -std::numeric_limits<float>::max();

// Matching is a case-sensitive substring test through strstr, so "Ladder" does not match "ladder".
// A string with no text buffer never matches.
bool Contains(const String& text, const char* word) {
    return text.Text() != nullptr && std::strstr(text.Text(), word) != nullptr;
}

// AddLevelChangeIcons places stair icons only where exactly one of a line's two levels passes this
// name test.
bool IsStairLevel(const SimLevel* level) {
    return Contains(level->mName, "stair") || Contains(level->mName, "ramp");
}

// A zero vector comes back unchanged rather than dividing by zero. MakePortalLine relies on this
// and tests the result with LengthSquared() == 0 to reject it.
Vector2 Unit(const Vector2& v) {
    const float length = std::sqrt(v.LengthSquared());
    return length > 0.0f ? v * (1.0f / length) : v;
}

// A turn about the up axis by the angle between (0, 1) and the direction.
Quaternion TurnTowards(const Vector2& direction, bool signFromX) {
    // A non-finite angle, such as one from a zero direction, falls back to 0, so the icon is not
    // turned. With signFromX set, a direction with negative x gets the negated angle, so (1, 0)
    // and (-1, 0) turn opposite ways. Without the flag, both get the same angle.
    float angle = AngleBetween2D(Vector2(0.0f, 1.0f), direction);
    if (!std::isfinite(angle))
        angle = 0.0f;
    if (signFromX && direction.x < 0.0f)
        angle = -angle;
    Quaternion turn;
    turn.FromAxisAngle(GameSettings::Instance().mUpVector, angle);
    return turn;
}

// The 2D point maps to x and z, and y sits kIconLift above the planning level. For example, a
// planning height of 300 puts the icon at y = 310.
void AddIcon(PlanningLevel& planning, const char* model, const Vector2& at, const Quaternion& turn,
             const Vector3& scale) {
    planning.AddIcon(String(model), Vector3(at.x, planning.mHeight + kIconLift, at.y), turn, scale);
}

} // namespace

// The map line is stored even when no build manager exists; the navigable TransitionLine is built
// only when one does. Each failure is logged and leaves nothing added. Failures are: a probe
// finding no level, both probes finding one level, or a probe that will not project onto a floor.
// On success, the scene owns the line and both levels hold plain pointers to it.
void SimScene::CreateTransitionLine(const String& name, const Vector3& endA, const Vector3& endB) {
    mMapLines.push_back(MapTransitionLine{name, endA, endB});
    if (mBuildManager == nullptr)
        return;

    auto line = std::make_unique<TransitionLine>();
    line->mName = name;
    // mLadder marks the line for BuildLevelLineConnections, which skips the walk test for ladder
    // lines.
    if (Contains(name, "ladder"))
        line->mLadder = 1;
    // Only x and z are kept. line->mNormal is read on the next lines only after SetEnds has been
    // given the ends.
    line->SetEnds(Vector2(endA.x, endA.z), Vector2(endB.x, endB.z));

    const Vector3 middle = (endA + endB) * 0.5f;
    // The probes keep the middle's height and stand kProbeDistance along the normal on each side.
    // For example, middle (100, 0, 200) and normal (1, 0) give probes (150, 0, 200) and (50, 0,
    // 200).
    const Vector3 side(line->mNormal.x * kProbeDistance, 0.0f, line->mNormal.y * kProbeDistance);
    const Vector3 probes[2] = {middle + side, middle - side};
    SimLevel* levels[2] = {mBuildManager->FindLevelAt(probes[0]), mBuildManager->FindLevelAt(probes[1])};

    // Both sides are reported in one message, either the level found or the bad point, before the
    // single Emit.
    if (levels[0] == nullptr || levels[1] == nullptr) {
        Log() << "SIMSCENE ERROR: TransitionLine " << name << " cannot find a point on one of its levels:";
        for (int i = 0; i < 2; ++i) {
            if (levels[i] != nullptr)
                Log() << " found level " << levels[i]->mName;
            else
                Log() << " point " << probes[i] << " bad";
        }
        Log() << '\n';
        Log().Emit();
        return;
    }
    // A line with the same level on both sides separates nothing, so it is rejected.
    if (levels[0] == levels[1]) {
        Log() << "SIMSCENE ERROR: TransitionLine " << name << " found the same level " << levels[0]->mName
              << " on both sides\n";
        Log().Emit();
        return;
    }
    Vector3 onFloor[2];
    bool projected = true;
    // The loop runs for both sides, so each failing level gets its own error before the return.
    for (int i = 0; i < 2; ++i) {
        if (!levels[i]->ProjectToFloor(probes[i], onFloor[i])) {
            Log() << "SIMSCENE ERROR: TransitionLine " << name << " cannot find a floor polygon in level "
                  << levels[i]->mName << '\n';
            Log().Emit();
            projected = false;
        }
    }
    if (!projected)
        return;

    // The second side's floor point is passed first; MakePortalLine uses the same order.
    line->SetFloorPoints(onFloor[1], onFloor[0]);
    // The projection found a floor holding the probe; when the probe lies too far below its
    // plane for the nearest-floor search, that floor's height under it still is the height.
    float height = onFloor[0].y;
    FloorTriangle* hint = nullptr;
    if (levels[0]->FindNearestFloor(probes[0], height, hint))
        line->mHeight = height;
    else
        line->mHeight = onFloor[0].y;
    // Level A is the level found on the side mNormal points to. AddLevelChangeIcons and
    // AddLineNode both depend on that orientation.
    line->mLevelA = levels[0];
    line->mLevelB = levels[1];
    // The raw pointer is taken before ownership moves into mLines. The levels get it only once
    // AddTransitionLine has accepted the line, so they never point at a destroyed line.
    TransitionLine* linked = line.get();
    if (AddTransitionLine(std::move(line)) < 0)
        return;
    levels[0]->mLines.Append(linked);
    levels[1]->mLines.Append(linked);
}

// first and second are cleared on entry. A null return after the level lookup can still leave them
// set, so callers must test the returned line, not these out-parameters.
std::unique_ptr<TransitionLine> SimScene::MakePortalLine(const SimPortal& portal, SimLevel*& first,
                                                         SimLevel*& second) {
    first = nullptr;
    second = nullptr;
    const FootprintBox box = portal.GetFootprintBox();
    const Vector3& n = box.mNormal;
    // |n.y| ≤ 0.05 counts as upright, up to 0.707 as sloped, and beyond that as flat, which is
    // rejected. For example, n.y = 0.5 is sloped and n.y = 0.8 returns null.
    const bool upright = n.y >= -kUprightLimit && n.y <= kUprightLimit;
    if (!upright && (n.y < -kFlatLimit || n.y > kFlatLimit))
        return nullptr;
    // d is the horizontal direction opposite the portal normal. The first room's probe lies along
    // it and the second room's probe against it.
    const Vector2 d = Unit(Vector2(-n.x, -n.z));
    if (d.LengthSquared() == 0.0f)
        return nullptr;

    Vector2 start = box.mStart;
    Vector2 end = box.mEnd;
    const Vector3 centre = (box.min + box.max) * 0.5f;
    Vector3 probes[2];
    if (upright) {
        // For an upright portal, the probes stand kProbeDistance either side of the box centre at
        // the centre's height.
        probes[0] = centre + Vector3(d.x, 0.0f, d.y) * kProbeDistance;
        probes[1] = centre - Vector3(d.x, 0.0f, d.y) * kProbeDistance;
    } else {
        // Where the portal crosses its middle height: the footprint moved across itself toward d.
        const float tilt = AngleBetween(Vector3(-n.x, -n.y, -n.z), Vector3(d.x, 0.0f, d.y));
        // Half the box height times tan(tilt) is how far the footprint moves. For example, height
        // 200 and tilt 30° give 100 × 0.577 ≈ 57.7.
        const float shift = (box.max.y - box.min.y) * 0.5f * std::tan(tilt);
        const Vector2 along = Unit(end - start);
        // across is the part of d square to the footprint. If d runs along the footprint, nothing
        // is left, so d itself is used.
        Vector2 across = Unit(d - along * d.Dot(along));
        if (across.LengthSquared() == 0.0f)
            across = d;
        start = start + across * shift;
        end = end + across * shift;
        const Vector2 middle = (start + end) * 0.5f;
        probes[0] = Vector3(middle.x + d.x * kProbeDistance, centre.y, middle.y + d.y * kProbeDistance);
        probes[1] = Vector3(middle.x - d.x * kProbeDistance, centre.y, middle.y - d.y * kProbeDistance);
    }

    auto* firstRoom = dynamic_cast<SimRoom*>(portal.mFirstRoom);
    auto* secondRoom = dynamic_cast<SimRoom*>(portal.mSecondRoom);
    FloorTriangle* triangle = nullptr;
    // The same height variable is passed to both FindLevelUnder calls, so the second call starts
    // from whatever the first left in it.
    float height = kLowestFloat;
    if (firstRoom != nullptr)
        first = firstRoom->FindLevelUnder(probes[0], triangle, height);
    if (secondRoom != nullptr)
        second = secondRoom->FindLevelUnder(probes[1], triangle, height);
    if (first == nullptr || second == nullptr)
        return nullptr;

    auto line = std::make_unique<TransitionLine>(start, end);
    Vector3 onFirst;
    Vector3 onSecond;
    if (!first->ProjectToFloor(probes[0], onFirst) || !second->ProjectToFloor(probes[1], onSecond))
        return nullptr;
    // The normal is flipped when needed so it points along d, toward the first room's probe. This
    // keeps the rule that mLevelA, set to first by the caller, lies on the side the normal faces.
    line->SetFloorPoints(onSecond, onFirst);
    if (d.Dot(line->mNormal) < 0.0f)
        line->FlipNormal();
    // The line's height is the higher of the two floor points.
    line->mHeight = std::max(onFirst.y, onSecond.y);

    // A door line is marked open (mDoorState 1) if any of its door props has a nonzero state;
    // otherwise the field keeps its default. Window lines are later left out by
    // CollectWalkableLines.
    if (portal.IsDoor()) {
        line->mKind = TransitionLine::kDoor;
        for (SimObject* object : portal.mDoors) {
            const auto* prop = dynamic_cast<const SimProp*>(object);
            if (prop != nullptr && prop->mDoorState != 0)
                line->mDoorState = 1;
        }
    } else if (portal.IsWindow()) {
        line->mKind = TransitionLine::kWindow;
    }
    return line;
}

void SimScene::CreatePortalTransitionLines() {
    for (Portal* portal : mPortals) {
        auto* simPortal = dynamic_cast<SimPortal*>(portal);
        // Entries that are not SimPortals are skipped, as are portals whose mName.Find(0, 't')
        // returns a non-negative result.
        if (simPortal != nullptr && simPortal->mName.Find(0, 't') < 0)
            CreatePortalTransitionLine(*simPortal);
    }
}

// The line takes the portal's name and is linked to both levels only after AddTransitionLine
// accepts it, as in CreateTransitionLine.
void SimScene::CreatePortalTransitionLine(SimPortal& portal) {
    SimLevel* first = nullptr;
    SimLevel* second = nullptr;
    std::unique_ptr<TransitionLine> line = MakePortalLine(portal, first, second);
    if (!line)
        return;
    line->mName = portal.mName;
    line->mLevelA = first;
    line->mLevelB = second;
    TransitionLine* linked = line.get();
    if (AddTransitionLine(std::move(line)) < 0)
        return;
    first->mLines.Append(linked);
    second->mLines.Append(linked);
}

// A line can get both stair and ladder icons, since the two tests are independent. Lines missing
// either level are skipped, and each planning-level mismatch is logged and skips only that line's
// icons.
void SimScene::AddLevelChangeIcons() {
    const GameSettings& settings = GameSettings::Instance();
    for (const std::unique_ptr<TransitionLine>& line : mLines) {
        SimLevel* a = line->mLevelA;
        SimLevel* b = line->mLevelB;
        if (a == nullptr || b == nullptr)
            continue;
        const Vector2 middle = (line->mStart + line->mEnd) * 0.5f;

        if (IsStairLevel(a) != IsStairLevel(b)) {
            SimLevel* stairs = IsStairLevel(a) ? a : b;
            SimLevel* floor = stairs == a ? b : a;
            // Because mLevelA lies on the side mNormal points to, v points from the stairs side
            // into the floor side.
            const Vector2 v = stairs == b ? line->mNormal : -line->mNormal;
            // The icon goes on the stairs room's planning level that carries the floor level's
            // first planning number. If the floor has no planning levels, planning stays null and
            // the error below is logged.
            const float number = floor->mPlanningLevels.IsEmpty() ? 0.0f : floor->mPlanningLevels[0];
            PlanningLevel* planning = floor->mPlanningLevels.IsEmpty() || stairs->mRoom == nullptr
                                          ? nullptr
                                          : stairs->mRoom->GetPlanningLevel(number);
            if (planning == nullptr) {
                Log() << "SIMSCENE ERROR: Transition line " << line->mName << " is on level " << stairs->mName
                      << " which is in planning level " << number << ", but room "
                      << (stairs->mRoom != nullptr ? stairs->mRoom->GetName() : String(""))
                      << " is not listed as being on this planning level\n";
                Log().Emit();
                continue;
            }
            AddIcon(*planning, stairs->IsAbove(*floor) ? "stairUpIcon.dob" : "stairDownIcon.dob", middle,
                    TurnTowards(v, true), settings.mStairIconScale);
        }

        if (!Contains(line->mName, "ladder"))
            continue;
        // Ladder ends must each belong to just one planning level; otherwise the line is logged
        // and gets no ladder icons.
        SimLevel* upper = a->IsAbove(*b) ? a : b;
        SimLevel* lower = upper == a ? b : a;
        if (upper->mPlanningLevels.Count() > 1 || lower->mPlanningLevels.Count() > 1) {
            const bool upperShared = upper->mPlanningLevels.Count() > 1;
            Log() << "SIMSCENE ERROR: TransitionLine " << line->mName
                  << (upperShared ? " has an upper level of " : " has a lower level of ")
                  << (upperShared ? upper : lower)->mName << " which is in multiple planning levels\n";
            Log().Emit();
            continue;
        }
        PlanningLevel* planning[2] = {nullptr, nullptr};
        SimLevel* ends[2] = {upper, lower};
        const char* which[2] = {" has an upper level of ", " has a lower level of "};
        bool found = true;
        for (int i = 0; i < 2; ++i) {
            SimLevel* level = ends[i];
            // Each end's planning level is looked up in that end's own room. Both ends are checked
            // before giving up, so both errors can appear.
            const float number = level->mPlanningLevels.IsEmpty() ? 0.0f : level->mPlanningLevels[0];
            if (!level->mPlanningLevels.IsEmpty() && level->mRoom != nullptr)
                planning[i] = level->mRoom->GetPlanningLevel(number);
            if (planning[i] == nullptr) {
                Log() << "SIMSCENE ERROR: TransitionLine " << line->mName << which[i] << level->mName
                      << " on planning level " << number << " but its room is not in that planning level\n";
                Log().Emit();
                found = false;
            }
        }
        if (!found)
            continue;
        // Ladder icons are not mirrored by x sign. The up icon goes on the lower level's planning
        // level and the down icon on the upper one's, both at the line's middle.
        const Quaternion turn = TurnTowards(line->mNormal, false);
        AddIcon(*planning[1], "ladderUpIcon.dob", middle, turn, settings.mLadderIconScale);
        AddIcon(*planning[0], "ladderDownIcon.dob", middle, turn, settings.mLadderIconScale);
    }
}

// mWalkableLines holds plain pointers into mLines, so it must be rebuilt after lines are added and
// is cleared whenever mLines is.
void SimScene::CollectWalkableLines() {
    mWalkableLines.clear();
    for (const std::unique_ptr<TransitionLine>& line : mLines) {
        if (line->mKind != TransitionLine::kWindow)
            mWalkableLines.push_back(line.get());
    }
}

// Negative or too-large indexes return null instead of reading past the vector.
TransitionLine* SimScene::GetTransitionLine(int32_t index) const {
    if (index < 0 || index >= GetTransitionLineCount())
        return nullptr;
    return mLines[static_cast<std::size_t>(index)].get();
}

TransitionLine* SimScene::GetWalkableLine(int32_t index) const {
    if (index < 0 || index >= GetWalkableLineCount())
        return nullptr;
    return mWalkableLines[static_cast<std::size_t>(index)];
}

// The id is the line's index in mLines. A null line or a full list returns -1, and the unique_ptr
// taken by value then destroys the line; callers skip linking on a negative result.
int32_t SimScene::AddTransitionLine(std::unique_ptr<TransitionLine> line) {
    if (!line || mLines.size() >= static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        Log() << "SIMSCENE ERROR: no room for another transition line\n";
        Log().Emit();
        return -1;
    }
    line->mId = GetTransitionLineCount();
    mLines.push_back(std::move(line));
    return mLines.back()->mId;
}

void SimScene::ClearTransitionLines() {
    // The walkable list is cleared first because it points into mLines.
    mWalkableLines.clear();
    mLines.clear();
}

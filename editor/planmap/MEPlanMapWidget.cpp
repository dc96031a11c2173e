/*
 * Draws the plan map of a loaded level set and edits the paths drawn on it. The constructor
 * creates the view, loads the map and marker models, and builds one planning-level draw list for
 * each numbered level of each room; it creates a path finder only when a scene exists. Points are
 * MEPlanMapPoint objects chained through mPrevious and mNext and listed in the current path in
 * route order. When path finding is on, hidden route points from the path finder fill the gaps
 * between clicked points. The Use*Icon calls set the marker, connector and colour that CreatePoint
 * and LinkPoints read later, so one of them must be called before points are made. The selection
 * (mSelectedPoint, mSelectedIndex) is shared by every point operation and reported to the host.
 */
#include "editor/planmap/MEPlanMapWidget.h"

#include "editor/planmap/PlanMapHost.h"
#include "engine/scene/Actor.h"
#include "engine/scene/LitModel.h"
#include "engine/sim/PathFinder.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimPortal.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "foundation/LogStream.h"
#include "mission/PlanSceneServices.h"

#include <algorithm>
#include <cmath>

// Indexed by MarkerIndex; the BlueWaypoint and StartLocation slots hold the same name.
const char* const MEPlanMapWidget::kMarkerModels[9] = {
    "green_wp.qob", "gold_wp.qob", "green_ac.qob", "gold_ac.qob", "blue_wp.qob",
    "blue_wp.qob",  "pm_lm.qob",   "pm_slhos.qob", "pm_lter.qob",
};

namespace {

// Along a point chain by one link: to the chain's end, or past points that stay hidden.
MEPlanMapPoint* Follow(MEPlanMapPoint* p, MEPlanMapPoint* MEPlanMapPoint::*link, bool toEnd) {
    // With toEnd the walk goes to the last point on the link. Otherwise it stops at the first
    // point that is not kept hidden, which may be p itself, or at the chain's end even if that
    // point is hidden.
    while (p->*link && (toEnd || p->mKeepHidden))
        p = p->*link;
    return p;
}

// Positions in kMarkerModels, so the order of this enum and of that table must match.
enum MarkerIndex {
    GreenWaypoint = 0,
    GoldWaypoint = 1,
    GreenAction = 2,
    GoldAction = 3,
    BlueWaypoint = 4,
    StartLocation = 5,
    Landmark = 6,
    ZoneCorner = 7,
    SpawnPoint = 8,
};

// Values stored in MEPlanMapPoint::mAction that also index kActionIcons, so the two orders must
// agree.
enum Action : int32_t {
    NoAction = 0,
    FlashbangRoom = 1,
    FragRoom = 2,
    BreachDoor = 3,
    Sniper = 4,
    Cover = 5,
    Defend = 6,
};

// Slot 0 is empty so that an action's number indexes its icon directly.
const char* const kActionIcons[] = {"",
                                    "flashroom_icon.qob",
                                    "grenaderoom_icon.qob",
                                    "dc_icon.qob",
                                    "sniperArc.qob",
                                    "coverArc.qob",
                                    "defendArc.qob"};
constexpr const char* kFocusModel = "sniper_focus.qob";
// Room icons stand above the planning level, a room action's icon this far into the room.
constexpr float kRoomIconHeight = 12.0f;
// Distance from the portal centre, along its normal, at which a room action's icon is placed.
constexpr float kRoomIconDepth = 400.0f;
// Squared reach of a room action's portal and of a door breach's door.
constexpr float kRoomActionReach = 15625.0f;
constexpr float kBreachDoorReach = 10000.0f;

// Used for horizontal lengths of links, icon directions and focus directions.
float Length(const Vector3& v) {
    return std::sqrt(v.LengthSquared());
}

// The rotation that turns the z axis onto the direction, which must not be zero.
Quaternion Facing(const Vector3& direction) {
    Quaternion q;
    q.FromTwoDirections(Vector3::UnitZ, direction);
    return q;
}

// Tolerates null because only some actions create an action icon.
void ShowModel(MEPlanMapModel* model, bool shown) {
    if (model)
        model->mHidden = !shown;
}

} // namespace

// The view is created before the map loads. Without a scene there are no planning levels and no
// path finder, and FindPath then returns false.
MEPlanMapWidget::MEPlanMapWidget(PlanMapContext& context, const String& mapDirectory, const String& mapFile)
    : mLevelSet(context), mContext(context) {
    CreateView();
    mLevelSet.LoadMap(mapFile, mapDirectory);
    LoadPlanMapModels();
    SimScene* scene = mLevelSet.GetScene();
    if (!scene) {
        ResetCamera();
        return;
    }
    // One draw list for each level number of each room, as the room's record numbers them.
    for (Room* room : scene->mRooms) {
        auto* simRoom = static_cast<SimRoom*>(room);
        for (const PlanningLevelHeight& planning : simRoom->mPlanningHeights)
            mPlanningLevels.push_back(std::make_unique<PlanMapPlanningLevel>(
                simRoom, planning.mNumber, planning.mHeight, simRoom->GetPlanningLevel(planning.mNumber)));
    }
    // Built only after the scene exists; its results are read back with the Take*Path calls.
    mPathFinder = std::make_unique<PathFinder>(*scene, mLevelSet.GetSceneManager());
    ResetCamera();
}

MEPlanMapWidget::~MEPlanMapWidget() = default;

// ---- Model sets --------------------------------------------------------------------------------

void MEPlanMapWidget::UseGreenPathIcons() {
    // The marker name is read by CreatePoint and the connector name and colour by LinkPoints, so
    // later points use this set.
    mCurrentMarker = kMarkerModels[GreenWaypoint];
    mCurrentConnector = kConnectorModel;
    mCurrentConnectorColour = GreenPath;
}

void MEPlanMapWidget::UseGoldPathIcons() {
    mCurrentMarker = kMarkerModels[GoldWaypoint];
    mCurrentConnector = kConnectorModel;
    mCurrentConnectorColour = GoldPath;
}

void MEPlanMapWidget::UseBluePathIcons() {
    mCurrentMarker = kMarkerModels[BlueWaypoint];
    mCurrentConnector = kConnectorModel;
    mCurrentConnectorColour = BluePath;
}

void MEPlanMapWidget::UseStartLocationIcon() {
    mCurrentMarker = kMarkerModels[StartLocation];
    // A single marker has no connector, so its name is empty and its colour is NoPathColour.
    mCurrentConnector = "";
    mCurrentConnectorColour = NoPathColour;
}

void MEPlanMapWidget::UseSpawnPointIcon() {
    mCurrentMarker = kMarkerModels[SpawnPoint];
    mCurrentConnector = "";
    mCurrentConnectorColour = NoPathColour;
}

void MEPlanMapWidget::UseLandmarkIcon() {
    mCurrentMarker = kMarkerModels[Landmark];
    mCurrentConnector = "";
    mCurrentConnectorColour = NoPathColour;
}

void MEPlanMapWidget::UseZoneIcon(int32_t zoneKind) {
    mCurrentMarker = kMarkerModels[ZoneCorner];
    mCurrentConnector = "";
    mCurrentConnectorColour = NoPathColour;
    // Kept for CreateZone, which makes it the colour of the zone's box.
    mZoneKind = zoneKind;
}

void MEPlanMapWidget::UseNoIcon() {
    // Clears all three, so a point made now gets an empty marker name.
    mCurrentMarker = "";
    mCurrentConnector = "";
    mCurrentConnectorColour = NoPathColour;
}

// ---- Levels ------------------------------------------------------------------------------------

float MEPlanMapWidget::LevelNumberFor(const SimLevel* level, const SimLevel* reference) {
    // Returns 0 for no level or a level without planning numbers.
    if (!level || level->mPlanningLevels.Count() == 0)
        return 0.0f;
    const float first = level->mPlanningLevels[0];
    // A stair with nothing to compare with takes its first number.
    if (level->mPlanningLevels.Count() < 2 || !reference || reference->mPlanningLevels.Count() == 0)
        return first;
    const float referenceFirst = reference->mPlanningLevels[0];
    for (float number : level->mPlanningLevels)
        if (number != referenceFirst)
            return number;
    return first;
}

// Linear search with an exact float match on the number. Null when nothing matches, in which case
// callers leave the model off every draw list.
PlanMapPlanningLevel* MEPlanMapWidget::GetPlanningLevel(const SimRoom* room, float levelNumber) const {
    for (const auto& planning : mPlanningLevels)
        if (planning->mRoom == room && planning->mLevelNumber == levelNumber)
            return planning.get();
    return nullptr;
}

float MEPlanMapWidget::LevelHeight(float levelNumber, float fallback) const {
    // A number that no map level has yields the fallback, which callers pass as a height taken
    // from the point itself.
    const PlanMapLevel* level = mLevelSet.FindLevel(levelNumber);
    return level ? level->mHeight : fallback;
}

// Prefers the planning level's height. Otherwise it takes the marker's height less kPointHeight,
// undoing the raise that CreatePoint adds.
float MEPlanMapWidget::PlanningHeight(const MEPlanMapPoint& p) const {
    if (const auto* planning = dynamic_cast<const PlanMapPlanningLevel*>(p.mMarker.mLevel))
        return planning->mHeight;
    return p.mMarker.mModel->mPosition.y - kPointHeight;
}

// ---- Points ------------------------------------------------------------------------------------

MEPlanMapPoint* MEPlanMapWidget::CreatePoint(const Vector3& position, bool keepHidden, SimLevel* level,
                                             float levelNumber) {
    // Allocated with new and owned by the caller until it is placed in a path; DestroyPoint
    // deletes it. A point kept hidden can't be picked either.
    auto* p = new MEPlanMapPoint;
    p->mKeepHidden = keepHidden;
    p->mPickable = !keepHidden;
    p->mLevel = level;
    p->mPosition = position + Vector3(0.0f, kPointHeight, 0.0f);
    MEPlanMapModel& marker = *p->mMarker.mModel;
    marker.mModelName = mCurrentMarker;
    // The marker stands on the level's height rather than the click's. For example, with a click
    // at y 100 and a level height of 96, the marker sits at 96 plus kPointHeight, while mPosition
    // keeps 100 plus kPointHeight.
    marker.mPosition = Vector3(position.x, LevelHeight(levelNumber, position.y) + kPointHeight, position.z);
    marker.mScale = mWaypointScale;
    // Starts hidden; each caller decides whether to show it.
    marker.mHidden = true;
    p->mMarker.mLevel = level ? GetPlanningLevel(level->mRoom, levelNumber) : nullptr;
    if (p->mMarker.mLevel)
        p->mMarker.mLevel->AddModel(&marker);
    return p;
}

// Takes a position already raised by kPointHeight and lowers it before CreatePoint. Returns null
// with no level at the position, no current path, or a position equal to the selected point's.
MEPlanMapPoint* MEPlanMapWidget::InsertPoint(const Vector3& position, float heading, bool keepHidden) {
    SceneManager* manager = GetSceneManager();
    SimLevel* level = manager ? manager->FindLevelAt(position) : nullptr;
    if (!level) {
        Log() << "MEPlanMapWidget: Point " << position << " not found in level.\n";
        Log().Emit();
        return nullptr;
    }
    if (!mCurrentPath)
        return nullptr;
    if (mSelectedPoint && mSelectedPoint->mPosition.ApproxEqual(position))
        return nullptr;
    const float n = LevelNumberFor(level, mSelectedPoint ? mSelectedPoint->mLevel : nullptr);
    MEPlanMapPoint* p = CreatePoint(position - Vector3(0.0f, kPointHeight, 0.0f), keepHidden, level, n);
    // The position as given: lowering and raising it again could round it differently.
    p->mPosition = position;
    if (!keepHidden) {
        ShowModel(p->mMarker.mModel.get(), true);
        ShowModel(p->mActionIcon.get(), true);
    }
    MEPlanMapPath& path = *mCurrentPath;
    // In an empty path or a point set, the point is only appended and becomes the start of the
    // selection.
    if (path.empty() || mPathKind == PointSet) {
        path.push_back(p);
        mSelectedIndex = 0;
        mFollowSelected = true;
    } else {
        // Without a selected point the new one goes after the end of the chain.
        LinkPoints(mSelectedPoint ? mSelectedPoint : Follow(path.back(), &MEPlanMapPoint::mNext, true), p);
        path.push_back(p);
        mSelectedIndex = static_cast<int32_t>(path.size()) - 1;
    }
    // A heading of 0 leaves the marker's default rotation; any other value turns it about the y
    // axis.
    if (heading != 0.0f)
        p->mMarker.mModel->mRotation.FromAxisAngle(Vector3::UnitY, heading);
    if (!keepHidden)
        ShowSelectedPoint();
    SelectPoint(p);
    // Moves the view to the level number chosen for the point, so the new point is on screen.
    MoveViewToLevel(p->mMarker.mModel->mPosition, n);
    return p;
}

// Makes a zone of three points pushed as corner, box, corner. MoveSelectedPoint and
// DeleteSelectedPoint rely on the corners being at 0 and 2 and the box at 1.
void MEPlanMapWidget::CreateZone(const Vector3& position, SimLevel* level) {
    // A corner over no level makes no zone: it stays incomplete and validation reports it.
    if (!mCurrentPath || !level)
        return;
    // The level's first planning number, or 0 when it has none.
    const float n = level->mPlanningLevels.Count() > 0 ? level->mPlanningLevels[0] : 0.0f;
    MEPlanMapPoint* a = CreatePoint(position, false, level, n);
    MEPlanMapPoint* b = CreatePoint(position, false, level, n);
    ShowModel(a->mMarker.mModel.get(), true);
    ShowModel(b->mMarker.mModel.get(), true);
    // The centre carries the box, flat until a corner moves.
    const String cornerMarker = mCurrentMarker;
    mCurrentMarker = kZoneModel;
    MEPlanMapPoint* c = CreatePoint(position, false, level, n);
    mCurrentMarker = cornerMarker;
    c->mPickable = false;
    // Zero x and z scale makes the box flat, with no width, until a corner moves.
    c->mMarker.mModel->mScale = Vector3(0.0f, 1.0f, 0.0f);
    c->mMarker.mModel->mColour = mZoneKind;
    // The box shows from the start, so that it grows under the mouse.
    ShowModel(c->mMarker.mModel.get(), true);

    mCurrentPath->push_back(b);
    mCurrentPath->push_back(c);
    mCurrentPath->push_back(a);
    mSelectedPoint = b;
    // Size minus 3 is the index of b, the first of the three points just added; the drag that
    // follows moves b.
    mSelectedIndex = static_cast<int32_t>(mCurrentPath->size()) - 3;
    ShowSelectedPoint();
    mDraggingPoint = true;
}

void MEPlanMapWidget::MoveSelectedPoint(const Vector3& position, SimLevel* level) {
    // Acts only on a three-point zone path, and only when a corner is selected; the box point at 1
    // is not moved here.
    if (!mCurrentPath || mCurrentPath->size() != 3 || !mSelectedPoint)
        return;
    MEPlanMapPoint* first = (*mCurrentPath)[0];
    MEPlanMapPoint* last = (*mCurrentPath)[2];
    MEPlanMapPoint* selected = mSelectedPoint;
    if (selected != first && selected != last)
        return;
    MEPlanMapPoint* other = selected == last ? first : last;
    selected->mPosition = position;
    MEPlanMapModel& marker = *selected->mMarker.mModel;
    // Only x and z follow the mouse; the marker keeps its height.
    marker.mPosition = Vector3(position.x, marker.mPosition.y, position.z);
    // A corner over no level keeps the level it had.
    if (level && level != selected->mLevel) {
        // On a change of room, the marker moves to the new room's draw list with the number it
        // had, or with LevelNumberFor when it had no planning level.
        if (!selected->mLevel || level->mRoom != selected->mLevel->mRoom) {
            const auto* old = dynamic_cast<const PlanMapPlanningLevel*>(selected->mMarker.mLevel);
            const float number = old ? old->mLevelNumber : LevelNumberFor(level, nullptr);
            selected->mMarker.Detach();
            selected->mMarker.mLevel = GetPlanningLevel(level->mRoom, number);
            if (selected->mMarker.mLevel)
                selected->mMarker.mLevel->AddModel(&marker);
        }
        selected->mLevel = level;
    }
    const Vector3 a = other->mMarker.mModel->mPosition;
    const Vector3 b = marker.mPosition;
    // The box centres between the corners with half extents as its scale. For example, corners at
    // x 0 and 10 and z 0 and 4 give a centre of (5, y, 2) and a scale of (5, 1, 2).
    const Vector3 centre = a + (b - a) * 0.5f;
    MEPlanMapModel& box = *(*mCurrentPath)[1]->mMarker.mModel;
    box.mPosition = centre;
    box.mScale = Vector3(std::fabs(a.x - centre.x), 1.0f, std::fabs(a.z - centre.z));
}

void MEPlanMapWidget::LinkPoints(MEPlanMapPoint* a, MEPlanMapPoint* b) {
    // The links are set even when the points are too close for a connector piece.
    b->mPrevious = a;
    a->mNext = b;
    const Vector3 from = a->mMarker.mModel->mPosition;
    Vector3 to = b->mMarker.mModel->mPosition;
    to.y = from.y;
    const Vector3 d = to - from;
    const float length = Length(d);
    // Below kMinConnectorLength, a's marker rotation and any pieces a already has are left as they
    // were.
    if (length < kMinConnectorLength)
        return;
    const Quaternion q = Facing(d / length);
    if (b->mLevel) {
        const SimLevel& level = *b->mLevel;
        // One piece per planning number of b's level, so a link onto a stair shows on each of its
        // levels. a->mConnectors grows as needed, and each piece is detached and re-added to its
        // draw list.
        for (int32_t i = 0; i < level.mPlanningLevels.Count(); ++i) {
            const float k = level.mPlanningLevels[i];
            if (static_cast<int32_t>(a->mConnectors.size()) < i + 1)
                a->mConnectors.push_back(std::make_unique<MEPlanMapMarker>());
            MEPlanMapMarker& piece = *a->mConnectors[static_cast<std::size_t>(i)];
            piece.Detach();
            piece.mLevel = GetPlanningLevel(level.mRoom, k);
            MEPlanMapModel& model = *piece.mModel;
            model.mModelName = mCurrentConnector;
            model.mColour = mCurrentConnectorColour;
            if (piece.mLevel)
                piece.mLevel->AddModel(&model);
            model.mPosition =
                Vector3(from.x, LevelHeight(k, from.y - kPointHeight) + kConnectorHeight, from.z);
            model.mScale = Vector3(mConnectorScale, 1.0f, length);
            model.mRotation = q;
        }
    }
    // a's marker turns to face b.
    a->mMarker.mModel->mRotation = q;
}

// Re-turns and stretches the pieces a point already has, without changing links or creating
// pieces. from takes target's height, so only the horizontal direction counts.
void MEPlanMapWidget::AimConnectors(MEPlanMapPoint* p, const Vector3& target) {
    Vector3 from = p->mMarker.mModel->mPosition;
    from.y = target.y;
    const Vector3 d = target - from;
    const float length = Length(d);
    // A target straight above or below gives no direction to turn to.
    if (length < Vector3::kTolerance)
        return;
    const Quaternion q = Facing(d / length);
    p->mMarker.mModel->mRotation = q;
    for (auto& piece : p->mConnectors) {
        piece->mModel->mScale = Vector3(2.5f, 1.0f, length);
        piece->mModel->mRotation = q;
    }
}

// Finds the room, then the level under the position in that room; a failure at either step is
// logged and yields null.
SimLevel* MEPlanMapWidget::FindLevelForPoint(const Vector3& position) {
    SceneManager* manager = GetSceneManager();
    SimRoom* room = manager ? manager->FindRoomAt(position) : nullptr;
    if (!room) {
        Log() << "PLANMAPWIDGET: Could not find room for point " << position << '\n';
        Log().Emit();
        return nullptr;
    }
    FloorTriangle* floor = nullptr;
    float height = 0.0f;
    SimLevel* level = room->FindLevelUnder(position, floor, height);
    if (!level) {
        Log() << "PLANMAPWIDGET: Could not find a level for point " << position << " in room "
              << (room->mGeometry ? room->mGeometry->GetName() : String("")) << '\n';
        Log().Emit();
    }
    return level;
}

// The search's start, route and goal plans stay in the path finder until they are taken with the
// Take*Path calls.
bool MEPlanMapWidget::FindPath(MEPlanMapPoint* a, MEPlanMapPoint* b) {
    SimLevel* from = FindLevelForPoint(a->mPosition);
    SimLevel* to = FindLevelForPoint(b->mPosition);
    if (!from || !to || !mPathFinder)
        return false;
    return mPathFinder->FindPath(a->mPosition, b->mPosition, from, to);
}

// Returns -1 for no path, a null point or a point not in the path.
int32_t MEPlanMapWidget::IndexOf(const MEPlanMapPoint* p) const {
    if (!mCurrentPath || !p)
        return -1;
    const auto found = std::find(mCurrentPath->begin(), mCurrentPath->end(), p);
    return found == mCurrentPath->end() ? -1 : static_cast<int32_t>(found - mCurrentPath->begin());
}

// p must already be linked, because its mPrevious decides the place. If mPrevious is not in the
// path, p goes to the end. mSelectedIndex follows p.
void MEPlanMapWidget::InsertAfterSelected(MEPlanMapPoint* p) {
    // After the point it follows on its route, so that the path lists its points in route order.
    const int32_t after = IndexOf(p->mPrevious);
    const int32_t at = after < 0 ? static_cast<int32_t>(mCurrentPath->size()) : after + 1;
    mCurrentPath->insert(mCurrentPath->begin() + at, p);
    mSelectedIndex = at;
}

// Adds one hidden point per move, each linked to the one before and listed after it. Returns the
// last point made, or null when the range is empty. For example, with 4 moves, skipFirst and
// stopBeforeLast give points for moves 1 and 2.
MEPlanMapPoint* MEPlanMapWidget::AddRoutePoints(const PathPlan& plan, MEPlanMapPoint* previous,
                                                bool skipFirst, bool stopBeforeLast) {
    MEPlanMapPoint* made = nullptr;
    const int32_t begin = skipFirst ? 1 : 0;
    const int32_t end = plan.Count() - (stopBeforeLast ? 1 : 0);
    for (int32_t i = begin; i < end; ++i) {
        const PathMove& move = plan[i];
        const float n = LevelNumberFor(move.mLevel, previous->mLevel);
        MEPlanMapPoint* p = CreatePoint(move.mPosition, true, move.mLevel, n);
        LinkPoints(previous, p);
        InsertAfterSelected(p);
        previous = p;
        made = p;
    }
    return made;
}

// Chains the start, route and goal plans from a and then links to b. The start drops its first
// move, and also its last when no route or goal follows; the goal drops its last move. When
// nothing is made, a links straight to b.
void MEPlanMapWidget::BuildRoutePoints(MEPlanMapPoint* a, MEPlanMapPoint* b, const PathPlan* start,
                                       const PathPlan* route, const PathPlan* goal) {
    MEPlanMapPoint* last = nullptr;
    if (start) {
        last = AddRoutePoints(*start, a, true, !route && !goal);
        if (!last)
            last = a;
    }
    if (route) {
        if (MEPlanMapPoint* r = AddRoutePoints(*route, last ? last : a, false, false))
            last = r;
    }
    if (goal) {
        if (MEPlanMapPoint* r = AddRoutePoints(*goal, last ? last : a, false, true))
            last = r;
    }
    LinkPoints(last ? last : a, b);
}

void MEPlanMapWidget::RemovePointsBetween(MEPlanMapPoint* from, MEPlanMapPoint* to, bool forward,
                                          bool relink) {
    if (!from || from == to)
        return;
    // Deletes from from up to, but not including, to. next is read before the delete frees p.
    for (MEPlanMapPoint* p = from; p && p != to;) {
        MEPlanMapPoint* next = forward ? p->mNext : p->mPrevious;
        DeletePathPoint(p, relink);
        p = next;
    }
}

void MEPlanMapWidget::DeletePathPoint(MEPlanMapPoint* p, bool relink) {
    // Without relink the neighbours keep their links; callers that pass false re-link the ends
    // afterwards, through LinkPoints or BuildRoutePoints.
    if (relink) {
        if (p->mPrevious)
            p->mPrevious->mNext = p->mNext;
        if (p->mNext)
            p->mNext->mPrevious = p->mPrevious;
    }
    DestroyPoint(p);
}

// Takes the point out of the current path, clears the selection if it pointed at it, and frees it.
void MEPlanMapWidget::DestroyPoint(MEPlanMapPoint* p) {
    const int32_t index = IndexOf(p);
    if (index >= 0) {
        mCurrentPath->erase(mCurrentPath->begin() + index);
        // Only a point before the selection moves it up the list.
        if (index < mSelectedIndex)
            mSelectedIndex = std::max(mSelectedIndex - 1, 0);
    }
    if (mSelectedPoint == p)
        mSelectedPoint = nullptr;
    // The destructor takes every model off its planning level.
    delete p;
}

// Adds a clicked point after the selected point, or after the chain's end. Returns null with no
// current path, no level, or no route when path finding is on.
MEPlanMapPoint* MEPlanMapWidget::AddPoint(const Vector3& position, SimLevel* level) {
    if (!mCurrentPath || !level)
        return nullptr;
    const PlanMapLevel* current = mLevelSet.GetCurrent();
    // Read before anything changes, so that a failed route can return the view to the level that
    // was clicked on.
    const float clickLevel = current ? current->mLevelNumber : 0.0f;
    const float n = LevelNumberFor(level, mSelectedPoint ? mSelectedPoint->mLevel : nullptr);
    MEPlanMapPoint* p = CreatePoint(position, false, level, n);
    ShowModel(p->mMarker.mModel.get(), true);
    ShowModel(p->mActionIcon.get(), true);
    MEPlanMapPath& path = *mCurrentPath;
    if (path.empty() || mPathKind == PointSet) {
        path.push_back(p);
        mSelectedIndex = 0;
        mFollowSelected = true;
        ShowSelectedPoint();
        SelectPoint(p);
        return p;
    }
    // Without a selected point the click goes after the end of the chain.
    MEPlanMapPoint* s = mSelectedPoint ? mSelectedPoint : Follow(path.back(), &MEPlanMapPoint::mNext, true);
    // Kept so that the links of s and next can be put back when no route is found.
    MEPlanMapPoint* const oldNext = s->mNext;
    MEPlanMapPoint* next = s->mNext;
    // next is the first visible point after s. The hidden route points between them belong to the
    // old link and are removed and rebuilt around p.
    while (next && next->mKeepHidden)
        next = next->mNext;
    MEPlanMapPoint* const nextPrevious = next ? next->mPrevious : nullptr;

    // Without path finding, p is linked straight in between s and next.
    if (!mUsePathFinder) {
        if (next)
            RemovePointsBetween(s->mNext, next, true, false);
        LinkPoints(s, p);
        InsertAfterSelected(p);
        if (next)
            LinkPoints(p, next);
    } else {
        bool routed = FindPath(s, p);
        std::unique_ptr<PathPlan> start, route, goal;
        if (routed) {
            // Taken before the second search, which leaves its own plans in the path finder for
            // the second BuildRoutePoints.
            start = mPathFinder->TakeStartPath();
            route = mPathFinder->TakeRoutePath();
            goal = mPathFinder->TakeGoalPath();
        }
        if (routed && next)
            routed = FindPath(p, next);
        if (!routed) {
            // No route: nothing is added and the view goes back to the level of the click.
            delete p;
            s->mNext = oldNext;
            if (oldNext)
                AimConnectors(s, oldNext->mMarker.mModel->mPosition);
            else
                for (auto& piece : s->mConnectors)
                    piece->Detach();
            if (next)
                next->mPrevious = nextPrevious;
            // A click over a stair or ladder has started a glide to the other level.
            GoToLevel(clickLevel);
            return nullptr;
        }
        if (next)
            RemovePointsBetween(s->mNext, next, true, false);
        BuildRoutePoints(s, p, start.get(), route.get(), goal.get());
        InsertAfterSelected(p);
        // Uses the plans left by the p to next search.
        if (next)
            BuildRoutePoints(p, next, mPathFinder->TakeStartPath().get(), mPathFinder->TakeRoutePath().get(),
                             mPathFinder->TakeGoalPath().get());
    }
    mFollowSelected = true;
    ShowSelectedPoint();
    SelectPoint(p);
    return p;
}

// ---- Current path and selection ----------------------------------------------------------------

void MEPlanMapWidget::SetCurrentPath(MEPlanMapPath* path) {
    // Clears the selection first, so that a null path leaves nothing selected and an index of -1.
    mCurrentPath = path;
    SelectPoint(nullptr);
    mSelectedIndex = -1;
    if (!path)
        return;
    // Selects the path's last listed point, with index 0 when the path is empty.
    if (!path->empty())
        SelectPoint(path->back());
    const int32_t index = IndexOf(mSelectedPoint);
    mSelectedIndex = index < 0 ? 0 : index;
    ShowPathMarkers();
    // Unless the selection is the first listed point, the view goes to the selected point's
    // highest listed planning number: a glide when that level is current, a move otherwise.
    if (mSelectedIndex != 0 && mSelectedPoint && mSelectedPoint->mLevel &&
        mSelectedPoint->mLevel->mPlanningLevels.Count() > 0) {
        const GrowArray<float>& numbers = mSelectedPoint->mLevel->mPlanningLevels;
        const float k = numbers[numbers.Count() - 1];
        const PlanMapLevel* current = mLevelSet.GetCurrent();
        const Vector3 position = mSelectedPoint->mMarker.mModel->mPosition;
        if (current && current->mLevelNumber == k)
            GlideTo(position);
        else
            MoveViewToLevel(position, k);
    }
    ScaleWaypointModels();
}

void MEPlanMapWidget::SelectPoint(MEPlanMapPoint* p) {
    // Selecting a point clears the selected object; selecting null keeps it. The host hears of
    // each call.
    mSelectedPoint = p;
    if (p)
        mSelectedObject = nullptr;
    if (mHost)
        mHost->OnSelectedPointChanged();
}

void MEPlanMapWidget::ShowPathMarkers() {
    if (!mCurrentPath)
        return;
    for (MEPlanMapPoint* p : *mCurrentPath) {
        // Hidden route points keep their markers hidden, but their connectors show, so the route
        // line is drawn whole.
        if (!p->mKeepHidden)
            ShowModel(p->mMarker.mModel.get(), true);
        for (auto& piece : p->mConnectors)
            ShowModel(piece->mModel.get(), true);
    }
}

void MEPlanMapWidget::ShowSelectedPoint() {
    if (!mSelectedPoint)
        return;
    if (!mSelectedPoint->mKeepHidden)
        ShowModel(mSelectedPoint->mMarker.mModel.get(), true);
    ShowModel(mSelectedPoint->mActionIcon.get(), true);
    // Shows the focus marker along with the point's marker and icon.
    mSelectedPoint->mFocusMarker.mHidden = false;
}

void MEPlanMapWidget::HideSelectedPoint() {
    if (!mSelectedPoint)
        return;
    ShowModel(mSelectedPoint->mMarker.mModel.get(), false);
    ShowModel(mSelectedPoint->mActionIcon.get(), false);
    mSelectedPoint->mFocusMarker.mHidden = true;
}

// A point set wraps around in list order; for example, index 2 of 3 goes to 0. A chain follows
// mNext past hidden points. At a chain's end the selection stays, but the view still glides to it.
void MEPlanMapWidget::SelectNextPoint() {
    if (!mSelectedPoint)
        return;
    if (mPathKind == PointSet) {
        const int32_t index = IndexOf(mSelectedPoint);
        if (index < 0)
            return;
        ShowSelectedPoint();
        SelectPoint((*mCurrentPath)[static_cast<std::size_t>(index + 1) % mCurrentPath->size()]);
    } else if (mSelectedPoint->mNext) {
        ShowSelectedPoint();
        SelectPoint(Follow(mSelectedPoint->mNext, &MEPlanMapPoint::mNext, false));
    }
    GlideToSelectedPoint();
}

void MEPlanMapWidget::SelectPreviousPoint() {
    if (!mSelectedPoint)
        return;
    if (mPathKind == PointSet) {
        const int32_t index = IndexOf(mSelectedPoint);
        if (index < 0)
            return;
        ShowSelectedPoint();
        const int32_t count = static_cast<int32_t>(mCurrentPath->size());
        // Adding count keeps the modulo from going negative; for example, index 0 of 3 gives 2.
        SelectPoint((*mCurrentPath)[static_cast<std::size_t>((index + count - 1) % count)]);
    } else if (mSelectedPoint->mPrevious) {
        ShowSelectedPoint();
        SelectPoint(Follow(mSelectedPoint->mPrevious, &MEPlanMapPoint::mPrevious, false));
    }
    GlideToSelectedPoint();
}

void MEPlanMapWidget::SelectFirstPoint() {
    if (!mSelectedPoint)
        return;
    ShowSelectedPoint();
    // Walks to the chain's first point whatever its hidden flag.
    SelectPoint(Follow(mSelectedPoint, &MEPlanMapPoint::mPrevious, true));
    GlideToSelectedPoint();
}

void MEPlanMapWidget::SelectLastPoint() {
    if (!mSelectedPoint)
        return;
    ShowSelectedPoint();
    SelectPoint(Follow(mSelectedPoint, &MEPlanMapPoint::mNext, true));
    GlideToSelectedPoint();
}

void MEPlanMapWidget::DeleteSelectedPoint(bool forward) {
    if (!mCurrentPath)
        return;
    // A zone is deleted whole, from the last point down, and then nothing is selected.
    if (mPathKind == ZonePath) {
        if (mCurrentPath->size() >= 3) {
            MEPlanMapPoint* zone[3] = {(*mCurrentPath)[0], (*mCurrentPath)[1], (*mCurrentPath)[2]};
            DeletePathPoint(zone[2], false);
            DeletePathPoint(zone[1], false);
            DeletePathPoint(zone[0], false);
        }
        SelectPoint(nullptr);
        mSelectedIndex = -1;
        return;
    }
    MEPlanMapPoint* s = mSelectedPoint;
    if (!s)
        return;
    // before and after are the nearest visible points on each side of s.
    MEPlanMapPoint* before = s->mPrevious;
    while (before && before->mKeepHidden)
        before = before->mPrevious;
    MEPlanMapPoint* after = s->mNext;
    while (after && after->mKeepHidden)
        after = after->mNext;
    // Taken before s goes: the walks below start from its neighbours.
    MEPlanMapPoint* const sPrevious = s->mPrevious;
    MEPlanMapPoint* const sNext = s->mNext;
    if (before && after) {
        // With both neighbours, a route between them is found first. If there is none, nothing is
        // deleted, and before's connectors are re-aimed at its next point.
        if (!FindPath(before, after)) {
            if (before->mNext)
                AimConnectors(before, before->mNext->mMarker.mModel->mPosition);
            return;
        }
        std::unique_ptr<PathPlan> start = mPathFinder->TakeStartPath();
        std::unique_ptr<PathPlan> route = mPathFinder->TakeRoutePath();
        std::unique_ptr<PathPlan> goal = mPathFinder->TakeGoalPath();
        DeletePathPoint(s, false);
        // Removes the hidden points walking back from s's old previous to before, then those
        // walking forward to after.
        RemovePointsBetween(sPrevious, before, false, false);
        RemovePointsBetween(sNext, after, true, false);
        BuildRoutePoints(before, after, start.get(), route.get(), goal.get());
    } else {
        DeletePathPoint(s, true);
        RemovePointsBetween(sPrevious, before, false, true);
        RemovePointsBetween(sNext, after, true, true);
    }
    // forward prefers the point after, and otherwise the one before.
    MEPlanMapPoint* chosen = forward ? (after ? after : before) : (before ? before : after);
    SelectPoint(chosen);
    if (chosen) {
        // A point left at the end of the chain loses its connector pieces.
        if (!chosen->mNext)
            for (auto& piece : chosen->mConnectors)
                piece->Detach();
        mSelectedIndex = IndexOf(chosen);
        GlideToSelectedPoint();
    }
}

// ---- View --------------------------------------------------------------------------------------

void MEPlanMapWidget::MoveViewToLevel(const Vector3& position, float levelNumber) {
    // A number that no level has leaves the view where it is.
    const PlanMapLevel* level = mLevelSet.FindLevel(levelNumber);
    if (!level)
        return;
    // The target takes the level's height, not the position's.
    mViewTarget = Vector3(position.x, level->mHeight, position.z);
    mView->MoveViewTo(position, levelNumber);
}

// Sets the target first, then moves the view to the first level whose height equals height
// exactly. With no such level only the target changes.
void MEPlanMapWidget::MoveViewTo(const Vector3& position, float height) {
    mViewTarget = Vector3(position.x, height, position.z);
    for (int32_t i = 0; i < mLevelSet.GetLevelCount(); ++i) {
        const PlanMapLevel& level = *mLevelSet.GetLevel(i);
        if (level.mHeight == height) {
            mView->MoveViewTo(position, level.mLevelNumber);
            return;
        }
    }
}

// ---- Waypoint actions --------------------------------------------------------------------------

int32_t MEPlanMapWidget::GetSelectedPointAction() {
    // 0 is NoAction, returned when nothing is selected.
    return mSelectedPoint ? mSelectedPoint->mAction : 0;
}

void MEPlanMapWidget::SetSelectedPointAction(int32_t action) {
    // Setting the same action again changes nothing.
    if (!mSelectedPoint || mSelectedPoint->mAction == action)
        return;
    mSelectedPoint->mAction = action;
    UpdateSelectedMarkerModel();
    UpdateActionIcon(mSelectedPoint);
    ScaleWaypointModels();
}

void MEPlanMapWidget::UpdateSelectedMarkerModel() {
    if (!mSelectedPoint)
        return;
    String& name = mSelectedPoint->mMarker.mModel->mModelName;
    // A gold marker stays gold and any other name becomes green; the action decides between the
    // waypoint and action versions.
    const bool gold = name == kMarkerModels[GoldWaypoint] || name == kMarkerModels[GoldAction];
    const bool action = mSelectedPoint->mAction != NoAction;
    name =
        kMarkerModels[gold ? (action ? GoldAction : GoldWaypoint) : (action ? GreenAction : GreenWaypoint)];
}

void MEPlanMapWidget::UpdateActionIcon(MEPlanMapPoint* p) {
    const int32_t action = p->mAction;
    // Creates the icon for actions from FlashbangRoom to Defend when it is missing, on the
    // marker's draw list.
    if (action >= FlashbangRoom && action <= Defend && !p->mActionIcon) {
        p->mActionIcon = std::make_unique<MEPlanMapModel>();
        p->mActionIcon->mScale = mIconScale;
        if (p->mMarker.mLevel)
            p->mMarker.mLevel->AddModel(p->mActionIcon.get());
    }
    // The focus marker is added once for Sniper and Cover, and taken off its level and cleared for
    // any other action.
    if (action == Sniper || action == Cover) {
        if (p->mFocusMarker.mModelName.Length() == 0)
            ShowFocusMarker(p);
    } else if (p->mFocusMarker.mModelName.Length() != 0) {
        p->mFocusMarker.mModelName = "";
        if (p->mFocusLevel)
            p->mFocusLevel->RemoveModel(&p->mFocusMarker);
        p->mFocusLevel = nullptr;
    }
    const float height = PlanningHeight(*p);
    const Vector3 marker = p->mMarker.mModel->mPosition;
    switch (action) {
    // These cases take the icon off the marker's level and free it.
    case NoAction:
    case 7:
    case 8:
        if (p->mActionIcon) {
            if (p->mMarker.mLevel)
                p->mMarker.mLevel->RemoveModel(p->mActionIcon.get());
            p->mActionIcon.reset();
        }
        break;
    case FlashbangRoom:
    case FragRoom: {
        // Into the room beyond the nearest portal; without one in reach (a point read from a
        // file) the icon stays where it was.
        p->mActionIcon->mModelName = kActionIcons[action];
        SimPortal* portal = nullptr;
        const SimRoom* room = p->mLevel ? p->mLevel->mRoom : nullptr;
        if (!room || !room->FindNearestPortal(p->mPosition, portal, kRoomActionReach, false))
            break;
        // The portal normal is used as is when the point's room is the portal's first room and
        // flipped otherwise; the icon then sits kRoomIconDepth along it from the portal centre.
        const bool intoSecond = portal->mFirstRoom == room;
        Vector3 normal = portal->GetFootprintBox().mNormal;
        if (!intoSecond)
            normal = normal * -1.0f;
        const Vector3 at = portal->mCentre + normal * kRoomIconDepth;
        p->mActionIcon->mPosition = Vector3(at.x, height + kRoomIconHeight, at.z);
        break;
    }
    case BreachDoor: {
        p->mActionIcon->mModelName = kActionIcons[action];
        Vector3 position, direction;
        // With no door in reach, the icon keeps its earlier place.
        if (!FindBreachDoor(*p, position, direction))
            break;
        p->mActionIcon->mPosition = Vector3(position.x, height + kRoomIconHeight, position.z);
        direction.y = 0.0f;
        // Only the horizontal part of the direction turns the icon; a zero length leaves the
        // rotation.
        const float length = Length(direction);
        if (length > 0.0f)
            p->mActionIcon->mRotation = Facing(direction / length);
        break;
    }
    case Sniper:
    case Cover: {
        MEPlanMapModel& icon = *p->mActionIcon;
        icon.mModelName = kActionIcons[action];
        // The arc lies kArcDepth below the planning height and faces the focus. A focus within
        // 0.0001 in x and z of the point takes the marker's rotation instead.
        icon.mPosition = Vector3(marker.x, height - kArcDepth, marker.z);
        Vector3 d = p->mFocus - p->mPosition;
        d.y = 0.0f;
        if (std::fabs(d.x) <= 0.0001f && std::fabs(d.z) <= 0.0001f)
            icon.mRotation = p->mMarker.mModel->mRotation;
        else
            icon.mRotation = Facing(d / Length(d));
        break;
    }
    case Defend:
        p->mActionIcon->mModelName = kActionIcons[action];
        p->mActionIcon->mPosition = Vector3(marker.x, height - kArcDepth, marker.z);
        break;
    default:
        break;
    }
}

// Places the focus one UnitZ step ahead along the marker's rotation, on the marker's draw list.
// mFocusLevel records that list so the marker can be removed later.
void MEPlanMapWidget::ShowFocusMarker(MEPlanMapPoint* p) {
    p->mFocusMarker.mModelName = kFocusModel;
    p->mFocusLevel = p->mMarker.mLevel;
    if (p->mFocusLevel)
        p->mFocusLevel->AddModel(&p->mFocusMarker);
    Vector3 ahead;
    p->mMarker.mModel->mRotation.Rotate(ahead, Vector3::UnitZ);
    p->mFocus = p->mPosition + ahead;
    p->mFocusMarker.mPosition = Vector3(p->mFocus.x, PlanningHeight(*p) + kFocusHeight, p->mFocus.z);
}

void MEPlanMapWidget::SetPointFocus(MEPlanMapPoint* p, const Vector3& target, SimLevel* level) {
    p->mFocus = target;
    // A target over no level keeps the marker on the level it is drawn on.
    if (!level || level->mPlanningLevels.Count() == 0) {
        p->mFocusMarker.mPosition = Vector3(target.x, PlanningHeight(*p) + kFocusHeight, target.z);
        return;
    }
    const float n = level->mPlanningLevels[0];
    p->mFocusMarker.mPosition = Vector3(target.x, LevelHeight(n, target.y) + kFocusHeight, target.z);
    MEPlanningLevel* planning = GetPlanningLevel(level->mRoom, n);
    // The focus marker changes draw list only when the target's planning level differs.
    if (planning != p->mFocusLevel) {
        if (p->mFocusLevel)
            p->mFocusLevel->RemoveModel(&p->mFocusMarker);
        p->mFocusLevel = planning;
        if (planning)
            planning->AddModel(&p->mFocusMarker);
    }
}

void MEPlanMapWidget::SetSelectedPointFacing(const Vector3& target) {
    // Only a waypoint with an icon to turn has a facing.
    if (!mSelectedPoint || !mSelectedPoint->mActionIcon)
        return;
    SceneManager* manager = GetSceneManager();
    SimLevel* level = manager ? manager->FindLevelAt(target) : nullptr;
    SetPointFocus(mSelectedPoint, target, level);
    Vector3 d = target - mSelectedPoint->mPosition;
    d.y = 0.0f;
    const float length = Length(d);
    if (mSelectedPoint->mActionIcon && length > 0.0f)
        mSelectedPoint->mActionIcon->mRotation = Facing(d / length);
}

// Writes the nearest portal's centre and normal in reach. The normal is flipped when the point's
// room is not the portal's first room, as for room actions. Returns false with no room or no
// portal.
bool MEPlanMapWidget::FindBreachDoor(const MEPlanMapPoint& p, Vector3& position, Vector3& direction) const {
    const SimRoom* room = p.mLevel ? p.mLevel->mRoom : nullptr;
    SimPortal* portal = nullptr;
    if (!room || !room->FindNearestPortal(p.mPosition, portal, kBreachDoorReach, true))
        return false;
    position = portal->mCentre;
    direction = portal->GetFootprintBox().mNormal;
    if (portal->mFirstRoom != room)
        direction = direction * -1.0f;
    return true;
}

// Only room and breach actions need a portal in reach; any other action is allowed whenever a
// point is selected.
bool MEPlanMapWidget::CanSelectedPointHaveAction(int32_t action) const {
    if (!mSelectedPoint)
        return false;
    const SimRoom* room = mSelectedPoint->mLevel ? mSelectedPoint->mLevel->mRoom : nullptr;
    SimPortal* portal = nullptr;
    switch (action) {
    case FlashbangRoom:
    case FragRoom:
        return room && room->FindNearestPortal(mSelectedPoint->mPosition, portal, kRoomActionReach, false);
    case BreachDoor: {
        Vector3 position, direction;
        return FindBreachDoor(*mSelectedPoint, position, direction);
    }
    default:
        return true;
    }
}

// ---- Scene objects -----------------------------------------------------------------------------

void MEPlanMapWidget::PlaceObjectAt(const Vector3& point, SimLevel* level) {
    // Does nothing without a selected object or a level.
    if (!mSelectedObject || !level)
        return;
    // The transform is invalidated before the new position is set; the object's room comes from
    // the level, or null without plan scene services.
    mSelectedObject->InvalidateTransform();
    mSelectedObject->GetLocalTransform().SetPosition(point);
    PlanSceneServices* scene = CurrentPlanSceneServices();
    mSelectedObject->SetRoom(scene ? scene->GetLevelRoom(level) : nullptr);
    resetObjectPending = false;
}

// The plan map's mouse: picking floors (following stairs and ladders), adding points and zones,
// picking and turning points, dragging zone corners; in the 3D view the object drag, the mouse
// look and the status text.

#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapClock.h"
#include "editor/planmap/PlanMapHost.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/TransitionLine.h"
#include "renderer/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Added to the clock's tick count after a click to set when the selected point next blinks; with
// no clock the blink tick becomes 500 itself.
constexpr uint32_t kBlinkMilliseconds = 500;
// Lift given to a dragged zone corner above the floor point that was picked for it.
constexpr float kPickedPointHeight = 10.0f;

// A level with no name text never matches; otherwise any substring match counts, so "upperstairs"
// also holds "stairs".
bool HoldsName(const SimLevel& level, const char* part) {
    const char* name = level.mName.Text();
    return name != nullptr && std::strstr(name, part) != nullptr;
}

// Depth first through stair levels; a level once entered is never entered again.
TransitionLine* SearchStairExit(SimLevel* level, float current, SimLevel*& from,
                                std::vector<const SimLevel*>& visited) {
    // Recorded before its lines are scanned, so a line leading back here, or a loop of stair
    // levels, is skipped instead of recursing forever.
    visited.push_back(level);
    for (TransitionLine* line : level->mLines) {
        if (!line)
            continue;
        SimLevel* other = line->GetOtherLevel(level);
        if (!other || std::find(visited.begin(), visited.end(), other) != visited.end())
            continue;
        // A level on two or more planning levels counts as a stair; the other level is elsewhere
        // when it is not on the current plan level, and every stair counts as elsewhere.
        const bool stair = other->mPlanningLevels.Count() >= 2;
        const bool elsewhere = !other->IsOnPlanningLevel(current) || stair;
        // An ordinary floor ends the search only when it lies elsewhere, returning the line and
        // the level it leaves from. Example: stair S on levels 1 and 2, current level 1, line to
        // floor F on level 2 only: the line comes back with from set to S. A floor on the current
        // level is skipped, not entered.
        if (!stair && !HoldsName(*other, "stairs") && !HoldsName(*other, "landing")) {
            if (elsewhere) {
                from = level;
                return line;
            }
        } else if (elsewhere) {
            if (TransitionLine* found = SearchStairExit(other, current, from, visited))
                return found;
        }
    }
    return nullptr;
}

} // namespace

bool MEPlanMapWidget::MouseRay(Vector3& origin, Vector3& direction) const {
    Vector3 ray;
    mView->ScreenToRay(static_cast<float>(mMouseX), static_cast<float>(mMouseY), origin, ray);
    const float length = std::sqrt(ray.LengthSquared());
    // The negated test also rejects a NaN length, and the finite test an infinite one, so the
    // direction is always unit length for PickPathPoint.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    direction = ray / length;
    return true;
}

bool MEPlanMapWidget::PickPlanPoint(Vector3& position, Vector3& rayDirection, SimLevel*& level,
                                    bool followTransitions) {
    const PlanMapLevel* current = mLevelSet.GetCurrent();
    Vector3 eye;
    if (!current || !MouseRay(eye, rayDirection))
        return false;
    Vector3 p;
    // The ray meets the current level's height; only p's XZ matters for choosing rooms.
    if (!IntersectHorizontalPlane(eye, rayDirection, current->mHeight, p))
        return false;
    // The highest floor under the point; on equal heights the later room wins.
    bool found = false;
    float best = 0.0f;
    for (SimRoom* room : current->mRooms) {
        if (!room || !room->ContainsXZ(p))
            continue;
        Vector3 q;
        SimLevel* candidate = nullptr;
        // Each room that covers p gives its floor point and level on the current level number; the
        // >= lets a later room replace an earlier one at the same height.
        if (room->FindLevelAt(p, current->mLevelNumber, q, candidate) && candidate &&
            (!found || q.y >= best)) {
            best = q.y;
            position = q;
            level = candidate;
            found = true;
        }
    }
    if (!found)
        return false;
    if (followTransitions) {
        TransitionLine* line = nullptr;
        // An ordinary floor leaves by the ladder within kLadderReach of the XZ spot; a stair level
        // leaves by its stair exit, and level becomes the stair the exit starts from so the end
        // test below picks the far side.
        if (level->mPlanningLevels.Count() < 2) {
            level->FindLadderNear(Vector2(position.x, position.z), kLadderReach, line);
        } else {
            SimLevel* from = nullptr;
            line = FindStairExit(level, from);
            if (line)
                level = from;
        }
        if (line) {
            // The destination is whichever end of the line is not the level being left: position
            // and level become that end's floor point and level.
            if (level != line->mLevelA) {
                position = line->mFloorPointA;
                level = line->mLevelA;
            } else {
                position = line->mFloorPointB;
                level = line->mLevelB;
            }
            // The view follows to the destination's first planning level; a destination with none
            // keeps the view where it is.
            if (level && level->mPlanningLevels.Count() > 0)
                GoToLevel(level->mPlanningLevels[0]);
        }
    }
    // A line end with no level makes the whole pick fail even though a floor was found.
    return level != nullptr;
}

TransitionLine* MEPlanMapWidget::FindStairExit(SimLevel* level, SimLevel*& from) const {
    from = nullptr;
    const PlanMapLevel* current = mLevelSet.GetCurrent();
    if (!level || !current)
        return nullptr;
    std::vector<const SimLevel*> visited;
    TransitionLine* line = SearchStairExit(level, current->mLevelNumber, from, visited);
    if (!line)
        from = nullptr;
    return line;
}

// Distance is measured from each marker to its nearest point on the ray (projection onto the unit
// direction), so the ray must be normalised. position is unused; the eye comes from the camera.
// Markers farther than 55 units are never picked, and on equal distances the earlier point stays
// because the test is strict.
MEPlanMapPoint* MEPlanMapWidget::PickPathPoint(const Vector3& position, const Vector3& rayDirection) const {
    (void)position;
    if (!mCurrentPath)
        return nullptr;
    const Vector3 eye = mView->GetCamera().mPosition;
    MEPlanMapPoint* best = nullptr;
    float bestSquared = kPickDistanceSquared;
    for (MEPlanMapPoint* p : *mCurrentPath) {
        if (!p->mPickable)
            continue;
        const Vector3 m = p->mMarker.mModel->mPosition;
        const Vector3 c = eye + rayDirection * Vector3::Dot(m - eye, rayDirection);
        const float d = (c - m).LengthSquared();
        if (d < bestSquared) {
            bestSquared = d;
            best = p;
        }
    }
    return best;
}

void MEPlanMapWidget::OnLButtonDown() {
    // A pending placement takes the click before anything else, in either view.
    if (resetObjectPending) {
        PlaceObject();
        return;
    }
    if (Is3D()) {
        // A drag starts only with a selected object; its start feeds the deltas in OnMouseMove.
        mDraggingObject = mSelectedObject != nullptr;
        if (mDraggingObject) {
            mDragStartX = mMouseX;
            mDragStartY = mMouseY;
        }
        // A Ctrl click opens the state editor only when the object picked is a door.
        if (mHost && mHost->IsCtrlHeld()) {
            Vector3 origin, direction;
            SimRoom* room = nullptr;
            Actor* object = nullptr;
            if (MouseRay(origin, direction) && PickObject(Ray{origin, direction}, room, object) && object) {
                const auto* simObject = dynamic_cast<const SimObject*>(object);
                if (simObject && simObject->GetKind() == simkind::kDoor)
                    mHost->EditDoorState(object->GetName());
            }
            // The dialog may have taken the key's release.
            mHost->ReleaseCtrl();
        }
        return;
    }
    mDraggingPoint = false;
    const bool roomPage = mHost && mHost->IsRoomPageCurrent();
    Vector3 position, direction;
    SimLevel* level = nullptr;
    // On the room page transitions are not followed, so the room reported is the one under the
    // cursor.
    const bool hit = PickPlanPoint(position, direction, level, !roomPage);
    if (hit && roomPage) {
        if (level && level->mRoom)
            mHost->OnRoomPicked(level->mRoom->GetName());
        return;
    }
    // A single-point path or a zone takes only its first point by click; later clicks do nothing.
    if (!mCurrentPath || mPathKind == NoPath || (mPathKind == SinglePoint && !mCurrentPath->empty()) ||
        (mPathKind == ZonePath && !mCurrentPath->empty()))
        return;
    // A miss adds nothing and only calls ShowSelectedPoint.
    if (!hit) {
        ShowSelectedPoint();
        return;
    }
    if (mPathKind == ZonePath)
        CreateZone(position, level);
    else
        AddPoint(position, level);
    // The next blink waits 500 ms past this click.
    mNextBlinkTick = (mClock ? mClock->GetTickCount() : 0) + kBlinkMilliseconds;
}

void MEPlanMapWidget::OnLButtonUp() {
    mDraggingPoint = false;
    mDraggingObject = false;
}

void MEPlanMapWidget::OnRButtonDown() {
    // The mouse look lasts until OnRButtonUp clears it.
    if (Is3D()) {
        mView->mLookDragging = true;
        return;
    }
    if (!mCurrentPath || mPathKind == NoPath)
        return;
    Vector3 position, direction;
    SimLevel* level = nullptr;
    if (!PickPlanPoint(position, direction, level, true)) {
        ShowSelectedPoint();
        return;
    }
    // A pickable marker near the ray becomes the selected point; on a zone path it also starts the
    // corner drag that OnMouseMove follows.
    if (MEPlanMapPoint* p = PickPathPoint(position, direction)) {
        // Picked directly: the page is not told and the object selection stays.
        ShowSelectedPoint();
        mSelectedPoint = p;
        mDraggingPoint = mPathKind == ZonePath;
    } else if (mSelectedPoint &&
               (mSelectedPoint->mAction == 4 || mSelectedPoint->mAction == 5 || mPathKind != WaypointPath)) {
        const Vector3 m = mSelectedPoint->mMarker.mModel->mPosition;
        // Flattened onto XZ; a click straight above or below the marker has zero length and turns
        // nothing.
        Vector3 d(position.x - m.x, 0.0f, position.z - m.z);
        const float length = std::sqrt(d.LengthSquared());
        if (length > 0.0f) {
            Quaternion q;
            // Turns +Z onto the direction; a click due +X of the marker gives d (1, 0, 0), a
            // quarter turn about Y.
            q.FromTwoDirections(Vector3::UnitZ, d / length);
            // A point with an action turns its icon and sets its focus; a point with action 0
            // turns its marker.
            if (mSelectedPoint->mAction != 0) {
                if (mSelectedPoint->mActionIcon)
                    mSelectedPoint->mActionIcon->mRotation = q;
                SetPointFocus(mSelectedPoint, position, level);
            } else {
                mSelectedPoint->mMarker.mModel->mRotation = q;
            }
        }
    }
    if (mSelectedPoint)
        mNextBlinkTick = (mClock ? mClock->GetTickCount() : 0) + kBlinkMilliseconds;
}

void MEPlanMapWidget::OnRButtonUp() {
    mDraggingPoint = false;
    mDraggingObject = false;
    mView->mLookDragging = false;
}

bool MEPlanMapWidget::OnMouseMove() {
    if (!Is3D()) {
        Vector3 position, direction;
        SimLevel* level = nullptr;
        if (mCurrentPath && mDraggingPoint && PickPlanPoint(position, direction, level, true)) {
            // MoveSelectedPoint receives the corner already raised above the floor.
            position.y += kPickedPointHeight;
            MoveSelectedPoint(position, level);
        }
        return true;
    }
    if (mDraggingObject) {
        // The only case that reports the move as unhandled.
        if (!mSelectedObject)
            return false;
        // Deltas are since the previous move, because the start is reset after each step, so each
        // transform is applied in small increments.
        const int32_t dx = mMouseX - mDragStartX;
        const int32_t dy = mMouseY - mDragStartY;
        // With none of the three buttons down nothing changes, but the start still advances.
        if (mHost && mHost->IsButtonDown(PlanMapHost::Translate))
            TranslateObject(dx, dy);
        else if (mHost && mHost->IsButtonDown(PlanMapHost::Rotate))
            RotateObject(dx, dy);
        else if (mHost && mHost->IsButtonDown(PlanMapHost::Scale))
            ScaleObject(dx, dy);
        mDragStartX = mMouseX;
        mDragStartY = mMouseY;
    }
    if (mView->mLookDragging) {
        // The cursor goes back to the view's centre after every step of the look.
        mIgnoreNextMouseMove = true;
        if (mHost)
            mHost->PutCursorAtViewCentre();
        // Offsets are from the view's centre (integer halves of its size); Shift makes the look
        // fast.
        mView->MouseLook(mMouseX - mWidth / 2, mMouseY - mHeight / 2, mHost && mHost->IsShiftHeld());
        mView->Place();
    }
    if (mShowStatus && mHost) {
        Vector3 origin, direction;
        SimRoom* room = nullptr;
        Actor* object = nullptr;
        // An object hit shows its name and room, with an empty room name when its room is not a
        // SimRoom; a bare room hit shows the room; a miss leaves the text unchanged.
        if (MouseRay(origin, direction) && PickObject(Ray{origin, direction}, room, object)) {
            if (object) {
                const auto* objectRoom = dynamic_cast<const SimRoom*>(object->GetRoom());
                mHost->SetStatusText(String("Object: ") + object->GetName() + ", in room " +
                                     (objectRoom ? objectRoom->GetName() : String("")));
            } else if (room) {
                mHost->SetStatusText(String("Room: ") + room->GetName());
            }
        }
    }
    return true;
}

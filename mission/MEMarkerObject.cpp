/*
 * Keeps an element's marker actor in step with it: hiding is saved and later restored, and placing
 * the marker puts it into the room that the current scene services find at its position.
 */
#include "mission/MEMarkerObject.h"

#include "mission/PlanSceneServices.h"

namespace {

Room* RoomAt(const Vector3& position) {
    PlanSceneServices* scene = CurrentPlanSceneServices();
    return scene ? scene->FindRoomAt(position) : nullptr;
}

} // namespace

MEMarkerObject::~MEMarkerObject() {
    // Leaves the room before the actor goes.
    mMarker.SetRoom(nullptr);
}

void MEMarkerObject::SaveVisibilityAndHide() {
    mSavedHidden = mMarker.mHidden != 0;
    Hide();
}

void MEMarkerObject::RestoreVisibility() {
    if (mSavedHidden)
        Hide();
    else
        Show();
}

void MEMarkerObject::PlaceMarker(const Vector3& position) {
    mMarker.GetLocalTransform().SetPosition(position);
    mMarker.InvalidateTransform();
    mMarker.SetRoom(RoomAt(position));
}

bool MEMarkerObject::MarkerInRoom() {
    return RoomAt(GetPosition()) != nullptr;
}

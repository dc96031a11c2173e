#pragma once

#include "engine/scene/Actor.h"
#include "foundation/maths/Vector3.h"

// What the mission elements that stand in the scene as one marker actor share: the marker's
// hidden flag is the element's, a saved copy of it lasts across a difficulty switch, and the
// marker stands in the scene room that holds its position, which it leaves with the element.
class MEMarkerObject {
public:
    MEMarkerObject(const MEMarkerObject&) = delete;

    void Hide() { mMarker.mHidden = 1; }
    void Show() { mMarker.mHidden = 0; }
    void UpdateVisibility() {}
    void SaveVisibilityAndHide();
    void RestoreVisibility();

    Vector3 GetPosition() { return mMarker.GetLocalTransform().GetPosition(); }

    bool mSavedHidden = false;
    Actor mMarker;

protected:
    MEMarkerObject() = default;
    ~MEMarkerObject();

    // Moves the marker, with the rest of its transform as set, and puts it into the room that
    // holds the position (none outside every room).
    void PlaceMarker(const Vector3& position);
    // Whether a scene room holds the marker's position.
    bool MarkerInRoom();
};

#pragma once

#include "mission/MEPlanMapPoint.h"

#include <cstdint>

class SimLevel;

// The plan-map operations the mission model uses while it reads plans, zones and points. The
// editor's plan-map widget implements it; the mission model reaches it only through here.
class MEPlanMap {
public:
    // The kinds of point that InsertPoint makes next.
    enum PointMode : int32_t {
        LandmarkPoints = 1,
        PathPoints = 2,     // each linked to the one before by a connector
        UnlinkedPoints = 3, // start locations and spawn points
        ZonePoints = 4,
    };
    enum ZoneKind : int32_t { BlueSide = 0, GoldSide = 1, InsertionZone = 2, ExtractionZone = 3 };

    virtual ~MEPlanMap() = default;

    virtual void SetPointMode(int32_t mode) = 0;
    // The path that InsertPoint appends to, or null for none.
    virtual void SetCurrentPath(MEPlanMapPath* path) = 0;
    virtual void UseGreenPathIcons() = 0;
    virtual void UseGoldPathIcons() = 0;
    virtual void UseBluePathIcons() = 0;
    virtual void UseStartLocationIcon() = 0;
    virtual void UseSpawnPointIcon() = 0;
    virtual void UseLandmarkIcon() = 0;
    virtual void UseZoneIcon(int32_t zoneKind) = 0;
    // Null when the position lies on no planning level, or repeats the selected point.
    virtual MEPlanMapPoint* InsertPoint(const Vector3& position, float heading, bool hidden) = 0;
    // Appends the three points of a zone box to the current path, both corners at the corner
    // given (10 units above it), and starts the zone's creation: the selected corner follows the
    // mouse.
    virtual void CreateZone(const Vector3& corner, SimLevel* level) = 0;
    // Ends the zone creation that CreateZone started.
    virtual void EndZoneCreation() = 0;
    // Moves the selected corner of the current zone path to the position and refits the box.
    virtual void MoveSelectedPoint(const Vector3& position, SimLevel* level) = 0;
    virtual void MoveViewTo(const Vector3& position, float height) = 0;
    virtual int32_t GetSelectedPointAction() = 0;
    virtual void SetSelectedPointAction(int32_t action) = 0;
    virtual void SetSelectedPointFacing(const Vector3& target) = 0;
};

// The plan map of the loaded level, or null; the caller keeps ownership.
MEPlanMap* CurrentPlanMap();
void SetCurrentPlanMap(MEPlanMap* planMap);

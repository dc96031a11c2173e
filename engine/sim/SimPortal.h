#pragma once

#include "engine/scene/Portal.h"
#include "engine/sim/FootprintBox.h"
#include "foundation/GrowArray.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>
#include <memory>

class BoundedReader;
class PortalPolygon;
class Room;
class SimObject;
class TableSlab;

// A voxel cell of a room's grid that a portal overlaps.
struct PortalCell {
    int32_t i = 0;
    int32_t j = 0;
    int32_t k = 0;
};

// A portal of the simulation: the scene's portal with the door and window flags its name gives,
// its centre, its polygon, the voxel cells of both rooms it overlaps and the doors standing in it.
class SimPortal : public Portal {
public:
    SimPortal();
    ~SimPortal() override;

    // The lower-cased name: 'd' marks a door, 'w' a window. Flags are only ever set.
    void ParseNameFlags();
    // The average of the four corners.
    void ComputeCentre();
    // The box of the four corners with the footprint the portal's plane stands on.
    FootprintBox GetFootprintBox() const;

    // The first room's list for the first room, the second's for any other room.
    GrowArray<PortalCell>& GetCellList(const Room* room);
    void AddCell(const Room* room, int32_t i, int32_t j, int32_t k);
    // No duplicate check.
    void AddDoor(SimObject* object);

    // The portal's record of the cache file: the cells of the first room, then those of the
    // second, each list after its u32 count.
    bool WriteCache(std::ostream& out) const;
    // Counts are bounded by the bytes left; every cell must lie in its room's voxel grid, whose
    // cell counts are given (first room, then second room, three each). False, with a log line,
    // otherwise; a list refused is left as it was. A list without a block takes it from the slab,
    // when one is given.
    bool ReadCache(BoundedReader& in, const int32_t firstCounts[3], const int32_t secondCounts[3],
                   TableSlab* slab = nullptr);

    bool IsDoor() const { return mDoorFlag != 0; }
    bool IsWindow() const { return mWindowFlag != 0; }
    PortalPolygon& GetPolygon() { return *mPolygon; }
    const PortalPolygon& GetPolygon() const { return *mPolygon; }

    uint8_t mDoorFlag = 0;
    uint8_t mWindowFlag = 0;
    uint8_t mCentreFlag = 1;
    Vector3 mCentre{0.0f, 0.0f, 0.0f};
    uint32_t mRayMark = 0;
    // Without a block until cells are added or read (the grow step is 1 either way).
    GrowArray<PortalCell> mFirstCells{0};
    GrowArray<PortalCell> mSecondCells{0};
    GrowArray<SimObject*> mDoors{1};
    uint8_t mWalkFlag = 1;
    uint32_t mId = 0;

private:
    std::unique_ptr<PortalPolygon> mPolygon;
};

#include "engine/sim/RoomSurfaces.h"

#include "engine/scene/KOBModel.h"
#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/LogStream.h"

#include <ostream>

namespace {

bool Refuse(BoundedReader& in, const char* what) {
    Log() << "SimRoom: " << what << '\n';
    Log().Emit();
    return in.Fail();
}

} // namespace

RoomSurfaces::RoomSurfaces() {
    mFloors.SetGrowStep(kGrowStep);
    mWalls.SetGrowStep(kGrowStep);
}

bool RoomSurfaces::Write(std::ostream& out) const {
    ByteWriter writer(out);
    writer.Write(static_cast<uint32_t>(mFloors.Count()));
    for (const FloorTriangle& floor : mFloors)
        floor.Write(out);
    writer.Write(static_cast<uint32_t>(mWalls.Count()));
    for (const WallSegment& wall : mWalls)
        wall.Write(out);
    return writer.Ok();
}

bool RoomSurfaces::Read(const KOBModel* roomModel, BoundedReader& in) {
    uint32_t count = 0;
    if (!in.Read(count))
        return Refuse(in, "Floor triangle count missing");
    if (count != 0) {
        if (count > static_cast<uint32_t>(kMaxRecords) || !in.Fits(count, FloorTriangle::kRecordSize))
            return Refuse(in, "Floor triangle count does not fit");
        // One block of exactly the records read; a table that grows later grows by whole steps.
        // Each record starts as its members are declared, without a zero-fill: the read sets
        // every stored field, and a table cut short is dropped.
        GrowArray<FloorTriangle> floors(0);
        floors.SetGrowStep(static_cast<int32_t>(count));
        if (!floors.SetSizeForOverwrite(static_cast<int32_t>(count)))
            return Refuse(in, "Floor triangle count does not fit");
        floors.SetGrowStep(kGrowStep);
        for (FloorTriangle& floor : floors) {
            if (!floor.Read(in))
                return Refuse(in, "Floor triangle record cut short");
            // The link to the model is rebuilt from the stored id, which must name a face.
            floor.mFace = roomModel != nullptr ? roomModel->GetFace(floor.mId) : nullptr;
            if (floor.mFace == nullptr)
                return Refuse(in, "Floor triangle names a face the room model does not have");
        }
        mFloors = std::move(floors);
    }
    if (!in.Read(count))
        return Refuse(in, "Wall segment count missing");
    if (count != 0) {
        if (count > static_cast<uint32_t>(kMaxRecords) || !in.Fits(count, WallSegment::kRecordSize))
            return Refuse(in, "Wall segment count does not fit");
        GrowArray<WallSegment> walls(0);
        walls.SetGrowStep(static_cast<int32_t>(count));
        if (!walls.SetSizeForOverwrite(static_cast<int32_t>(count)))
            return Refuse(in, "Wall segment count does not fit");
        walls.SetGrowStep(kGrowStep);
        for (WallSegment& wall : walls) {
            if (!wall.Read(in))
                return Refuse(in, "Wall segment record cut short");
        }
        mWalls = std::move(walls);
    }
    return true;
}

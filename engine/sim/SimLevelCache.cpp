/*
 * Writes a level's cache record and link record, and reads them back with checks. WriteCache emits
 * a fixed order: name, room name, box, planning levels, floor and wall indices, own floor, grid,
 * path nodes, path points and line connections. ReadCache reads the same order and checks each
 * count against its limit and the bytes left, each position against the room's reach, and each
 * index against what it names. ReadLinks must come after ReadCache, because it checks the
 * connections' line ends against the lines it reads. A refused read can leave fields that were
 * already replaced, such as the name, room and planning levels.
 */
#include "engine/scene/BodyCount.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/LitModel.h"
#include "engine/sim/CacheFields.h"
#include "engine/sim/RoomSurfaces.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/TransitionLine.h"

#include <memory>
#include <ostream>
#include <utility>

using simcache::Refuse;

namespace {

bool WriteIndices(ByteWriter& out, const GrowArray<uint16_t>& list) {
    // The count goes ahead of the entries so that ReadIndices can bound the array before it reads
    // any of it.
    out.Write(static_cast<uint32_t>(list.Count()));
    return out.WriteArray(list.Items(), static_cast<uint64_t>(list.Count()));
}

// A u32 count, bounded by the limit and the bytes left, then the u16 indices, each below size.
bool ReadIndices(BoundedReader& in, GrowArray<uint16_t>& list, int32_t size, const String& level,
                 const char* what) {
    uint32_t count = 0;
    if (!in.Read(count))
        return Refuse(in, "Level ", level, ": ", what, " count missing");
    // Both bounds are checked before anything is allocated; at two bytes an index, a count of 1000
    // needs 2000 bytes still unread.
    if (count > static_cast<uint32_t>(RoomSurfaces::kMaxRecords) || !in.Fits(count, sizeof(uint16_t)))
        return Refuse(in, "Level ", level, ": ", what, " count ", count, " does not fit");
    // No first block: SetSize makes the one the list's grow step gives, as a first block would.
    GrowArray<uint16_t> read(0);
    read.SetGrowStep(list.GrowStep());
    // The indices go into a separate array, so the caller's list stays as it was when the read or
    // a later check fails.
    if (!read.SetSize(static_cast<int32_t>(count)) || !in.ReadArray(read.Items(), count))
        return Refuse(in, "Level ", level, ": ", what, " indices cut short");
    for (uint16_t index : read) {
        // Indices run from 0 to size - 1; with 10 surfaces, index 10 is refused.
        if (index >= size)
            return Refuse(in, "Level ", level, ": ", what, " index ", index, " out of range");
    }
    // The caller's list is replaced only after every index has passed.
    list = std::move(read);
    return true;
}

// Whether every cell of the grid is finite, lies within reach and lists only walls, floors and
// points below the counts. The corners' extremes and each kind's highest index, which the grid's
// read took in cell by cell, decide for all cells at once: a box holds every corner exactly when
// it holds the lowest and the highest coordinates, and it holds only finite points.
bool GridCellsFit(const RoomGrid& grid, const RoomGrid::CellExtent& extent, const simcache::RoomReach& reach,
                  int32_t walls, int32_t floors, int32_t points) {
    // A grid without cells holds nothing to check, and its extent is not consulted.
    if (grid.mColumns <= 0 || grid.mRows <= 0)
        return true;
    return reach.HoldsPlan(extent.low) && reach.HoldsPlan(extent.high) && extent.wall < walls &&
           extent.floor < floors && extent.point < points;
}

} // namespace

bool SimLevel::WriteCache(std::ostream& out) const {
    ByteWriter writer(out);
    WriteString(out, mName);
    // The room's name is written so that ReadCache can confirm the record belongs to the room
    // reading it.
    WriteString(out, simcache::RoomName(mRoom));
    simcache::WriteBox(writer, mBox);
    writer.Write(static_cast<uint32_t>(mPlanningLevels.Count()));
    writer.WriteArray(mPlanningLevels.Items(), static_cast<uint64_t>(mPlanningLevels.Count()));
    WriteIndices(writer, mFloors);
    WriteIndices(writer, mWalls);
    // Without a model the count is written as zero, so triangles are never stored without the
    // model whose faces they name.
    const uint32_t ownFloors = mOwnFloorModel ? static_cast<uint32_t>(mOwnFloor.Count()) : 0;
    writer.Write(ownFloors);
    if (ownFloors != 0) {
        if (!mOwnFloorModel->Write(out))
            return false;
        for (const FloorTriangle& triangle : mOwnFloor)
            triangle.Write(out);
    }
    // Output stops before the grid when the writer has already failed.
    if (!writer.Ok() || !mGrid.Write(out))
        return false;
    writer.Write(static_cast<uint32_t>(mPathNodes.size()));
    for (const PathNode& node : mPathNodes)
        node.Write(out);
    writer.Write(static_cast<uint32_t>(mPathPoints.Count()));
    for (const PathPoint& point : mPathPoints)
        point.Write(out);
    writer.Write(static_cast<uint32_t>(mConnections.Count()));
    for (int32_t i = 0; i < mConnections.Count(); ++i)
        mConnections.Get(i)->Write(out);
    return writer.Ok();
}

bool SimLevel::ReadCache(SimScene& scene, BoundedReader& in, std::string_view roomTakenBy) {
    if (!simcache::ReadName(in, mName))
        return Refuse(in, "Level name cut short");
    // The lookup answers by the text alone, so the text the room was found by names it again.
    SimRoom* room = nullptr;
    // When the level already has its room, the name is first tried against the text that room was
    // found by; otherwise the name is read in full and checked below.
    if (mRoom != nullptr && simcache::SkipNameOf(in, roomTakenBy)) {
        room = mRoom;
    } else {
        String roomName;
        if (!simcache::ReadName(in, roomName))
            return Refuse(in, "Level ", mName, ": room name cut short");
        // A name equal to that text names the existing room without a lookup. An empty name leaves
        // room null and is refused.
        if (mRoom != nullptr && simcache::SameText(roomName, roomTakenBy))
            room = mRoom;
        else if (roomName.Length() > 0)
            room = scene.FindRoom(roomName);
        // A name that finds a different room from the level's own is refused, not adopted.
        if (room == nullptr || (mRoom != nullptr && room != mRoom))
            return Refuse(in, "Level ", mName, ": room ", roomName, " is not the room that holds it");
    }
    mRoom = room;
    if (mSurfaces == nullptr)
        return Refuse(in, "Level ", mName, ": no surfaces to index");
    if (!simcache::ReadBox(in, mBox))
        return Refuse(in, "Level ", mName, ": box cut short");
    // Every position read after this point is checked against the bounds of this room.
    const simcache::RoomReach reach(room->mBounds);
    if (!reach.Holds(mBox))
        return Refuse(in, "Level ", mName, ": box lies outside the room");

    uint32_t count = 0;
    if (!in.Read(count) || !in.Fits(count, sizeof(float)))
        return Refuse(in, "Level ", mName, ": planning-level count does not fit");
    // An empty table keeps no block (SetSize(0) would make one of a grow step).
    GrowArray<float> planning(0);
    if (!SizeForTable(planning, count) || !in.ReadArray(planning.Items(), count))
        return Refuse(in, "Level ", mName, ": planning levels cut short");
    for (float number : planning) {
        // This refuses NaN and infinities, which would otherwise pass the reach checks of later
        // code unnoticed.
        if (!simcache::Finite(number))
            return Refuse(in, "Level ", mName, ": planning level is not finite");
    }
    mPlanningLevels = std::move(planning);

    // Floor indices are bounded by the surfaces' current floor count and wall indices by their
    // wall count. ReadIndices leaves each list untouched when it refuses.
    if (!ReadIndices(in, mFloors, mSurfaces->mFloors.Count(), mName, "floor") ||
        !ReadIndices(in, mWalls, mSurfaces->mWalls.Count(), mName, "wall"))
        return false;

    if (!in.Read(count))
        return Refuse(in, "Level ", mName, ": own-floor count missing");
    // The own floor is cleared before the count is known, so a record with no own floor leaves no
    // stale model behind.
    SizeForTable(mOwnFloor, 0);
    mOwnFloorModel.reset();
    mHasOwnFloor = 0;
    if (count != 0) {
        // Triangle ids are 16-bit, so a count above kNoId could not be named.
        if (count > FloorTriangle::kNoId)
            return Refuse(in, "Level ", mName, ": own-floor count ", count, " beyond 16-bit ids");
        auto model = std::make_unique<KOBModel>();
        if (!model->Read(in.Stream()) || !in.Ok())
            return Refuse(in, "Level ", mName, ": own floor model damaged");
        // The byte check comes after the model's read, because the model has used up part of the
        // remaining bytes.
        if (!in.Fits(count, FloorTriangle::kRecordSize) || !mOwnFloor.SetSize(static_cast<int32_t>(count)))
            return Refuse(in, "Level ", mName, ": own-floor count ", count, " does not fit");
        for (FloorTriangle& triangle : mOwnFloor) {
            if (!triangle.Read(in))
                return Refuse(in, "Level ", mName, ": own floor triangle cut short");
            if (!reach.HoldsHeight(triangle.mTop) || !reach.HoldsHeight(triangle.mBottom) ||
                !simcache::Finite(triangle.mEdges[0]) || !simcache::Finite(triangle.mEdges[1]) ||
                !simcache::Finite(triangle.mEdges[2]))
                return Refuse(in, "Level ", mName, ": own floor triangle lies outside the room");
            // Each triangle is tied to a face of the new model. The model stays local until every
            // triangle has passed, so a refusal leaves mOwnFloorModel null and mHasOwnFloor 0.
            triangle.mFace = model->GetFace(triangle.mId);
            if (triangle.mFace == nullptr)
                return Refuse(in, "Level ", mName, ": own floor triangle names face ", triangle.mId,
                              " the model does not have");
        }
        mOwnFloorModel = std::move(model);
        mHasOwnFloor = 1;
    }

    // The grid gets the level's surfaces before its read. The per-cell extent it fills is checked
    // only after the path points are known.
    mGrid.mSurfaces = mSurfaces;
    RoomGrid::CellExtent extent;
    if (!mGrid.Read(in, &extent))
        return Refuse(in, "Level ", mName, ": grid damaged");
    if (!reach.HoldsPlan(mGrid.mMin) || !reach.HoldsPlan(mGrid.mMax) || !simcache::Finite(mGrid.mCellSize))
        return Refuse(in, "Level ", mName, ": grid lies outside the room");
    // A grid is laid over the level's box, widened as the build widens it.
    if (mGrid.mColumns > 0) {
        // A scratch grid is laid over the box's x/z, and its bounds must equal the read ones
        // exactly. A grid without columns skips this test.
        RoomGrid laid;
        laid.SetBounds(Vector2(mBox.min.x, mBox.min.z), Vector2(mBox.max.x, mBox.max.z));
        if (!(laid.mMin.x == mGrid.mMin.x && laid.mMin.y == mGrid.mMin.y && laid.mMax.x == mGrid.mMax.x &&
              laid.mMax.y == mGrid.mMax.y))
            return Refuse(in, "Level ", mName, ": grid is not laid over the level's box");
    }
    mGridCountX = mGrid.mColumns;
    mGridCountZ = mGrid.mRows;

    if (!in.Read(count))
        return Refuse(in, "Level ", mName, ": path-node count missing");
    // A limit of 0x10000 allows node indices 0 to 65535.
    if (count > static_cast<uint32_t>(kMaxPathNodes) || !in.Fits(count, PathNode::kFixedRecordSize))
        return Refuse(in, "Level ", mName, ": path-node count ", count, " does not fit");
    mPathNodes.clear();
    mPathNodes.resize(count);
    for (PathNode& node : mPathNodes) {
        if (!node.Read(in))
            return Refuse(in, "Level ", mName, ": path node damaged");
        if (!reach.Holds(node.mPosition))
            return Refuse(in, "Level ", mName, ": path node lies outside the room");
        for (const PathNeighbour& neighbour : node.mNeighbours) {
            // Neighbours are checked against the full count, so a node may name nodes that come
            // after it in the list.
            if (neighbour.mNode < 0 || static_cast<uint32_t>(neighbour.mNode) >= count)
                return Refuse(in, "Level ", mName, ": path node names neighbour ", neighbour.mNode,
                              " out of range");
            // Written as !(cost >= 0), the test also rejects NaN, because every comparison with
            // NaN is false.
            if (!(neighbour.mCost >= 0.0f) || !simcache::Finite(neighbour.mCost))
                return Refuse(in, "Level ", mName, ": path node has a neighbour at cost ", neighbour.mCost);
        }
    }

    if (!in.Read(count))
        return Refuse(in, "Level ", mName, ": path-point count missing");
    if (count > static_cast<uint32_t>(kMaxPathPoints) || !in.Fits(count, PathPoint::kRecordSize))
        return Refuse(in, "Level ", mName, ": path-point count ", count, " does not fit");
    // Into the level's own block where it fits (a fresh level's holds one point); a refused
    // cache leaves the level to be cleared.
    if (!mPathPoints.SetSize(static_cast<int32_t>(count)))
        return Refuse(in, "Level ", mName, ": path-point count ", count, " does not fit");
    for (PathPoint& point : mPathPoints) {
        if (!point.Read(in))
            return Refuse(in, "Level ", mName, ": path point cut short");
        // Positions must lie in the room, and both edge values must be finite.
        if (!reach.Holds(point.mPosition) || !simcache::Finite(point.mFirstEdge) ||
            !simcache::Finite(point.mSecondEdge))
            return Refuse(in, "Level ", mName, ": path point lies outside the room");
    }

    // The grid's lists were read before the points they name.
    if (!GridCellsFit(mGrid, extent, reach, mSurfaces->mWalls.Count(), mSurfaces->mFloors.Count(),
                      mPathPoints.Count()))
        return Refuse(in, "Level ", mName, ": grid cell names a wall, floor or point out of range");

    if (!in.Read(count))
        return Refuse(in, "Level ", mName, ": line-connection count missing");
    // Beyond the bytes left, no limit bounds the number of connections.
    if (!in.Fits(count, LineConnection::kFixedRecordSize))
        return Refuse(in, "Level ", mName, ": line-connection count ", count, " does not fit");
    mConnections.Clear();
    for (uint32_t i = 0; i < count; ++i) {
        // A connection is added before its read, so a refused one stays in the list.
        LineConnection* connection = mConnections.Add();
        if (!connection->Read(in))
            return Refuse(in, "Level ", mName, ": line connection damaged");
        if (!(connection->GetLength() >= 0.0f) || !simcache::Finite(connection->GetLength()))
            return Refuse(in, "Level ", mName, ": line connection of length ", connection->GetLength());
        for (int32_t k = 0; k < connection->GetPointCount(); ++k) {
            int32_t node = -1;
            // Node indices are checked against the path nodes read earlier in this record, so
            // nodes must come before connections.
            if (!connection->GetPoint(k, node) || node < 0 || node >= PathNodeCount())
                return Refuse(in, "Level ", mName, ": line connection names node ", node, " out of range");
        }
    }
    return true;
}

bool SimLevel::WriteLinks(std::ostream& out) const {
    ByteWriter writer(out);
    writer.Write(static_cast<uint32_t>(mLines.Count()));
    for (const TransitionLine* line : mLines)
        writer.Write(static_cast<uint32_t>(line != nullptr ? line->mId : -1));
    return writer.Ok();
}

bool SimLevel::ReadLinks(SimScene& scene, BoundedReader& in) {
    uint32_t count = 0;
    // At four bytes an id, the count is bounded by the bytes left before the list is sized.
    if (!in.Read(count) || !in.Fits(count, sizeof(uint32_t)))
        return Refuse(in, "Level ", mName, ": line count does not fit");
    // The ids go into a separate list, so mLines changes only once every id has passed.
    GrowArray<TransitionLine*> lines(2);
    if (!lines.SetSize(static_cast<int32_t>(count)))
        return Refuse(in, "Level ", mName, ": line count ", count, " does not fit");
    for (TransitionLine*& line : lines) {
        uint32_t id = 0;
        if (!in.Read(id))
            return Refuse(in, "Level ", mName, ": line ids cut short");
        // An id above INT32_MAX cannot be an int32 line id and is treated as naming no line.
        line = id <= static_cast<uint32_t>(INT32_MAX) ? scene.GetTransitionLine(static_cast<int32_t>(id))
                                                      : nullptr;
        if (line == nullptr)
            return Refuse(in, "Level ", mName, ": line id ", id, " names no transition line");
        // The line must have this level on one of its two sides.
        if (line->mLevelA != this && line->mLevelB != this)
            return Refuse(in, "Level ", mName, ": line ", line->mName, " does not join the level");
    }
    mLines = std::move(lines);
    // A connection joins two of the level's own lines; -1 leaves an end unset.
    for (int32_t i = 0; i < mConnections.Count(); ++i) {
        const LineConnection* connection = mConnections.Get(i);
        for (int32_t end : {connection->GetLineA(), connection->GetLineB()}) {
            // The ends are checked against the new line count; with 3 lines, -1 to 2 pass.
            if (end < -1 || end >= mLines.Count())
                return Refuse(in, "Level ", mName, ": line connection names line ", end, " out of range");
        }
    }
    return true;
}

/*
 * Adds simulation data to a scene portal: door and window flags read from its name, the average of
 * its corners, a footprint box, one list of overlapped voxel cells for each of its two rooms, and
 * the doors standing in it. The cell lists are the portal's part of the cache file. WriteCache
 * writes the first room's list and then the second's, and ReadCache reads them back in that same
 * order. Each cell is checked against the given grid sizes before its list is changed.
 */
#include "engine/sim/SimPortal.h"

#include "engine/sim/CacheFields.h"
#include "engine/sim/PortalPolygon.h"
#include "foundation/TableSlab.h"

#include <ostream>
#include <vector>

SimPortal::SimPortal() : mPolygon(std::make_unique<PortalPolygon>()) {}

SimPortal::~SimPortal() = default;

void SimPortal::ParseNameFlags() {
    String lower(mName);
    lower.ToLower();
    // An empty name sets no flags.
    if (!lower.HasBuffer())
        return;
    // A letter anywhere in the name counts, not only at its start.
    if (lower.Find(0, 'd') >= 0)
        mDoorFlag = 1;
    if (lower.Find(0, 'w') >= 0)
        mWindowFlag = 1;
}

void SimPortal::ComputeCentre() {
    Vector3 sum(0.0f, 0.0f, 0.0f);
    for (const Vector3& corner : mCorners)
        sum = sum + corner;
    // Division by the corner count, so for four corners each corner weighs 0.25.
    mCentre = sum * (1.0f / static_cast<float>(kCorners));
}

FootprintBox SimPortal::GetFootprintBox() const {
    FootprintBox box;
    box.mNormal = mPlane.normal;
    for (const Vector3& corner : mCorners)
        box.AddPoint(corner);
    return box;
}

GrowArray<PortalCell>& SimPortal::GetCellList(const Room* room) {
    // A null or unrelated room gets the second list.
    return room == mFirstRoom ? mFirstCells : mSecondCells;
}

void SimPortal::AddCell(const Room* room, int32_t i, int32_t j, int32_t k) {
    GrowArray<PortalCell>& cells = GetCellList(room);
    // When growing fails, the cell is dropped without any report.
    if (cells.SetSize(cells.Count() + 1))
        cells[cells.Count() - 1] = PortalCell{i, j, k};
}

void SimPortal::AddDoor(SimObject* object) {
    mDoors.Append(object);
}

namespace {

// Three int32 values per cell: i, j, k.
constexpr uint64_t kCellRecordSize = 12;

void WriteCells(ByteWriter& out, const GrowArray<PortalCell>& cells) {
    out.Write(static_cast<uint32_t>(cells.Count()));
    for (const PortalCell& cell : cells) {
        out.Write(cell.i);
        out.Write(cell.j);
        out.Write(cell.k);
    }
}

bool ReadCells(BoundedReader& in, GrowArray<PortalCell>& cells, const int32_t counts[3], const String& name,
               TableSlab* slab) {
    uint32_t count = 0;
    // Fits checks count times 12 against the bytes left before anything is sized from the count.
    if (!in.Read(count) || !in.Fits(count, kCellRecordSize))
        return simcache::Refuse(in, "Portal ", name, ": cell count does not fit");
    // The records in one piece, decoded where they lie when the file is in memory.
    const unsigned char* bytes = nullptr;
    std::vector<unsigned char> scratch;
    // scratch lives until the function returns, which keeps bytes valid through both loops below.
    if (!in.ReadView(bytes, uint64_t{count} * kCellRecordSize, scratch))
        return simcache::Refuse(in, "Portal ", name, ": cells cut short");
    // Every cell checked before the list changes: a refused list is left as it was.
    for (uint32_t n = 0; n < count; ++n) {
        const unsigned char* record = bytes + uint64_t{n} * kCellRecordSize;
        const int32_t i = LittleEndianAt<int32_t>(record);
        const int32_t j = LittleEndianAt<int32_t>(record + 4);
        const int32_t k = LittleEndianAt<int32_t>(record + 8);
        // With counts {4, 2, 3}, cell (3, 1, 2) passes and (4, 0, 0) is refused.
        if (i < 0 || i >= counts[0] || j < 0 || j >= counts[1] || k < 0 || k >= counts[2])
            return simcache::Refuse(in, "Portal ", name, ": cell (", i, ", ", j, ", ", k,
                                    ") lies outside its room's voxel grid");
    }
    // A list without a block takes one from the slab; a list with one keeps it when it already
    // has the capacity the count takes, else it gets a block of that capacity. Every cell is
    // written below.
    const bool sized = cells.Capacity() == 0 ? cells.SetSizeIn(slab, static_cast<int32_t>(count))
                                             : cells.SetSizeForBytes(static_cast<int32_t>(count));
    if (!sized)
        return simcache::Refuse(in, "Portal ", name, ": cell count ", count, " does not fit");
    // bytes still points at the first record, because the check loop used offsets.
    for (PortalCell& cell : cells) {
        cell.i = LittleEndianAt<int32_t>(bytes);
        cell.j = LittleEndianAt<int32_t>(bytes + 4);
        cell.k = LittleEndianAt<int32_t>(bytes + 8);
        bytes += kCellRecordSize;
    }
    return true;
}

} // namespace

bool SimPortal::WriteCache(std::ostream& out) const {
    ByteWriter writer(out);
    WriteCells(writer, mFirstCells);
    WriteCells(writer, mSecondCells);
    return writer.Ok();
}

bool SimPortal::ReadCache(BoundedReader& in, const int32_t firstCounts[3], const int32_t secondCounts[3],
                          TableSlab* slab) {
    // When the first list is refused, the second is not read.
    return ReadCells(in, mFirstCells, firstCounts, mName, slab) &&
           ReadCells(in, mSecondCells, secondCounts, mName, slab);
}

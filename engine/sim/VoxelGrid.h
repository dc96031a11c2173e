#pragma once

#include "engine/sim/CellIndexList.h"
#include "foundation/GrowArray.h"
#include "foundation/maths/BoundingBox.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>

class BoundedReader;
class KOBModel;
class Room;
class SimPortal;

// 0 when the triangle meets the cube [-0.5, 0.5]^3, 1 when not: outcodes against the cube's
// faces, edges and corners, the triangle's edges against the faces they straddle, then the
// cube's four diagonals against the triangle.
int32_t TriangleCubeOverlap(const Vector3& a, const Vector3& b, const Vector3& c);

// One cell of a room's voxel grid: the room-model faces and room portals that overlap it, by
// 16-bit index, and the two lights that light it most.
class VoxelCell {
public:
    static constexpr uint16_t kNoLight = 0xFFFF;
    // The cache stores a list's count as u16.
    static constexpr int32_t kMaxListCount = 0xFFFF;

    VoxelCell() = default;
    VoxelCell(const VoxelCell&) = delete;
    VoxelCell& operator=(const VoxelCell&) = delete;
    virtual ~VoxelCell() = default;

    // True when the face is listed already, or when the triangle overlaps the cell and it is
    // appended; false when it does not overlap, or the list is full (logged).
    bool AddFace(const Vector3& a, const Vector3& b, const Vector3& c, uint16_t faceIndex);
    // False, with a log line, when the list is full.
    bool AddPortal(uint16_t portalIndex);
    bool OverlapsTriangle(const Vector3& a, const Vector3& b, const Vector3& c) const;
    bool HasFace(uint16_t faceIndex) const;

    // Face count and indices, portal count and indices, all u16.
    bool Write(std::ostream& out) const;
    // Indices must lie below the limits; the cell is changed only when the whole record is good.
    bool Read(BoundedReader& in, uint32_t faceLimit, uint32_t portalLimit);
    // The same record decoded from bytes in memory from at, short of end, into a cell whose lists
    // are empty: at moves past it. The same checks as Read; false when it does not fit.
    bool Decode(const unsigned char*& at, const unsigned char* end, uint32_t faceLimit, uint32_t portalLimit);
    bool WriteText(std::ostream& out) const;
    bool ReadText(std::istream& in, uint32_t faceLimit, uint32_t portalLimit);
    bool WriteLightPair(std::ostream& out) const;
    bool ReadLightPair(BoundedReader& in);

    // A cell lists a few faces and portals as a rule: those are held in the list itself, and a
    // longer list takes one block of its own.
    CellIndexList mFaces;
    CellIndexList mPortals;
    BoundingBox mBox;
    // A cell no light has been assigned to yet has none.
    uint16_t mLights[2] = {kNoLight, kNoLight};
};

// A room's grid of at most 12 x 6 x 12 axis-aligned cells over the room's box grown by 5.0 on
// every side. Cells list the faces and portals that overlap them, so a point, a sphere or a ray
// finds the geometry near it in a few cells. All cell loops run x outermost, then y, then z.
class VoxelGrid {
public:
    static constexpr float kGrowth = 5.0f;
    static constexpr int32_t kMaxXCells = 12;
    static constexpr int32_t kMaxYCells = 6;
    static constexpr int32_t kMaxZCells = 12;
    // Faces and portals are named by 16-bit index.
    static constexpr uint32_t kMaxIndexed = 0x10000;

    VoxelGrid() = default;
    VoxelGrid(const VoxelGrid&) = delete;
    VoxelGrid& operator=(const VoxelGrid&) = delete;
    virtual ~VoxelGrid();

    // Frees any cells, takes the counts and the box and lays out the cells over the box grown
    // by 5.0. False, leaving the grid empty, for counts outside 1..12, 1..6, 1..12 or a box that
    // is not finite (the empty box among them).
    bool Init(int32_t xCells, int32_t yCells, int32_t zCells, const Vector3& min, const Vector3& max);
    void Clear();

    // Lists every face of the model in the cells it overlaps, leaving out the faces of groups
    // flagged 0x04 or 0x08. A face no cell takes is logged and skipped. False when the grid has
    // no cells, the model has more faces than 16-bit indices reach, or a face was skipped.
    bool AddModelFaces(const KOBModel& model);
    // Lists the portal in every cell one of its quad's two triangles overlaps and tells the
    // portal which cells those are. False when no cell takes it.
    bool AddPortal(SimPortal& portal, uint16_t index, const Room* room);

    // The cell holding the point, indices clamped into the grid; null on an empty grid.
    VoxelCell* GetCellIndices(const Vector3& point, int32_t& ix, int32_t& iy, int32_t& iz) const;
    VoxelCell* GetCell(const Vector3& point) const;
    // The cell at those indices, null outside the grid.
    VoxelCell* GetCell(int32_t ix, int32_t iy, int32_t iz) const;
    // Inclusive ranges of the cells the box centre ± radius touches, clamped into the grid; an
    // empty range (0 to -1) on an empty grid.
    void GetCellRange(const Vector3& centre, float radius, int32_t& x0, int32_t& x1, int32_t& y0, int32_t& y1,
                      int32_t& z0, int32_t& z1) const;

    // The cache record: counts, grown box, every cell's lists, the initialised byte.
    bool Write(std::ostream& out) const;
    // Only into an empty grid. Counts, box and indices are checked (indices against the limits
    // given: the room model's face count and the room's portal count); on any failure the grid
    // is left empty and the stream failed.
    bool Read(BoundedReader& in, uint32_t faceLimit = kMaxIndexed, uint32_t portalLimit = kMaxIndexed);
    // The keyword text form.
    bool WriteText(std::ostream& out) const;
    bool ReadText(std::istream& in, uint32_t faceLimit = kMaxIndexed, uint32_t portalLimit = kMaxIndexed);
    // Every cell's light pair, 4 bytes a cell, no count.
    bool WriteLightPairs(std::ostream& out) const;
    // Light indices must be below lightLimit or 0xFFFF; nothing changes unless every pair is
    // there and good.
    bool ReadLightPairs(BoundedReader& in, uint32_t lightLimit = 0xFFFF);

    int32_t GetXCells() const { return mXCells; }
    int32_t GetYCells() const { return mYCells; }
    int32_t GetZCells() const { return mZCells; }
    int32_t GetCellCount() const { return mXCells * mYCells * mZCells; }
    bool HasCells() const { return mCells != nullptr; }
    bool IsInitialised() const { return mInitialised; }
    const Vector3& GetCellSize() const { return mCellSize; }
    const BoundingBox& GetBox() const { return mBox; }

private:
    // Grows the box by 5.0, sizes the cells and lays them out by successive addition.
    void BuildCells();
    // Sizes the cells over [lo, hi] and sets their boxes by successive addition.
    void LayOutCells(const Vector3& lo, const Vector3& hi);
    bool CountsValid(int32_t x, int32_t y, int32_t z) const;
    // The cells in file order; empty without cells.
    std::span<VoxelCell> Cells() const {
        return mCells ? std::span<VoxelCell>(mCells.get(), static_cast<std::size_t>(GetCellCount()))
                      : std::span<VoxelCell>();
    }

    int32_t mXCells = 0;
    int32_t mYCells = 0;
    int32_t mZCells = 0;
    Vector3 mCellSize{0.0f, 0.0f, 0.0f};
    // One z-row of cells per (x, y), row x * yCells + y.
    // Every cell in one block, x-major then y then z; null without cells.
    std::unique_ptr<VoxelCell[]> mCells;
    BoundingBox mBox;
    bool mInitialised = false;
};

/*
 * Splits a room's box into a grid of equal axis-aligned cells and records, for each cell, the
 * model faces and portals that overlap it, plus a pair of light indices. Overlap is tested by
 * mapping a triangle into the unit cube centred at the origin and running TriangleCubeOverlap,
 * which rejects by plane outcodes and accepts by vertex, edge or cube-diagonal hits. A grid is
 * built by Init, which grows the box and lays out the cells, then filled by AddModelFaces and
 * AddPortal. Binary and text forms store the counts, the grown box, every cell in x-major layout
 * order and an initialised flag; readers lay the cells over the stored box as it stands. Light
 * pairs travel in a separate record that ReadLightPairs checks in full before any cell takes one.
 */
#include "engine/sim/VoxelGrid.h"

#include "engine/scene/FaceGroup.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/ModelFace.h"
#include "engine/sim/SimPortal.h"
#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/FastSqrt.h"
#include "foundation/LogStream.h"
#include "foundation/maths/GeometricQueries.h"

#include <cmath>
#include <iomanip>
#include <istream>
#include <locale>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Face groups with either flag are left out of the grid.
constexpr uint32_t kUnindexedGroupFlags = 0x04 | 0x08;
// Coordinates this little outside a cube face, in cube units, are taken as inside.
constexpr float kSnapBand = 0.001f;
// A snapped coordinate becomes 0.499, just inside the 0.5 face, so FacePlanes sets no bit for it;
// for example 0.5004 becomes 0.499 and -0.5008 becomes -0.499.
constexpr float kSnapInside = 0.499f;
// The smallest text a cell takes: its two keyword lines of counts and two list lines.
constexpr uint64_t kMinCellRecord = 4;
// ReadText passes this to Fits as the fewest bytes a cell's text can take, so a huge cell count in
// a short stream is refused before any cells are allocated; kMinCellRecord plays the same part for
// binary records, whose two u16 counts take four bytes.
constexpr uint64_t kMinCellText = 8;

void LogLine(const char* text) {
    Log() << "VoxelGrid: " << text << '\n';
    Log().Emit();
}

// Outcodes against the six face planes of the cube.
uint32_t FacePlanes(const Vector3& p) {
    // A bit is set for each face plane the point lies beyond, so zero means inside or on the cube;
    // for example (0.7, -0.6, 0) gives 0x01 | 0x08 = 0x09.
    uint32_t code = 0;
    if (p.x > 0.5f)
        code |= 0x01;
    if (p.x < -0.5f)
        code |= 0x02;
    if (p.y > 0.5f)
        code |= 0x04;
    if (p.y < -0.5f)
        code |= 0x08;
    if (p.z > 0.5f)
        code |= 0x10;
    if (p.z < -0.5f)
        code |= 0x20;
    return code;
}

// Outcodes against the twelve edge planes.
uint32_t EdgePlanes(const Vector3& p) {
    // Each plane passes through one cube edge at 45 degrees; a point beyond it lies past that edge
    // even when, on its own face bits, it would not share a face with the other corners.
    uint32_t code = 0;
    if (p.x + p.y > 1.0f)
        code |= 0x001;
    if (p.x - p.y > 1.0f)
        code |= 0x002;
    if (-p.x + p.y > 1.0f)
        code |= 0x004;
    if (-p.x - p.y > 1.0f)
        code |= 0x008;
    if (p.x + p.z > 1.0f)
        code |= 0x010;
    if (p.x - p.z > 1.0f)
        code |= 0x020;
    if (-p.x + p.z > 1.0f)
        code |= 0x040;
    if (-p.x - p.z > 1.0f)
        code |= 0x080;
    if (p.y + p.z > 1.0f)
        code |= 0x100;
    if (p.y - p.z > 1.0f)
        code |= 0x200;
    if (-p.y + p.z > 1.0f)
        code |= 0x400;
    if (-p.y - p.z > 1.0f)
        code |= 0x800;
    return code;
}

// Outcodes against the eight corner planes.
uint32_t CornerPlanes(const Vector3& p) {
    // Each plane cuts off one cube corner, where |x|+|y|+|z| along that corner's signs exceeds
    // 1.5.
    uint32_t code = 0;
    if (p.x + p.y + p.z > 1.5f)
        code |= 0x01;
    if (p.x + p.y - p.z > 1.5f)
        code |= 0x02;
    if (p.x - p.y + p.z > 1.5f)
        code |= 0x04;
    if (p.x - p.y - p.z > 1.5f)
        code |= 0x08;
    if (-p.x + p.y + p.z > 1.5f)
        code |= 0x10;
    if (-p.x + p.y - p.z > 1.5f)
        code |= 0x20;
    if (-p.x - p.y + p.z > 1.5f)
        code |= 0x40;
    if (-p.x - p.y - p.z > 1.5f)
        code |= 0x80;
    return code;
}

// The point alpha of the way from p1 to p2 lies inside the faces of the mask.
bool PointOnLineInside(const Vector3& p1, const Vector3& p2, float alpha, uint32_t mask) {
    // The point is the linear blend p1 + alpha * (p2 - p1); callers pass the alpha where the
    // segment crosses one face plane.
    const Vector3 p(p1.x + alpha * (p2.x - p1.x), p1.y + alpha * (p2.y - p1.y), p1.z + alpha * (p2.z - p1.z));
    // The mask leaves out the bit of the plane being crossed, so the crossing point is not
    // rejected by rounding against its own plane; for example 0x3E drops 0x01 for x = 0.5.
    return (FacePlanes(p) & mask) == 0;
}

// Whether the segment meets the cube on one of the face planes it straddles.
bool LineMeetsCube(const Vector3& p1, const Vector3& p2, uint32_t straddled) {
    // A straddled bit comes from two codes with no common bit, so exactly one endpoint lies beyond
    // that plane, the divisor is nonzero and alpha lies in 0..1; for example p1.x = 0.8, p2.x =
    // 0.2 gives alpha (0.5 - 0.8) / -0.6 = 0.5. Only the six low face bits are tested here.
    if ((straddled & 0x01) && PointOnLineInside(p1, p2, (0.5f - p1.x) / (p2.x - p1.x), 0x3E))
        return true;
    if ((straddled & 0x02) && PointOnLineInside(p1, p2, (-0.5f - p1.x) / (p2.x - p1.x), 0x3D))
        return true;
    if ((straddled & 0x04) && PointOnLineInside(p1, p2, (0.5f - p1.y) / (p2.y - p1.y), 0x3B))
        return true;
    if ((straddled & 0x08) && PointOnLineInside(p1, p2, (-0.5f - p1.y) / (p2.y - p1.y), 0x37))
        return true;
    if ((straddled & 0x10) && PointOnLineInside(p1, p2, (0.5f - p1.z) / (p2.z - p1.z), 0x2F))
        return true;
    if ((straddled & 0x20) && PointOnLineInside(p1, p2, (-0.5f - p1.z) / (p2.z - p1.z), 0x1F))
        return true;
    return false;
}

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Truncated toward zero and clamped into 0..count-1; NaN goes to 0.
int32_t CellIndex(float offset, float size, int32_t count) {
    // For example offset 12, size 5 and count 4 give f = 2.4, so cell 2; offset 30 gives 6,
    // clamped to 3; a negative offset gives 0.
    const float f = offset / size;
    if (!(f >= 1.0f))
        return 0;
    if (f >= static_cast<float>(count))
        return count - 1;
    return static_cast<int32_t>(f);
}

// The reads stop at the first failure, so v may be left partly filled when this returns false.
bool ReadVector3(BoundedReader& in, Vector3& v) {
    return in.Read(v.x) && in.Read(v.y) && in.Read(v.z);
}

void WriteVector3(ByteWriter& out, const Vector3& v) {
    out.Write(v.x);
    out.Write(v.y);
    out.Write(v.z);
}

// One keyword, read as a word of bounded length without checking it.
bool SkipKeyword(std::istream& in) {
    // The width caps the word at 63 characters; any word is accepted, so callers rely on the order
    // of the fields rather than on their keywords.
    std::string word;
    in >> std::setw(64) >> word;
    return !in.fail();
}

bool ReadTextVector(std::istream& in, Vector3& v) {
    if (!SkipKeyword(in))
        return false;
    Vector3::ReadText(in, v);
    // NaN and infinite coordinates are refused as well as a failed parse.
    return !in.fail() && Finite(v);
}

// An unsigned decimal of at most 16 bits.
bool ReadTextU16(std::istream& in, uint16_t& value) {
    // A negative number parses but fails the range check, and so does 70000; only 0..65535 is
    // stored.
    long long n = -1;
    in >> n;
    if (in.fail() || n < 0 || n > 0xFFFF)
        return false;
    value = static_cast<uint16_t>(n);
    return true;
}

// Numbers in the text form are the "C" locale's whatever the stream was given.
class ClassicLocale {
public:
    // imbue returns the locale it replaces, which the destructor puts back, so the stream's locale
    // is restored on every return path; copying is deleted so the restore happens once.
    explicit ClassicLocale(std::ios& stream)
        : mStream(stream), mPrevious(stream.imbue(std::locale::classic())) {}
    ~ClassicLocale() { mStream.imbue(mPrevious); }
    ClassicLocale(const ClassicLocale&) = delete;
    ClassicLocale& operator=(const ClassicLocale&) = delete;

private:
    std::ios& mStream;
    std::locale mPrevious;
};

} // namespace

// Returns 0 when the triangle touches the cube of half-size 0.5 at the origin and 1 when it does
// not. A vertex inside accepts at once; all three vertices beyond one common face, edge or corner
// plane rejects; otherwise an edge crossing into the cube, or a cube diagonal piercing the
// triangle, accepts.
int32_t TriangleCubeOverlap(const Vector3& a, const Vector3& b, const Vector3& c) {
    constexpr int32_t kInside = 0;
    constexpr int32_t kOutside = 1;

    uint32_t codeA = FacePlanes(a);
    if (codeA == 0)
        return kInside;
    uint32_t codeB = FacePlanes(b);
    if (codeB == 0)
        return kInside;
    uint32_t codeC = FacePlanes(c);
    if (codeC == 0)
        return kInside;
    // A common face bit puts every vertex beyond the same face, so the triangle cannot reach the
    // cube.
    if ((codeA & codeB & codeC) != 0)
        return kOutside;

    // Edge bits move to bits 8 to 19 and corner bits to 24 to 31, so one word holds all 26 planes.
    // For example (0.9,0.2,0), (0.2,0.9,0) and (0.8,0.8,0) have face codes 0x01, 0x04 and 0x05
    // with no common bit, but x + y is 1.1, 1.1 and 1.6, so edge bit 0x001 is common and the
    // triangle is outside.
    codeA |= EdgePlanes(a) << 8;
    codeB |= EdgePlanes(b) << 8;
    codeC |= EdgePlanes(c) << 8;
    if ((codeA & codeB & codeC) != 0)
        return kOutside;

    codeA |= CornerPlanes(a) << 24;
    codeB |= CornerPlanes(b) << 24;
    codeC |= CornerPlanes(c) << 24;
    if ((codeA & codeB & codeC) != 0)
        return kOutside;

    // An edge whose ends share a bit lies wholly beyond that plane, so only edges with no common
    // bit are tested against the faces.
    if ((codeA & codeB) == 0 && LineMeetsCube(a, b, codeA | codeB))
        return kInside;
    if ((codeA & codeC) == 0 && LineMeetsCube(a, c, codeA | codeC))
        return kInside;
    if ((codeB & codeC) == 0 && LineMeetsCube(b, c, codeB | codeC))
        return kInside;

    // The cube's diagonals cut the triangle's plane; a cut inside the cube and the triangle
    // means the triangle's interior crosses the cube.
    Vector3 ab = b - a;
    Vector3 ac = c - a;
    Vector3 normal;
    Vector3::Cross(ab, ac, normal);
    const float d = Vector3::Dot(normal, a);
    // PointInTriangle is given the normal scaled to unit length through the fast inverse square
    // root.
    const Vector3 unit = normal * FastInvSqrt(normal.LengthSquared());
    const float signs[4][3] = {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}};
    for (const auto& s : signs) {
        // A diagonal is the line of points t * s; the plane normal . p = d meets it at t = d /
        // (normal . s), and |t| <= 0.5 keeps the cut inside the cube. For example a triangle in
        // the plane z = 0.2 has normal (0,0,k), so d = 0.2k and t = +/-0.2.
        const float denominator = normal.x * s[0] + normal.y * s[1] + normal.z * s[2];
        if (denominator == 0.0f)
            continue;
        const float t = d / denominator;
        if (std::fabs(t) > 0.5f)
            continue;
        const Vector3 cut(t * s[0], t * s[1], t * s[2]);
        if (PointInTriangle(cut, a, b, c, unit))
            return kInside;
    }
    return kOutside;
}

// --- VoxelCell -----------------------------------------------------------------------------

bool VoxelCell::HasFace(uint16_t faceIndex) const {
    // The list is scanned in full each call, so AddFace costs grow with the number of faces
    // already listed in the cell.
    for (uint16_t listed : mFaces) {
        if (listed == faceIndex)
            return true;
    }
    return false;
}

// Returns true when the face is already listed, so adding a face twice leaves one entry and still
// counts as taken; false when it does not overlap, the list is full or Append fails.
bool VoxelCell::AddFace(const Vector3& a, const Vector3& b, const Vector3& c, uint16_t faceIndex) {
    if (HasFace(faceIndex))
        return true;
    if (!OverlapsTriangle(a, b, c))
        return false;
    if (mFaces.Count() >= kMaxListCount) {
        LogLine("Cell face list is full; face left out");
        return false;
    }
    return mFaces.Append(faceIndex);
}

bool VoxelCell::AddPortal(uint16_t portalIndex) {
    if (mPortals.Count() >= kMaxListCount) {
        LogLine("Cell portal list is full; portal left out");
        return false;
    }
    return mPortals.Append(portalIndex);
}

// Maps each corner into the cell's own cube: centred on the cell and divided by its extent, so the
// cell becomes the unit cube. A corner rounded just past a face is pulled inside; for example a
// cell spanning x 0..10 and a corner at 10.005 give 0.5005, snapped to 0.499, so a vertex on a
// shared face counts for both neighbouring cells.
bool VoxelCell::OverlapsTriangle(const Vector3& a, const Vector3& b, const Vector3& c) const {
    const Vector3 extent = mBox.max - mBox.min;
    const Vector3 centre = mBox.min + extent * 0.5f;
    auto toCube = [&](const Vector3& v) {
        float u[3] = {(v.x - centre.x) / extent.x, (v.y - centre.y) / extent.y, (v.z - centre.z) / extent.z};
        for (float& f : u) {
            if (f > 0.5f && f < 0.5f + kSnapBand)
                f = kSnapInside;
            else if (f < -0.5f && f > -0.5f - kSnapBand)
                f = -kSnapInside;
        }
        return Vector3(u[0], u[1], u[2]);
    };
    return TriangleCubeOverlap(toCube(a), toCube(b), toCube(c)) == 0;
}

// The record is a u16 face count, the face indices, a u16 portal count and the portal indices; the
// light pair is not part of it.
bool VoxelCell::Write(std::ostream& out) const {
    ByteWriter w(out);
    w.Write(static_cast<uint16_t>(mFaces.Count()));
    w.WriteArray(mFaces.Items(), static_cast<uint64_t>(mFaces.Count()));
    w.Write(static_cast<uint16_t>(mPortals.Count()));
    w.WriteArray(mPortals.Items(), static_cast<uint64_t>(mPortals.Count()));
    return w.Ok();
}

// Each list is replaced only after its count, its byte budget and every index pass, so a failed
// read leaves the list as it was.
bool VoxelCell::Read(BoundedReader& in, uint32_t faceLimit, uint32_t portalLimit) {
    auto readList = [&in](CellIndexList& list, uint32_t limit) {
        uint16_t count = 0;
        if (!in.Read(count))
            return false;
        // An empty record leaves the list as it is.
        if (count == 0)
            return true;
        // The byte budget is checked before SetSize, so a large count in short input fails without
        // allocating.
        if (!in.Fits(count, sizeof(uint16_t)))
            return in.Fail();
        CellIndexList read;
        if (!read.SetSize(count) || !in.ReadArray(read.Items(), count))
            return in.Fail();
        for (uint16_t index : read) {
            // An index must be below the room's face or portal count passed in as the limit.
            if (index >= limit)
                return in.Fail();
        }
        list = std::move(read);
        return true;
    };
    return readList(mFaces, faceLimit) && readList(mPortals, portalLimit);
}

namespace {

// One list of a voxel cell record at at (u16 count, u16 indices), short of end: at moves past
// it. Every index is below the limit exactly when the highest is. A short list with bytes to
// spare after it is copied whole.
[[gnu::always_inline]] inline bool DecodeVoxelList(CellIndexList& list, const unsigned char*& at,
                                                   const unsigned char* end, uint32_t limit) {
    // The count is read little-endian and at moves past it before the count is checked.
    if (end - at < 2)
        return false;
    const uint16_t count = LittleEndianAt<uint16_t>(at);
    at += 2;
    if (count == 0)
        return true;
    const auto left = static_cast<uint64_t>(end - at);
    // Dividing the bytes left by two refuses a count longer than the remaining input without
    // multiplying and overflowing.
    if (count > left / sizeof(uint16_t))
        return false;
    // highest starts at -1 and is raised by the assign calls to the largest index copied, so a
    // single comparison checks the whole list.
    int32_t highest = -1;
    if (count <= CellIndexList::kInPlace && left >= CellIndexList::kInPlaceBytes)
        list.AssignInPlace(at, count, highest);
    else if (!list.AssignLittleEndian(at, count, highest))
        return false;
    at += 2 * static_cast<std::ptrdiff_t>(count);
    // Compared as 64-bit signed values so that a limit of 0 refuses every index; for example limit
    // 10 accepts indices 3 and 9 but not 10.
    return static_cast<int64_t>(highest) < static_cast<int64_t>(limit);
}

} // namespace

// Faces then portals, with at left past both lists on success.
bool VoxelCell::Decode(const unsigned char*& at, const unsigned char* end, uint32_t faceLimit,
                       uint32_t portalLimit) {
    return DecodeVoxelList(mFaces, at, end, faceLimit) && DecodeVoxelList(mPortals, at, end, portalLimit);
}

// Writes six lines: the two box corners, the two counts, then the face and the portal indices,
// each followed by a blank. The caller sets the locale; VoxelGrid::WriteText does so with
// ClassicLocale.
bool VoxelCell::WriteText(std::ostream& out) const {
    out << "MIN_POINT ";
    Vector3::Print(out, mBox.min) << '\n' << std::flush;
    out << "MAX_POINT ";
    Vector3::Print(out, mBox.max) << '\n' << std::flush;
    out << "NUM_FACE_INTERSECTIONS " << mFaces.Count() << '\n' << std::flush;
    out << "NUM_PORTAL_INTERSECTIONS " << mPortals.Count() << '\n' << std::flush;
    out << "FACE_INTERSECTIONS ";
    for (uint16_t index : mFaces)
        out << index << ' ';
    out << '\n' << std::flush;
    out << "PORTAL_INTERSECTIONS ";
    for (uint16_t index : mPortals)
        out << index << ' ';
    out << '\n' << std::flush;
    return !out.fail();
}

// Keywords are skipped, not checked, so the fields must come in the order WriteText writes them.
// Each count is limited to 0..65535, and unlike the binary reader a zero count replaces the list
// with an empty one.
bool VoxelCell::ReadText(std::istream& in, uint32_t faceLimit, uint32_t portalLimit) {
    Vector3 min;
    Vector3 max;
    uint16_t faceCount = 0;
    uint16_t portalCount = 0;
    if (!ReadTextVector(in, min) || !ReadTextVector(in, max))
        return false;
    if (!SkipKeyword(in) || !ReadTextU16(in, faceCount) || !SkipKeyword(in) || !ReadTextU16(in, portalCount))
        return false;
    // Every index takes a digit and a blank.
    BoundedReader bounds(in);
    // The check runs before either list is sized, so a count of 65535 in a short stream allocates
    // nothing.
    if (!bounds.Fits(uint64_t{faceCount} + portalCount, 2))
        return false;
    auto readList = [&in](CellIndexList& list, uint16_t count, uint32_t limit) {
        if (!SkipKeyword(in))
            return false;
        CellIndexList read;
        if (!read.SetSize(count))
            return false;
        for (uint16_t& index : read) {
            if (!ReadTextU16(in, index) || index >= limit)
                return false;
        }
        list = std::move(read);
        return true;
    };
    if (!readList(mFaces, faceCount, faceLimit) || !readList(mPortals, portalCount, portalLimit))
        return false;
    // The box is set last, so a cell whose lists fail keeps the box LayOutCells gave it.
    mBox.SetFromCorners(min, max);
    return true;
}

// Two raw u16 light indices; VoxelGrid::WriteLightPairs writes them for every cell in layout
// order.
bool VoxelCell::WriteLightPair(std::ostream& out) const {
    ByteWriter w(out);
    w.Write(mLights[0]);
    w.Write(mLights[1]);
    return w.Ok();
}

// The cell changes only when both values were read.
bool VoxelCell::ReadLightPair(BoundedReader& in) {
    uint16_t first = 0;
    uint16_t second = 0;
    if (!in.Read(first) || !in.Read(second))
        return false;
    mLights[0] = first;
    mLights[1] = second;
    return true;
}

// --- VoxelGrid -----------------------------------------------------------------------------

VoxelGrid::~VoxelGrid() {
    Clear();
}

// Zero counts are refused here; Read and ReadText take the all-zero empty grid on a path of their
// own.
bool VoxelGrid::CountsValid(int32_t x, int32_t y, int32_t z) const {
    return x >= 1 && x <= kMaxXCells && y >= 1 && y <= kMaxYCells && z >= 1 && z <= kMaxZCells;
}

bool VoxelGrid::Init(int32_t xCells, int32_t yCells, int32_t zCells, const Vector3& min, const Vector3& max) {
    // Clearing first means a refused Init leaves an empty, uninitialised grid rather than the
    // previous one.
    Clear();
    if (!CountsValid(xCells, yCells, zCells) || !Finite(min) || !Finite(max)) {
        LogLine("Grid counts or box out of range; grid left empty");
        return false;
    }
    const Vector3 extent = max - min;
    // The empty box's sentinel corners are finite, but the cells over them would not be.
    if (!Finite(extent)) {
        LogLine("Grid box has no finite extent; grid left empty");
        return false;
    }
    mXCells = xCells;
    mYCells = yCells;
    mZCells = zCells;
    mBox.SetFromCorners(min, max);
    // BuildCells grows the box by kGrowth on every side before laying out the cells.
    BuildCells();
    mInitialised = true;
    return true;
}

void VoxelGrid::Clear() {
    // Frees every cell; the box goes back to its empty state through Reset.
    mCells.reset();
    mXCells = 0;
    mYCells = 0;
    mZCells = 0;
    mCellSize = Vector3(0.0f, 0.0f, 0.0f);
    mBox.Reset();
    mInitialised = false;
}

void VoxelGrid::BuildCells() {
    const Vector3 grow(kGrowth, kGrowth, kGrowth);
    // Since lo <= min and hi >= max, adding both points leaves the box exactly lo..hi; for example
    // corners (0,0,0) and (10,4,2) become (-g,-g,-g) and (10+g, 4+g, 2+g) for growth g.
    const Vector3 lo = mBox.min - grow;
    const Vector3 hi = mBox.max + grow;
    mBox.AddPoint(lo);
    mBox.AddPoint(hi);
    LayOutCells(lo, hi);
}

void VoxelGrid::LayOutCells(const Vector3& lo, const Vector3& hi) {
    // Each cell's size is the extent divided by the count; for example lo.x = -5, hi.x = 15 and 4
    // cells give size 5 and cells over -5..0, 0..5, 5..10 and 10..15. The corners are summed step
    // by step, so the last cell's far side may differ from hi by rounding.
    mCellSize =
        Vector3((hi.x - lo.x) / static_cast<float>(mXCells), (hi.y - lo.y) / static_cast<float>(mYCells),
                (hi.z - lo.z) / static_cast<float>(mZCells));

    // One block for every cell, x-major then y then z: the order the file lists them in. Each
    // cell's members start as they are declared; the boxes are set below.
    mCells.reset(new VoxelCell[static_cast<std::size_t>(GetCellCount())]);
    VoxelCell* cell = mCells.get();
    float x = lo.x;
    for (int32_t i = 0; i < mXCells; ++i, x += mCellSize.x) {
        float y = lo.y;
        for (int32_t j = 0; j < mYCells; ++j, y += mCellSize.y) {
            float z = lo.z;
            for (int32_t k = 0; k < mZCells; ++k, z += mCellSize.z, ++cell)
                cell->mBox.SetFromCorners(Vector3(x, y, z),
                                          Vector3(x + mCellSize.x, y + mCellSize.y, z + mCellSize.z));
        }
    }
}

VoxelCell* VoxelGrid::GetCell(int32_t ix, int32_t iy, int32_t iz) const {
    // Refuses out-of-range indices and a grid without cells by returning null.
    if (ix < 0 || iy < 0 || iz < 0 || ix >= mXCells || iy >= mYCells || iz >= mZCells || !mCells)
        return nullptr;
    // z varies fastest, as in LayOutCells; for example in a 4 x 3 x 2 grid cell (1,2,1) is at (1*3
    // + 2)*2 + 1 = 11.
    return &mCells[static_cast<std::size_t>((ix * mYCells + iy) * mZCells + iz)];
}

VoxelCell* VoxelGrid::GetCellIndices(const Vector3& point, int32_t& ix, int32_t& iy, int32_t& iz) const {
    if (!mCells)
        return nullptr;
    // Offsets are taken from the grown box, and CellIndex clamps, so any point, even one far
    // outside, maps to an edge cell whenever cells exist.
    ix = CellIndex(point.x - mBox.min.x, mCellSize.x, mXCells);
    iy = CellIndex(point.y - mBox.min.y, mCellSize.y, mYCells);
    iz = CellIndex(point.z - mBox.min.z, mCellSize.z, mZCells);
    return GetCell(ix, iy, iz);
}

VoxelCell* VoxelGrid::GetCell(const Vector3& point) const {
    int32_t ix = 0;
    int32_t iy = 0;
    int32_t iz = 0;
    return GetCellIndices(point, ix, iy, iz);
}

// Gives the inclusive index range of cells under the cube of half-side radius around centre,
// clamped to the grid.
void VoxelGrid::GetCellRange(const Vector3& centre, float radius, int32_t& x0, int32_t& x1, int32_t& y0,
                             int32_t& y1, int32_t& z0, int32_t& z1) const {
    if (!mCells) {
        // With no cells the range is 0..-1, so loops from x0 to x1 run zero times.
        x0 = y0 = z0 = 0;
        x1 = y1 = z1 = -1;
        return;
    }
    const Vector3 r(radius, radius, radius);
    GetCellIndices(centre - r, x0, y0, z0);
    GetCellIndices(centre + r, x1, y1, z1);
}

// Tests every face against every cell and returns false when there are no cells, there are too
// many faces to index in 16 bits, or any face was left out; faces in flagged groups are skipped
// without counting against the result.
bool VoxelGrid::AddModelFaces(const KOBModel& model) {
    if (!mCells)
        return false;
    const uint32_t faceCount = model.GetFaceCount();
    if (faceCount == 0)
        return true;
    if (faceCount > kMaxIndexed) {
        Log() << "VoxelGrid: Model has " << faceCount
              << " faces, more than 16-bit indices reach; none indexed\n";
        Log().Emit();
        return false;
    }
    bool all = true;
    for (uint32_t i = 0; i < faceCount; ++i) {
        const ModelFace* face = model.GetFace(i);
        const FaceGroup* group =
            face->mGroupIndex == ModelFace::kNone ? nullptr : model.GetGroup(face->mGroupIndex);
        if (group != nullptr && (group->mId & kUnindexedGroupFlags) != 0)
            continue;
        if (face->mCorners[0] == nullptr || face->mCorners[1] == nullptr || face->mCorners[2] == nullptr) {
            Log() << "VoxelGrid: Face " << i << " has no corners; left out\n";
            Log().Emit();
            all = false;
            continue;
        }
        const Vector3 a = *face->mCorners[0];
        const Vector3 b = *face->mCorners[1];
        const Vector3 c = *face->mCorners[2];
        const auto index = static_cast<uint16_t>(i);
        bool taken = false;
        for (VoxelCell& cell : Cells())
            taken = cell.AddFace(a, b, c, index) || taken;
        // A face outside the grid (a stray vertex far from the room) costs only itself.
        if (!taken) {
            Log() << "VoxelGrid: Face " << i << " lies in no cell; left out\n";
            Log().Emit();
            all = false;
        }
    }
    return all;
}

// The portal's four corners are split into triangles (0,1,2) and (0,2,3); every cell overlapping
// either gets the index, and the portal records the room and that cell's indices. There is no
// duplicate check, and with no cells nothing is taken and false is returned.
bool VoxelGrid::AddPortal(SimPortal& portal, uint16_t index, const Room* room) {
    const Vector3* c = portal.mCorners;
    bool taken = false;
    for (int32_t i = 0; i < mXCells; ++i) {
        for (int32_t j = 0; j < mYCells; ++j) {
            for (int32_t k = 0; k < mZCells; ++k) {
                VoxelCell& cell = *GetCell(i, j, k);
                if (!cell.OverlapsTriangle(c[0], c[1], c[2]) && !cell.OverlapsTriangle(c[0], c[2], c[3]))
                    continue;
                if (!cell.AddPortal(index))
                    continue;
                portal.AddCell(room, i, j, k);
                taken = true;
            }
        }
    }
    return taken;
}

// Layout: three int32 counts, the grown box's corners, every cell's record in layout order, then
// one byte holding the initialised flag. An empty grid writes zero counts and no cells, which Read
// takes as an empty grid.
bool VoxelGrid::Write(std::ostream& out) const {
    ByteWriter w(out);
    w.Write(mXCells);
    w.Write(mYCells);
    w.Write(mZCells);
    WriteVector3(w, mBox.min);
    WriteVector3(w, mBox.max);
    for (const VoxelCell& cell : Cells())
        cell.Write(out);
    w.Write(static_cast<uint8_t>(mInitialised ? 1 : 0));
    return w.Ok();
}

bool VoxelGrid::Read(BoundedReader& in, uint32_t faceLimit, uint32_t portalLimit) {
    // Reading into a grid that already has cells is refused.
    if (mCells) {
        LogLine("Grid read over a grid that has cells");
        return in.Fail();
    }
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    Vector3 min;
    Vector3 max;
    if (!in.Read(x) || !in.Read(y) || !in.Read(z) || !ReadVector3(in, min) || !ReadVector3(in, max)) {
        LogLine("Grid record cut short");
        return in.Fail();
    }
    // A room without geometry stores an empty grid.
    if (x == 0 && y == 0 && z == 0) {
        uint8_t initialised = 0;
        if (!in.Read(initialised) || initialised != 0) {
            LogLine("Empty grid record is damaged");
            return in.Fail();
        }
        Clear();
        return true;
    }
    // The cell count is multiplied in 64 bits, and each cell needs at least four bytes; for
    // example a 10 x 10 x 10 grid needs 4000 bytes left.
    if (!CountsValid(x, y, z) || !Finite(min) || !Finite(max) ||
        !(min.x <= max.x && min.y <= max.y && min.z <= max.z) ||
        !in.Fits(static_cast<uint64_t>(x) * y * z, kMinCellRecord)) {
        Log() << "VoxelGrid: Grid record of " << x << " x " << y << " x " << z << " cells is out of range\n";
        Log().Emit();
        return in.Fail();
    }
    mXCells = x;
    mYCells = y;
    mZCells = z;
    // The stored box is the grown one. Laying the cells over it as it stands, rather than
    // shrinking it and growing it again through float rounding, gives exactly the build's cells.
    mBox.SetFromCorners(min, max);
    LayOutCells(min, max);
    bool ok = true;
    uint64_t available = 0;
    // Over memory the cells are decoded where they lie, into the fresh cells just laid out.
    if (const unsigned char* bytes = in.Peek(available)) {
        const unsigned char* at = bytes;
        const unsigned char* const end = bytes + available;
        for (VoxelCell& cell : Cells()) {
            ok = DecodeVoxelList(cell.mFaces, at, end, faceLimit) &&
                 DecodeVoxelList(cell.mPortals, at, end, portalLimit);
            if (!ok)
                break;
        }
        // The reader is then moved past exactly the bytes the decoder consumed.
        ok = ok && in.Skip(static_cast<uint64_t>(at - bytes));
    } else {
        for (VoxelCell& cell : Cells()) {
            ok = cell.Read(in, faceLimit, portalLimit);
            if (!ok)
                break;
        }
    }
    uint8_t initialised = 0;
    // The flag byte must be 0 or 1; any failure clears the grid, so no half-read cells remain.
    if (!ok || !in.Read(initialised) || initialised > 1) {
        LogLine("Grid cell records damaged");
        Clear();
        return in.Fail();
    }
    mInitialised = initialised != 0;
    return true;
}

bool VoxelGrid::WriteText(std::ostream& out) const {
    // The classic locale keeps the decimal point a '.' whatever the stream's locale, and the
    // previous locale is restored on return.
    ClassicLocale classic(out);
    out << "X_VOXELS " << mXCells << '\n' << std::flush;
    out << "Y_VOXELS " << mYCells << '\n' << std::flush;
    out << "Z_VOXELS " << mZCells << '\n' << std::flush;
    out << "MIN_POINT ";
    Vector3::Print(out, mBox.min) << '\n' << std::flush;
    out << "MAX_POINT ";
    Vector3::Print(out, mBox.max) << '\n' << std::flush;
    for (const VoxelCell& cell : Cells())
        cell.WriteText(out);
    out << (mInitialised ? "INITIALIZED_TRUE" : "INITIALIZED_FALSE") << '\n' << std::flush;
    return !out.fail();
}

bool VoxelGrid::ReadText(std::istream& in, uint32_t faceLimit, uint32_t portalLimit) {
    ClassicLocale classic(in);
    // Clearing first means every failure below leaves an empty, uninitialised grid.
    Clear();
    int32_t counts[3] = {0, 0, 0};
    for (int32_t& count : counts) {
        if (!SkipKeyword(in) || !(in >> count)) {
            LogLine("Grid text cut short");
            return false;
        }
    }
    Vector3 min;
    Vector3 max;
    if (!ReadTextVector(in, min) || !ReadTextVector(in, max)) {
        LogLine("Grid text box damaged");
        return false;
    }
    // Counts of 0, 0, 0 mean an empty grid with no cell text, and only the final word follows.
    const bool empty = counts[0] == 0 && counts[1] == 0 && counts[2] == 0;
    if (!empty) {
        BoundedReader bounds(in);
        if (!CountsValid(counts[0], counts[1], counts[2]) ||
            !(min.x <= max.x && min.y <= max.y && min.z <= max.z) ||
            !bounds.Fits(static_cast<uint64_t>(counts[0]) * counts[1] * counts[2], kMinCellText)) {
            LogLine("Grid text counts out of range");
            return false;
        }
        mXCells = counts[0];
        mYCells = counts[1];
        mZCells = counts[2];
        // The written box is the grown one: the cells are laid over it as it stands, not over it
        // grown by 5.0 once more.
        mBox.SetFromCorners(min, max);
        LayOutCells(min, max);
        for (VoxelCell& cell : Cells()) {
            if (!cell.ReadText(in, faceLimit, portalLimit)) {
                LogLine("Grid text cell damaged");
                Clear();
                return false;
            }
        }
    }
    std::string last;
    in >> std::setw(64) >> last;
    if (in.fail()) {
        LogLine("Grid text ends before its initialised word");
        Clear();
        return false;
    }
    // Any final word other than INITIALIZED_TRUE, and any empty grid, leaves the grid
    // uninitialised without failing the read.
    mInitialised = !empty && last == "INITIALIZED_TRUE";
    return true;
}

bool VoxelGrid::WriteLightPairs(std::ostream& out) const {
    for (const VoxelCell& cell : Cells())
        cell.WriteLightPair(out);
    return !out.fail();
}

// Needs four bytes per cell; for example 24 cells need 96 bytes.
bool VoxelGrid::ReadLightPairs(BoundedReader& in, uint32_t lightLimit) {
    const auto cells = static_cast<uint64_t>(GetCellCount());
    if (!in.Fits(cells, 2 * sizeof(uint16_t))) {
        LogLine("Light pairs cut short");
        return in.Fail();
    }
    // Decoded where the bytes lie: every pair is checked before any cell takes one.
    const unsigned char* pairs = nullptr;
    std::vector<unsigned char> scratch;
    // ReadView gives a pointer to the pairs, backed by scratch when the bytes have to be copied;
    // with zero cells nothing is read and both loops below run zero times.
    if (cells > 0 && !in.ReadView(pairs, cells * 2 * sizeof(uint16_t), scratch))
        return false;
    for (uint64_t i = 0; i < 2 * cells; ++i) {
        const uint16_t light = LittleEndianAt<uint16_t>(pairs + i * sizeof(uint16_t));
        // An index must be kNoLight or below the room's light count; the check covers every pair
        // before any cell is written, so a bad pair leaves all cells unchanged.
        if (light != VoxelCell::kNoLight && light >= lightLimit) {
            LogLine("Light pair names a light the room does not have");
            return in.Fail();
        }
    }
    const unsigned char* next = pairs;
    for (VoxelCell& cell : Cells()) {
        // Pairs are little-endian u16 values in cell layout order, first light then second.
        cell.mLights[0] = LittleEndianAt<uint16_t>(next);
        cell.mLights[1] = LittleEndianAt<uint16_t>(next + sizeof(uint16_t));
        next += 2 * sizeof(uint16_t);
    }
    return true;
}

/*
 * Tests for VoxelGrid and VoxelCell. Init lays a grid of cells over a room box grown by five units
 * on each side. AddModelFaces and AddPortal then fill each cell's 16-bit face and portal index
 * lists. The grid round-trips through a binary record (Write/Read), a text form
 * (WriteText/ReadText) and a light-pair block (ReadLightPairs/WriteLightPairs). The face lists are
 * checked against a double-precision separating-axis test. Damaged input is fed to every reader,
 * and each must return false and leave the grid without cells.
 */
#include "engine/sim/VoxelGrid.h"
#include "engine/scene/FaceGroup.h"
#include "engine/scene/KOBModel.h"
#include "engine/sim/SimPortal.h"
#include "engine/sim/SimRoom.h"
#include "foundation/BoundedReader.h"
#include "tests/sim/SimFixtures.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qvtest::ByteBuilder;
using simtest::Triangle;

// Writes the grid's binary record to a string and expects the write to succeed.
std::string Bytes(const VoxelGrid& grid) {
    std::ostringstream out(std::ios::binary);
    EXPECT_TRUE(grid.Write(out));
    return out.str();
}

// The face and portal limits are exclusive bounds on the indices a record may hold. With a limit
// of 5, index 4 reads and index 5 fails.
bool ReadBytes(VoxelGrid& grid, const std::string& bytes, uint32_t faces = VoxelGrid::kMaxIndexed,
               uint32_t portals = VoxelGrid::kMaxIndexed) {
    std::istringstream in(bytes, std::ios::binary);
    BoundedReader reader(in);
    return grid.Read(reader, faces, portals);
}

// True when any captured log line contains part as a substring.
bool LogHas(const qvtest::LogCapture& log, const std::string& part) {
    return std::any_of(log.Lines().begin(), log.Lines().end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// Separating-axis test of a triangle against the box [-h, h]^3 in double precision: the three
// box normals, the triangle's normal and the nine cross products of box and triangle edges.
bool SeparatingAxisOverlap(const std::array<std::array<double, 3>, 3>& v, double h) {
    auto sub = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::array<double, 3>{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    };
    auto cross = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                     a[0] * b[1] - a[1] * b[0]};
    };
    auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    // The edges run v0 to v1, v1 to v2 and v2 to v0, so their crosses with the unit axes give the
    // nine edge axes.
    const std::array<double, 3> edges[3] = {sub(v[1], v[0]), sub(v[2], v[1]), sub(v[0], v[2])};
    std::vector<std::array<double, 3>> axes = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, cross(edges[0], edges[1])};
    for (const auto& e : edges) {
        for (int k = 0; k < 3; ++k) {
            std::array<double, 3> unit = {0, 0, 0};
            unit[k] = 1;
            axes.push_back(cross(unit, e));
        }
    }
    for (const auto& a : axes) {
        // Parallel vectors give a zero cross product, which projects everything to zero and
        // separates nothing, so such axes are skipped.
        if (dot(a, a) < 1e-18)
            continue;
        const double p0 = dot(a, v[0]), p1 = dot(a, v[1]), p2 = dot(a, v[2]);
        // r is the half-width of the box [-h, h]^3 projected on a: h times the sum of the absolute
        // components of a.
        const double r = h * (std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(a[2]));
        // The triangle is separated on this axis when all three projections lie beyond the same
        // end of the box's projected range.
        if (std::min({p0, p1, p2}) > r || std::max({p0, p1, p2}) < -r)
            return false;
    }
    return true;
}

// The triangle in the cell's unit-cube coordinates, worked out in double.
std::array<std::array<double, 3>, 3> InCube(const Triangle& t, const BoundingBox& box) {
    std::array<std::array<double, 3>, 3> out{};
    const double mn[3] = {box.min.x, box.min.y, box.min.z};
    const double mx[3] = {box.max.x, box.max.y, box.max.z};
    for (int i = 0; i < 3; ++i) {
        const double p[3] = {t[i].x, t[i].y, t[i].z};
        for (int k = 0; k < 3; ++k)
            out[i][k] = (p[k] - (mn[k] + mx[k]) / 2) / (mx[k] - mn[k]);
    }
    return out;
}

// A grid of 3 x 2 x 4 cells of 200 units over [-5, 595] x [-5, 395] x [-5, 795].
void InitTestGrid(VoxelGrid& grid) {
    // The corners grow by 5, giving [-5, 595] along x, which is 600 / 3 = 200 units per cell.
    // Along y, 400 / 2 = 200; along z, 800 / 4 = 200.
    ASSERT_TRUE(grid.Init(3, 2, 4, Vector3(0, 0, 0), Vector3(590, 390, 790)));
}

TEST(VoxelGrid, CellsAreLaidOverTheRoomBoxGrownByFive) {
    VoxelGrid grid;
    InitTestGrid(grid);
    EXPECT_TRUE(grid.IsInitialised());
    EXPECT_EQ(grid.GetCellCount(), 24);
    EXPECT_FLOAT_EQ(grid.GetBox().min.x, -5.0f);
    EXPECT_FLOAT_EQ(grid.GetBox().max.z, 795.0f);
    EXPECT_FLOAT_EQ(grid.GetCellSize().x, 200.0f);
    EXPECT_FLOAT_EQ(grid.GetCellSize().y, 200.0f);
    // Cell (2, 1, 3) starts at -5 + 2 * 200 = 395 in x and at -5 + 3 * 200 = 595 in z. It ends at
    // -5 + 2 * 200 = 395 in y.
    const VoxelCell* cell = grid.GetCell(2, 1, 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_FLOAT_EQ(cell->mBox.min.x, 395.0f);
    EXPECT_FLOAT_EQ(cell->mBox.max.y, 395.0f);
    EXPECT_FLOAT_EQ(cell->mBox.min.z, 595.0f);
    // A fresh cell has no lights.
    EXPECT_EQ(cell->mLights[0], 0xFFFF);
    EXPECT_EQ(cell->mLights[1], 0xFFFF);

    struct Case {
        const char* what;
        Vector3 point;
        int x, y, z;
    };
    // Points outside the grid clamp to the nearest cell, and NaN falls to index 0. The grid
    // maximum gives (595 + 5) / 200 = 3 along x, which clamps to 2. 195.01 gives 200.01 / 200,
    // just over 1, so index 1. (400, 200, 300) gives 2.025, 1.025 and 1.525, so cell (2, 1, 1).
    const Case cases[] = {
        {"grid minimum", {-5, -5, -5}, 0, 0, 0},
        {"far below every axis", {-1e30f, -1e9f, -4000}, 0, 0, 0},
        {"far beyond every axis", {1e30f, 1e9f, 4000}, 2, 1, 3},
        {"grid maximum", {595, 395, 795}, 2, 1, 3},
        {"just inside the second x cell", {195.01f, 0, 0}, 1, 0, 0},
        {"inside", {400, 200, 300}, 2, 1, 1},
        {"not a number", {NAN, 200, 300}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t x = -1, y = -1, z = -1;
        // GetCellIndices returns the cell pointer and writes the three indices.
        EXPECT_EQ(grid.GetCellIndices(c.point, x, y, z), grid.GetCell(c.x, c.y, c.z));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(z, c.z);
    }

    int32_t x0, x1, y0, y1, z0, z1;
    // The range is the box of half-width 150 around the point, clamped to the grid. x 150 to 450
    // gives cells 0 to 2. y -50 to 250 gives 0 to 1. z 150 to 450 gives 0 to 2.
    grid.GetCellRange(Vector3(300, 100, 300), 150, x0, x1, y0, y1, z0, z1);
    EXPECT_EQ((std::array<int32_t, 6>{x0, x1, y0, y1, z0, z1}), (std::array<int32_t, 6>{0, 2, 0, 1, 0, 2}));
}

TEST(VoxelGrid, CountsOutOfRangeLeaveTheGridEmpty) {
    struct Case {
        int x, y, z;
        Vector3 max;
    };
    // Counts of 0 or 13 along x, 7 along y, a negative z count and an infinite corner must all
    // fail Init.
    const Case cases[] = {{0, 1, 1, {1, 1, 1}},
                          {13, 1, 1, {1, 1, 1}},
                          {1, 7, 1, {1, 1, 1}},
                          {1, 1, -2, {1, 1, 1}},
                          {1, 1, 1, {INFINITY, 1, 1}}};
    for (const Case& c : cases) {
        qvtest::LogCapture log;
        VoxelGrid grid;
        EXPECT_FALSE(grid.Init(c.x, c.y, c.z, Vector3(0, 0, 0), c.max));
        EXPECT_FALSE(grid.HasCells());
        EXPECT_FALSE(grid.IsInitialised());
        EXPECT_EQ(grid.GetCell(Vector3(0, 0, 0)), nullptr);
    }
    // The empty box, as a model without vertices leaves a room.
    qvtest::LogCapture log;
    VoxelGrid grid;
    // A default BoundingBox stands for the box of a model with no vertices.
    const BoundingBox empty;
    EXPECT_FALSE(grid.Init(1, 1, 1, empty.min, empty.max));
    EXPECT_FALSE(grid.HasCells());
    int32_t x0, x1, y0, y1, z0, z1;
    // On a grid without cells, each range comes back with its low index above its high one, so
    // loops over it run zero times.
    grid.GetCellRange(Vector3(0, 0, 0), 10, x0, x1, y0, y1, z0, z1);
    EXPECT_GT(x0, x1);
    EXPECT_GT(y0, y1);
    EXPECT_GT(z0, z1);
}

TEST(VoxelCell, TrianglesJustOutsideAFaceSnapInsideWithinAThousandth) {
    VoxelGrid grid;
    // The room box [0, 190]^3 grows to a single cell [-5, 195]^3.
    ASSERT_TRUE(grid.Init(1, 1, 1, Vector3(0, 0, 0), Vector3(190, 190, 190)));
    const VoxelCell& cell = *grid.GetCell(0, 0, 0);
    // The cell is [-5, 195]^3: 200 units, so a thousandth is 0.2.
    struct Case {
        const char* what;
        float x;
        bool overlaps;
    };
    // 195.1 lies 0.1 outside, which is 0.0005 of the size, and snaps inside. 195.4 lies 0.4
    // outside, which is 0.002 of the size, and stays out. The low face behaves the same way.
    const Case cases[] = {
        {"in the face plane", 195.0f, true},          {"0.0005 of the size outside", 195.1f, true},
        {"0.002 of the size outside", 195.4f, false}, {"0.0005 outside the low face", -5.1f, true},
        {"0.002 outside the low face", -5.4f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cell.OverlapsTriangle(Vector3(c.x, 50, 50), Vector3(c.x, 60, 50), Vector3(c.x, 50, 60)),
                  c.overlaps);
    }
}

// The grid's face lists against a separating-axis test, for triangles of three sizes anywhere
// in the grid. Pairs whose answer could turn on the 0.001 snap or on float rounding (a vertex
// within 0.003 of a cube face, or a triangle that touches the cube within 0.001) are left out.
TEST(VoxelGrid, FaceListsMatchASeparatingAxisTest) {
    VoxelGrid grid;
    InitTestGrid(grid);
    // The fixed seed makes the 1800 triangles, and so the counts checked below, the same on every
    // run.
    std::mt19937 random(1404);
    std::uniform_real_distribution<float> cx(-5, 595), cy(-5, 395), cz(-5, 795), unit(-1, 1);
    std::vector<Triangle> triangles;
    for (float size : {10.0f, 80.0f, 400.0f}) {
        for (int i = 0; i < 600; ++i) {
            const Vector3 c(cx(random), cy(random), cz(random));
            Triangle t;
            for (Vector3& v : t)
                v = Vector3(c.x + size * unit(random), c.y + size * unit(random), c.z + size * unit(random));
            triangles.push_back(t);
        }
    }
    auto model = simtest::FaceModel(triangles);
    qvtest::LogCapture log;
    grid.AddModelFaces(*model);

    int compared = 0;
    int overlapping = 0;
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 2; ++y) {
            for (int z = 0; z < 4; ++z) {
                const VoxelCell& cell = *grid.GetCell(x, y, z);
                for (size_t f = 0; f < triangles.size(); ++f) {
                    const auto v = InCube(triangles[f], cell.mBox);
                    bool nearFace = false;
                    for (const auto& p : v)
                        for (double u : p)
                            nearFace = nearFace || std::fabs(std::fabs(u) - 0.5) < 0.003;
                    // Testing against a box shrunk and a box grown by 0.001 exposes triangles that
                    // only touch the cube within the snap. Those give differing answers and are
                    // skipped.
                    const bool inner = SeparatingAxisOverlap(v, 0.499);
                    const bool outer = SeparatingAxisOverlap(v, 0.501);
                    if (nearFace || inner != outer)
                        continue;
                    ++compared;
                    overlapping += inner ? 1 : 0;
                    EXPECT_EQ(cell.HasFace(static_cast<uint16_t>(f)), inner)
                        << "face " << f << " cell " << x << ' ' << y << ' ' << z;
                }
            }
        }
    }
    // Most pairs are compared, and both answers occur often.
    EXPECT_GT(compared, 24 * 1800 * 9 / 10);
    EXPECT_GT(overlapping, 2000);
    EXPECT_GT(compared - overlapping, 20000);
    // Each face is listed once per cell.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 4; ++z) {
                std::vector<uint16_t> list(grid.GetCell(x, y, z)->mFaces.begin(),
                                           grid.GetCell(x, y, z)->mFaces.end());
                std::sort(list.begin(), list.end());
                // After sorting, any duplicate index sits next to its twin, so adjacent_find
                // reaching the end means no face is listed twice.
                EXPECT_EQ(std::adjacent_find(list.begin(), list.end()), list.end());
            }
}

TEST(VoxelGrid, FlaggedGroupsAndFacesInNoCellAreLeftOutAndTheRestIndexed) {
    // Face 1 lies far outside the grid; faces 2 to 4 are in groups flagged 0x04, 0x08 and 0x0C,
    // face 5 in a group of another flag.
    const Triangle inside = simtest::Flat(10, 10, 50, 10, 10, 50, 20);
    std::vector<Triangle> triangles = {
        inside, simtest::Flat(5000, 5000, 5050, 5000, 5000, 5050, 20), inside, inside, inside, inside,
        inside};
    auto model = simtest::FaceModel(triangles);
    ASSERT_TRUE(model->SetGroupCount(4));
    const uint32_t flags[4] = {0x04, 0x08, 0x0C, 0x01};
    for (uint32_t g = 0; g < 4; ++g) {
        model->GetGroup(g)->mId = flags[g];
        // Faces 2 to 5 take groups 0 to 3, so faces 2, 3 and 4 carry the flags 0x04, 0x08 and
        // 0x0C, and face 5 carries 0x01.
        model->GetFace(g + 2)->mGroupIndex = static_cast<uint16_t>(g);
    }
    VoxelGrid grid;
    InitTestGrid(grid);
    qvtest::LogCapture log;
    // AddModelFaces returns false because face 1 falls in no cell. The remaining faces are still
    // indexed.
    EXPECT_FALSE(grid.AddModelFaces(*model));
    EXPECT_TRUE(LogHas(log, "VoxelGrid: Face 1 lies in no cell; left out"));
    const VoxelCell& cell = *grid.GetCell(0, 0, 0);
    // Only faces 0, 5 and 6 reach the cell: the groups flagged 0x04, 0x08 and 0x0C are dropped.
    EXPECT_EQ(std::vector<uint16_t>(cell.mFaces.begin(), cell.mFaces.end()),
              (std::vector<uint16_t>{0, 5, 6}));

    // Offering a listed face again does not list it twice.
    VoxelCell& first = *grid.GetCell(0, 0, 0);
    // Adding a face that is already listed still reports success, but the count stays at 3.
    EXPECT_TRUE(first.AddFace(inside[0], inside[1], inside[2], 0));
    EXPECT_EQ(first.mFaces.Count(), 3);
}

TEST(VoxelGrid, FullListsAndTooManyFacesAreRefusedNotWrapped) {
    VoxelGrid grid;
    InitTestGrid(grid);
    VoxelCell& cell = *grid.GetCell(0, 0, 0);
    // Both lists are filled to kMaxListCount, which the count checks below show is 0xFFFF.
    ASSERT_TRUE(cell.mFaces.SetSize(VoxelCell::kMaxListCount));
    ASSERT_TRUE(cell.mPortals.SetSize(VoxelCell::kMaxListCount));
    for (int32_t i = 0; i < VoxelCell::kMaxListCount; ++i)
        cell.mFaces[i] = static_cast<uint16_t>(i);
    qvtest::LogCapture log;
    const Triangle t = simtest::Flat(10, 10, 50, 10, 10, 50, 20);
    EXPECT_FALSE(cell.AddFace(t[0], t[1], t[2], 0xFFFF));
    EXPECT_FALSE(cell.AddPortal(7));
    EXPECT_EQ(cell.mFaces.Count(), 0xFFFF);
    EXPECT_EQ(cell.mPortals.Count(), 0xFFFF);
    EXPECT_TRUE(LogHas(log, "Cell face list is full"));
    EXPECT_TRUE(LogHas(log, "Cell portal list is full"));
    // The full lists still write their true counts.
    const std::string bytes = Bytes(grid);
    // The first cell's face count follows 12 bytes of counts and 24 bytes of box, so it sits at
    // bytes 36 and 37, low byte first.
    EXPECT_EQ(static_cast<uint8_t>(bytes[36]) | static_cast<uint8_t>(bytes[37]) << 8, 0xFFFF);

    KOBModel big;
    // One face more than 16-bit indices can name makes AddModelFaces refuse the whole model, so no
    // cell gets any face.
    ASSERT_TRUE(big.SetFaceCount(VoxelGrid::kMaxIndexed + 1));
    VoxelGrid other;
    InitTestGrid(other);
    EXPECT_FALSE(other.AddModelFaces(big));
    EXPECT_TRUE(LogHas(log, "more than 16-bit indices reach"));
    EXPECT_EQ(other.GetCell(0, 0, 0)->mFaces.Count(), 0);
}

TEST(VoxelGrid, APortalOnTheFaceBetweenTwoCellsIsListedInBoth) {
    VoxelGrid grid;
    InitTestGrid(grid);
    SimRoom room;
    SimPortal portal;
    portal.mFirstRoom = &room;
    // The plane x = 195 is the face between cells x 0 and x 1; the quad covers the common face
    // of (0, 0, 0) and (1, 0, 0) only.
    portal.mCorners[0] = Vector3(195, 20, 20);
    portal.mCorners[1] = Vector3(195, 180, 20);
    portal.mCorners[2] = Vector3(195, 180, 180);
    portal.mCorners[3] = Vector3(195, 20, 180);
    // Portal index 3 goes into the portal list of every cell the quad overlaps. The cells are
    // recorded on the side of the room passed in, which is mFirstRoom.
    EXPECT_TRUE(grid.AddPortal(portal, 3, &room));
    std::vector<std::array<int32_t, 3>> cells;
    for (const PortalCell& c : portal.mFirstCells)
        cells.push_back({c.i, c.j, c.k});
    EXPECT_EQ(cells, (std::vector<std::array<int32_t, 3>>{{0, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(grid.GetCell(0, 0, 0)->mPortals.Count(), 1);
    EXPECT_EQ(grid.GetCell(1, 0, 0)->mPortals[0], 3);
    EXPECT_EQ(portal.mSecondCells.Count(), 0);

    SimPortal away;
    away.mFirstRoom = &room;
    for (Vector3& c : away.mCorners)
        c = Vector3(9000, 9000, 9000);
    // A portal that overlaps no cell is refused and records no cells.
    EXPECT_FALSE(grid.AddPortal(away, 4, &room));
    EXPECT_EQ(away.mFirstCells.Count(), 0);
}

// A grid with faces and portals in several cells, as a room builds it.
void FillTestGrid(VoxelGrid& grid) {
    InitTestGrid(grid);
    // Three faces and one portal, at index 1, so reads of this grid pass limits of 3 faces and 2
    // portals.
    const std::vector<Triangle> triangles = {simtest::Flat(0, 0, 590, 0, 0, 790, 0),
                                             simtest::Flat(590, 0, 590, 790, 0, 790, 0),
                                             simtest::Flat(100, 100, 300, 100, 100, 300, 250)};
    auto model = simtest::FaceModel(triangles);
    ASSERT_TRUE(grid.AddModelFaces(*model));
    SimRoom room;
    SimPortal portal;
    portal.mFirstRoom = &room;
    portal.mCorners[0] = Vector3(300, 0, 790);
    portal.mCorners[1] = Vector3(300, 380, 790);
    portal.mCorners[2] = Vector3(500, 380, 790);
    portal.mCorners[3] = Vector3(500, 0, 790);
    ASSERT_TRUE(grid.AddPortal(portal, 1, &room));
}

TEST(VoxelGrid, TheCacheRecordReadsBackToTheSameGridAndWritesTheSameBytes) {
    VoxelGrid grid;
    FillTestGrid(grid);
    const std::string bytes = Bytes(grid);
    // Counts, the grown box, then the cells, then the initialised byte.
    const std::string head = ByteBuilder().I32(3).I32(2).I32(4).F32s({-5, -5, -5, 595, 395, 795}).Str();
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    // The record ends with a single initialised byte of 1.
    EXPECT_EQ(bytes.back(), '\1');

    VoxelGrid back;
    ASSERT_TRUE(ReadBytes(back, bytes, 3, 2));
    EXPECT_TRUE(back.IsInitialised());
    EXPECT_EQ(back.GetXCells(), 3);
    EXPECT_EQ(back.GetZCells(), 4);
    EXPECT_EQ(back.GetBox().min.x, grid.GetBox().min.x);
    EXPECT_EQ(back.GetBox().max.z, grid.GetBox().max.z);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 4; ++z) {
                const VoxelCell& a = *grid.GetCell(x, y, z);
                const VoxelCell& b = *back.GetCell(x, y, z);
                EXPECT_EQ(std::vector<uint16_t>(a.mFaces.begin(), a.mFaces.end()),
                          std::vector<uint16_t>(b.mFaces.begin(), b.mFaces.end()));
                EXPECT_EQ(std::vector<uint16_t>(a.mPortals.begin(), a.mPortals.end()),
                          std::vector<uint16_t>(b.mPortals.begin(), b.mPortals.end()));
                EXPECT_EQ(a.mBox.min.x, b.mBox.min.x);
                EXPECT_EQ(a.mBox.max.y, b.mBox.max.y);
                EXPECT_EQ(a.mBox.max.z, b.mBox.max.z);
            }
    // Writing the grid that was read back gives the same bytes.
    EXPECT_EQ(Bytes(back), bytes);

    // A room without geometry writes an empty grid, which reads back empty.
    VoxelGrid empty;
    const std::string none = Bytes(empty);
    // An empty grid writes 12 bytes of counts, 24 bytes of box and the initialised byte, with no
    // cells.
    EXPECT_EQ(none.size(), 12u + 24u + 1u);
    VoxelGrid emptyBack;
    ASSERT_TRUE(ReadBytes(emptyBack, none));
    EXPECT_FALSE(emptyBack.HasCells());
    EXPECT_FALSE(emptyBack.IsInitialised());
    EXPECT_EQ(Bytes(emptyBack), none);
}

TEST(VoxelGrid, DamagedCacheRecordsFailCleanlyAndLeaveTheGridEmpty) {
    // Each cell is a 16-bit face count, at most two face indices, a zero portal count, and then
    // the final initialised byte. A face count of 0xFFFF therefore promises more indices than the
    // record holds.
    auto record = [](int32_t x, int32_t y, int32_t z, uint32_t faceCount, uint32_t face, uint32_t init) {
        ByteBuilder b;
        b.I32(x).I32(y).I32(z).F32s({-5, -5, -5, 195, 195, 195});
        for (int i = 0; i < x * y * z; ++i) {
            b.U16(faceCount);
            for (uint32_t f = 0; f < std::min<uint32_t>(faceCount, 2); ++f)
                b.U16(face);
            b.U16(0);
        }
        return b.U8(init).Str();
    };
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t faceLimit;
        bool ok;
    };
    // The five zero bytes after the box are one cell's face count, its portal count and the
    // initialised byte.
    const std::string nanBox =
        ByteBuilder().I32(1).I32(1).I32(1).F32s({NAN, -5, -5, 195, 195, 195}).Fill(5, 0).Str();
    const std::string inverted =
        ByteBuilder().I32(1).I32(1).I32(1).F32s({195, -5, -5, -5, 195, 195}).Fill(5, 0).Str();
    const Case cases[] = {
        {"good control", record(1, 1, 1, 1, 4, 1), 5, true},
        {"face index at the limit", record(1, 1, 1, 1, 5, 1), 5, false},
        {"13 cells along x", record(13, 1, 1, 0, 0, 1), 5, false},
        {"7 cells along y", record(1, 7, 1, 0, 0, 1), 5, false},
        {"a negative count", record(-1, 1, 1, 0, 0, 1), 5, false},
        {"one count zero", record(2, 0, 2, 0, 0, 1), 5, false},
        {"face count beyond the bytes", record(1, 1, 1, 0xFFFF, 1, 1), 5, false},
        {"initialised byte 2", record(1, 1, 1, 0, 0, 2), 5, false},
        {"empty grid said to be initialised", record(0, 0, 0, 0, 0, 1), 5, false},
        {"box not a number", nanBox, 5, false},
        {"box inside out", inverted, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::LogCapture log;
        VoxelGrid grid;
        EXPECT_EQ(ReadBytes(grid, c.bytes, c.faceLimit, 1), c.ok);
        EXPECT_EQ(grid.HasCells(), c.ok);
        EXPECT_EQ(grid.IsInitialised(), c.ok);
    }

    // Every cut of a real record fails, and the grid stays empty.
    VoxelGrid source;
    FillTestGrid(source);
    const std::string bytes = Bytes(source);
    // Every proper prefix of a good record, including the empty one, must fail.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        qvtest::LogCapture log;
        VoxelGrid grid;
        ASSERT_FALSE(ReadBytes(grid, bytes.substr(0, cut), 3, 2)) << cut;
        EXPECT_FALSE(grid.HasCells());
    }
    // Flipped bytes either fail or give a grid whose every index is in range.
    std::mt19937 random(97);
    for (int i = 0; i < 500; ++i) {
        std::string damaged = bytes;
        // XOR with a value from 1 to 255 always changes the chosen byte.
        damaged[random() % damaged.size()] ^= static_cast<char>(1 + random() % 255);
        qvtest::LogCapture log;
        VoxelGrid grid;
        if (!ReadBytes(grid, damaged, 3, 2)) {
            EXPECT_FALSE(grid.HasCells());
            continue;
        }
        for (int x = 0; x < grid.GetXCells(); ++x)
            for (int y = 0; y < grid.GetYCells(); ++y)
                for (int z = 0; z < grid.GetZCells(); ++z) {
                    for (uint16_t f : grid.GetCell(x, y, z)->mFaces)
                        EXPECT_LT(f, 3);
                    for (uint16_t p : grid.GetCell(x, y, z)->mPortals)
                        EXPECT_LT(p, 2);
                }
    }
    // A read over a grid that has cells is refused.
    qvtest::LogCapture log;
    // Read refuses a grid that already has cells, even when the record is good.
    EXPECT_FALSE(ReadBytes(source, bytes, 3, 2));
}

TEST(VoxelGrid, TheTextFormReadsBackWithoutGrowingTheBoxAgain) {
    VoxelGrid grid;
    FillTestGrid(grid);
    std::ostringstream out;
    // The stream uses a comma-decimal locale on both the write and the read, and the text read
    // back must still rebuild identical bytes.
    out.imbue(qvtest::CommaDecimalLocale());
    ASSERT_TRUE(grid.WriteText(out));
    const std::string text = out.str();
    // The text gives the counts and the grid box, then for each cell its box, two counts and the
    // two index lists.
    EXPECT_EQ(
        text.rfind("X_VOXELS 3\nY_VOXELS 2\nZ_VOXELS 4\nMIN_POINT <-5, -5, -5>\nMAX_POINT <595, 395, 795>\n"
                   "MIN_POINT <-5, -5, -5>\nMAX_POINT <195, 195, 195>\nNUM_FACE_INTERSECTIONS 1\n"
                   "NUM_PORTAL_INTERSECTIONS 0\nFACE_INTERSECTIONS 0 \nPORTAL_INTERSECTIONS \n",
                   0),
        0u);
    EXPECT_EQ(text.substr(text.size() - 17), "INITIALIZED_TRUE\n");

    std::istringstream in(text);
    in.imbue(qvtest::CommaDecimalLocale());
    VoxelGrid back;
    // ReadText takes the box as written: min.x stays -5 rather than being grown to -10.
    ASSERT_TRUE(back.ReadText(in, 3, 2));
    EXPECT_TRUE(back.IsInitialised());
    EXPECT_EQ(back.GetBox().min.x, -5.0f);
    EXPECT_EQ(back.GetBox().max.y, 395.0f);
    EXPECT_EQ(back.GetCellSize().x, 200.0f);
    EXPECT_EQ(Bytes(back), Bytes(grid));

    // Damaged text fails cleanly: every cut short of the last word, an index out of range, a
    // count out of range.
    for (size_t cut = 0; cut + 17 < text.size(); cut += 7) {
        qvtest::LogCapture log;
        std::istringstream part(text.substr(0, cut));
        VoxelGrid grid;
        EXPECT_FALSE(grid.ReadText(part, 3, 2)) << cut;
        EXPECT_FALSE(grid.HasCells());
    }
    std::string badIndex = text;
    // Face index 9 is beyond the limit of 3.
    badIndex.replace(badIndex.find("FACE_INTERSECTIONS 0 "), 21, "FACE_INTERSECTIONS 9 ");
    std::string badCount = text;
    // The first ten characters, "X_VOXELS 3", become "X_VOXELS 99", a count out of range.
    badCount.replace(0, 10, "X_VOXELS 99");
    for (const std::string& bad : {badIndex, badCount}) {
        qvtest::LogCapture log;
        std::istringstream part(bad);
        VoxelGrid grid;
        EXPECT_FALSE(grid.ReadText(part, 3, 2));
        EXPECT_FALSE(grid.HasCells());
    }
}

TEST(VoxelGrid, LightPairsAreFourBytesACellAndAreCheckedBeforeTheyAreTaken) {
    VoxelGrid grid;
    InitTestGrid(grid);
    ByteBuilder pairs;
    // Each cell gets two 16-bit lights, i % 3 and then 2 or 0xFFFF, giving 24 * 4 = 96 bytes.
    for (int i = 0; i < 24; ++i)
        pairs.U16(i % 3).U16(i % 2 ? 0xFFFF : 2);
    {
        std::istringstream in(pairs.Str(), std::ios::binary);
        BoundedReader reader(in);
        ASSERT_TRUE(grid.ReadLightPairs(reader, 3));
    }
    // Cells in x, y, z order: cell (0, 1, 2) is the seventh.
    EXPECT_EQ(grid.GetCell(0, 1, 2)->mLights[0], 0);
    EXPECT_EQ(grid.GetCell(0, 1, 2)->mLights[1], 2);
    // Cell (0, 1, 3) is index 7, which is odd, so its second light is 0xFFFF.
    EXPECT_EQ(grid.GetCell(0, 1, 3)->mLights[1], 0xFFFF);
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(grid.WriteLightPairs(out));
    EXPECT_EQ(out.str(), pairs.Str());

    // The first stream stops at 95 bytes, partway into the last pair. The second ends with a light
    // of 3, which the limit of 3 excludes.
    const std::string bad[] = {pairs.Str().substr(0, 95),
                               ByteBuilder().Raw(pairs.Str().substr(0, 92)).U16(3).U16(0).Str()};
    for (const std::string& bytes : bad) {
        qvtest::LogCapture log;
        VoxelGrid other;
        InitTestGrid(other);
        std::istringstream in(bytes, std::ios::binary);
        BoundedReader reader(in);
        EXPECT_FALSE(other.ReadLightPairs(reader, 3));
        // A refused block leaves even the first cell's lights unchanged, so no pair is taken
        // before the whole block passes.
        EXPECT_EQ(other.GetCell(0, 0, 0)->mLights[0], 0xFFFF);
    }
}

} // namespace

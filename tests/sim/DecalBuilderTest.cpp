#include "engine/sim/DecalBuilder.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelFace.h"
#include "engine/scene/ModelManager.h"
#include "engine/scene/ModelMesh.h"
#include "engine/sim/VoxelGrid.h"
#include "foundation/Colour.h"
#include "tests/support/LogCapture.h"
#include "tests/support/VectorNear.h"
#include "tests/support/render/FakeSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Double-precision geometry for the reference computations, independent of the engine's maths.
struct D3 {
    double x = 0, y = 0, z = 0;
};
D3 operator+(D3 a, D3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
D3 operator-(D3 a, D3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3 operator*(D3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(D3 a, D3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
D3 Cross(D3 a, D3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(D3 a) {
    return std::sqrt(Dot(a, a));
}
D3 UnitOf(D3 a) {
    return a * (1.0 / Length(a));
}
D3 ToD(const Vector3& v) {
    return {v.x, v.y, v.z};
}
Vector3 ToF(D3 v) {
    return Vector3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

using DTriangle = std::array<D3, 3>;
using Polygon = std::vector<D3>;

// A plane n·p + d >= 0 on its inner side.
struct DPlane {
    D3 n;
    double d;
    double Eval(D3 p) const { return Dot(n, p) + d; }
};

// The plane through p with normal n, turned so that inner lies on its inner side.
DPlane Facing(D3 n, D3 p, D3 inner) {
    DPlane plane{UnitOf(n), 0.0};
    plane.d = -Dot(plane.n, p);
    if (plane.Eval(inner) < 0) {
        plane.n = plane.n * -1.0;
        plane.d = -plane.d;
    }
    return plane;
}

// Sutherland–Hodgman: the part of the polygon on the inner side of every plane.
Polygon Clip(Polygon polygon, const std::vector<DPlane>& planes) {
    for (const DPlane& plane : planes) {
        Polygon out;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const D3 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            const double da = plane.Eval(a), db = plane.Eval(b);
            if (da >= 0)
                out.push_back(a);
            if ((da >= 0) != (db >= 0))
                out.push_back(a + (b - a) * (da / (da - db)));
        }
        polygon = out;
    }
    return polygon;
}

double Area(const Polygon& polygon) {
    D3 sum;
    for (size_t i = 0; i < polygon.size(); ++i)
        sum = sum + Cross(polygon[i], polygon[(i + 1) % polygon.size()]);
    return 0.5 * Length(sum);
}

// The inward planes of a quad projected along a direction to a depth, built from scratch.
std::vector<DPlane> QuadVolume(const std::array<D3, 4>& c, D3 direction, double depth) {
    const D3 centre = (c[0] + c[1] + c[2] + c[3]) * 0.25;
    const D3 inner = centre + direction * (depth * 0.5);
    std::vector<DPlane> planes;
    for (int i = 0; i < 4; ++i)
        planes.push_back(Facing(Cross(c[(i + 1) % 4] - c[i], direction), c[i], inner));
    const D3 quadNormal = Cross(c[1] - c[0], c[2] - c[0]);
    planes.push_back(Facing(quadNormal, c[0], inner));
    planes.push_back(Facing(quadNormal, c[0] + direction * depth, inner));
    return planes;
}

// Moves the point by the lift toward the target.
D3 LiftToward(D3 p, D3 target, double lift) {
    return p + UnitOf(target - p) * lift;
}

// A model of one part holding the triangles with the given planes.
std::unique_ptr<LitModel> TriangleModel(const std::vector<DTriangle>& triangles,
                                        const std::vector<DPlane>& planes) {
    auto model = std::make_unique<LitModel>();
    auto part = std::make_unique<ModelMesh>();
    const int32_t n = static_cast<int32_t>(triangles.size());
    model->mVertexRecords.SetSize(3 * n);
    part->mModelIndices.SetSize(3 * n);
    part->mPartIndices.SetSize(3 * n);
    part->mPlanes.SetSize(n);
    for (int32_t t = 0; t < n; ++t) {
        for (int32_t j = 0; j < 3; ++j) {
            model->mVertexRecords[3 * t + j].mPosition =
                ToF(triangles[static_cast<size_t>(t)][static_cast<size_t>(j)]);
            part->mModelIndices[3 * t + j] = static_cast<uint16_t>(3 * t + j);
        }
        const DPlane& p = planes[static_cast<size_t>(t)];
        part->mPlanes[t] = Plane(ToF(p.n), static_cast<float>(p.d));
    }
    part->mTriangleCount = static_cast<uint32_t>(n);
    model->AddPart(std::move(part));
    return model;
}

// The face plane of a triangle, facing the side that `toward` points to.
DPlane FacePlane(const DTriangle& t, D3 toward) {
    DPlane plane = Facing(Cross(t[1] - t[0], t[2] - t[0]), t[0], t[0] + toward);
    return plane;
}

// Corners, positions and texture coordinates of a built decal model.
struct Piece {
    D3 corner[3];
    double u[3];
    double v[3];
};

std::vector<Piece> Pieces(const LitModel& model) {
    std::vector<Piece> pieces;
    EXPECT_EQ(model.GetPartCount(), 1u);
    const ModelMesh& part = *model.GetPart(0);
    EXPECT_EQ(part.mLayerCount, 1u);
    EXPECT_EQ(model.mVertexRecords.Count(), static_cast<int32_t>(3 * part.mTriangleCount));
    for (uint32_t t = 0; t < part.mTriangleCount; ++t) {
        Piece piece;
        for (int j = 0; j < 3; ++j) {
            const int32_t k = static_cast<int32_t>(3 * t) + j;
            EXPECT_EQ(part.mModelIndices[k], k);
            EXPECT_EQ(part.mPartIndices[k], k);
            const Colour& colour = part.mColours[k];
            EXPECT_EQ(colour.r, 1.0f);
            EXPECT_EQ(colour.g, 1.0f);
            EXPECT_EQ(colour.b, 1.0f);
            EXPECT_EQ(colour.a, 1.0f);
            piece.corner[j] = ToD(model.mVertexRecords[k].mPosition);
            piece.u[j] = part.mTexCoords[k].u;
            piece.v[j] = part.mTexCoords[k].v;
        }
        pieces.push_back(piece);
    }
    return pieces;
}

double PiecesArea(const std::vector<Piece>& pieces) {
    double area = 0;
    for (const Piece& p : pieces)
        area += 0.5 * Length(Cross(p.corner[1] - p.corner[0], p.corner[2] - p.corner[0]));
    return area;
}

// The pieces cover the reference polygon: same area, every corner of the polygon is a corner of a
// piece, and every corner of a piece lies within the reference volume.
void ExpectPiecesCover(const std::vector<Piece>& pieces, const Polygon& reference,
                       const std::vector<DPlane>& volume, double tolerance) {
    ASSERT_GE(reference.size(), 3u);
    EXPECT_NEAR(PiecesArea(pieces), Area(reference), tolerance * Area(reference) * 0.01 + tolerance);
    for (const D3& corner : reference) {
        double nearest = 1e30;
        for (const Piece& p : pieces)
            for (const D3& q : p.corner)
                nearest = std::min(nearest, Length(q - corner));
        EXPECT_LT(nearest, tolerance) << "polygon corner " << corner.x << " " << corner.y << " " << corner.z;
    }
    for (const Piece& p : pieces)
        for (const D3& q : p.corner)
            for (const DPlane& plane : volume)
                EXPECT_GT(plane.Eval(q), -tolerance);
}

const std::array<D3, 4> kQuad = {D3{-100, -100, 50}, D3{100, -100, 50}, D3{100, 100, 50}, D3{-100, 100, 50}};
const D3 kDown{0, 0, -1};
constexpr double kDepth = 100;
constexpr double kLift = 5;

std::unique_ptr<LitModel> Project(DecalBuilder& builder, const LitModel& model,
                                  const std::array<D3, 4>& quad = kQuad, D3 direction = kDown,
                                  double depth = kDepth) {
    return builder.ProjectOntoModel(model, ToF(quad[0]), ToF(quad[1]), ToF(quad[2]), ToF(quad[3]),
                                    ToF(direction), static_cast<float>(depth));
}

} // namespace

// A face well inside the projection comes back whole: one triangle, each corner moved 5 toward
// the quad's centre, with u and v read off the quad's sides.
TEST(DecalBuilder, AFaceInsideTheProjectionComesBackWholeLiftedTowardTheProjector) {
    const DTriangle face = {D3{0, 0, 0}, D3{0, 10, 0}, D3{10, 0, 0}};
    auto model = TriangleModel({face}, {FacePlane(face, D3{0, 0, 1})});
    DecalBuilder builder;
    auto decal = Project(builder, *model);
    ASSERT_NE(decal, nullptr);
    const std::vector<Piece> pieces = Pieces(*decal);
    ASSERT_EQ(pieces.size(), 1u);
    const D3 projector{0, 0, 50};
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        const D3 expected = LiftToward(face[static_cast<size_t>(j)], projector, kLift);
        EXPECT_NEAR(Length(pieces[0].corner[j] - expected), 0.0, 1e-4);
        EXPECT_NEAR(Length(pieces[0].corner[j] - face[static_cast<size_t>(j)]), kLift, 1e-4);
        // u runs along x and v along y from the corner at (-100, -100), over 200 each, read off
        // the lifted point.
        EXPECT_NEAR(pieces[0].u[j], (expected.x + 100) / 200, 1e-6);
        EXPECT_NEAR(pieces[0].v[j], (expected.y + 100) / 200, 1e-6);
    }
    // The piece's plane faces the way the face does.
    const ModelMesh& part = *decal->GetPart(0);
    ASSERT_EQ(part.mPlanes.Count(), 1);
    EXPECT_GT(part.mPlanes[0].normal.z, 0.99f);
    EXPECT_NE(part.mBuilt, 0);
}

// Faces larger than the quad, tilted and random, are cut to the quad's sides: the pieces cover
// exactly what a Sutherland–Hodgman clip of the lifted face against the projection volume leaves,
// u and v stay within [0, 1], and every piece keeps the face's winding.
TEST(DecalBuilder, ThePiecesOfALargerFaceEndAtTheQuadsSides) {
    std::mt19937 random(1403);
    std::uniform_real_distribution<double> spread(-400, 400);
    std::uniform_real_distribution<double> height(-40, 40);
    const D3 projector{0, 0, 50};
    const std::vector<DPlane> volume = QuadVolume(kQuad, kDown, kDepth);
    int clipped = 0;
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        DTriangle face;
        for (D3& corner : face)
            corner = D3{spread(random), spread(random), height(random)};
        const D3 normal = Cross(face[1] - face[0], face[2] - face[0]);
        // Faces nearly edge-on to the projector are left to the facing test below.
        if (Length(normal) < 1e3 || std::fabs(normal.z) < 0.3 * Length(normal))
            continue;
        auto model = TriangleModel({face}, {FacePlane(face, D3{0, 0, 1})});
        DecalBuilder builder;
        auto decal = Project(builder, *model);

        DTriangle lifted;
        for (size_t j = 0; j < 3; ++j)
            lifted[j] = LiftToward(face[j], projector, kLift);
        const Polygon reference = Clip(Polygon(lifted.begin(), lifted.end()), volume);
        if (reference.size() < 3 || Area(reference) < 1.0) {
            // Slivers at a corner are too small to compare; an empty clip must give no model.
            if (reference.empty()) {
                EXPECT_EQ(decal, nullptr);
            }
            continue;
        }
        ASSERT_NE(decal, nullptr);
        const std::vector<Piece> pieces = Pieces(*decal);
        ExpectPiecesCover(pieces, reference, volume, 1e-2);
        const D3 liftedNormal = Cross(lifted[1] - lifted[0], lifted[2] - lifted[0]);
        for (const Piece& p : pieces) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_GE(p.u[j], -1e-5);
                EXPECT_LE(p.u[j], 1 + 1e-5);
                EXPECT_GE(p.v[j], -1e-5);
                EXPECT_LE(p.v[j], 1 + 1e-5);
                // u and v name the point's place on the quad, so pieces meeting a side reach
                // exactly 0 or 1 there.
                EXPECT_NEAR(p.u[j], (p.corner[j].x + 100) / 200, 1e-4);
                EXPECT_NEAR(p.v[j], (p.corner[j].y + 100) / 200, 1e-4);
            }
            const D3 pieceNormal = Cross(p.corner[1] - p.corner[0], p.corner[2] - p.corner[0]);
            if (Length(pieceNormal) > 1e-3) {
                EXPECT_GT(Dot(pieceNormal, liftedNormal), 0);
            }
        }
        ++clipped;
    }
    EXPECT_GT(clipped, 50);
}

TEST(DecalBuilder, FacesTurnedAwayOrEdgeOnAndQuadsReachingNothingGiveNoDecal) {
    DecalBuilder builder;
    const DTriangle face = {D3{0, 0, 0}, D3{0, 10, 0}, D3{10, 0, 0}};
    // Facing away from the projector (n·direction > 0), and edge-on (n·direction = 0).
    EXPECT_EQ(Project(builder, *TriangleModel({face}, {FacePlane(face, D3{0, 0, -1})})), nullptr);
    const DTriangle edgeOn = {D3{0, 0, 0}, D3{0, 10, 0}, D3{0, 0, -10}};
    EXPECT_EQ(Project(builder, *TriangleModel({edgeOn}, {FacePlane(edgeOn, D3{1, 0, 0})})), nullptr);
    // Beside the quad, behind the projector, and beyond the depth.
    const DTriangle beside = {D3{300, 0, 0}, D3{300, 10, 0}, D3{310, 0, 0}};
    const DTriangle behind = {D3{0, 0, 60}, D3{0, 10, 60}, D3{10, 0, 60}};
    const DTriangle beyond = {D3{0, 0, -60}, D3{0, 10, -60}, D3{10, 0, -60}};
    for (const DTriangle& t : {beside, behind, beyond})
        EXPECT_EQ(Project(builder, *TriangleModel({t}, {FacePlane(t, D3{0, 0, 1})})), nullptr);
    EXPECT_EQ(builder.GetTriangleCount(), 0);
    // The control: the same face facing the projector.
    EXPECT_NE(Project(builder, *TriangleModel({face}, {FacePlane(face, D3{0, 0, 1})})), nullptr);
    EXPECT_EQ(builder.GetTriangleCount(), 1);
}

// A quad with a side of no length has no texture axis along it: it gives no decal instead of
// coordinates divided by zero.
TEST(DecalBuilder, AQuadWithASideOfNoLengthGivesNoDecal) {
    DecalBuilder builder;
    const DTriangle face = {D3{0, 0, 0}, D3{0, 10, 0}, D3{10, 0, 0}};
    auto model = TriangleModel({face}, {FacePlane(face, D3{0, 0, 1})});
    const std::array<D3, 4> noWidth = {kQuad[0], kQuad[0], kQuad[2], kQuad[3]};
    const std::array<D3, 4> noHeight = {kQuad[0], kQuad[1], kQuad[2], kQuad[0]};
    EXPECT_EQ(Project(builder, *model, noWidth), nullptr);
    EXPECT_EQ(Project(builder, *model, noHeight), nullptr);
    EXPECT_NE(Project(builder, *model), nullptr);
}

// A sphere leaves a square of half size sqrt(r² - distance²) on each face plane it reaches, cut to
// the face: a floor orients it by x, a wall by y.
TEST(DecalBuilder, ASphereLeavesASquareOrientedByTheFacesSlope) {
    struct Case {
        const char* what;
        DTriangle face;
        D3 normal;
        D3 centre;
        D3 expectedU; // the direction from corner 0 to corner 1 of the square
    };
    const Case cases[] = {
        {"floor",
         {D3{-200, 0, -200}, D3{400, 0, -200}, D3{-200, 0, 400}},
         D3{0, 1, 0},
         D3{0, 30, 0},
         D3{1, 0, 0}},
        {"wall",
         {D3{-200, -200, 0}, D3{-200, 400, 0}, D3{400, -200, 0}},
         D3{0, 0, 1},
         D3{0, 0, 30},
         D3{0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecalBuilder builder;
        auto model = TriangleModel({c.face}, {FacePlane(c.face, c.normal)});
        auto decal = builder.SplatOntoModel(*model, ToF(c.centre), 50.0f);
        ASSERT_NE(decal, nullptr);
        const std::vector<Piece> pieces = Pieces(*decal);
        ASSERT_EQ(pieces.size(), 2u);
        // Half size 40 (30-40-50); corner order (-u,-w), (+u,-w), (+u,+w), (-u,+w) with w = n × u.
        const D3 foot = c.centre - c.normal * 30;
        const D3 u = c.expectedU * 40;
        const D3 w = Cross(c.normal, c.expectedU) * 40;
        const D3 square[4] = {foot - u - w, foot + u - w, foot + u + w, foot - u + w};
        const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
        const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int t = 0; t < 2; ++t) {
            for (int j = 0; j < 3; ++j) {
                const int k = order[t][j];
                const D3 expected = LiftToward(square[k], c.centre, kLift);
                EXPECT_NEAR(Length(pieces[static_cast<size_t>(t)].corner[j] - expected), 0.0, 1e-3);
                EXPECT_EQ(pieces[static_cast<size_t>(t)].u[j], uv[k][0]);
                EXPECT_EQ(pieces[static_cast<size_t>(t)].v[j], uv[k][1]);
            }
        }
    }
}

// A face smaller than the square keeps only what lies over it: the pieces match a clip of the
// lifted square against the upright planes through the face's edges.
TEST(DecalBuilder, ASphereMarkIsCutToTheFacesEdges) {
    const DTriangle face = {D3{-20, 0, -30}, D3{35, 0, -10}, D3{0, 0, 45}};
    const D3 up{0, 1, 0};
    // The builder's edge planes face inward for faces wound as (c - a) × (b - a) along the normal.
    ASSERT_GT(Dot(Cross(face[2] - face[0], face[1] - face[0]), up), 0);
    auto model = TriangleModel({face}, {FacePlane(face, up)});
    DecalBuilder builder;
    const D3 centre{3, 30, 4};
    auto decal = builder.SplatOntoModel(*model, ToF(centre), 50.0f);
    ASSERT_NE(decal, nullptr);

    const D3 foot{3, 0, 4};
    const D3 u{40, 0, 0}, w = Cross(up, D3{1, 0, 0}) * 40;
    Polygon square = {foot - u - w, foot + u - w, foot + u + w, foot - u + w};
    for (D3& corner : square)
        corner = LiftToward(corner, centre, kLift);
    const D3 inner = (face[0] + face[1] + face[2]) * (1.0 / 3);
    std::vector<DPlane> edges;
    for (int i = 0; i < 3; ++i)
        edges.push_back(
            Facing(Cross(face[static_cast<size_t>((i + 1) % 3)] - face[static_cast<size_t>(i)], up),
                   face[static_cast<size_t>(i)], inner));
    const Polygon reference = Clip(square, edges);
    ExpectPiecesCover(Pieces(*decal), reference, edges, 1e-2);
}

TEST(DecalBuilder, ASphereThatDoesNotReachBeyondAFacePlaneGivesNoDecal) {
    const DTriangle floor = {D3{-200, 0, -200}, D3{400, 0, -200}, D3{-200, 0, 400}};
    auto model = TriangleModel({floor}, {FacePlane(floor, D3{0, 1, 0})});
    DecalBuilder builder;
    // The plane exactly a radius away is not reached: the test is strict.
    EXPECT_EQ(builder.SplatOntoModel(*model, Vector3(0, 50, 0), 50.0f), nullptr);
    EXPECT_EQ(builder.SplatOntoModel(*model, Vector3(0, 80, 0), 50.0f), nullptr);
    EXPECT_NE(builder.SplatOntoModel(*model, Vector3(0, 49, 0), 50.0f), nullptr);
}

TEST(DecalBuilder, APartWithoutBuiltPlanesIsSkippedInModelBuilds) {
    const DTriangle face = {D3{0, 0, 0}, D3{0, 10, 0}, D3{10, 0, 0}};
    auto model = TriangleModel({face}, {FacePlane(face, D3{0, 0, 1})});
    model->GetPart(0)->mHasPlanes = 0;
    DecalBuilder builder;
    EXPECT_EQ(Project(builder, *model), nullptr);
    // A plane list shorter than the triangles, or a corner past the vertex records, is no better.
    model->GetPart(0)->mHasPlanes = 1;
    model->GetPart(0)->mPlanes.SetSize(0);
    EXPECT_EQ(Project(builder, *model), nullptr);
    auto bad = TriangleModel({face}, {FacePlane(face, D3{0, 0, 1})});
    bad->GetPart(0)->mModelIndices[2] = 3;
    EXPECT_EQ(Project(builder, *bad), nullptr);
}

// The output names its corners with 16-bit indices, three per piece: a decal of more pieces than
// that reaches is refused with a log line instead of wrapping round.
TEST(DecalBuilder, MorePiecesThan16BitIndicesReachAreRefused) {
    const auto grid = [](int side) {
        std::vector<DTriangle> triangles;
        std::vector<DPlane> planes;
        const double step = 180.0 / side;
        for (int i = 0; i < side; ++i) {
            for (int j = 0; j < side; ++j) {
                const double x = -90 + i * step, y = -90 + j * step;
                const DTriangle a = {D3{x, y, 0}, D3{x, y + step, 0}, D3{x + step, y, 0}};
                const DTriangle b = {D3{x + step, y, 0}, D3{x, y + step, 0}, D3{x + step, y + step, 0}};
                for (const DTriangle& t : {a, b}) {
                    triangles.push_back(t);
                    planes.push_back(DPlane{D3{0, 0, 1}, 0});
                }
            }
        }
        return TriangleModel(triangles, planes);
    };
    DecalBuilder builder;
    qvtest::LogCapture log;
    // 2 × 104² = 21,632 pieces fit; 2 × 105² = 22,050 do not (21,845 is the most).
    auto fits = Project(builder, *grid(104));
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(fits->GetPart(0)->mTriangleCount, 21632u);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Project(builder, *grid(105)), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("DecalBuilder:"), std::string::npos);
}

TEST(DecalBuilder, LiftPointFromPlaneMovesTheFootAlongTheNormal) {
    DecalBuilder builder;
    Vector3 out;
    builder.LiftPointFromPlane(out, Vector3(3, 7, -2), Vector3(0, 1, 0), -4.0f);
    qvtest::ExpectVectorNear(out, 3, 9, -2);
    builder.mLift = 1.0f;
    builder.LiftPointFromPlane(out, Vector3(10, 0, 0), Vector3(0.6f, 0.8f, 0), 0.0f);
    // n·p = 6, so the foot is (10, 0, 0) - 6 n = (6.4, -4.8, 0); then one unit along n.
    qvtest::ExpectVectorNear(out, 7.0, -4.0, 0, 1e-5);
}

TEST(DecalBuilder, TheModelManagerGivesTheProgramsBuilderItsLift) {
    DecalBuilder::Instance().mLift = 1.0f;
    ModelManager manager;
    EXPECT_EQ(DecalBuilder::Instance().mLift, 5.0f);
}

TEST(DecalBuilder, DebugVolumesHoldTheRingsOfTheProjection) {
    DecalBuilder builder;
    EXPECT_FALSE(builder.IsDebugVolumeBuilt());
    builder.BuildDebugQuadVolume(ToF(kQuad[0]), ToF(kQuad[1]), ToF(kQuad[2]), ToF(kQuad[3]), ToF(kDown),
                                 300.0f);
    EXPECT_TRUE(builder.IsDebugVolumeBuilt());
    const LitModel& volume = builder.GetDebugVolume();
    ASSERT_EQ(volume.mVertexRecords.Count(), 12);
    ASSERT_EQ(volume.GetPartCount(), 1u);
    const ModelMesh& part = *volume.GetPart(0);
    EXPECT_EQ(part.mTriangleCount, 10u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const D3 c = kQuad[static_cast<size_t>(i)];
        qvtest::ExpectVectorNear(volume.mVertexRecords[i].mPosition, c.x, c.y, c.z);
        qvtest::ExpectVectorNear(volume.mVertexRecords[4 + i].mPosition, c.x, c.y, c.z - 100);
        qvtest::ExpectVectorNear(volume.mVertexRecords[8 + i].mPosition, c.x, c.y, c.z - 300);
        EXPECT_EQ(part.mColours[i].g, 1.0f);
        EXPECT_EQ(part.mColours[4 + i].r, 1.0f);
        EXPECT_EQ(part.mColours[4 + i].b, 0.0f);
        EXPECT_EQ(part.mColours[8 + i].b, 1.0f);
        EXPECT_EQ(part.mColours[8 + i].r, 0.0f);
    }
    for (int k = 0; k < 30; ++k)
        EXPECT_EQ(part.mModelIndices[k], part.mPartIndices[k]);

    builder.BuildDebugTriangleVolume(Vector3(0, 0, 0), Vector3(0, 10, 0), Vector3(10, 0, 0),
                                     Vector3(0, 0, 1));
    ASSERT_EQ(builder.GetDebugVolume().mVertexRecords.Count(), 6);
    EXPECT_EQ(builder.GetDebugVolume().GetPart(0)->mTriangleCount, 6u);
    qvtest::ExpectVectorNear(builder.GetDebugVolume().mVertexRecords[5].mPosition, 10, 0, 100);
}

namespace {

// A room of 600 x 300 x 600: two floor triangles, two on the wall z = 600, two on the wall x = 0,
// a crate top at height 50, and a partition at x = 60 facing +x. Each is wound so that
// (c - a) × (b - a) runs along its normal, as the level files wind their faces.
struct RoomFace {
    DTriangle corners;
    D3 normal;
};

std::vector<RoomFace> RoomFaces(bool withPartition) {
    std::vector<RoomFace> faces = {
        {{D3{0, 0, 0}, D3{600, 0, 0}, D3{0, 0, 600}}, D3{0, 1, 0}},
        {{D3{600, 0, 600}, D3{0, 0, 600}, D3{600, 0, 0}}, D3{0, 1, 0}},
        {{D3{0, 0, 600}, D3{600, 0, 600}, D3{0, 300, 600}}, D3{0, 0, -1}},
        {{D3{600, 300, 600}, D3{0, 300, 600}, D3{600, 0, 600}}, D3{0, 0, -1}},
        {{D3{0, 0, 0}, D3{0, 0, 600}, D3{0, 300, 0}}, D3{1, 0, 0}},
        {{D3{0, 300, 600}, D3{0, 300, 0}, D3{0, 0, 600}}, D3{1, 0, 0}},
        {{D3{300, 50, 300}, D3{340, 50, 300}, D3{300, 50, 340}}, D3{0, 1, 0}},
    };
    if (withPartition)
        faces.push_back({{D3{60, 100, 250}, D3{60, 100, 350}, D3{60, 200, 250}}, D3{1, 0, 0}});
    for (const RoomFace& f : faces) {
        const D3 wound = Cross(f.corners[2] - f.corners[0], f.corners[1] - f.corners[0]);
        EXPECT_GT(Dot(wound, f.normal), 0);
    }
    return faces;
}

DPlane PlaneOf(const RoomFace& face) {
    return DPlane{face.normal, -Dot(face.normal, face.corners[0])};
}

std::unique_ptr<KOBModel> RoomModel(const std::vector<RoomFace>& faces) {
    auto model = std::make_unique<KOBModel>();
    const int32_t count = static_cast<int32_t>(faces.size());
    model->mVectors.SetSize(3 * count);
    model->SetPlaneCount(static_cast<uint32_t>(count));
    model->SetFaceCount(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const RoomFace& f = faces[static_cast<size_t>(i)];
        for (int k = 0; k < 3; ++k)
            model->mVectors[3 * i + k] = ToF(f.corners[static_cast<size_t>(k)]);
        const DPlane p = PlaneOf(f);
        model->mOwnPlanes[i] = Plane(ToF(p.n), static_cast<float>(p.d));
        ModelFace& face = *model->GetFace(static_cast<uint32_t>(i));
        for (int k = 0; k < 3; ++k)
            face.mVertexIndices[k] = static_cast<uint16_t>(3 * i + k);
        face.mPlaneIndex = static_cast<uint16_t>(i);
        face.mPartIndex = ModelFace::kNone;
        EXPECT_TRUE(model->ResolveFace(face));
    }
    return model;
}

std::unique_ptr<LitModel> FlatModel(const std::vector<RoomFace>& faces) {
    std::vector<DTriangle> triangles;
    std::vector<DPlane> planes;
    for (const RoomFace& f : faces) {
        triangles.push_back(f.corners);
        planes.push_back(PlaneOf(f));
    }
    return TriangleModel(triangles, planes);
}

// The pieces in a fixed order, so that builds visiting the faces in different orders compare.
std::vector<std::array<double, 15>> Sorted(const LitModel* model) {
    std::vector<std::array<double, 15>> out;
    if (model == nullptr)
        return out;
    for (const Piece& p : Pieces(*model)) {
        std::array<double, 15> key{};
        for (int j = 0; j < 3; ++j) {
            key[static_cast<size_t>(5 * j)] = p.corner[j].x;
            key[static_cast<size_t>(5 * j + 1)] = p.corner[j].y;
            key[static_cast<size_t>(5 * j + 2)] = p.corner[j].z;
            key[static_cast<size_t>(5 * j + 3)] = p.u[j];
            key[static_cast<size_t>(5 * j + 4)] = p.v[j];
        }
        out.push_back(key);
    }
    std::sort(out.begin(), out.end());
    return out;
}

class RoomDecal : public ::testing::Test {
protected:
    void SetUp() override {
        faces = RoomFaces(true);
        room = RoomModel(faces);
        ASSERT_TRUE(grid.Init(3, 2, 3, Vector3(0, 0, 0), Vector3(600, 300, 600)));
        ASSERT_TRUE(grid.AddModelFaces(*room));
    }

    // A 100 x 100 quad at height 200 over (300, 300), projected straight down through the floor.
    std::unique_ptr<LitModel> ProjectDown(uint32_t stamp) {
        return builder.ProjectOntoRoom(grid, *room, stamp, Vector3(250, 200, 250), Vector3(250, 200, 350),
                                       Vector3(350, 200, 350), Vector3(350, 200, 250), Vector3(0, -1, 0),
                                       250.0f);
    }
    std::unique_ptr<LitModel> ProjectDownOnModel(const LitModel& model) {
        return builder.ProjectOntoModel(model, Vector3(250, 200, 250), Vector3(250, 200, 350),
                                        Vector3(350, 200, 350), Vector3(350, 200, 250), Vector3(0, -1, 0),
                                        250.0f);
    }

    std::vector<RoomFace> faces;
    std::unique_ptr<KOBModel> room;
    VoxelGrid grid;
    DecalBuilder builder;
};

} // namespace

// The grid's cells hand over the faces near the projection, each once although the floor is
// listed in every cell: the pieces are exactly those of a build over all of the room's faces.
TEST_F(RoomDecal, AProjectionOnARoomCutsTheFacesItsCellsListOnce) {
    const auto expected = Sorted(ProjectDownOnModel(*FlatModel(faces)).get());
    // Both floor triangles and the crate top lie under the quad.
    ASSERT_GE(expected.size(), 3u);
    auto decal = ProjectDown(1);
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(Sorted(decal.get()), expected);
    // The quad's cells are those over x and z in 198.3 .. 401.7 (cells of 610 / 3 from -5), at
    // both heights: they list the floor and the crate top, not the walls or the partition.
    const uint32_t marks[8] = {1, 1, 0, 0, 0, 0, 1, 0};
    for (uint32_t i = 0; i < room->GetFaceCount(); ++i)
        EXPECT_EQ(room->GetFace(i)->mMark, marks[i]) << "face " << i;
}

TEST_F(RoomDecal, ASecondBuildWithTheSameStampSkipsEveryFaceTheFirstVisited) {
    auto first = ProjectDown(7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ProjectDown(7), nullptr);
    auto again = ProjectDown(8);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Sorted(again.get()), Sorted(first.get()));
}

// A texture whose material carries any flag besides mipmapping takes no mark on a room.
TEST_F(RoomDecal, FacesWhoseTextureHasMaterialFlagsBeyondMipmapGetNoMark) {
    FakeSurface plain, mipmapped, keyed;
    mipmapped.mMaterialFlags = 1;
    keyed.mMaterialFlags = 2;
    room->GetFace(0)->mTexture = &keyed;
    room->GetFace(1)->mTexture = &keyed;
    room->GetFace(6)->mTexture = &mipmapped;
    const std::vector<RoomFace> crateOnly = {faces[6]};
    auto decal = ProjectDown(1);
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(Sorted(decal.get()), Sorted(ProjectDownOnModel(*FlatModel(crateOnly)).get()));

    room->GetFace(6)->mTexture = &keyed;
    EXPECT_EQ(ProjectDown(2), nullptr);
    room->GetFace(0)->mTexture = &plain;
    EXPECT_NE(ProjectDown(3), nullptr);
}

// On a room only faces with the centre in front of them are marked; a model build marks every
// face whose plane the sphere reaches.
TEST_F(RoomDecal, ASplatOnARoomMarksOnlyFacesTheCentreLiesInFrontOf) {
    const Vector3 centre(30, 150, 300);
    auto decal = builder.SplatOntoRoom(grid, *room, 1, centre, 50.0f);
    ASSERT_NE(decal, nullptr);
    const auto withoutPartition =
        Sorted(builder.SplatOntoModel(*FlatModel(RoomFaces(false)), centre, 50.0f).get());
    const auto withPartition = Sorted(builder.SplatOntoModel(*FlatModel(faces), centre, 50.0f).get());
    ASSERT_FALSE(withoutPartition.empty());
    ASSERT_GT(withPartition.size(), withoutPartition.size());
    EXPECT_EQ(Sorted(decal.get()), withoutPartition);
    // Far from every face plane there is nothing.
    EXPECT_EQ(builder.SplatOntoRoom(grid, *room, 2, Vector3(300, 150, 300), 40.0f), nullptr);
}

TEST_F(RoomDecal, AnEmptyGridOrAFaceIndexTheModelLacksMarksNothing) {
    VoxelGrid empty;
    EXPECT_EQ(builder.ProjectOntoRoom(empty, *room, 1, Vector3(250, 200, 250), Vector3(250, 200, 350),
                                      Vector3(350, 200, 350), Vector3(350, 200, 250), Vector3(0, -1, 0),
                                      250.0f),
              nullptr);
    EXPECT_EQ(builder.SplatOntoRoom(empty, *room, 1, Vector3(30, 150, 300), 50.0f), nullptr);

    // A cell naming a face past the model's end is passed over.
    for (int32_t x = 0; x < 3; ++x)
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t z = 0; z < 3; ++z)
                grid.GetCell(x, y, z)->mFaces.Append(999);
    auto decal = ProjectDown(2);
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(Sorted(decal.get()), Sorted(ProjectDownOnModel(*FlatModel(faces)).get()));
}

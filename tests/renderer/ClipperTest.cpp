/*
 * Tests the geometry pipeline's clipping of triangles and lines against user clip planes. A
 * capturing driver records a snapshot of every corner it is asked to draw. A double-precision
 * Sutherland-Hodgman clip is the reference for comparing areas. Colours and texture coordinates
 * are set as affine functions of position, so every interpolated value can be checked against its
 * own position. Each test sets planes with UsePlanes, calls ClipTriangle or ClipLine, and rewinds
 * the pools before the next round; further tests cover interpolator choice, factor clamping and
 * the block allocation of ClipVertexPool.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "renderer/ClipInterpolators.h"
#include "renderer/ClipVertexPool.h"
#include "renderer/GeometryPipeline.h"
#include "renderer/PrimitiveDriver.h"
#include "renderer/RenderRecords.h"

namespace {

// Double-precision point for the reference computations, so the checks do not share the pipeline's
// float rounding.
struct Point {
    double x, y, z;
};

Point operator-(const Point& a, const Point& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The length of this cross product is twice the triangle's area, and its direction gives the
// winding.
Point Cross(const Point& a, const Point& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(const Point& a, const Point& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double Length(const Point& a) {
    return std::sqrt(Dot(a, a));
}

// What the driver saw of one drawn corner: the records themselves may be pooled and reused.
struct Corner {
    // Used only to compare identities, since the record's contents may be overwritten once pooled
    // records are reused; the fields below are copies taken at draw time.
    RenderVertex* mVertex;
    Point mPosition;
    float mColour[4];
    float mTexCoords[4][2];
    uint32_t mPackedColour;
};

using Drawn = std::array<Corner, 3>;

// Copies the position, all four colour channels, all four texture layers and the packed colour at
// the moment of the draw call; v->mTransformed must be set.
Corner Capture(RenderVertex* v) {
    Corner c{};
    c.mVertex = v;
    const Vector3& p = v->mTransformed->mPosition;
    c.mPosition = {p.x, p.y, p.z};
    for (int i = 0; i < 4; ++i)
        c.mColour[i] = v->mColour[i];
    for (int s = 0; s < 4; ++s) {
        c.mTexCoords[s][0] = v->mTexCoords[s][0];
        c.mTexCoords[s][1] = v->mTexCoords[s][1];
    }
    c.mPackedColour = v->mPackedColour;
    return c;
}

// Keeps every clipped triangle and line the pipeline hands over.
class CaptureDriver : public PrimitiveDriver {
public:
    // Only DrawTriangle and DrawLine record anything; every other hook is a no-op.
    void ClearStageStates() override {}
    void FlushTriangles() override {}
    void FlushLines() override {}
    void SetProjection(const DriverProjection&) override {}
    void SelectSetup() override {}
    void SelectPassRoutine() override {}
    // Corners are captured immediately because the test rewinds the pools after each clip, and the
    // clip records can then be handed out again.
    void DrawTriangle(const RenderTriangle& t) override {
        mTriangles.push_back({Capture(t.mCorners[0]), Capture(t.mCorners[1]), Capture(t.mCorners[2])});
    }
    void DrawLine(const RenderVertexPair& line) override {
        mLines.push_back({Capture(line.mFirst), Capture(line.mSecond)});
    }
    void DrawIndexedTriangles(uint32_t, const RenderTriangle*) override {}
    void DrawTriangleList(uint32_t, const RenderTriangle*) override {}
    void DrawLineList(uint32_t, const RenderVertexPair*) override {}
    void DrawSprites(uint32_t, const RenderVertex*, const float*) override {}
    void DrawPass() override {}
    void SetBatch(RenderBatchContainer*) override {}

    // One entry per DrawTriangle call, in call order; the tests clear it between rounds when
    // needed.
    std::vector<Drawn> mTriangles;
    std::vector<std::array<Corner, 2>> mLines;
};

// Three corners with their own position records.
struct TriangleFixture {
    // Positions live inside the fixture and the vertices point into them, so the fixture must
    // outlive the clip call; a default copy would keep pointers into the source fixture.
    TransformedVertex mPositions[3];
    RenderVertex mVertices[3];
    RenderTriangle mTriangle;

    // Corner i is vertex i at point i, so the corners keep the winding a, b, c.
    TriangleFixture(const Vector3& a, const Vector3& b, const Vector3& c) {
        const Vector3 points[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            mPositions[i].mPosition = points[i];
            mVertices[i].mTransformed = &mPositions[i];
            mTriangle.mCorners[i] = &mVertices[i];
        }
    }
};

class Clipper : public ::testing::Test {
protected:
    // Only the driver is connected; the other three connections are null.
    void SetUp() override { mPipeline.Connect(nullptr, &mDriver, nullptr, nullptr); }

    // Sets the count first, then each plane by index, replacing the planes set by the previous
    // call.
    void UsePlanes(const std::vector<Plane>& planes) {
        mPipeline.SetClipPlaneCount(static_cast<uint32_t>(planes.size()));
        for (uint32_t i = 0; i < planes.size(); ++i)
            mPipeline.SetClipPlane(i, planes[i]);
    }

    // Declared before mPipeline, so it is constructed before the pipeline and destroyed after it.
    CaptureDriver mDriver;
    GeometryPipeline mPipeline;
};

// The plane as (n, d) in double, inside where n·p + d >= 0.
double SignedDistance(const Plane& plane, const Point& p) {
    // Widened to double. Example: the plane normal (1,0,0), d = -0.5 gives -0.5 at the origin,
    // which is therefore outside.
    return plane.normal.x * p.x + plane.normal.y * p.y + plane.normal.z * p.z + double(plane.d);
}

// Sutherland-Hodgman in double precision: the part of a convex polygon inside every plane.
std::vector<Point> ClipPolygon(std::vector<Point> polygon, const std::vector<Plane>& planes) {
    // For each edge a→b, a is kept if it is inside, and the crossing point is added when the ends
    // lie on opposite sides. Example: da = 1 and db = -3 give s = 1/4.
    for (const Plane& plane : planes) {
        std::vector<Point> kept;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const Point& a = polygon[i];
            const Point& b = polygon[(i + 1) % polygon.size()];
            const double da = SignedDistance(plane, a);
            const double db = SignedDistance(plane, b);
            if (da >= 0.0)
                kept.push_back(a);
            // A point exactly on the plane counts as inside, so an edge that only touches the
            // plane adds no crossing.
            if ((da >= 0.0) != (db >= 0.0)) {
                const double s = da / (da - db);
                kept.push_back({a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z)});
            }
        }
        polygon = kept;
        // An empty polygon stays empty under every later plane.
        if (polygon.empty())
            break;
    }
    return polygon;
}

// Fan triangulation from point 0, which is valid for the convex polygons that clipping produces;
// fewer than three points give 0.
double PolygonArea(const std::vector<Point>& polygon) {
    double area = 0.0;
    for (size_t i = 1; i + 1 < polygon.size(); ++i)
        area += 0.5 * Length(Cross(polygon[i] - polygon[0], polygon[i + 1] - polygon[0]));
    return area;
}

Point TriangleNormal(const Point& a, const Point& b, const Point& c) {
    return Cross(b - a, c - a);
}

// Colours and texture coordinates as affine functions of the position, so that every clip
// vertex can be checked against the function at its own position.
float ColourAt(int channel, const Point& p) {
    return static_cast<float>(10.0 + (channel + 1) * p.x - 2.0 * p.y + 0.5 * channel * p.z);
}

// Example: layer 0, axis 0 at (1,0,0) gives 0.25 + 0.1 = 0.35.
float TexAt(int layer, int axis, const Point& p) {
    return static_cast<float>(0.25 * (layer + 1) + (axis == 0 ? p.x : p.z) * 0.1 * (layer + 1) - 0.05 * p.y);
}

TEST_F(Clipper, RandomTrianglesMatchAnIndependentPolygonClipInsideEveryPlaneWithTheirWinding) {
    // A fixed seed makes every round reproducible, and SCOPED_TRACE reports which round failed.
    std::mt19937 random(20261214);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    std::uniform_int_distribution<int> planeCount(1, 6);
    int trianglesDrawn = 0;
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE(round);
        TriangleFixture t(Vector3(coordinate(random), coordinate(random), coordinate(random)),
                          Vector3(coordinate(random), coordinate(random), coordinate(random)),
                          Vector3(coordinate(random), coordinate(random), coordinate(random)));
        std::vector<Point> original;
        for (const TransformedVertex& p : t.mPositions)
            original.push_back({p.mPosition.x, p.mPosition.y, p.mPosition.z});
        // Attributes come from each corner's own position, so any correctly interpolated clip
        // vertex satisfies the same functions.
        for (int i = 0; i < 3; ++i) {
            for (int c = 0; c < 4; ++c)
                t.mVertices[i].mColour[c] = ColourAt(c, original[i]);
            for (int s = 0; s < 4; ++s) {
                t.mVertices[i].mTexCoords[s][0] = TexAt(s, 0, original[i]);
                t.mVertices[i].mTexCoords[s][1] = TexAt(s, 1, original[i]);
            }
        }
        // Planes through random points near the triangle, so most of them cut it.
        std::vector<Plane> planes(static_cast<size_t>(planeCount(random)));
        for (Plane& plane : planes) {
            Vector3 n(component(random), component(random), component(random));
            // A near-zero normal would give a degenerate plane, so it is replaced by +y.
            if (n.x * n.x + n.y * n.y + n.z * n.z < 1e-4f)
                n = Vector3(0.0f, 1.0f, 0.0f);
            // The through-point lies within [-5,5] on each axis, inside the range of the triangle
            // corners.
            const Vector3 through(coordinate(random) * 0.5f, coordinate(random) * 0.5f,
                                  coordinate(random) * 0.5f);
            // Setting d = -n·through puts the through-point exactly on the plane.
            plane = Plane(n, -(n.x * through.x + n.y * through.y + n.z * through.z));
        }
        UsePlanes(planes);
        mDriver.mTriangles.clear();
        mPipeline.ClipTriangle(t.mTriangle, 0);
        // Rewinding lets the next round reuse the same clip records; the captured corners already
        // hold copies.
        mPipeline.RewindPools();

        const double expected = PolygonArea(ClipPolygon(original, planes));
        const Point originalNormal = TriangleNormal(original[0], original[1], original[2]);
        const double originalArea = 0.5 * Length(originalNormal);
        double clipped = 0.0;
        for (const Drawn& piece : mDriver.mTriangles) {
            const Point n = TriangleNormal(piece[0].mPosition, piece[1].mPosition, piece[2].mPosition);
            clipped += 0.5 * Length(n);
            // Slivers have no direction to speak of.
            if (0.5 * Length(n) > 1e-5 * originalArea) {
                EXPECT_GT(Dot(n, originalNormal), 0.0);
            }
            for (const Corner& c : piece) {
                for (const Plane& plane : planes)
                    EXPECT_GE(SignedDistance(plane, c.mPosition), -1e-4 * (1.0 + Length(c.mPosition)));
                for (int ch = 0; ch < 4; ++ch)
                    EXPECT_NEAR(c.mColour[ch], ColourAt(ch, c.mPosition), 1e-3);
                EXPECT_NEAR(c.mTexCoords[0][0], TexAt(0, 0, c.mPosition), 1e-4);
                EXPECT_NEAR(c.mTexCoords[0][1], TexAt(0, 1, c.mPosition), 1e-4);
            }
        }
        // When the expected area is near zero, a relative tolerance is meaningless, so the bound
        // is taken from the original area instead.
        if (expected > 1e-6 * originalArea)
            EXPECT_NEAR(clipped, expected, 1e-3 * expected);
        else
            EXPECT_NEAR(clipped, expected, 1e-5 * originalArea);
        trianglesDrawn += static_cast<int>(mDriver.mTriangles.size());
    }
    // The planes must have cut a fair share of the triangles for the comparison to mean much.
    EXPECT_GT(trianglesDrawn, 1000);
}

TEST_F(Clipper, ATriangleOnThePlaneOrInsideIsDrawnUnchanged) {
    TriangleFixture t(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    // z >= 0 holds with equality at every corner, and x + y + 5 >= 0 holds everywhere, so no
    // corner is outside.
    UsePlanes({Plane(Vector3(0, 0, 1), 0.0f), Plane(Vector3(1, 1, 0), 5.0f)});
    mPipeline.ClipTriangle(t.mTriangle, 0);
    ASSERT_EQ(mDriver.mTriangles.size(), 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mDriver.mTriangles[0][i].mVertex, &t.mVertices[i]);
    EXPECT_EQ(mPipeline.VertexPool().IndexInBlock(), 0u);
}

TEST_F(Clipper, OneCornerInsideGivesOneTriangleFromTheInsideCornerToItsSuccessorThenPredecessor) {
    TriangleFixture t(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    UsePlanes({Plane(Vector3(1, 0, 0), -0.5f)}); // x >= 0.5: only corner 1 is inside
    mPipeline.ClipTriangle(t.mTriangle, 0);
    ASSERT_EQ(mDriver.mTriangles.size(), 1u);
    const Drawn& d = mDriver.mTriangles[0];
    // The inside corner comes first.
    EXPECT_EQ(d[0].mVertex, &t.mVertices[1]);
    // Corner 2 is the successor of corner 1, corner 0 its predecessor.
    EXPECT_DOUBLE_EQ(d[1].mPosition.x, 0.5);
    EXPECT_DOUBLE_EQ(d[1].mPosition.y, 0.5);
    EXPECT_DOUBLE_EQ(d[2].mPosition.x, 0.5);
    EXPECT_DOUBLE_EQ(d[2].mPosition.y, 0.0);
    // Two clip vertices, each taking one vertex record and one position record.
    EXPECT_EQ(mPipeline.VertexPool().IndexInBlock(), 2u);
    EXPECT_EQ(mPipeline.PositionPool().IndexInBlock(), 2u);
    // New clip records start with zero stamps.
    EXPECT_EQ(d[1].mVertex->mBatchStamp, 0u);
    EXPECT_EQ(d[1].mVertex->mTransformed->mStamp, 0u);
}

TEST_F(Clipper, TwoCornersInsideGiveTwoTrianglesSharingTheVertexOnThePredecessorEdge) {
    TriangleFixture t(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    // -x + 0.5 >= 0 keeps corners 0 and 2.
    UsePlanes({Plane(Vector3(-1, 0, 0), 0.5f)}); // x <= 0.5: corner 1 is outside
    mPipeline.ClipTriangle(t.mTriangle, 0);
    ASSERT_EQ(mDriver.mTriangles.size(), 2u);
    const Drawn& first = mDriver.mTriangles[0];
    const Drawn& second = mDriver.mTriangles[1];
    // A on the edge from the predecessor (corner 0) to the outside corner, B on the successor's.
    EXPECT_DOUBLE_EQ(first[0].mPosition.x, 0.5);
    EXPECT_DOUBLE_EQ(first[0].mPosition.y, 0.0);
    EXPECT_DOUBLE_EQ(first[1].mPosition.x, 0.5);
    EXPECT_DOUBLE_EQ(first[1].mPosition.y, 0.5);
    EXPECT_EQ(first[2].mVertex, &t.mVertices[2]);
    EXPECT_EQ(second[0].mVertex, first[0].mVertex);
    EXPECT_EQ(second[1].mVertex, &t.mVertices[2]);
    EXPECT_EQ(second[2].mVertex, &t.mVertices[0]);
    // Both pieces keep the original counter-clockwise winding, so their normals point along +z.
    for (const Drawn* d : {&first, &second})
        EXPECT_GT(TriangleNormal((*d)[0].mPosition, (*d)[1].mPosition, (*d)[2].mPosition).z, 0.0);
}

TEST_F(Clipper, ATriangleWhollyOutsideDrawsNothingAndTakesNothingFromThePools) {
    TriangleFixture t(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    // z >= 1, while every corner lies at z = 0.
    UsePlanes({Plane(Vector3(0, 0, 1), -1.0f)});
    mPipeline.ClipTriangle(t.mTriangle, 0);
    EXPECT_TRUE(mDriver.mTriangles.empty());
    EXPECT_EQ(mPipeline.VertexPool().IndexInBlock(), 0u);
    EXPECT_EQ(mPipeline.PositionPool().IndexInBlock(), 0u);
}

TEST_F(Clipper, ColoursArePackedAtTheLastPlaneHeldWithinAByteEach) {
    TriangleFixture t(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    // Every corner gets the same colour, so interpolation cannot affect the packed result.
    const float colour[4] = {300.0f, -20.0f, 127.5f, 255.0f};
    for (RenderVertex& v : t.mVertices)
        std::copy(colour, colour + 4, v.mColour);
    // x >= 0 holds at every corner (two of them lie on the plane), so the triangle is drawn whole
    // and still gets its colour packed.
    UsePlanes({Plane(Vector3(1, 0, 0), 0.0f)});
    mPipeline.ClipTriangle(t.mTriangle, 0);
    ASSERT_EQ(mDriver.mTriangles.size(), 1u);
    // Red held at 255, green at 0 rather than borrowing from red; 127.5 rounds to even.
    EXPECT_EQ(mDriver.mTriangles[0][0].mPackedColour, 0xFFFF0080u);
    // Packing clamps only the packed copy; the float colour keeps its original value.
    EXPECT_EQ(t.mVertices[0].mColour[0], 300.0f);
}

TEST_F(Clipper, LinesKeepTheirInsideEndAndGetAFreshlyStampedClipVertex) {
    // The line runs along x from 0 to 4 and red runs from 0 to 200, so red at x equals 50x.
    TransformedVertex positions[2];
    positions[0].mPosition = Vector3(0, 0, 0);
    positions[1].mPosition = Vector3(4, 0, 0);
    RenderVertex ends[2];
    for (int i = 0; i < 2; ++i) {
        ends[i].mTransformed = &positions[i];
        ends[i].mColour[0] = i == 0 ? 0.0f : 200.0f;
        // The ends carry line stamp 7, so a zero stamp on the new vertex shows it is not copied
        // from an end.
        ends[i].mLineStamp = 7;
    }
    struct Case {
        const char* name;
        Plane plane;
        size_t drawn;
        bool firstKept;
        double clippedX;
    };
    // x <= 1 keeps the first end and clips at x = 1; x >= 3 keeps the second end and clips at x =
    // 3; y >= 1 rejects both ends; y >= -1 keeps both, and "made" is then the second end at x = 4.
    const Case cases[] = {
        {"first inside", Plane(Vector3(-1, 0, 0), 1.0f), 1, true, 1.0},
        {"second inside", Plane(Vector3(1, 0, 0), -3.0f), 1, false, 3.0},
        {"both outside", Plane(Vector3(0, 1, 0), -1.0f), 0, true, 0.0},
        {"both inside", Plane(Vector3(0, 1, 0), 1.0f), 1, true, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mDriver.mLines.clear();
        UsePlanes({c.plane});
        mPipeline.ClipLine(RenderVertexPair{&ends[0], &ends[1]}, 0);
        mPipeline.RewindPools();
        ASSERT_EQ(mDriver.mLines.size(), c.drawn);
        if (c.drawn == 0)
            continue;
        const auto& line = mDriver.mLines[0];
        const Corner& kept = c.firstKept ? line[0] : line[1];
        const Corner& made = c.firstKept ? line[1] : line[0];
        EXPECT_EQ(kept.mVertex, c.firstKept ? &ends[0] : &ends[1]);
        EXPECT_DOUBLE_EQ(made.mPosition.x, c.clippedX);
        EXPECT_FLOAT_EQ(made.mColour[0], static_cast<float>(50.0 * c.clippedX));
        // An unclipped line has no new vertex, so the stamp checks apply only to a pool record.
        if (made.mVertex != &ends[0] && made.mVertex != &ends[1]) {
            EXPECT_EQ(made.mVertex->mLineStamp, 0u);
            EXPECT_EQ(made.mVertex->mBatchStamp, 0u);
        }
    }
}

TEST_F(Clipper, TheInterpolatorFollowsTheLayerCountAndCopiesOnlyThoseLayers) {
    struct Case {
        uint32_t layers;
        ClipInterpolators::Function expected;
    };
    const Case cases[] = {{0, ClipInterpolators::InterpolateClipVertex0},
                          {3, ClipInterpolators::InterpolateClipVertex3},
                          {4, ClipInterpolators::InterpolateClipVertex4},
                          // Out of range: the previous choice stays.
                          {9, ClipInterpolators::InterpolateClipVertex4}};
    RenderBatchContainer batch;
    // The test sets the current batch and part directly; SubmitModel then chooses the interpolator
    // from the part's layer count.
    mPipeline.mCurrentBatch = &batch;
    UsePlanes({Plane(Vector3(1, 0, 0), 0.0f)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers);
        ModelPartView part;
        part.mLayerCount = c.layers;
        mPipeline.mCurrentPart = &part;
        mPipeline.SubmitModel();
        EXPECT_EQ(mPipeline.ClipInterpolator(), c.expected);
    }

    TransformedVertex pa, pb, pn;
    pa.mPosition = Vector3(0, 0, 0);
    pb.mPosition = Vector3(4, 8, 0);
    RenderVertex a, b, made;
    a.mTransformed = &pa;
    b.mTransformed = &pb;
    made.mTransformed = &pn;
    for (int s = 0; s < 4; ++s) {
        a.mTexCoords[s][0] = 0.0f;
        b.mTexCoords[s][0] = 1.0f;
        made.mTexCoords[s][0] = -9.0f;
    }
    // Distances 1 and -3 give a factor of 1/(1+3) = 0.25, so the position is (1,2); layers 0 and 1
    // become 0.25, and layer 2 keeps its -9.
    ClipInterpolators::InterpolateClipVertex2(1.0f, -3.0f, a, b, made);
    EXPECT_FLOAT_EQ(pn.mPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(pn.mPosition.y, 2.0f);
    EXPECT_FLOAT_EQ(made.mTexCoords[0][0], 0.25f);
    EXPECT_FLOAT_EQ(made.mTexCoords[1][0], 0.25f);
    EXPECT_EQ(made.mTexCoords[2][0], -9.0f);
}

TEST(ClipInterpolators, TheFactorIsClampedSoTheVertexStaysOnTheEdge) {
    TransformedVertex pa, pb, pn;
    pa.mPosition = Vector3(0, 0, 0);
    pb.mPosition = Vector3(10, 0, 0);
    RenderVertex a, b, made;
    a.mTransformed = &pa;
    b.mTransformed = &pb;
    made.mTransformed = &pn;
    struct Case {
        float dIn, dOut, x;
    };
    // Distances that do not bracket the plane would put the vertex beyond an end.
    const Case cases[] = {{5.0f, 10.0f, 0.0f}, {2.0f, 1.0f, 10.0f}, {0.0f, -1.0f, 0.0f}, {3.0f, -1.0f, 7.5f}};
    // 5 and 10 give 5/(5-10) = -1, clamped to 0, so x = 0; 2 and 1 give 2, clamped to 1, so x =
    // 10; 0 and -1 give 0; 3 and -1 give 0.75, so x = 7.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dIn);
        ClipInterpolators::InterpolateClipVertex0(c.dIn, c.dOut, a, b, made);
        EXPECT_FLOAT_EQ(pn.mPosition.x, c.x);
    }
}

TEST(ClipInterpolators, EachLayerCountInterpolatesBothCoordinatesOfExactlyThatManyLayers) {
    TransformedVertex pa, pb, pn;
    RenderVertex a, b, made;
    a.mTransformed = &pa;
    b.mTransformed = &pb;
    made.mTransformed = &pn;
    for (int s = 0; s < 4; ++s) {
        a.mTexCoords[s][0] = static_cast<float>(s);
        a.mTexCoords[s][1] = static_cast<float>(-s);
        b.mTexCoords[s][0] = static_cast<float>(s + 4);
        b.mTexCoords[s][1] = static_cast<float>(-s + 8);
    }
    // Every count from 0 to 4 inclusive is checked.
    for (uint32_t layers = 0; layers <= 4; ++layers) {
        SCOPED_TRACE(layers);
        // The sentinels are reset on each pass so that untouched layers still read -9.
        for (auto& layer : made.mTexCoords)
            layer[0] = layer[1] = -9.0f;
        // A quarter of the way from a to b.
        ClipInterpolators::ForLayerCount(layers)(1.0f, -3.0f, a, b, made);
        for (uint32_t s = 0; s < 4; ++s) {
            SCOPED_TRACE(s);
            const bool interpolated = s < layers;
            // At factor 0.25, layer s goes from s to s + 4 and from -s to -s + 8, giving s + 1 and
            // -s + 2, which are exact in float.
            EXPECT_EQ(made.mTexCoords[s][0], interpolated ? static_cast<float>(s) + 1.0f : -9.0f);
            EXPECT_EQ(made.mTexCoords[s][1], interpolated ? -static_cast<float>(s) + 2.0f : -9.0f);
        }
    }
}

TEST(ClipVertexPool, TheRecordAfterAFullBlockComesFromANewBlockAndRewindRepeatsTheOrder) {
    ClipVertexPool<TransformedVertex> pool;
    // A new pool starts with one block.
    EXPECT_EQ(pool.BlockCount(), 1u);
    std::vector<TransformedVertex*> first;
    // The checks below imply that the first 1024 records share one block and that the rest come
    // from a second block.
    for (uint32_t i = 0; i < 1100; ++i)
        first.push_back(pool.Allocate());
    EXPECT_EQ(pool.BlockCount(), 2u);
    EXPECT_EQ(pool.CurrentBlock(), 1u);
    // Within a block the records are consecutive.
    EXPECT_EQ(first[1023] - first[0], 1023);
    EXPECT_EQ(first[1025] - first[1024], 1);
    // Rewind keeps both blocks, so the same 1100 addresses come back in the same order without
    // adding a block.
    pool.Rewind();
    for (uint32_t i = 0; i < 1100; ++i)
        ASSERT_EQ(pool.Allocate(), first[i]) << i;
    EXPECT_EQ(pool.BlockCount(), 2u);
}

} // namespace

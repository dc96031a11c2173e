/*
 * Tests the axis-aligned box: its empty sentinel state, growing and reshaping, inclusive overlap
 * and containment, capsule and sphere fits, rotation, oriented overlap, and its binary and printed
 * forms. Fixed cases use hand-worked numbers. Seeded random cases are compared with
 * double-precision references from Eigen: WorldCorners feeds Eigen's AlignedBox3d for Rotate and
 * LargestSeparation for OverlapsOriented. RecordingBox logs its virtual operations, so a test can
 * read which ones a method calls and in what order.
 */
#include "foundation/maths/BoundingBox.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "foundation/FastSqrt.h"
#include "foundation/maths/Quaternion.h"
#include "tests/foundation/FoundationChecks.h"
#include "tests/support/VectorNear.h"

namespace {

using qvtest::ExpectVectorNear;

// A new or reset box holds this sentinel: min is kBig on every axis and max is its negative, so
// the first point added replaces both corners.
constexpr float kBig = 3.4028235e38f;

// Eigen's constructor takes w first. Normalizing in double keeps the rotation a pure turn even if
// the float components are slightly off unit length.
Eigen::Quaterniond ToEigen(const Quaternion& q) {
    return Eigen::Quaterniond(q.w, q.x, q.y, q.z).normalized();
}

// Records which of its virtual operations ran, as the footprint box of the simulation does.
class RecordingBox : public BoundingBox {
public:
    // Operation names, appended in the order they were called.
    std::vector<std::string> calls;

    // Each override logs its name and then defers to the base, so the geometry matches a plain box
    // and only the log differs.
    void AddBox(const BoundingBox& other) override {
        calls.push_back("AddBox");
        BoundingBox::AddBox(other);
    }
    void AddPoint(const Vector3& p) override {
        calls.push_back("AddPoint");
        BoundingBox::AddPoint(p);
    }
    void SetFromCorners(const Vector3& a, const Vector3& b) override {
        calls.push_back("SetFromCorners");
        BoundingBox::SetFromCorners(a, b);
    }
    void Reset() override {
        calls.push_back("Reset");
        BoundingBox::Reset();
    }
    void Grow(const Vector3& v) override {
        calls.push_back("Grow");
        BoundingBox::Grow(v);
    }
};

// Four independent normal samples, scaled to unit length, give a rotation drawn evenly over all
// orientations, with no favoured axis.
Quaternion RandomRotation(std::mt19937& random) {
    std::normal_distribution<float> normal;
    Quaternion q(normal(random), normal(random), normal(random), normal(random));
    return q.Normalize();
}

// The world corners of a box turned about its own origin and then moved, in double.
std::array<Eigen::Vector3d, 8> WorldCorners(const BoundingBox& box, const Quaternion& rotation,
                                            const Vector3& position) {
    std::array<Eigen::Vector3d, 8> corners;
    const Eigen::Quaterniond q = ToEigen(rotation);
    // Bit 0 of i picks x, bit 1 picks y and bit 2 picks z, each from max or min. For example i = 5
    // (binary 101) gives (max.x, min.y, max.z), so 0 to 7 covers each corner once.
    for (int i = 0; i < 8; ++i) {
        const Eigen::Vector3d local((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                                    (i & 4) ? box.max.z : box.min.z);
        // Turned about the box's own origin first, then moved.
        corners[i] = q * local + Eigen::Vector3d(position.x, position.y, position.z);
    }
    return corners;
}

// Brute-force separating-axis test: projects all sixteen corners on every face normal and
// every edge cross product. Returns the largest gap between the two shadows over the axes:
// positive means separated, negative means overlapping.
double LargestSeparation(const std::array<Eigen::Vector3d, 8>& a, const std::array<Eigen::Vector3d, 8>& b,
                         const Eigen::Quaterniond& rotA, const Eigen::Quaterniond& rotB) {
    // Up to fifteen axes: three face normals of each box and nine edge cross products.
    std::vector<Eigen::Vector3d> axes;
    const Eigen::Matrix3d ma = rotA.toRotationMatrix();
    const Eigen::Matrix3d mb = rotB.toRotationMatrix();
    for (int i = 0; i < 3; ++i) {
        axes.push_back(ma.col(i));
        axes.push_back(mb.col(i));
        for (int j = 0; j < 3; ++j) {
            const Eigen::Vector3d cross = ma.col(i).cross(mb.col(j));
            // Nearly parallel edges give a near-zero cross product. It cannot be normalized, and
            // the face normals already cover that direction.
            if (cross.squaredNorm() > 1e-9) {
                axes.push_back(cross.normalized());
            }
        }
    }
    // Starts below any real gap, so the first axis always sets it.
    double largest = -1e30;
    for (const Eigen::Vector3d& axis : axes) {
        double minA = 1e30, maxA = -1e30, minB = 1e30, maxB = -1e30;
        for (int i = 0; i < 8; ++i) {
            minA = std::min(minA, a[i].dot(axis));
            maxA = std::max(maxA, a[i].dot(axis));
            minB = std::min(minB, b[i].dot(axis));
            maxB = std::max(maxB, b[i].dot(axis));
        }
        // For example, shadows A on [0,1] and B on [1.5,3] give minB - maxA = 0.5, so that axis
        // separates. Overlapping shadows make both terms negative. The largest value over all axes
        // is positive when some axis separates the boxes.
        largest = std::max(largest, std::max(minB - maxA, minA - maxB));
    }
    return largest;
}

// Write's output as a string, so it can be compared byte by byte and fed back to Read.
std::string Bytes(const BoundingBox& box) {
    std::ostringstream out;
    box.Write(out);
    return out.str();
}

} // namespace

TEST(BoundingBox, NewAndResetBoxesHoldTheSentinelCorners) {
    BoundingBox box;
    ExpectVectorNear(box.min, kBig, kBig, kBig, 0);
    ExpectVectorNear(box.max, -kBig, -kBig, -kBig, 0);
    EXPECT_EQ(kBig, std::numeric_limits<float>::max());

    // A point is added first, so the test shows that Reset restores the sentinels and does not
    // just leave them in place.
    box.AddPoint({1, 2, 3});
    box.Reset();
    ExpectVectorNear(box.min, kBig, kBig, kBig, 0);
    ExpectVectorNear(box.max, -kBig, -kBig, -kBig, 0);
}

TEST(BoundingBox, FirstPointBecomesBothCornersThenTheBoxGrows) {
    BoundingBox box;
    // (1,2,3) is below kBig and above -kBig on every axis, so it becomes both corners. Then
    // (0,5,3) lowers min.x to 0 and raises max.y to 5.
    box.AddPoint({1, 2, 3});
    ExpectVectorNear(box.min, 1, 2, 3, 0);
    ExpectVectorNear(box.max, 1, 2, 3, 0);
    box.AddPoint({0, 5, 3});
    ExpectVectorNear(box.min, 0, 2, 3, 0);
    ExpectVectorNear(box.max, 1, 5, 3, 0);
}

TEST(BoundingBox, AddingAnEmptyBoxSpreadsToTheSentinels) {
    BoundingBox box(Vector3(0, 0, 0), Vector3(1, 1, 1));
    // AddBox adds the other box's two corners as points (see the call log further down). The empty
    // box's min at kBig pushes max up to kBig, and its max at -kBig pulls min down to -kBig.
    box.AddBox(BoundingBox());
    ExpectVectorNear(box.min, -kBig, -kBig, -kBig, 0);
    ExpectVectorNear(box.max, kBig, kBig, kBig, 0);
}

TEST(BoundingBox, ConstructionAndReshaping) {
    // Corners given in either order are sorted per axis: (1,0,5) and (0,2,3) give min (0,0,3) and
    // max (1,2,5).
    BoundingBox corners(Vector3(1, 0, 5), Vector3(0, 2, 3));
    ExpectVectorNear(corners.min, 0, 0, 3, 0);
    ExpectVectorNear(corners.max, 1, 2, 5, 0);

    BoundingBox point(Vector3(4, 5, 6));
    ExpectVectorNear(point.min, 4, 5, 6, 0);
    ExpectVectorNear(point.max, 4, 5, 6, 0);

    BoundingBox centred(Vector3(2, 2, 2), Vector3(4, 6, 8));
    // Keeps the size and moves the middle to the origin: extents 2, 4 and 6 become ±1, ±2 and ±3.
    centred.Centre();
    ExpectVectorNear(centred.min, -1, -2, -3, 0);
    ExpectVectorNear(centred.max, 1, 2, 3, 0);

    BoundingBox empty;
    empty.Centre();
    ExpectVectorNear(empty.min, kBig, kBig, kBig, 0);

    BoundingBox grown(Vector3(0, 0, 0), Vector3(1, 1, 1));
    // Widens each side by v: x from 0..1 grown by 1 becomes -1..2.
    grown.Grow({1, 2, 3});
    ExpectVectorNear(grown.min, -1, -2, -3, 0);
    ExpectVectorNear(grown.max, 2, 3, 4, 0);

    const Vector3 points[] = {{3, -1, 2}, {0, 4, 2}, {1, 1, -5}};
    // Starts at (100,100,100), so SetFromPoints has to discard the old corners.
    BoundingBox fromPoints(Vector3(100, 100, 100));
    fromPoints.SetFromPoints(3, points);
    ExpectVectorNear(fromPoints.min, 0, -1, -5, 0);
    ExpectVectorNear(fromPoints.max, 3, 4, 2, 0);
    // Zero and negative counts both leave the empty sentinel box.
    fromPoints.SetFromPoints(0, points);
    ExpectVectorNear(fromPoints.min, kBig, kBig, kBig, 0);
    fromPoints.SetFromPoints(-3, points);
    ExpectVectorNear(fromPoints.max, -kBig, -kBig, -kBig, 0);
}

// Cases: a shared face, a shared single corner, a box inside, and a 0.001 gap on x, y and z in
// turn.
TEST(BoundingBox, TouchingCountsForOverlapAndContainment) {
    const BoundingBox box(Vector3(0, 0, 0), Vector3(1, 1, 1));
    struct Case {
        BoundingBox other;
        bool overlaps;
    };
    const Case cases[] = {
        {BoundingBox(Vector3(1, 0, 0), Vector3(2, 1, 1)), true},
        {BoundingBox(Vector3(1, 1, 1), Vector3(2, 2, 2)), true},
        {BoundingBox(Vector3(0.5f, 0.5f, 0.5f), Vector3(0.6f, 0.6f, 0.6f)), true},
        {BoundingBox(Vector3(1.001f, 0, 0), Vector3(2, 1, 1)), false},
        {BoundingBox(Vector3(0, -2, 0), Vector3(1, -0.001f, 1)), false},
        {BoundingBox(Vector3(0, 0, 2), Vector3(1, 1, 3)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.other.min.x << "," << c.other.min.y << "," << c.other.min.z);
        // Checked both ways, so overlap must be symmetric.
        EXPECT_EQ(box.Overlaps(c.other), c.overlaps);
        EXPECT_EQ(c.other.Overlaps(box), c.overlaps);
    }

    EXPECT_TRUE(box.ContainsPoint({1, 0.5f, 0}));
    EXPECT_TRUE(box.ContainsPoint({0, 0, 0}));
    EXPECT_FALSE(box.ContainsPoint({0.5f, 1.0001f, 0.5f}));
    EXPECT_FALSE(box.ContainsPoint({0.5f, 500, 0.5f}));
    // ContainsPointXZ ignores y, so y of 500 or -500 is inside whenever x and z are.
    EXPECT_TRUE(box.ContainsPointXZ({0.5f, 500, 0.5f}));
    EXPECT_TRUE(box.ContainsPointXZ({1, -500, 1}));
    EXPECT_FALSE(box.ContainsPointXZ({1.0001f, 0.5f, 0.5f}));
    // An empty box has min above max on every axis, so no point lies between them.
    EXPECT_FALSE(BoundingBox().ContainsPoint({0, 0, 0}));
}

TEST(BoundingBox, EqualityAllowsAHundredthOfAThousandth) {
    const BoundingBox box(Vector3(1, 2, 3), Vector3(4, 5, 6));
    // Indexes 0 to 2 are min x, y and z, and 3 to 5 are max x, y and z. Each one is shifted alone,
    // so every coordinate is tested on its own.
    for (int coordinate = 0; coordinate < 6; ++coordinate) {
        SCOPED_TRACE(coordinate);
        BoundingBox near = box;
        BoundingBox far = box;
        Vector3& nearCorner = coordinate < 3 ? near.min : near.max;
        Vector3& farCorner = coordinate < 3 ? far.min : far.max;
        float* nearValue = coordinate % 3 == 0   ? &nearCorner.x
                           : coordinate % 3 == 1 ? &nearCorner.y
                                                 : &nearCorner.z;
        float* farValue = coordinate % 3 == 0   ? &farCorner.x
                          : coordinate % 3 == 1 ? &farCorner.y
                                                : &farCorner.z;
        *nearValue += 0.00005f;
        *farValue += 0.0002f;
        // A shift of 0.00005 still compares equal and 0.0002 does not, so the tolerance lies
        // between the two. The == and != results are checked to agree.
        EXPECT_TRUE(box == near);
        EXPECT_FALSE(box != near);
        EXPECT_FALSE(box == far);
        EXPECT_TRUE(box != far);
    }
}

TEST(BoundingBox, CapsuleRunsAlongTheLongestAxis) {
    struct Case {
        Vector3 min, max;
        Vector3 a, b;
        float radius;
    };
    // In these cases the radius is half the larger of the two shorter extents, and the ends sit
    // one radius in from each face. A 10×2×4 box gives radius 2 and a segment from x=2 to x=8 at
    // y=1, z=2.
    const Case cases[] = {
        {{-1, -1, -1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, 1},
        {{0, 0, 0}, {10, 2, 4}, {2, 1, 2}, {8, 1, 2}, 2},
        {{0, 0, 0}, {2, 10, 4}, {1, 2, 2}, {1, 8, 2}, 2},
        {{0, 0, 0}, {2, 4, 10}, {1, 2, 2}, {1, 2, 8}, 2},
        // y and z tie for longest: y wins; a segment shorter than the width shrinks to a point.
        {{0, 0, 0}, {1, 4, 4}, {0.5f, 2, 2}, {0.5f, 2, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.max.x << "," << c.max.y << "," << c.max.z);
        const BoundingBox box(c.min, c.max);
        Vector3 a, b;
        float radius = 0;
        box.GetCapsule(a, b, radius);
        // Exact equality, because the halves of these extents are exact in float.
        EXPECT_EQ(radius, c.radius);
        ExpectVectorNear(a, c.a.x, c.a.y, c.a.z, 1e-6);
        ExpectVectorNear(b, c.b.x, c.b.y, c.b.z, 1e-6);
    }
}

TEST(BoundingBox, BoundingSphereIsCentreAndHalfDiagonal) {
    // The centre is the midpoint (1,3,2). The extents are 4, 2 and 4, so half the diagonal is
    // sqrt(16+4+16)/2 = 3.
    const BoundingBox box(Vector3(-1, 2, 0), Vector3(3, 4, 4));
    Vector3 centre;
    float radius = 0;
    box.GetBoundingSphere(centre, radius);
    ExpectVectorNear(centre, 1, 3, 2, 1e-6);
    EXPECT_NEAR(radius, 3.0f, 3.0f * 1e-5f);
}

TEST(BoundingBox, RotateGivesTheBoxAroundTheTurnedCorners) {
    const BoundingBox box(Vector3(0, 0, 0), Vector3(2, 1, 1));
    BoundingBox same;
    // The identity rotation must leave the box equal to itself within the equality tolerance.
    box.Rotate(Quaternion(0, 0, 0, 1), same);
    EXPECT_TRUE(same == box);

    // A quarter turn about y takes x to -z and z to x, about the box's origin.
    BoundingBox turned;
    // 0.785398163 is the half angle of a quarter turn, as the quaternion holds it. x from 0..2
    // becomes z from -2..0, and z from 0..1 becomes x from 0..1.
    box.Rotate(Quaternion(0, std::sin(0.785398163f), 0, std::cos(0.785398163f)), turned);
    ExpectVectorNear(turned.min, 0, 0, -2, 1e-5);
    ExpectVectorNear(turned.max, 1, 1, 0, 1e-5);

    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    // There is no move here, only rotation. The 1e-4 allows for float rounding with coordinates up
    // to 10.
    for (int i = 0; i < 200; ++i) {
        const BoundingBox b(Vector3(coordinate(random), coordinate(random), coordinate(random)),
                            Vector3(coordinate(random), coordinate(random), coordinate(random)));
        const Quaternion q = RandomRotation(random);
        Eigen::AlignedBox3d expected;
        for (const Eigen::Vector3d& corner : WorldCorners(b, q, Vector3(0, 0, 0))) {
            expected.extend(corner);
        }
        BoundingBox out;
        b.Rotate(q, out);
        SCOPED_TRACE(i);
        ExpectVectorNear(out.min, expected.min().x(), expected.min().y(), expected.min().z(), 1e-4);
        ExpectVectorNear(out.max, expected.max().x(), expected.max().y(), expected.max().z(), 1e-4);
    }
}

TEST(BoundingBox, RotateIntoItselfUsesTheCornersItHadBefore) {
    BoundingBox box(Vector3(0, 0, 0), Vector3(2, 1, 1));
    // The same box is input and output, and the result must match the separate-output case, so
    // Rotate has to read every corner before it writes.
    box.Rotate(Quaternion(0, std::sin(0.785398163f), 0, std::cos(0.785398163f)), box);
    ExpectVectorNear(box.min, 0, 0, -2, 1e-5);
    ExpectVectorNear(box.max, 1, 1, 0, 1e-5);
}

TEST(BoundingBox, GrowingGoesThroughTheVirtualOperations) {
    RecordingBox derived;
    const Vector3 points[] = {{1, 1, 1}, {2, 2, 2}};
    // SetFromPoints resets and then adds each point through the virtual AddPoint.
    derived.SetFromPoints(2, points);
    EXPECT_EQ(derived.calls, (std::vector<std::string>{"Reset", "AddPoint", "AddPoint"}));

    derived.calls.clear();
    derived.AddBox(BoundingBox(Vector3(0, 0, 0), Vector3(3, 3, 3)));
    EXPECT_EQ(derived.calls, (std::vector<std::string>{"AddBox", "AddPoint", "AddPoint"}));

    RecordingBox out;
    // Rotate into a recording box: one Reset, then eight AddPoint calls, one for each turned
    // corner. ASSERT stops the test early, so front() always has an element to read.
    BoundingBox(Vector3(0, 0, 0), Vector3(1, 1, 1)).Rotate(Quaternion(), out);
    ASSERT_EQ(out.calls.size(), 9u);
    EXPECT_EQ(out.calls.front(), "Reset");
    EXPECT_EQ(std::count(out.calls.begin(), out.calls.end(), "AddPoint"), 8);

    // Assignment copies the corners and keeps the class.
    BoundingBox& asBase = derived;
    asBase = BoundingBox(Vector3(5, 5, 5));
    EXPECT_EQ(typeid(asBase), typeid(RecordingBox));
    ExpectVectorNear(derived.min, 5, 5, 5, 0);
}

TEST(BoundingBox, OverlapsOrientedOfUnitCubesAlongX) {
    const BoundingBox cube(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f));
    const Quaternion none;
    struct Case {
        float distance;
        bool overlaps;
    };
    // At distance 1 the cube faces touch, which counts as overlapping. A distance of 1.01 either
    // way separates them.
    const Case cases[] = {{0.99f, true}, {1.0f, true}, {1.01f, false}, {0.0f, true}, {-1.01f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(cube.OverlapsOriented(none, Vector3(0, 0, 0), cube, none, Vector3(c.distance, 0, 0)),
                  c.overlaps);
    }
}

TEST(BoundingBox, OverlapsOrientedWithoutRotationIsOverlapsOfTheMovedBoxes) {
    std::mt19937 random(9);
    std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f);
    const Quaternion none;
    // Without rotation, the oriented test must agree with plain Overlaps on the boxes shifted by
    // their positions.
    for (int i = 0; i < 500; ++i) {
        const BoundingBox a(Vector3(coordinate(random), coordinate(random), coordinate(random)),
                            Vector3(coordinate(random), coordinate(random), coordinate(random)));
        const BoundingBox b(Vector3(coordinate(random), coordinate(random), coordinate(random)),
                            Vector3(coordinate(random), coordinate(random), coordinate(random)));
        const Vector3 posA(coordinate(random), coordinate(random), coordinate(random));
        const Vector3 posB(coordinate(random), coordinate(random), coordinate(random));
        const BoundingBox movedA(a.min + posA, a.max + posA);
        const BoundingBox movedB(b.min + posB, b.max + posB);
        SCOPED_TRACE(i);
        EXPECT_EQ(a.OverlapsOriented(none, posA, b, none, posB), movedA.Overlaps(movedB));
    }
}

TEST(BoundingBox, OverlapsOrientedAgreesWithABruteForceSeparatingAxisTest) {
    std::mt19937 random(21);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    std::uniform_real_distribution<float> position(-1.5f, 1.5f);
    int overlapping = 0;
    int separated = 0;
    // Positions within ±1.5 keep many pairs close together, so both answers come up often.
    for (int i = 0; i < 2000; ++i) {
        const BoundingBox a(Vector3(coordinate(random), coordinate(random), coordinate(random)),
                            Vector3(coordinate(random), coordinate(random), coordinate(random)));
        const BoundingBox b(Vector3(coordinate(random), coordinate(random), coordinate(random)),
                            Vector3(coordinate(random), coordinate(random), coordinate(random)));
        const Quaternion rotA = RandomRotation(random);
        const Quaternion rotB = RandomRotation(random);
        const Vector3 posA(position(random), position(random), position(random));
        const Vector3 posB(position(random), position(random), position(random));
        const double separation = LargestSeparation(WorldCorners(a, rotA, posA), WorldCorners(b, rotB, posB),
                                                    ToEigen(rotA), ToEigen(rotB));
        // Too close to call in single precision.
        if (std::fabs(separation) < 1e-3) {
            continue;
        }
        // A negative largest separation means the shadows overlap on every axis.
        const bool expected = separation < 0.0;
        (expected ? overlapping : separated)++;
        SCOPED_TRACE(i);
        EXPECT_EQ(a.OverlapsOriented(rotA, posA, b, rotB, posB), expected);
    }
    // Both answers must be well represented for the comparison to mean anything.
    EXPECT_GT(overlapping, 200);
    EXPECT_GT(separated, 200);
}

TEST(BoundingBox, BinaryFormIsSixLittleEndianFloats) {
    const BoundingBox box(Vector3(1, -2, 0.5f), Vector3(2, 0, 1));
    // 24 bytes, four for each of the six coordinates. The length is given because the data
    // contains zero bytes that would end a plain C string.
    const std::string bytes("\x00\x00\x80\x3F"
                            "\x00\x00\x00\xC0"
                            "\x00\x00\x00\x3F"
                            "\x00\x00\x00\x40"
                            "\x00\x00\x00\x00"
                            "\x00\x00\x80\x3F",
                            24);
    EXPECT_EQ(Bytes(box), bytes);

    // The empty box too, bit for bit.
    std::istringstream in(Bytes(BoundingBox()));
    // back starts at (1,1,1), so the sentinels appear only if Read overwrites both corners.
    BoundingBox back(Vector3(1, 1, 1));
    back.Read(in);
    ExpectVectorNear(back.min, kBig, kBig, kBig, 0);
    ExpectVectorNear(back.max, -kBig, -kBig, -kBig, 0);

    // Negative zero, a value below float's smallest normal, and values near the top of the range.
    // Comparing bits tells -0 from +0, which == would not.
    const BoundingBox odd(Vector3(-0.0f, 1e-39f, 3.3f), Vector3(7.7f, 1e38f, 12345.678f));
    std::istringstream oddIn(Bytes(odd));
    BoundingBox oddBack;
    oddBack.Read(oddIn);
    // Compares the first 12 bytes of each corner as raw memory.
    EXPECT_EQ(std::memcmp(&oddBack.min, &odd.min, 12), 0);
    EXPECT_EQ(std::memcmp(&oddBack.max, &odd.max, 12), 0);
}

TEST(BoundingBox, PrintWritesBothCornersOnOneLine) {
    std::ostringstream out;
    BoundingBox(Vector3(0, -1.5f, 2), Vector3(1, 2, 3)).Print(out);
    // Each corner is printed in angle brackets, with two spaces between them and a newline at the
    // end.
    EXPECT_EQ(out.str(), "Min: <0, -1.5, 2>  Max: <1, 2, 3>\n");
}

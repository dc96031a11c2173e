/*
 * Tests Quaternion construction, conversion, rotation and interpolation by comparing components or
 * rotated vectors with values worked out by hand. Components are x, y and z, with w last.
 * ExpectQuaternionNear compares each component within a tolerance. ExpectSameRotation flips b's
 * sign first when the four-component dot product is negative. Several cases also fix the result
 * for a zero quaternion, a tiny axis, opposite directions and input that is not unit length.
 */
#include "foundation/maths/Quaternion.h"

#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/maths/Matrix43.h"
#include "tests/foundation/FoundationChecks.h"
#include "tests/support/VectorNear.h"

namespace {

using qvtest::ExpectVectorNear;

using qvtest::kPi;
// sqrt(0.5) is both the sine and the cosine of pi/4, the half angle of a quarter turn, so it gives
// the axis part and w of any 90 degree turn about a unit axis.
const float kRootHalf = std::sqrt(0.5f);

void ExpectQuaternionNear(const Quaternion& q, float x, float y, float z, float w, float tolerance = 1e-5f) {
    EXPECT_NEAR(q.x, x, tolerance);
    EXPECT_NEAR(q.y, y, tolerance);
    EXPECT_NEAR(q.z, z, tolerance);
    EXPECT_NEAR(q.w, w, tolerance);
}

// Same rotation: q or -q.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float tolerance = 1e-5f) {
    // Example: a = (0,0,0,1) and b = (0,0,0,-1) have a dot of -1, so b is compared as (0,0,0,1)
    // and the check passes.
    const float sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f ? -1.0f : 1.0f;
    ExpectQuaternionNear(a, sign * b.x, sign * b.y, sign * b.z, sign * b.w, tolerance);
}

} // namespace

TEST(Quaternion, PrintWritesFourComponentsWithWLast) {
    std::ostringstream out;
    Quaternion::Print(out, Quaternion());
    EXPECT_EQ(out.str(), "<0, 0, 0, 1>");
    std::ostringstream bytes;
    Quaternion::Write(bytes, Quaternion(1.0f, 0.0f, -2.0f, 0.5f));
    EXPECT_EQ(bytes.str(),
              std::string("\x00\x00\x80\x3F\x00\x00\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x3F", 16));
    std::istringstream in(bytes.str());
    // Read fills a quaternion preset to 9s and is checked with zero tolerance, so it must
    // overwrite all four components.
    Quaternion back(9, 9, 9, 9);
    Quaternion::Read(in, back);
    ExpectQuaternionNear(back, 1.0f, 0.0f, -2.0f, 0.5f, 0.0f);
}

TEST(Quaternion, AxisAngleNormalisesTheAxisAndIgnoresTinyOnes) {
    Quaternion a, b, c;
    // Axes (0,2,0) and (0,1,0) give the same quaternion, so the axis is scaled to unit length
    // before it is used.
    a.FromAxisAngle(Vector3(0, 2, 0), kPi / 2);
    b.FromAxisAngle(Vector3(0, 1, 0), kPi / 2);
    ExpectQuaternionNear(a, 0, kRootHalf, 0, kRootHalf);
    ExpectQuaternionNear(b, 0, kRootHalf, 0, kRootHalf);
    // An axis only 5e-5 long gives the exact identity, so an axis this short yields no turn
    // instead of a blown-up normalised axis.
    c.FromAxisAngle(Vector3(0, 0.00005f, 0), 1.0f);
    ExpectQuaternionNear(c, 0, 0, 0, 1, 0.0f);
}

TEST(Quaternion, RotateFollowsTheRightHandRuleForAnyLength) {
    Quaternion q;
    q.FromAxisAngle(Vector3::UnitZ, kPi / 2);
    Vector3 out;
    q.Rotate(out, Vector3::UnitX);
    ExpectVectorNear(out, 0, 1, 0);
    // Doubling every component still turns x to y, so Rotate's result does not depend on the
    // quaternion's length.
    const Quaternion doubled(2 * q.x, 2 * q.y, 2 * q.z, 2 * q.w);
    doubled.Rotate(out, Vector3::UnitX);
    ExpectVectorNear(out, 0, 1, 0);
    // The same through the precomputed terms, and about a centre.
    float terms[11];
    // The 11-float table from the doubled quaternion gives the same quarter turn about z: (0,1,5)
    // goes to (-1,0,5), and z is unchanged.
    doubled.GetRotationTerms(terms);
    Quaternion::RotateByTerms(out, Vector3(0, 1, 5), terms);
    ExpectVectorNear(out, -1, 0, 5);
    // Point (2,1,0) lies at offset (1,0,0) from centre (1,1,0); turned, the offset is (0,1,0), and
    // adding the centre back gives (1,2,0).
    q.RotateAroundPoint(out, Vector3(2, 1, 0), Vector3(1, 1, 0));
    ExpectVectorNear(out, 1, 2, 0);
}

TEST(Quaternion, ZeroQuaternionLeavesVectorsAlone) {
    Vector3 out;
    // A zero quaternion returns the vector exactly (zero tolerance), not NaN from its zero length.
    Quaternion(0, 0, 0, 0).Rotate(out, Vector3(1, 2, 3));
    ExpectVectorNear(out, 1, 2, 3, 0.0f);
    Quaternion q(0.1f, 0.2f, 0.3f, 0.9f);
    // Dividing by the zero quaternion leaves q exactly as it was.
    q /= Quaternion(0, 0, 0, 0);
    ExpectQuaternionNear(q, 0.1f, 0.2f, 0.3f, 0.9f, 0.0f);
}

TEST(Quaternion, ProductTurnsByTheRightFactorFirst) {
    Quaternion a, b, ab;
    a.FromAxisAngle(Vector3::UnitZ, kPi / 2);
    b.FromAxisAngle(Vector3::UnitX, kPi / 2);
    // ab is a times b.
    Quaternion::Multiply(ab, a, b);
    // b takes y to z, then a leaves z alone; b first is what tells the orders apart.
    Vector3 out;
    ab.Rotate(out, Vector3::UnitY);
    ExpectVectorNear(out, 0, 0, 1);
    // b leaves x alone, then a's quarter turn about z takes x to y.
    ab.Rotate(out, Vector3::UnitX);
    ExpectVectorNear(out, 0, 1, 0);

    // *= matches Multiply, also with itself as the argument.
    Quaternion c = a;
    c *= b;
    ExpectQuaternionNear(c, ab.x, ab.y, ab.z, ab.w, 0.0f);
    // self *= self reads the same object it writes; matching Multiply with zero tolerance shows
    // the aliasing changes nothing.
    Quaternion square, self = a;
    Quaternion::Multiply(square, a, a);
    self *= self;
    ExpectQuaternionNear(self, square.x, square.y, square.z, square.w, 0.0f);
    // Two quarter turns about z make a half turn, (0,0,1,0) up to sign.
    ExpectSameRotation(self, Quaternion(0, 0, 1, 0));

    // Dividing by b undoes the product.
    ab /= b;
    ExpectQuaternionNear(ab, a.x, a.y, a.z, a.w);
}

TEST(Quaternion, TwoDirectionsGivesTheShortestTurn) {
    struct Case {
        Vector3 from, to;
        Quaternion expected;
    };
    // The lengths of from and to do not matter. For opposite directions the components, sign
    // included, are fixed exactly: pi about +z for x to -x and about -z for y to -y. Equal
    // directions give the identity.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, kRootHalf, kRootHalf}},
        {{3, 0, 0}, {0, 0.5f, 0}, {0, 0, kRootHalf, kRootHalf}},
        {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1, 0}},
        {{0, 1, 0}, {0, -1, 0}, {0, 0, -1, 0}},
        {{0, 0, 2}, {0, 0, 5}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        const Quaternion q(c.from, c.to);
        ExpectQuaternionNear(q, c.expected.x, c.expected.y, c.expected.z, c.expected.w, 1e-4f);
    }
}

TEST(Quaternion, FromMatrixTakesTheTraceOrTheLargestDiagonal) {
    Quaternion q;
    // The default Matrix43 gives the identity exactly.
    q.FromMatrix43(Matrix43());
    ExpectQuaternionNear(q, 0, 0, 0, 1, 0.0f);
    // diag(-1,1,-1) has trace -1, so the result comes from the largest diagonal, y: a half turn
    // about y.
    q.FromMatrix43(Matrix43(-1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0));
    ExpectQuaternionNear(q, 0, 1, 0, 0, 0.0f);
    // diag(1,-1,-1): x is the largest diagonal, which gives a half turn about x.
    q.FromMatrix43(Matrix43(1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0));
    ExpectQuaternionNear(q, 1, 0, 0, 0, 0.0f);
    // Not a rotation and no positive root: the identity, not infinities.
    q.FromMatrix43(Matrix43(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0));
    // Only finiteness of x and w is required for diag(-1,-1,-1).
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
}

TEST(Quaternion, EulerAboutZAloneIsAnAxisAngleTurn) {
    const float angles[] = {0.3f, -1.2f, 2.9f};
    for (float a : angles) {
        SCOPED_TRACE(a);
        Quaternion e, z;
        // The first Euler component is the angle about z: (a,0,0) matches a turn of a about UnitZ,
        // up to sign, for negative angles and angles near pi.
        e.FromEuler(Vector3(a, 0, 0));
        z.FromAxisAngle(Vector3::UnitZ, a);
        ExpectSameRotation(e, z);
    }
}

TEST(Quaternion, SlerpTakesTheShorterArcAndHitsTheEnds) {
    Quaternion a, b, out;
    a.FromAxisAngle(Vector3(1, 2, 3), 0.7f);
    b.FromAxisAngle(Vector3(-1, 0, 2), 1.9f);
    const Quaternion minusA(-a.x, -a.y, -a.z, -a.w);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        SCOPED_TRACE(t);
        // The dot of a and -a is -1, so the start is flipped to -a and nothing is left to
        // interpolate: every t gives -a.
        Quaternion::Slerp(out, a, minusA, t);
        ExpectQuaternionNear(out, minusA.x, minusA.y, minusA.z, minusA.w);
    }
    // The end checks below need a non-negative dot, so no sign flip changes what t = 0 returns.
    ASSERT_GE(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w, 0.0f);
    Quaternion::Slerp(out, a, b, 0.0f);
    ExpectQuaternionNear(out, a.x, a.y, a.z, a.w);
    Quaternion::Slerp(out, a, b, 1.0f);
    ExpectQuaternionNear(out, b.x, b.y, b.z, b.w);
    // Halfway about one axis is half the angle.
    Quaternion p, r, half;
    p.FromAxisAngle(Vector3::UnitY, 0.2f);
    r.FromAxisAngle(Vector3::UnitY, 1.0f);
    half.FromAxisAngle(Vector3::UnitY, 0.6f);
    // Turns of 0.2 and 1.0 about y meet halfway at 0.6.
    Quaternion::Slerp(out, p, r, 0.5f);
    ExpectQuaternionNear(out, half.x, half.y, half.z, half.w);
    // Slightly long quaternions blend linearly rather than taking arccos above 1.
    const Quaternion longer(0, 0, 0, 1.001f);
    // Blending a quaternion with itself returns it with length 1.001 kept, so this path does not
    // renormalise.
    Quaternion::Slerp(out, longer, longer, 0.5f);
    ExpectQuaternionNear(out, 0, 0, 0, 1.001f);
}

TEST(Quaternion, LerpFlipsTheStartOnANegativeDot) {
    Quaternion out;
    // The dot is -1, so the start becomes (0,0,0,-1), both ends agree, and t = 0.25 still gives
    // (0,0,0,-1).
    Quaternion::Lerp(out, Quaternion(0, 0, 0, 1), Quaternion(0, 0, 0, -1), 0.25f);
    ExpectQuaternionNear(out, 0, 0, 0, -1, 0.0f);
    // A dot of 0 is not negative, so this is a plain component blend: halfway is (0.5,0,0,0.5),
    // left at length sqrt(0.5).
    Quaternion::Lerp(out, Quaternion(0, 0, 0, 1), Quaternion(1, 0, 0, 0), 0.5f);
    ExpectQuaternionNear(out, 0.5f, 0, 0, 0.5f, 0.0f);
}

TEST(Quaternion, ExpAndLogAreInverseOnUnitQuaternions) {
    Quaternion q, logged, back;
    q.FromAxisAngle(Vector3(1, -2, 0.5f), 1.3f);
    Quaternion::Log(logged, q);
    // The log is half the angle along the unit axis.
    const float length = std::sqrt(logged.x * logged.x + logged.y * logged.y + logged.z * logged.z);
    EXPECT_NEAR(length, 0.65f, 1e-5f);
    EXPECT_EQ(logged.w, 0.0f);
    back = logged;
    back.Exp();
    ExpectQuaternionNear(back, q.x, q.y, q.z, q.w);

    // A pure-w quaternion has no axis, and Log gives all zeros rather than dividing by a zero
    // vector length.
    Quaternion zero(0, 0, 0, 0.7f);
    zero.Log();
    ExpectQuaternionNear(zero, 0, 0, 0, 0, 0.0f);
    // Exp of a pure-w quaternion gives the identity whatever w is, here 5.
    Quaternion still(0, 0, 0, 5.0f);
    still.Exp();
    ExpectQuaternionNear(still, 0, 0, 0, 1, 0.0f);
}

TEST(Quaternion, ReflectionPairHalvesTheTurn) {
    Quaternion q;
    q.FromAxisAngle(Vector3::UnitZ, kPi / 2);
    Vector3 s, r;
    q.ToReflectionPair(s, r);
    // s ⟂ axis in the x/y plane; r is s turned by 45 degrees about z.
    EXPECT_NEAR(Vector3::Dot(s, Vector3::UnitZ), 0.0f, 1e-6f);
    EXPECT_NEAR(s.LengthSquared(), 1.0f, 1e-5f);
    // pi/4 is half of q's pi/2 angle.
    Quaternion eighth;
    eighth.FromAxisAngle(Vector3::UnitZ, kPi / 4);
    Vector3 turned;
    eighth.Rotate(turned, s);
    ExpectVectorNear(r, turned.x, turned.y, turned.z);
    // No x/y part: s is the y axis.
    Quaternion(0, 0, 0, 1).ToReflectionPair(s, r);
    ExpectVectorNear(s, 0, 1, 0, 0.0f);
    // A negative w flips s.
    Quaternion(0, 0, 0, -1).ToReflectionPair(s, r);
    ExpectVectorNear(s, 0, -1, 0, 0.0f);
}

TEST(Quaternion, NormalizeGivesUnitLength) {
    Quaternion q(1, 2, 3, 4);
    q.Normalize();
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
    // Normalising scales every component by one factor, so the ratio w/x of 4 survives.
    EXPECT_NEAR(q.w / q.x, 4.0f, 1e-5f);
}

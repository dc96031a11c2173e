/*
 * Tests Transform, which holds a transform as a Matrix43 or as position, rotation and scale, flags
 * each form valid or not, and derives a missing form from the others when it is read. Bytes
 * captures Transform::Write's binary form and Float gives a float's four bytes, so expected forms
 * can be built byte by byte. TurnAndMove gives a quarter turn about y followed by a move to (1, 2,
 * 3). The cases cover components read from a matrix, the order in which a matrix is built, losing
 * the turn when a component is set first, comparison tolerance, the binary form, Print and Reset.
 */
#include "foundation/maths/Transform.h"

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/foundation/FoundationChecks.h"

namespace {

using qvtest::kPi;

std::string Bytes(const Transform& t) {
    std::ostringstream out;
    Transform::Write(out, t);
    return out.str();
}

std::string Float(float f) {
    char bytes[4];
    std::memcpy(bytes, &f, 4); // the test machine is little-endian, as the files are
    return std::string(bytes, 4);
}

// Turns a quarter about y, then moves by (1, 2, 3).
Matrix43 TurnAndMove() {
    Matrix43 m(Vector3::UnitY, kPi / 2);
    return m.Translate(Vector3(1, 2, 3));
}

} // namespace

TEST(Transform, DefaultIsUnequalToIdentityMatrixUntilItsComponentsAreRead) {
    Transform byDefault;
    Transform fromMatrix{Matrix43()};
    // A default transform has only its components valid and one built from a matrix only the
    // matrix, so they differ until reading fills in the components.
    EXPECT_NE(byDefault, fromMatrix);
    fromMatrix.GetRotation();
    fromMatrix.GetPosition();
    fromMatrix.GetScale();
    EXPECT_EQ(byDefault, fromMatrix);
}

TEST(Transform, ComponentsComeFromTheMatrix) {
    Transform t{TurnAndMove()};
    const Vector3 position = t.GetPosition();
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(position.y, 2.0f);
    EXPECT_EQ(position.z, 3.0f);
    const Quaternion rotation = t.GetRotation();
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(rotation.x, 0.0f, 1e-5f);
    // A quarter turn about y is the quaternion (0, sqrt(0.5), 0, sqrt(0.5)).
    EXPECT_NEAR(rotation.y, h, 1e-5f);
    EXPECT_NEAR(rotation.z, 0.0f, 1e-5f);
    EXPECT_NEAR(rotation.w, h, 1e-5f);
    // Reading the components keeps the matrix valid as well.
    EXPECT_TRUE(t.IsMatrixValid());
    EXPECT_TRUE(t.IsRotationValid());
}

TEST(Transform, MatrixIsScaleThenRotationThenPosition) {
    // Position (10, 0, 0), a quarter turn about z, scale (2, 3, 4).
    Transform t(Vector3(10, 0, 0), Quaternion().FromAxisAngle(Vector3::UnitZ, kPi / 2), Vector3(2, 3, 4));
    Vector3 out;
    t.GetMatrix().TransformPoint(out, Vector3(1, 1, 1));
    // (2, 3, 4) turned a quarter about z is (−3, 2, 4); then moved.
    EXPECT_NEAR(out.x, 7.0f, 1e-5f);
    EXPECT_NEAR(out.y, 2.0f, 1e-5f);
    EXPECT_NEAR(out.z, 4.0f, 1e-5f);
    EXPECT_TRUE(t.IsMatrixValid());
}

TEST(Transform, SettingAComponentBeforeReadingTheOthersLosesTheMatrixTurn) {
    Transform lost{TurnAndMove()};
    // Setting the position before rotation and scale were read drops the matrix, so the rebuilt
    // one has identity rotation and scale.
    lost.SetPosition(5, 6, 7);
    EXPECT_FALSE(lost.IsMatrixValid());
    const Matrix43& rebuilt = lost.GetMatrix();
    // Three axis rows, then the position 5, 6, 7.
    const float expected[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(rebuilt.m[i], expected[i], 1e-6f);
    }

    Transform kept{TurnAndMove()};
    // Reading rotation and scale first keeps the turn: UnitX turns to (0, 0, -1) and moves to (5,
    // 6, 6).
    kept.GetRotation();
    kept.GetScale();
    kept.SetPosition(Vector3(5, 6, 7));
    Vector3 out;
    kept.GetMatrix().TransformPoint(out, Vector3::UnitX);
    EXPECT_NEAR(out.x, 5.0f, 1e-4f);
    EXPECT_NEAR(out.z, 6.0f, 1e-4f);
}

TEST(Transform, ComparisonToleranceIsInclusive) {
    struct Case {
        float offset;
        bool equal;
    };
    // Offsets of 0.0001 either way still compare equal, so the bound is inclusive; 0.0002 does
    // not.
    const Case cases[] = {{0.0f, true}, {0.0001f, true}, {-0.0001f, true}, {0.0002f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Transform a, b;
        b.SetPosition(0, c.offset, 0);
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(a != b, !c.equal);
        // The matrices compare alike once both are built.
        a.GetMatrix();
        b.GetMatrix();
        EXPECT_EQ(a == b, c.equal);
    }
    // q and −q are the same turn but compare unequal.
    Transform q, minusQ;
    // A w of -1 against the default's 1.
    minusQ.SetRotation(Quaternion(0, 0, 0, -1));
    EXPECT_NE(q, minusQ);
}

TEST(Transform, DefaultBinaryFormIs44Bytes) {
    // Four flag bytes, matrix clear and the other three set, then three position, four rotation
    // and three scale floats: 4 + 40 = 44 bytes.
    std::string expected("\x00\x01\x01\x01", 4);
    for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f}) {
        expected += Float(f);
    }
    const std::string bytes = Bytes(Transform());
    EXPECT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes, expected);

    std::istringstream in(bytes);
    Transform back{TurnAndMove()};
    // Reading replaces the flags too, so the matrix built by TurnAndMove is no longer valid.
    Transform::Read(in, back);
    EXPECT_TRUE(in.good());
    EXPECT_FALSE(back.IsMatrixValid());
    EXPECT_EQ(back, Transform());
}

TEST(Transform, MatrixOnlyBinaryFormIsTheFlagsAndTwelveFloats) {
    const Matrix43 m = TurnAndMove();
    std::string expected("\x01\x00\x00\x00", 4);
    for (float f : m.m) {
        expected += Float(f);
    }
    EXPECT_EQ(Bytes(Transform(m)), expected);

    // Reading keeps the forms whose flags are clear, and any non-zero byte sets a flag.
    expected[0] = '\x7F';
    std::istringstream in(expected);
    Transform back;
    // This position is not kept: its flag byte in the stream is zero, so after the read it counts
    // as invalid.
    back.SetPosition(4, 5, 6);
    Transform::Read(in, back);
    EXPECT_TRUE(back.IsMatrixValid());
    EXPECT_FALSE(back.IsPositionValid());
    EXPECT_EQ(std::memcmp(back.GetMatrix().m, m.m, 48), 0);
    // The position now comes from the matrix: 1 from TurnAndMove, not the 4 set before.
    EXPECT_EQ(back.GetPosition().x, 1.0f);
}

TEST(Transform, TruncatedBinaryFormFailsTheStream) {
    // Twenty of the 44 bytes: the floats run out partway and the stream fails.
    std::istringstream in(Bytes(Transform()).substr(0, 20));
    Transform back;
    Transform::Read(in, back);
    EXPECT_TRUE(in.fail());
}

TEST(Transform, PrintWritesOneLinePerValidForm) {
    std::ostringstream out;
    Transform::Print(out, Transform());
    EXPECT_EQ(out.str(), "Position: <0, 0, 0>\nRotation: <0, 0, 0, 1>\nScale   : <1, 1, 1>\n");

    std::ostringstream matrix;
    Transform::Print(matrix, Transform(Matrix43(Vector3(5, 6, 7))));
    // Matrix rows print without spaces between numbers.
    EXPECT_EQ(matrix.str(), "Matrix  : [<1,0,0>,<0,1,0>,<0,0,1>,<5,6,7>]\n");

    // Four zero flag bytes: no form is valid, and Print says so.
    std::istringstream in(std::string(4, '\0'));
    Transform none;
    Transform::Read(in, none);
    std::ostringstream empty;
    Transform::Print(empty, none);
    EXPECT_EQ(empty.str(), "No valid fields.\n");
}

TEST(Transform, ResetValidatesEveryFormAndAssignmentCopiesFlags) {
    Transform t{TurnAndMove()};
    // Reset returns true and marks every form valid.
    EXPECT_TRUE(t.Reset());
    EXPECT_TRUE(t.IsMatrixValid() && t.IsRotationValid() && t.IsPositionValid() && t.IsScaleValid());
    Transform copy;
    copy = Transform(TurnAndMove());
    // Assignment copies the flags: only the matrix is valid in a matrix-built transform.
    EXPECT_TRUE(copy.IsMatrixValid());
    EXPECT_FALSE(copy.IsRotationValid());
    Transform& self = copy; // through a reference, so the compiler lets the self-assignment stand
    copy = self;
    // Self-assignment leaves the matrix valid.
    EXPECT_TRUE(copy.IsMatrixValid());
}

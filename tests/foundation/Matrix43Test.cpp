/*
 * Unit tests for Matrix43, an affine matrix of 12 floats whose first nine hold the 3×3 part and
 * whose m[9..11] hold the translation. It acts on row vectors from the left. The tests cover
 * construction from translations, from quaternions of any length and from Euler angles, and
 * composition through Rotate, Scale and Translate. They also cover scale measures, inverses, plane
 * and homogeneous products, LookAt under both handedness flags, and the binary and text forms.
 * Matrix3 is tested for its adjugate, its row and column products, its 2D affine helpers and its
 * bit-for-bit agreement with the Matrix43 forms.
 */
#include "foundation/maths/Matrix43.h"

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/maths/Matrix3.h"
#include "foundation/maths/Matrix4.h"
#include "foundation/maths/Quaternion.h"
#include "tests/foundation/FoundationChecks.h"
#include "tests/support/VectorNear.h"

namespace {

using qvtest::ExpectVectorNear;

using qvtest::kPi;

void ExpectIdentity(const Matrix43& m, float tolerance = 1e-5f) {
    // A default Matrix43 is the identity, as the first test shows.
    const Matrix43 identity;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(m.m[i], identity.m[i], tolerance);
    }
}

// A turn about (1, 2, 2), times k, then a move.
Matrix43 ScaledRigid(float k) {
    // The axis (1, 2, 2) has length 3; the angle is in radians.
    Matrix43 m(Vector3(1, 2, 2), 0.8f);
    m.Scale(Vector3(k, k, k));
    return m.Translate(Vector3(3, -4, 5));
}

class LookAtHandedness : public testing::Test {
protected:
    // The destructor puts the flag back to 1 even when a test fails partway through, so no later
    // test runs with the flag at 0.
    ~LookAtHandedness() override { SetLookAtHandedness(1); }
};

} // namespace

TEST(Matrix43, DefaultAndTranslationMatrices) {
    Vector3 out;
    Matrix43().TransformPoint(out, Vector3(3, -2, 7));
    // A tolerance of 0 requires exact results.
    ExpectVectorNear(out, 3, -2, 7, 0.0f);
    const Matrix43 move(Vector3(1, 2, 3));
    move.TransformPoint(out, Vector3::Zero);
    ExpectVectorNear(out, 1, 2, 3, 0.0f);
    // TransformVector ignores the translation, so (0, 0, 4) is unchanged.
    move.TransformVector(out, Vector3(0, 0, 4));
    ExpectVectorNear(out, 0, 0, 4, 0.0f);
    // The free form takes the point before the matrix.
    TransformPointByMatrix43(out, Vector3(1, 1, 1), move);
    ExpectVectorNear(out, 2, 3, 4, 0.0f);
}

TEST(Matrix43, QuaternionNeedNotBeUnitLength) {
    ExpectIdentity(Matrix43(Quaternion(0, 0, 0, 1)), 0.0f);
    ExpectIdentity(Matrix43(Quaternion(0, 0, 0, 2)), 0.0f);
    // A quaternion of length 2, and even the zero quaternion, give the identity exactly, with no
    // NaN.
    ExpectIdentity(Matrix43(Quaternion(0, 0, 0, 0)), 0.0f);

    // A quarter turn about y uses the half angle π/4 for both s and c.
    const float s = std::sin(kPi / 4), c = std::cos(kPi / 4);
    const Matrix43 quarter(Quaternion(0, s, 0, c));
    // Row by row: x goes to (0, 0, −1), y stays, and z goes to (1, 0, 0).
    const float expected[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(quarter.m[i], expected[i], 1e-6f);
    }
    Vector3 byMatrix, byQuaternion;
    quarter.TransformPoint(byMatrix, Vector3::UnitX);
    Quaternion(0, s, 0, c).Rotate(byQuaternion, Vector3::UnitX);
    ExpectVectorNear(byMatrix, 0, 0, -1, 1e-6f);
    ExpectVectorNear(byQuaternion, 0, 0, -1, 1e-6f);
}

TEST(Matrix43, EulerAnglesTurnXThenYThenZ) {
    ExpectIdentity(Matrix43().FromEuler(0, 0, 0), 0.0f);
    const float a = 0.7f;
    const Matrix43 z = Matrix43().FromEuler(a, 0, 0);
    // The first argument turns about z: with a = 0.7 the x row is (cos 0.7, sin 0.7, 0) ≈ (0.765,
    // 0.644, 0).
    const float expected[9] = {std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a), 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(z.m[i], expected[i], 1e-6f);
    }
    // x by a2 first, then y by a1, then z by a0, as one product of the single turns.
    const Vector3 angles(0.3f, -0.5f, 1.1f);
    Matrix43 stepwise = Matrix43().FromEuler(0, 0, angles.z);
    // Each RotateEuler composes its turn after the matrix's own, so applying x, then y, then z
    // reproduces FromEuler(angles).
    stepwise.RotateEuler(Vector3(0, angles.y, 0));
    stepwise.RotateEuler(Vector3(angles.x, 0, 0));
    const Matrix43 direct = Matrix43().FromEuler(angles);
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(direct.m[i], stepwise.m[i], 1e-6f);
    }
}

TEST(Matrix43, RotationActsAfterTheMatrixOwnTranslation) {
    Matrix43 m(Vector3(5, 0, 0));
    m.Rotate(Quaternion().FromAxisAngle(Vector3::UnitY, kPi));
    Vector3 out;
    m.TransformPoint(out, Vector3::Zero);
    // The half turn about y also turns the translation (5, 0, 0), so the origin ends up at (−5, 0,
    // 0).
    ExpectVectorNear(out, -5, 0, 0);
}

TEST(Matrix43, GetScaleMeasuresColumns) {
    struct Case {
        const char* name;
        Matrix43 m;
        Vector3 expected;
    };
    Matrix43 turned(2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0);
    // After the turn the rows are (0, 0, −2), (0, 3, 0) and (4, 0, 0), so the column lengths are
    // 4, 3 and 2.
    turned.RotateAxisAngle(Vector3::UnitY, kPi / 2);
    const Case cases[] = {
        {"diagonal", Matrix43(2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0), {2, 3, 4}},
        {"diagonal then quarter turn", turned, {4, 3, 2}},
        {"uniform with a turn", ScaledRigid(1.5f), {1.5f, 1.5f, 1.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 g;
        c.m.GetScale(g);
        ExpectVectorNear(g, c.expected.x, c.expected.y, c.expected.z, 1e-4f);
    }
}

TEST(Matrix43, RemoveScaleLeavesARotation) {
    Matrix43 m = ScaledRigid(3.0f);
    // ScaledRigid(3) has determinant 27. Once the translation is cleared and the scale removed,
    // only the rotation remains, with determinant 1.
    m.ClearTranslation();
    m.RemoveScale();
    EXPECT_NEAR(m.Determinant(), 1.0f, 1e-4f);
    Vector3 t;
    m.GetTranslation(t);
    ExpectVectorNear(t, 0, 0, 0, 0.0f);
    // A zero column stays zero rather than turning infinite.
    Matrix43 flat(1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0);
    flat.RemoveScale();
    EXPECT_EQ(flat.m[8], 0.0f);
    // The column of length 2 is scaled to 1 while the zero column keeps its 0.
    EXPECT_NEAR(flat.m[4], 1.0f, 1e-5f);
}

TEST(Matrix43, InversesGiveTheIdentityInAProduct) {
    Matrix43 rigid = ScaledRigid(1.0f), inverse, product;
    InvertRigid(inverse, rigid);
    // Multiply returns its output, so the product can be checked directly.
    ExpectIdentity(Multiply(product, rigid, inverse));

    const Matrix43 scaled = ScaledRigid(2.5f);
    InvertUniformScale(inverse, scaled);
    ExpectIdentity(Multiply(product, scaled, inverse));

    // With k = 1 the matrix is rigid, and Adjoint, which returns its output, gives the inverse.
    ExpectIdentity(Multiply(product, rigid, rigid.Adjoint(inverse)));

    Matrix43 inPlace = scaled;
    inPlace.InvertUniformScale();
    // The in-place inverses are checked with the original on the right, both through Multiply and
    // through *=.
    ExpectIdentity(Multiply(product, inPlace, scaled));
    inPlace = rigid;
    inPlace.InvertRigid();
    ExpectIdentity(inPlace *= rigid);
}

TEST(Matrix43, TransformPlaneFollowsTheMovedPoints) {
    Vector4 out;
    // The plane y = 0 moved up by 5 becomes y − 5 = 0, so w is −5.
    Matrix43(Vector3(0, 5, 0)).TransformPlane(out, Vector4{0, 1, 0, 0});
    EXPECT_NEAR(out.x, 0.0f, 1e-6f);
    EXPECT_NEAR(out.y, 1.0f, 1e-6f);
    EXPECT_NEAR(out.z, 0.0f, 1e-6f);
    EXPECT_NEAR(out.w, -5.0f, 1e-6f);

    // The first row is zero, so the matrix is singular; the plane comes out all zeros rather than
    // infinite or NaN.
    const Matrix43 singular(0, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9);
    singular.TransformPlane(out, Vector4{0, 1, 0, 0});
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
    EXPECT_EQ(out.w, 0.0f);

    // Points of the plane x + y = 2 stay on the transformed plane.
    const Matrix43 m = ScaledRigid(2.0f);
    m.TransformPlane(out, Vector4{1, 1, 0, -2});
    // Each point satisfies x + y = 2: 2 + 0, 0 + 2 and −3 + 5.
    for (const Vector3& p : {Vector3(2, 0, 0), Vector3(0, 2, 5), Vector3(-3, 5, 1)}) {
        Vector3 q;
        m.TransformPoint(q, p);
        EXPECT_NEAR(out.x * q.x + out.y * q.y + out.z * q.z + out.w, 0.0f, 1e-4f);
    }
}

TEST(Matrix43, HomogeneousRowAndColumnProducts) {
    const Matrix43 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    Vector4 out;
    MultiplyColumn4(out, m, Vector4{1, 0, -1, 2});
    // r_i·(1, 0, −1), then t·(1, 0, −1) + 2.
    EXPECT_EQ(out.x, -2.0f);
    EXPECT_EQ(out.y, -2.0f);
    EXPECT_EQ(out.z, -2.0f);
    EXPECT_EQ(out.w, 0.0f);
    MultiplyRow4(out, Vector4{1, 0, -1, 2}, m);
    // r0 − r2 + 2t, w kept.
    EXPECT_EQ(out.x, 14.0f);
    EXPECT_EQ(out.y, 16.0f);
    EXPECT_EQ(out.z, 18.0f);
    EXPECT_EQ(out.w, 2.0f);
}

TEST_F(LookAtHandedness, ViewMapsTheEyeToTheOriginAndLooksDownZ) {
    // Runs the same checks with the flag set and then cleared.
    for (uint8_t flag : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(int(flag));
        SetLookAtHandedness(flag);
        // The target lies 10 ahead of the eye along +z.
        const Vector3 eye(1, 2, 3), target(1, 2, 13);
        const Matrix43 view = Matrix43().LookAt(eye, target, Vector3::UnitY);
        Vector3 out;
        view.TransformPoint(out, eye);
        ExpectVectorNear(out, 0, 0, 0);
        view.TransformPoint(out, target);
        ExpectVectorNear(out, 0, 0, 10);
        view.TransformPoint(out, eye + Vector3(0, 4, 0));
        // A point 4 above the eye stays 4 above in the view.
        ExpectVectorNear(out, 0, 4, 0);
        // The side axis: forward × up (−x here) while the flag is set, up × forward when clear.
        view.TransformPoint(out, eye + Vector3(1, 0, 0));
        ExpectVectorNear(out, flag != 0 ? -1.0f : 1.0f, 0, 0);
    }
}

TEST(Matrix43, BinaryFormIsTwelveFloatsBitForBit) {
    const Matrix43 m = ScaledRigid(1.7f);
    std::ostringstream out;
    Matrix43::Write(out, m);
    // 12 floats of 4 bytes each.
    ASSERT_EQ(out.str().size(), 48u);
    // Bytes 36 to 39 hold m[9], the x translation; the float 3.0 is 0x40400000, written low byte
    // first.
    EXPECT_EQ(out.str().substr(36, 4), std::string("\x00\x00\x40\x40", 4)); // m9 = 3
    std::istringstream in(out.str());
    // back starts out differing from m, so Read must overwrite all 12 values.
    Matrix43 back(Vector3(9, 9, 9));
    Matrix43::Read(in, back);
    EXPECT_EQ(std::memcmp(back.m, m.m, 48), 0);
}

TEST(Matrix43, TextFormPrintsWithoutBlanksAndReadsBack) {
    std::ostringstream out;
    Matrix43::Print(out, Matrix43(Vector3(5, 6, 7)));
    EXPECT_EQ(out.str(), "[<1,0,0>,<0,1,0>,<0,0,1>,<5,6,7>]");

    const char* texts[] = {"[<1,0,0>,<0,1,0>,<0,0,1>,<5,6,7>]",
                           "[<1, 0, 0>, <0, 1, 0>, <0, 0, 1>, <5, 6, 7>]"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The trailing "!" checks that ReadText stops right after the closing bracket.
        std::istringstream in(std::string(text) + "!");
        Matrix43 m(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        Matrix43::ReadText(in, m);
        const Matrix43 expected(Vector3(5, 6, 7));
        EXPECT_EQ(std::memcmp(m.m, expected.m, 48), 0);
        EXPECT_EQ(in.get(), '!');
    }
    // Input that ends early keeps the numbers not yet read.
    std::istringstream shortIn("[<2,3");
    Matrix43 m;
    Matrix43::ReadText(shortIn, m);
    EXPECT_EQ(m.m[0], 2.0f);
    EXPECT_EQ(m.m[1], 3.0f);
    // m[4] was never reached by the input and keeps its identity value 1.
    EXPECT_EQ(m.m[4], 1.0f);
}

TEST(Matrix3, AdjointAndInverseMultiply) {
    const Matrix3 m(2, 0, 1, 1, 3, 0, 0, 1, 4);
    // det = 2(12 − 0) − 0 + 1(1 − 0) = 25.
    EXPECT_EQ(m.Determinant(), 25.0f);
    Matrix3 adjoint;
    m.Adjoint(adjoint);
    // The adjugate, the transposed cofactors: for example entry 0 is 3·4 − 0·1 = 12, and entry 1
    // is −(0·4 − 1·1) = 1.
    const float expected[9] = {12, 1, -3, -4, 8, 1, 1, -2, 6};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(adjoint.m[i], expected[i]);
    }
    // M·(M⁻¹·v) = v, v as a column.
    Vector3 solved, back;
    m.InverseMultiplyVector(solved, Vector3(1, 2, 3));
    Matrix3::MultiplyVector(back, m, solved);
    EXPECT_NEAR(back.x, 1.0f, 1e-5f);
    EXPECT_NEAR(back.y, 2.0f, 1e-5f);
    EXPECT_NEAR(back.z, 3.0f, 1e-5f);
    // Row 2 is twice row 1, so the determinant is 0 and the result is the zero vector rather than
    // infinities.
    Matrix3(1, 2, 3, 2, 4, 6, 0, 0, 1).InverseMultiplyVector(solved, Vector3(1, 2, 3));
    EXPECT_EQ(solved.x, 0.0f);
    EXPECT_EQ(solved.y, 0.0f);
    EXPECT_EQ(solved.z, 0.0f);
}

TEST(Matrix3, RowVectorAndColumnVectorProducts) {
    const Matrix3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    Vector3 out;
    // As a row vector, (1, 0, −1)·M is row 0 minus row 2: (1 − 7, 2 − 8, 3 − 9).
    m.TransformVector(out, Vector3(1, 0, -1));
    EXPECT_EQ(out.x, -6.0f);
    EXPECT_EQ(out.y, -6.0f);
    EXPECT_EQ(out.z, -6.0f);
    // As a column, M·(1, 0, −1) takes the first minus the third entry of each row: 1 − 3, 4 − 6
    // and 7 − 9.
    Matrix3::MultiplyVector(out, m, Vector3(1, 0, -1));
    EXPECT_EQ(out.x, -2.0f);
    EXPECT_EQ(out.y, -2.0f);
    EXPECT_EQ(out.z, -2.0f);
    // The free form multiplies as a row vector, so (0, 1, 0) picks row 1, (4, 5, 6).
    TransformVectorByMatrix3(out, Vector3(0, 1, 0), m);
    EXPECT_EQ(out.y, 5.0f);
}

TEST(Matrix3, TwoDimensionalAffineForms) {
    // A move by (1, 0), then a quarter turn: (0, 0) lands on the turned (1, 0).
    const Matrix3 move(1, 0, 0, 0, 1, 0, 1, 0, 1);
    const Matrix3 quarter(0, 1, 0, -1, 0, 0, 0, 0, 1);
    Matrix3 both;
    MultiplyAffine2D(both, move, quarter);
    EXPECT_EQ(both.m[6], 0.0f);
    EXPECT_EQ(both.m[7], 1.0f);

    // Inverses: (p·A + t) mapped back.
    const float c = std::cos(0.6f), s = std::sin(0.6f);
    // A 2D turn by 0.6 radians in the upper 2×2, with the translation (3, −2) in the last row.
    const Matrix3 rigid(c, s, 0, -s, c, 0, 3, -2, 1);
    Matrix3 inverse, product;
    InvertRigid2D(inverse, rigid);
    MultiplyAffine2D(product, rigid, inverse);
    const float identity2D[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(product.m[i], identity2D[i], 1e-5f);
    }
    // The same turn scaled by 2 in both directions.
    const Matrix3 scaled(2 * c, 2 * s, 0, -2 * s, 2 * c, 0, 3, -2, 1);
    Matrix3 inPlace = scaled;
    inPlace.InvertUniformScale2D();
    MultiplyAffine2D(product, scaled, inPlace);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(product.m[i], identity2D[i], 1e-5f);
    }
}

TEST(Matrix3, FormsMatchTheMatrix43Ones) {
    const Quaternion q = Quaternion().FromAxisAngle(Vector3(1, -1, 2), 1.1f);
    const Matrix3 fromQ = Matrix3().FromQuaternion(q);
    const Matrix43 fromQ43(q);
    // The first 9 floats of the Matrix43 are bit for bit the same as the Matrix3.
    EXPECT_EQ(std::memcmp(fromQ.m, fromQ43.m, 36), 0);
    const Matrix3 fromEuler = Matrix3().FromEuler(Vector3(0.1f, 0.2f, 0.3f));
    const Matrix43 fromEuler43 = Matrix43().FromEuler(0.1f, 0.2f, 0.3f);
    EXPECT_EQ(std::memcmp(fromEuler.m, fromEuler43.m, 36), 0);
    Matrix3 turned;
    // The free Rotate writes its result into turned and returns it; rotating the identity by q
    // must equal FromQuaternion(q).
    Matrix3 r = Rotate(turned, Matrix3(), q);
    EXPECT_EQ(std::memcmp(r.m, fromQ.m, 36), 0);

    std::ostringstream out;
    Matrix3::Print(out, Matrix3());
    EXPECT_EQ(out.str(), "[<1,0,0>,<0,1,0>,<0,0,1>]");
    std::istringstream in(out.str());
    Matrix3 back(0, 0, 0, 0, 0, 0, 0, 0, 0);
    Matrix3::ReadText(in, back);
    EXPECT_EQ(std::memcmp(back.m, Matrix3().m, 36), 0);
    std::ostringstream bytes;
    Matrix3::Write(bytes, fromQ);
    // 9 floats of 4 bytes each.
    EXPECT_EQ(bytes.str().size(), 36u);
    std::istringstream bytesIn(bytes.str());
    Matrix3::Read(bytesIn, back);
    EXPECT_EQ(std::memcmp(back.m, fromQ.m, 36), 0);
}

/*
 * Tests Matrix4 through its text and binary round trips, transforms of points, vectors and
 * four-component vectors, products, inverses, adjugate, conversions from the smaller matrix types,
 * and the SkipExpectedChar reader. The tests fix a row-vector convention: a product applies its
 * left factor first and a vector multiplies as a row on the left. The ByRows helpers do the
 * opposite and dot each row with the vector. Helpers in the anonymous namespace compare matrices
 * entry by entry, capture Print output as a string and build one affine matrix shared by several
 * tests.
 */
#include "foundation/maths/Matrix4.h"

#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/maths/FloatIO.h"
#include "foundation/maths/Matrix3.h"
#include "foundation/maths/Matrix43.h"
#include "foundation/maths/Quaternion.h"
#include "tests/foundation/FoundationChecks.h"

namespace {

using qvtest::kPi;

// Checks all 16 entries and tags a failure with its index; a tolerance of 0 demands exact
// equality.
void ExpectMatrixNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(a.m[i], b.m[i], tolerance);
    }
}

// Returns what Print writes, so the text form can be compared as a whole string.
std::string Printed(const Matrix4& m) {
    std::ostringstream out;
    Matrix4::Print(out, m);
    return out.str();
}

// An affine matrix with orthonormal rows: a turn about (1, 2, 2) and a move.
Matrix4 RigidMatrix() {
    Matrix4 m;
    m.FromAxisAngle(Vector3(1, 2, 2), 0.8f);
    return m.Translate(Vector3(3, -4, 5));
}

} // namespace

TEST(Matrix4, IdentityPrintsAndReadsBack) {
    EXPECT_EQ(Printed(Matrix4()), "[<1,0,0,0>,<0,1,0,0>,<0,0,1,0>,<0,0,0,1>]");
    // The trailing word checks that ReadText stops right after the closing bracket and leaves the
    // rest of the stream unread.
    std::istringstream in("[<1,0,0,0>,<0,1,0,0>,<0,0,1,0>,<0,0,0,1>] next");
    // Every entry starts at 9, so any entry ReadText fails to set shows up as a mismatch.
    Matrix4 m(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    Matrix4::ReadText(in, m);
    ExpectMatrixNear(m, Matrix4(), 0.0f);
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "next");
}

TEST(Matrix4, BinaryFormIsSixteenLittleEndianFloatsRowByRow) {
    const Matrix4 m(1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0.5f, 0, -1, 0, 0, 1);
    std::ostringstream out;
    Matrix4::Write(out, m);
    // 64 bytes holds 16 four-byte floats; put replaces the bytes of entry index at offset 4 ×
    // index, so index 12 lands on bytes 48 to 51.
    std::string expected(64, '\0');
    auto put = [&](int index, const char* bytes) { expected.replace(4 * index, 4, bytes, 4); };
    // Indices 0, 5, 10, 12 and 15 are the nonzero entries of m read row by row, which pins the
    // storage order.
    put(0, "\x00\x00\x80\x3F");
    put(5, "\x00\x00\x00\x40");
    put(10, "\x00\x00\x00\x3F");
    put(12, "\x00\x00\x80\xBF");
    put(15, "\x00\x00\x80\x3F");
    EXPECT_EQ(out.str(), expected);
    std::istringstream in(out.str());
    // Starting from RigidMatrix means Read must overwrite every entry, and tolerance 0 below
    // requires a bit-exact round trip.
    Matrix4 back(RigidMatrix());
    Matrix4::Read(in, back);
    ExpectMatrixNear(back, m, 0.0f);
}

TEST(Matrix4, TranslationMovesPointsButNotVectors) {
    Matrix4 m;
    m.FromTranslation(Vector3(1, 2, 3));
    Vector3 out;
    m.TransformPoint(out, Vector3::Zero);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_EQ(out.z, 3.0f);
    // TransformVector ignores the translation, so unit x comes back unchanged while the origin
    // above moved to (1, 2, 3).
    m.TransformVector(out, Vector3::UnitX);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
    Vector3 t;
    m.GetTranslation(t);
    EXPECT_EQ(t.z, 3.0f);
}

TEST(Matrix4, QuarterTurnAboutZTakesXToY) {
    Matrix4 m;
    m.FromQuaternion(Quaternion().FromAxisAngle(Vector3::UnitZ, kPi / 2));
    Vector3 out;
    // Float pi/2 gives a cosine near zero but not exactly zero, hence the tolerances.
    m.TransformPoint(out, Vector3::UnitX);
    EXPECT_NEAR(out.x, 0.0f, 1e-6f);
    EXPECT_NEAR(out.y, 1.0f, 1e-6f);
    EXPECT_NEAR(out.z, 0.0f, 1e-6f);
}

TEST(Matrix4, ProductsApplyTheLeftFactorFirst) {
    Matrix4 move, turn, both;
    move.FromTranslation(Vector3(5, 0, 0));
    turn.FromAxisAngle(Vector3::UnitY, kPi);
    // The left factor acts first, so the origin moves to (5, 0, 0) and the half turn about y then
    // flips x to −5; turning first would have left it at (5, 0, 0).
    Matrix4::Multiply(both, move, turn);
    Vector3 out;
    both.TransformPoint(out, Vector3::Zero);
    EXPECT_NEAR(out.x, -5.0f, 1e-5f);
    EXPECT_NEAR(out.z, 0.0f, 1e-5f);
    Matrix4 affine = move;
    // The in-place affine product must match the full product for these two affine factors.
    affine.AffineMultiply(turn);
    ExpectMatrixNear(affine, both);
}

TEST(Matrix4, SelfProductIsTheSquare) {
    const Matrix4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Matrix4 m = a;
    // Both operands alias the result, so the product must not overwrite entries it still has to
    // read.
    m *= m;
    // Row 0 of a·a: (1, 2, 3, 4) times the columns.
    EXPECT_EQ(m.m[0], 90.0f);
    EXPECT_EQ(m.m[1], 100.0f);
    EXPECT_EQ(m.m[2], 110.0f);
    EXPECT_EQ(m.m[3], 120.0f);
    // Row 3 times column 3 gives 13·4 + 14·8 + 15·12 + 16·16 = 52 + 112 + 180 + 256 = 600.
    EXPECT_EQ(m.m[15], 600.0f);
}

TEST(Matrix4, InverseOfOrthonormalAndUniformlyScaledAffineMatrices) {
    const Matrix4 rigid = RigidMatrix();
    Matrix4 inverse, product;
    Matrix4::InvertOrthonormal(inverse, rigid);
    Matrix4::Multiply(product, rigid, inverse);
    ExpectMatrixNear(product, Matrix4());

    Matrix4 scaled = Matrix4::Scaled(rigid, Vector3(2, 2, 2));
    // Overwriting a bottom-row entry checks that InvertUniformScale handles that entry along with
    // the scaled rows.
    scaled.m[12] = 3;
    Matrix4::InvertUniformScale(inverse, scaled);
    Matrix4::Multiply(product, scaled, inverse);
    ExpectMatrixNear(product, Matrix4());

    Matrix4::InvertOrthonormal(inverse, scaled);
    Matrix4::Multiply(product, scaled, inverse);
    // The orthonormal inverse keeps the scale in, so the first entry comes out as 4, the square of
    // the factor 2, instead of 1.
    EXPECT_NEAR(product.m[0], 4.0f, 1e-5f);

    // In place gives the same.
    Matrix4 inPlace = scaled;
    inPlace.InvertUniformScale();
    Matrix4::InvertUniformScale(inverse, scaled);
    // Tolerance 0: the in-place and out-of-place forms must compute the same floats.
    ExpectMatrixNear(inPlace, inverse, 0.0f);
}

TEST(Matrix4, InverseTransformOfASingularMatrixLeavesTheVector) {
    // The first row is all zero, which makes the determinant zero.
    const Matrix4 singular(0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1);
    const Vector4 v{1, 2, 3, 1};
    Vector4 out;
    // Because there is no inverse, InverseTransform copies v to out unchanged.
    singular.InverseTransform(out, v);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_EQ(out.z, 3.0f);
    EXPECT_EQ(out.w, 1.0f);

    // A non-singular one: M·(M⁻¹·v) with the rows taken as a column-vector matrix.
    const Matrix4 m(2, 0, 0, 1, 0, 4, 0, 2, 0, 0, 0.5f, 3, 0, 0, 0, 1);
    m.InverseTransform(out, v);
    Vector4 back;
    // TransformVector4ByRows dots each row with out, so v comes back only if InverseTransform
    // treats m the same way.
    TransformVector4ByRows(back, m, out);
    EXPECT_NEAR(back.x, 1.0f, 1e-5f);
    EXPECT_NEAR(back.y, 2.0f, 1e-5f);
    EXPECT_NEAR(back.z, 3.0f, 1e-5f);
    EXPECT_NEAR(back.w, 1.0f, 1e-5f);
}

TEST(Matrix4, AdjointIsDeterminantTimesInverse) {
    // diag(2, 3, 4, 1): adjugate diag(12, 8, 6, 24).
    const Matrix4 d(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1);
    Matrix4 adjoint;
    d.Adjoint(adjoint);
    ExpectMatrixNear(adjoint, Matrix4(12, 0, 0, 0, 0, 8, 0, 0, 0, 0, 6, 0, 0, 0, 0, 24), 0.0f);
    // For a diagonal matrix the determinant is 2·3·4·1 = 24, and each adjugate entry is 24 divided
    // by its diagonal entry, e.g. 24 / 2 = 12.
    EXPECT_EQ(d.Determinant(), 24.0f);
}

TEST(Matrix4, RowFormsTreatRowsAsAColumnVectorMatrix) {
    const Matrix4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Vector3 p;
    TransformPointByRows(p, m, Vector3(1, 0, -1));
    // (1 − 3 + 4, 5 − 7 + 8, 9 − 11 + 12)
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_EQ(p.y, 6.0f);
    EXPECT_EQ(p.z, 10.0f);
    Vector4 v;
    // Unlike TransformPointByRows, this member form sums the rows weighted by the vector's
    // components.
    m.TransformVector4(v, Vector4{1, 0, 0, 1});
    // Row 0 plus row 3.
    EXPECT_EQ(v.x, 14.0f);
    EXPECT_EQ(v.w, 20.0f);
}

TEST(Matrix4, ConversionsPlaceTheSmallerMatrices) {
    Matrix4 m;
    m.FromMatrix43(Matrix43(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
    // The four rows of three fill the first three columns, and the fourth column becomes (0, 0, 0,
    // 1).
    ExpectMatrixNear(m, Matrix4(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1), 0.0f);
    m.FromMatrix3(Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9));
    // A Matrix3 fills the upper 3×3 block and leaves the bottom row as (0, 0, 0, 1).
    ExpectMatrixNear(m, Matrix4(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1), 0.0f);
    // Scalar division divides each entry, so entry 3 is 8 / 2 = 4.
    const Matrix4 half = Matrix4(2, 4, 6, 8, 2, 4, 6, 8, 2, 4, 6, 8, 2, 4, 6, 8) / 2.0f;
    EXPECT_EQ(half.m[3], 4.0f);
    Matrix4 euler;
    euler.FromEuler(Vector3(0.4f, 0, 0));
    // About z alone: row 0 = (cos, sin, 0).
    EXPECT_NEAR(euler.m[0], std::cos(0.4f), 1e-6f);
    EXPECT_NEAR(euler.m[1], std::sin(0.4f), 1e-6f);
    // Entry 4 starts row 1, which holds −sin beside cos for this turn.
    EXPECT_NEAR(euler.m[4], -std::sin(0.4f), 1e-6f);
}

// Blanks, including tab and newline, are skipped. The next character is taken only when it
// matches. A mismatch or the end of input leaves the stream unfailed and that character unread.
TEST(SkipExpectedChar, TakesOnlyTheExpectedCharacterAfterBlanks) {
    struct Case {
        const char* text;
        char expected;
        const char* rest;
    };
    const Case cases[] = {
        {"  >x", '>', "x"},
        {"  ,x", '>', ",x"},
        {"\t\n]", ']', ""},
        {"", '>', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        SkipExpectedChar(in, c.expected);
        EXPECT_FALSE(in.fail());
        // Reads whatever the stream still holds, which shows exactly how much SkipExpectedChar
        // consumed.
        std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(rest, c.rest);
    }
}

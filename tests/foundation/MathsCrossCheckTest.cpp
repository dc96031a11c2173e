// Our maths against Eigen over many random inputs. Ours multiplies row vectors from the left
// (p' = p·M), Eigen column vectors from the right, so a matrix of ours stored row by row is the
// transpose of the Eigen matrix that does the same: we load ours as row-major and take
// p' = pᵀ·M, or compare with the transpose.

#include <Eigen/Dense>
#include <Eigen/Geometry>

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "foundation/maths/Matrix3.h"
#include "foundation/maths/Matrix4.h"
#include "foundation/maths/Matrix43.h"
#include "foundation/maths/Quaternion.h"

namespace {

// Iterations per test for the light checks.
constexpr int kSamples = 100000;
// For the checks whose Eigen side is heavy in an unoptimised, sanitised build.
constexpr int kHeavySamples = 10000;
// Tolerance relative to the scale of the expected values; Near uses it.
constexpr float kRelative = 1e-4f;

using RowMatrix4 = Eigen::Matrix<float, 4, 4, Eigen::RowMajor>;
using RowMatrix3 = Eigen::Matrix<float, 3, 3, Eigen::RowMajor>;

class MathsCrossCheck : public testing::Test {
protected:
    // The fixed seed makes the Uniform draws the same on every run, so a failing sample index can
    // be reproduced. RandomUnitQuaternion draws from Eigen's own random source instead.
    std::mt19937 mRandom{20240601u};

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(mRandom); }
    Vector3 RandomVector(float range = 10.0f) {
        return Vector3(Uniform(-range, range), Uniform(-range, range), Uniform(-range, range));
    }
    Eigen::Quaternionf RandomUnitQuaternion() { return Eigen::Quaternionf::UnitRandom(); }

    // Our Quaternion takes x, y, z, w, while Eigen's four-float constructor takes w first, so the
    // components are passed through Eigen's accessors.
    static Quaternion Ours(const Eigen::Quaternionf& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }
    static Eigen::Vector3f Eig(const Vector3& v) { return Eigen::Vector3f(v.x, v.y, v.z); }
    // Maps the 16 floats of m with row-major layout, so Eigen sees the same rows as ours and its
    // products on them are our row-vector products.
    static RowMatrix4 Eig(const Matrix4& m) { return Eigen::Map<const RowMatrix4>(m.m); }
    static Eigen::Matrix<float, 4, 4> Eig(const Matrix43& m) {
        Matrix4 full;
        // The affine matrix is widened through Matrix4::FromMatrix43 so that it can be compared
        // and multiplied as a 4×4.
        return Eig(full.FromMatrix43(m));
    }
    static RowMatrix3 Eig(const Matrix3& m) { return Eigen::Map<const RowMatrix3>(m.m); }

    // Within kRelative of the expected values' scale (absolute below 1).
    template <typename A, typename B>
    static testing::AssertionResult Near(const A& actual, const B& expected) {
        // The tolerance scales with the largest expected magnitude: an expected maximum of 250
        // allows an error of 0.025, while anything up to 1 allows 1e-4.
        const float scale = std::max(1.0f, static_cast<float>(expected.cwiseAbs().maxCoeff()));
        const float error = (actual - expected).cwiseAbs().maxCoeff();
        if (error <= kRelative * scale) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "error " << error << "\nactual\n"
                                           << actual << "\nexpected\n"
                                           << expected;
    }
    // The same rotation: q or -q.
    static testing::AssertionResult SameRotation(const Quaternion& actual,
                                                 const Eigen::Quaternionf& expected) {
        // Built in x, y, z, w order to match the storage order of Eigen's coeffs().
        const Eigen::Vector4f a(actual.x, actual.y, actual.z, actual.w);
        const Eigen::Vector4f e = expected.coeffs();
        // q and −q are the same rotation, so the sign of the dot product picks which of e and −e
        // to compare with.
        return a.dot(e) >= 0.0f ? Near(a, e) : Near(a, Eigen::Vector4f(-e));
    }
};

} // namespace

TEST_F(MathsCrossCheck, QuaternionRotationOfAnyLengthMatchesEigen) {
    for (int i = 0; i < kSamples; ++i) {
        const Eigen::Quaternionf unit = RandomUnitQuaternion();
        const float length = Uniform(0.1f, 10.0f);
        // The unit quaternion is scaled by a length between 0.1 and 10, so Rotate must give the
        // same turn whatever the length of q.
        const Quaternion q(unit.x() * length, unit.y() * length, unit.z() * length, unit.w() * length);
        const Vector3 v = RandomVector();
        Vector3 out;
        q.Rotate(out, v);
        ASSERT_TRUE(Near(Eig(out), unit * Eig(v))) << "sample " << i;
    }
}

TEST_F(MathsCrossCheck, QuaternionProductAndAxisAngleMatchEigen) {
    for (int i = 0; i < kSamples; ++i) {
        const Eigen::Quaternionf a = RandomUnitQuaternion(), b = RandomUnitQuaternion();
        Quaternion product;
        Quaternion::Multiply(product, Ours(a), Ours(b));
        // Compared directly, not up to sign, so Multiply must agree with Eigen's product component
        // by component.
        ASSERT_TRUE(Near(Eigen::Vector4f(product.x, product.y, product.z, product.w), (a * b).coeffs()));

        const Vector3 axis = RandomVector();
        const float angle = Uniform(-3.1f, 3.1f);
        Quaternion fromAxis;
        fromAxis.FromAxisAngle(axis, angle);
        ASSERT_TRUE(
            SameRotation(fromAxis, Eigen::Quaternionf(Eigen::AngleAxisf(angle, Eig(axis).normalized()))));
    }
}

TEST_F(MathsCrossCheck, QuaternionToAndFromMatricesMatchesEigen) {
    for (int i = 0; i < kSamples; ++i) {
        const Eigen::Quaternionf e = RandomUnitQuaternion();
        // Ours is the transpose of Eigen's column-vector rotation.
        const Eigen::Matrix3f expected = e.toRotationMatrix().transpose();
        const Quaternion q = Ours(e);

        Matrix4 m4;
        m4.FromQuaternion(q);
        const Matrix43 m43(q);
        // All three matrix forms built from the same quaternion must match the same expected
        // rotation.
        const Matrix3 m3 = Matrix3().FromQuaternion(q);
        ASSERT_TRUE(Near(Eig(m4).topLeftCorner<3, 3>(), expected)) << "sample " << i;
        ASSERT_TRUE(Near(Eig(m43).topLeftCorner<3, 3>(), expected));
        ASSERT_TRUE(Near(Eig(m3), expected));

        Quaternion back;
        // The From* calls return back itself, and back is reused for all three conversions.
        ASSERT_TRUE(SameRotation(back.FromMatrix4(m4), e)) << "sample " << i;
        ASSERT_TRUE(SameRotation(back.FromMatrix43(m43), e));
        ASSERT_TRUE(SameRotation(back.FromMatrix3(m3), e));
    }
}

TEST_F(MathsCrossCheck, EulerAnglesMatchEigenAxisProducts) {
    for (int i = 0; i < kSamples / 10; ++i) {
        // The middle angle stays within ±1.5, just short of ±π/2.
        const Vector3 angles(Uniform(-3.1f, 3.1f), Uniform(-1.5f, 1.5f), Uniform(-3.1f, 3.1f));
        // About x by angles.z, then y by angles.y, then z by angles.x (column form: Z·Y·X).
        const Eigen::Matrix3f columnForm = (Eigen::AngleAxisf(angles.x, Eigen::Vector3f::UnitZ()) *
                                            Eigen::AngleAxisf(angles.y, Eigen::Vector3f::UnitY()) *
                                            Eigen::AngleAxisf(angles.z, Eigen::Vector3f::UnitX()))
                                               .toRotationMatrix();
        // Compared with the transpose because our matrices act on row vectors from the left.
        ASSERT_TRUE(Near(Eig(Matrix43().FromEuler(angles)).topLeftCorner<3, 3>(), columnForm.transpose()));
        Quaternion q;
        ASSERT_TRUE(SameRotation(q.FromEuler(angles), Eigen::Quaternionf(columnForm)));
    }
}

TEST_F(MathsCrossCheck, ProductsMatchEigen) {
    for (int i = 0; i < kHeavySamples; ++i) {
        Matrix4 a, b, product;
        for (int k = 0; k < 16; ++k) {
            a.m[k] = Uniform(-2, 2);
            b.m[k] = Uniform(-2, 2);
        }
        Matrix4::Multiply(product, a, b);
        // With both sides loaded row by row, Eigen's a·b is the same product as ours: first a,
        // then b.
        ASSERT_TRUE(Near(Eig(product), (Eig(a) * Eig(b)).eval()));

        // The sign of another random draw decides whether c starts from a random turn or from the
        // identity, so both cases occur.
        Matrix43 c(RandomUnitQuaternion().coeffs().x() > 0 ? Ours(RandomUnitQuaternion()) : Quaternion());
        c.Scale(Vector3(Uniform(0.5f, 2), Uniform(0.5f, 2), Uniform(0.5f, 2))).Translate(RandomVector());
        Matrix43 d(Ours(RandomUnitQuaternion()));
        d.Translate(RandomVector());
        Matrix43 cd;
        // The free Multiply for affine matrices; the expected value is the same product taken as
        // 4×4.
        Multiply(cd, c, d);
        ASSERT_TRUE(Near(Eig(cd), (Eig(c) * Eig(d)).eval()));

        const Vector3 p = RandomVector();
        Vector3 out;
        cd.TransformPoint(out, p);
        // The point is a homogeneous row vector with w = 1; only its first three components are
        // compared.
        const Eigen::RowVector4f expected = Eigen::RowVector4f(p.x, p.y, p.z, 1.0f) * Eig(cd);
        ASSERT_TRUE(Near(Eig(out), expected.head<3>().transpose().eval()));
    }
}

TEST_F(MathsCrossCheck, InversesMatchEigen) {
    for (int i = 0; i < kHeavySamples; ++i) {
        // A general matrix kept well away from singular.
        Matrix4 general;
        for (int k = 0; k < 16; ++k) {
            // k % 5 == 0 picks indices 0, 5, 10 and 15, the diagonal, so each diagonal entry is at
            // least 3 in size while the other three entries of its row add up to at most 3. That
            // makes the matrix diagonally dominant and so not singular.
            general.m[k] = Uniform(-1, 1) + (k % 5 == 0 ? 4.0f : 0.0f);
        }
        Matrix4 adjoint;
        general.Adjoint(adjoint);
        const RowMatrix4 inverse = Eig(general).inverse();
        // Dividing the adjoint by the determinant must give the inverse, so Adjoint here is the
        // adjugate.
        ASSERT_TRUE(Near(Eig(adjoint / general.Determinant()), inverse)) << "sample " << i;
        const Vector4 v{Uniform(-5, 5), Uniform(-5, 5), Uniform(-5, 5), 1.0f};
        Vector4 solved;
        // The expected value is Eigen's inverse times v taken as a column vector.
        general.InverseTransform(solved, v);
        ASSERT_TRUE(Near(Eigen::Vector4f(solved.x, solved.y, solved.z, solved.w),
                         (inverse * Eigen::Vector4f(v.x, v.y, v.z, v.w)).eval()));

        // Rigid and uniformly scaled affine matrices.
        const Quaternion q = Ours(RandomUnitQuaternion());
        // The uniform scale factor for scaled, between 0.25 and 4.
        const float k = Uniform(0.25f, 4.0f);
        Matrix43 rigid(q);
        rigid.Translate(RandomVector());
        Matrix43 scaled(q);
        scaled.Scale(Vector3(k, k, k)).Translate(RandomVector());
        Matrix43 rigidInverse, scaledInverse, adjoint43;
        InvertRigid(rigidInverse, rigid);
        InvertUniformScale(scaledInverse, scaled);
        rigid.Adjoint(adjoint43);
        ASSERT_TRUE(Near(Eig(rigidInverse), Eig(rigid).inverse().eval()));
        ASSERT_TRUE(Near(Eig(scaledInverse), Eig(scaled).inverse().eval()));
        // For a rigid matrix the determinant is 1, so its adjoint alone equals the inverse.
        ASSERT_TRUE(Near(Eig(adjoint43), Eig(rigid).inverse().eval()));
        // The scaled inverse is also checked as a product that gives the identity.
        ASSERT_TRUE(Near((Eig(scaled) * Eig(scaledInverse)).eval(), Eigen::Matrix4f::Identity()));

        Matrix4 rigid4, scaled4, inverse4;
        rigid4.FromMatrix43(rigid);
        scaled4.FromMatrix43(scaled);
        // The 4×4 forms of the same rigid and scaled matrices go through Matrix4's own inverse
        // routines.
        Matrix4::InvertOrthonormal(inverse4, rigid4);
        ASSERT_TRUE(Near(Eig(inverse4), Eig(rigid4).inverse().eval()));
        Matrix4::InvertUniformScale(inverse4, scaled4);
        ASSERT_TRUE(Near((Eig(scaled4) * Eig(inverse4)).eval(), RowMatrix4::Identity()));

        const Matrix3 m3(scaled);
        Matrix3 adjoint3;
        m3.Adjoint(adjoint3);
        // The adjugate equals the inverse times the determinant.
        ASSERT_TRUE(Near(Eig(adjoint3), (Eig(m3).inverse() * Eig(m3).determinant()).eval()));
        const Vector3 w = RandomVector();
        Vector3 solved3;
        m3.InverseMultiplyVector(solved3, w);
        ASSERT_TRUE(Near(Eig(solved3), (Eig(m3).inverse() * Eig(w)).eval()));
    }
}

TEST_F(MathsCrossCheck, LookAtIsAnOrthonormalViewOfTheTarget) {
    for (int i = 0; i < kHeavySamples; ++i) {
        const Vector3 eye = RandomVector(), target = RandomVector();
        const Eigen::Vector3f forward = (Eig(target) - Eig(eye)).normalized();
        // Keep away from the degenerate cases: the eye on the target, up along the view.
        if ((Eig(target) - Eig(eye)).norm() < 0.1f || std::abs(forward.y()) > 0.99f) {
            continue;
        }
        // Alternates the handedness flag between 0 and 1 from one sample to the next.
        const uint8_t handedness = i % 2;
        SetLookAtHandedness(handedness);
        const Matrix43 view = Matrix43().LookAt(eye, target, Vector3::UnitY);
        const Eigen::Matrix4f m = Eig(view);
        const Eigen::Matrix3f r = m.topLeftCorner<3, 3>();
        // The rotation part must be orthonormal: rᵀ·r is the identity.
        ASSERT_TRUE(Near((r.transpose() * r).eval(), Eigen::Matrix3f::Identity()));
        // The side axis is forward × up with the flag set, a mirror image of up × forward.
        ASSERT_NEAR(r.determinant(), handedness != 0 ? -1.0f : 1.0f, kRelative);
        const Eigen::RowVector4f eyeImage = Eigen::RowVector4f(eye.x, eye.y, eye.z, 1) * m;
        const Eigen::RowVector4f targetImage = Eigen::RowVector4f(target.x, target.y, target.z, 1) * m;
        // The eye maps to the origin and the target to distance along +z, so the view looks down
        // +z.
        ASSERT_TRUE(Near(eyeImage.head<3>(), Eigen::RowVector3f::Zero()));
        const float distance = (Eig(target) - Eig(eye)).norm();
        ASSERT_TRUE(Near(targetImage.head<3>(), Eigen::RowVector3f(0, 0, distance)));
        // World up lands in the upper half of the view.
        ASSERT_GT((Eigen::RowVector3f(0, 1, 0) * r)(1), 0.0f);
    }
    // Puts the flag back to 1, the value the LookAtHandedness fixture in the matrix tests also
    // restores.
    SetLookAtHandedness(1);
}

TEST_F(MathsCrossCheck, SlerpMatchesEigen) {
    for (int i = 0; i < kSamples; ++i) {
        const Eigen::Quaternionf a = RandomUnitQuaternion(), b = RandomUnitQuaternion();
        const float t = Uniform(0, 1);
        Quaternion out;
        Quaternion::Slerp(out, Ours(a), Ours(b), t);
        // Compared up to sign, because the two slerps may return opposite quaternions for the same
        // rotation.
        ASSERT_TRUE(SameRotation(out, a.slerp(t, b))) << "sample " << i;
    }
}

TEST_F(MathsCrossCheck, TwoDirectionsTurnsOneOntoTheOther) {
    for (int i = 0; i < kSamples; ++i) {
        const Vector3 a = RandomVector(), b = RandomVector();
        // Very short vectors are skipped because their directions are poorly defined.
        if (Eig(a).norm() < 0.1f || Eig(b).norm() < 0.1f) {
            continue;
        }
        // The two-vector constructor gives the turn that takes the direction of a onto the
        // direction of b.
        const Quaternion q(a, b);
        // In double: Eigen's float version loses digits itself when the directions nearly oppose.
        const Eigen::Quaterniond expected =
            Eigen::Quaterniond::FromTwoVectors(Eig(a).cast<double>(), Eig(b).cast<double>());
        ASSERT_TRUE(SameRotation(q, expected.cast<float>())) << "sample " << i;
    }
}

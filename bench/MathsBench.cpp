// The hot maths paths beside the same work done by Eigen, over arrays small enough to stay in
// the cache: points through an affine matrix, vectors turned by a quaternion, 4x4 products.

#include <Eigen/Dense>
#include <Eigen/Geometry>

#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/FastSqrt.h"
#include "foundation/maths/Matrix4.h"
#include "foundation/maths/Matrix43.h"
#include "foundation/maths/Quaternion.h"

namespace {

// The number of items each array holds. Every benchmark processes this many per iteration, and
// items processed is the iterations times this.
constexpr int kCount = 1024;

// The fixed seed (7) gives every benchmark the same points in the same order, uniform in [-100,
// 100).
std::vector<Vector3> RandomPoints() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-100.0f, 100.0f);
    std::vector<Vector3> points(kCount);
    for (Vector3& p : points) {
        p = Vector3(uniform(random), uniform(random), uniform(random));
    }
    return points;
}

// Copies each point's three components unchanged, so the Eigen benchmarks work on the same values.
// This runs outside the timed loops.
std::vector<Eigen::Vector3f> ToEigen(const std::vector<Vector3>& points) {
    std::vector<Eigen::Vector3f> out;
    for (const Vector3& p : points) {
        out.emplace_back(p.x, p.y, p.z);
    }
    return out;
}

// One rotation shared by Placement and every quaternion benchmark, so ours and Eigen's rotate by
// the same turn.
const Quaternion kTurn = Quaternion().FromAxisAngle(Vector3(1, 2, 3), 0.7f);

// A rotation by kTurn, a uniform scale of 2 and a translation of (10, -20, 30), used by both
// point-transform benchmarks.
Matrix43 Placement() {
    Matrix43 m(kTurn);
    m.Scale(Vector3(2, 2, 2));
    return m.Translate(Vector3(10, -20, 30));
}

void Matrix43TransformPoint(benchmark::State& state) {
    const std::vector<Vector3> points = RandomPoints();
    std::vector<Vector3> out(kCount);
    const Matrix43 m = Placement();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            m.TransformPoint(out[i], points[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(Matrix43TransformPoint);

void EigenAffineTransformPoint(benchmark::State& state) {
    const std::vector<Eigen::Vector3f> points = ToEigen(RandomPoints());
    std::vector<Eigen::Vector3f> out(kCount);
    // The same placement: Eigen's column form is the transpose of ours.
    const Matrix43 ours = Placement();
    Eigen::AffineCompact3f m;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Element (row, col) of Eigen's linear part comes from ours.m[3 * col + row]. For
            // example, (0, 1) comes from m[3] and (1, 0) from m[1]. The translation is read from
            // m[9..11].
            m.linear()(row, col) = ours.m[3 * col + row];
        }
    }
    m.translation() = Eigen::Vector3f(ours.m[9], ours.m[10], ours.m[11]);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            out[i] = m * points[i];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(EigenAffineTransformPoint);

void QuaternionRotate(benchmark::State& state) {
    const std::vector<Vector3> points = RandomPoints();
    std::vector<Vector3> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            kTurn.Rotate(out[i], points[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(QuaternionRotate);

void QuaternionRotateByTerms(benchmark::State& state) {
    const std::vector<Vector3> points = RandomPoints();
    std::vector<Vector3> out(kCount);
    for (auto _ : state) {
        // The terms are computed once per iteration, outside the inner loop, and all 1024
        // rotations share them. Compared with QuaternionRotate, this shows what precomputing
        // saves.
        float terms[11];
        kTurn.GetRotationTerms(terms);
        for (int i = 0; i < kCount; ++i) {
            Quaternion::RotateByTerms(out[i], points[i], terms);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(QuaternionRotateByTerms);

void EigenQuaternionRotate(benchmark::State& state) {
    const std::vector<Eigen::Vector3f> points = ToEigen(RandomPoints());
    std::vector<Eigen::Vector3f> out(kCount);
    // Eigen's constructor takes w first, then x, y, z, so this order gives the same rotation as
    // kTurn.
    const Eigen::Quaternionf q(kTurn.w, kTurn.x, kTurn.y, kTurn.z);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            out[i] = q * points[i];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(EigenQuaternionRotate);

// Seed 11. Every element of each matrix is drawn uniformly from [-2, 2).
std::vector<Matrix4> RandomMatrices() {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(-2.0f, 2.0f);
    std::vector<Matrix4> matrices(kCount);
    for (Matrix4& m : matrices) {
        for (float& e : m.m) {
            e = uniform(random);
        }
    }
    return matrices;
}

void Matrix4Multiply(benchmark::State& state) {
    const std::vector<Matrix4> a = RandomMatrices();
    std::vector<Matrix4> out(kCount);
    // A copy of one matrix serves as the fixed right-hand operand, so each product is a[i] times
    // the same b.
    const Matrix4 b = a[17];
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            Matrix4::Multiply(out[i], a[i], b);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(Matrix4Multiply);

void EigenMatrix4Multiply(benchmark::State& state) {
    using RowMatrix4 = Eigen::Matrix<float, 4, 4, Eigen::RowMajor>;
    const std::vector<Matrix4> ours = RandomMatrices();
    std::vector<RowMatrix4> a(kCount);
    for (int i = 0; i < kCount; ++i) {
        a[i] = Eigen::Map<const RowMatrix4>(ours[i].m);
    }
    std::vector<RowMatrix4> out(kCount);
    const RowMatrix4 b = a[17];
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            // noalias tells Eigen that out[i] is not an operand, so the product is written
            // directly without a temporary.
            out[i].noalias() = a[i] * b;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(EigenMatrix4Multiply);

} // namespace

#include "engine/scene/FaceGroup.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/SceneLight.h"
#include "engine/sim/RayHit.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimPortal.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/SimState.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/FileName.h"
#include "foundation/maths/GeometricQueries.h"
#include "tests/sim/SimFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

using simtest::kBig;
using simtest::Triangle;

Eigen::Vector3d E(const Vector3& v) {
    return Eigen::Vector3d(v.x, v.y, v.z);
}

// A model of the triangles whose planes face the way their corners turn: (b - a) x (c - a).
std::unique_ptr<KOBModel> FacingModel(const std::vector<Triangle>& triangles) {
    auto model = simtest::FaceModel(triangles);
    for (size_t i = 0; i < triangles.size(); ++i) {
        const Triangle& t = triangles[i];
        const Eigen::Vector3d n = (E(t[1]) - E(t[0])).cross(E(t[2]) - E(t[0])).normalized();
        model->mOwnPlanes[static_cast<int32_t>(i)] =
            Plane(Vector3(static_cast<float>(n.x()), static_cast<float>(n.y()), static_cast<float>(n.z())),
                  static_cast<float>(-n.dot(E(t[0]))));
    }
    return model;
}

// The six sides of a box as twelve triangles facing inwards.
std::vector<Triangle> InwardBox(const Vector3& lo, const Vector3& hi) {
    auto corner = [&](int i) {
        return Vector3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
    };
    // Each quad's corners turn so that (b - a) x (c - a) points into the box.
    const int quads[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    std::vector<Triangle> out;
    for (const auto& q : quads) {
        out.push_back({corner(q[0]), corner(q[1]), corner(q[2])});
        out.push_back({corner(q[0]), corner(q[2]), corner(q[3])});
    }
    return out;
}

void MakeRoom(SimRoom& room, const std::vector<Triangle>& triangles, const Vector3& lo, const Vector3& hi) {
    room.mGeometry = FacingModel(triangles);
    room.mBounds = BoundingBox(lo, hi);
}

// A simulation object with a box model placed by its state.
struct Crate {
    Crate(const Vector3& lo, const Vector3& hi, const Vector3& position, const Eigen::Quaterniond& rotation,
          const Vector3& scale)
        : object("crate") {
        model.mVertexBox = BoundingBox(lo, hi);
        object.SetModel(&model);
        auto* state = new SimState;
        state->mPosition = position;
        state->mRotation = Quaternion(static_cast<float>(rotation.x()), static_cast<float>(rotation.y()),
                                      static_cast<float>(rotation.z()), static_cast<float>(rotation.w()));
        state->mScale = scale;
        object.SetState(state);
    }
    LitModel model;
    SimObject object;
};

// --- brute force --------------------------------------------------------------------------

struct Expected {
    bool hit = false;
    double distance = std::numeric_limits<double>::max();
    int face = -1;
    const SimObject* object = nullptr;
    // How near the chosen hit came to missing (an edge of its triangle): small margins are
    // where float and double may part.
    double margin = 1.0;
    // The gap to the next nearest hit.
    double gap = std::numeric_limits<double>::max();
};

// A triangle with the normal it faces by, and its index in the room model.
struct BruteFace {
    Eigen::Vector3d a, b, c, n;
    int index;
};

std::vector<BruteFace> FacesOf(const std::vector<Triangle>& triangles) {
    std::vector<BruteFace> out;
    for (size_t i = 0; i < triangles.size(); ++i) {
        const Eigen::Vector3d a = E(triangles[i][0]), b = E(triangles[i][1]), c = E(triangles[i][2]);
        out.push_back({a, b, c, (b - a).cross(c - a).normalized(), static_cast<int>(i)});
    }
    return out;
}

// The ray against every front-facing triangle and every placed box, all in double.
Expected BruteForce(const Vector3& o, const Vector3& d, const std::vector<BruteFace>& faces,
                    const std::vector<const SimObject*>& objects) {
    Expected best;
    std::vector<double> all;
    const Eigen::Vector3d origin = E(o), dir = E(d);
    for (const BruteFace& face : faces) {
        const Eigen::Vector3d &a = face.a, &b = face.b, &c = face.c, &n = face.n;
        if (!((a - origin).dot(n) < 0))
            continue;
        const double denominator = dir.dot(n);
        if (denominator == 0)
            continue;
        const double t = (a - origin).dot(n) / denominator;
        if (t < 0)
            continue;
        const Eigen::Vector3d p = origin + t * dir;
        // Barycentric coordinates.
        const double area = (b - a).cross(c - a).dot(n);
        const double u = (c - b).cross(p - b).dot(n) / area;
        const double v = (a - c).cross(p - c).dot(n) / area;
        const double w = 1 - u - v;
        const double margin = std::min({u, v, w});
        if (margin < -1e-4)
            continue;
        const double distance = (p - origin).norm();
        all.push_back(distance);
        if (distance < best.distance) {
            best = Expected{true, distance, face.index, nullptr, std::fabs(margin), 0};
        }
    }
    for (const SimObject* object : objects) {
        const auto* model = dynamic_cast<const LitModel*>(object->GetModel());
        if (model == nullptr || object->GetState() == nullptr)
            continue;
        const SimState& s = *object->GetState();
        const Eigen::Quaterniond q(s.mRotation.w, s.mRotation.x, s.mRotation.y, s.mRotation.z);
        const Eigen::Vector3d lo = E(model->mVertexBox.min).cwiseProduct(E(s.mScale));
        const Eigen::Vector3d hi = E(model->mVertexBox.max).cwiseProduct(E(s.mScale));
        const Eigen::Vector3d lo2 = lo.cwiseMin(hi), hi2 = lo.cwiseMax(hi);
        const Eigen::Vector3d lp = q.conjugate() * (origin - E(s.mPosition));
        const Eigen::Vector3d ld = q.conjugate() * dir;
        double tNear = -std::numeric_limits<double>::max(), tFar = std::numeric_limits<double>::max();
        bool miss = false;
        double margin = 1.0;
        for (int k = 0; k < 3; ++k) {
            if (ld[k] == 0) {
                miss = miss || lp[k] < lo2[k] || lp[k] > hi2[k];
                continue;
            }
            double t1 = (lo2[k] - lp[k]) / ld[k], t2 = (hi2[k] - lp[k]) / ld[k];
            if (t1 > t2)
                std::swap(t1, t2);
            tNear = std::max(tNear, t1);
            tFar = std::min(tFar, t2);
        }
        if (miss || tNear > tFar || tFar < 0)
            continue;
        margin = (tFar - tNear) / std::max(1.0, std::fabs(tFar));
        all.push_back(tNear);
        if (tNear < best.distance)
            best = Expected{true, tNear, -1, object, margin, 0};
    }
    std::sort(all.begin(), all.end());
    best.gap = all.size() >= 2 ? all[1] - all[0] : std::numeric_limits<double>::max();
    return best;
}

// A room 790 x 390 x 590 (cells of 200 after growing), closed by inward walls, with triangles
// of every orientation inside and a few turned crates.
class CastFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::mt19937 random(1413);
        std::uniform_real_distribution<float> ux(0, 790), uy(0, 390), uz(0, 590), unit(-1, 1);
        triangles = InwardBox(lo, hi);
        // Inside the walls, never on them.
        for (int i = 0; i < 60; ++i) {
            const float size = i % 2 ? 30.0f : 120.0f;
            std::uniform_real_distribution<float> cx(size + 1, 789 - size), cy(size + 1, 389 - size),
                cz(size + 1, 589 - size);
            const Vector3 c(cx(random), cy(random), cz(random));
            Triangle t;
            for (Vector3& v : t)
                v = Vector3(c.x + size * unit(random), c.y + size * unit(random), c.z + size * unit(random));
            triangles.push_back(t);
        }
        for (int i = 0; i < 10; ++i) {
            const Eigen::Quaterniond q =
                Eigen::Quaterniond(unit(random), unit(random), unit(random), unit(random)).normalized();
            const float s = 0.5f + 0.5f * (unit(random) + 1.0f);
            crates.push_back(std::make_unique<Crate>(
                Vector3(-50, -30, -40), Vector3(50, 50, 40),
                Vector3(100 + ux(random) * 0.75f, 50 + uy(random) * 0.7f, 80 + uz(random) * 0.7f), q,
                Vector3(s, 1.0f, 2.0f - s)));
        }
        MakeRoom(room, triangles, lo, hi);
        room.BuildVoxelGrid();
        for (auto& crate : crates) {
            room.AddActor(&crate->object);
            room.UpdateObjectCells(&crate->object);
            crateList.push_back(&crate->object);
        }
    }
    void TearDown() override {
        for (auto& crate : crates)
            room.RemoveActor(&crate->object);
    }

    const Vector3 lo{0, 0, 0};
    const Vector3 hi{790, 390, 590};
    std::vector<Triangle> triangles;
    std::vector<std::unique_ptr<Crate>> crates;
    std::vector<const SimObject*> crateList;
    SimRoom room;
};

bool HoldsObject(const SimRoom& room, const SimObject* object) {
    for (auto* node = room.mSimObjects.Head(); node; node = node->Next()) {
        if (node->Item() == object)
            return true;
    }
    return false;
}

std::vector<const SimObject*> ObjectsOf(const SimRoom& room) {
    std::vector<const SimObject*> out;
    for (auto* node = room.mSimObjects.Head(); node; node = node->Next()) {
        if (const auto* object = dynamic_cast<const SimObject*>(node->Item()))
            out.push_back(object);
    }
    return out;
}

// Tallies of a run of casts compared with the brute force.
struct CastTally {
    int compared = 0, hits = 0, objectHits = 0, outside = 0;
};

Vector3 RandomUnit(std::mt19937& random) {
    std::uniform_real_distribution<float> unit(-1, 1);
    Eigen::Vector3d d(unit(random), unit(random), unit(random));
    if (d.squaredNorm() < 0.01)
        d = Eigen::Vector3d(0.3, -0.5, 0.8);
    d.normalize();
    return Vector3(static_cast<float>(d.x()), static_cast<float>(d.y()), static_cast<float>(d.z()));
}

// One cast against the brute force's answer. Rays whose answer turns on float rounding (a hit
// within 1e-3 of a triangle's edge or a box's rim, or two hits within 0.05 of each other) are
// left out. An object of a neighbouring room, which the brute force does not look for, may be
// the answer only when it is nearer than what the brute force found.
void CompareCast(SimRoom& room, const Vector3& o, const Vector3& d, const Expected& expected,
                 uint32_t options, CastTally& tally) {
    if (expected.hit && (expected.margin < 1e-3 || expected.gap < 0.05))
        return;
    RayHit hit;
    const bool found = room.CastRay(Ray{o, d}, hit, options);
    ++tally.compared;
    SCOPED_TRACE(::testing::Message() << "ray from " << o << " along " << d);
    EXPECT_EQ(hit.mRoom, &room);
    if (found && hit.mObject != nullptr && !HoldsObject(room, hit.mObject)) {
        EXPECT_LT(hit.mDistance, expected.distance);
        return;
    }
    ASSERT_EQ(found, expected.hit);
    if (!found) {
        EXPECT_EQ(hit.mDistance, kBig);
        return;
    }
    ++tally.hits;
    tally.outside += room.mBounds.ContainsPoint(o) ? 0 : 1;
    // Face distances come from the fast square root: within 0.001 %.
    EXPECT_NEAR(hit.mDistance, expected.distance, 0.02 + 1e-4 * std::fabs(expected.distance));
    if (expected.object != nullptr) {
        ++tally.objectHits;
        EXPECT_EQ(hit.mObject, expected.object);
        EXPECT_EQ(hit.mFace, nullptr);
    } else {
        EXPECT_EQ(hit.mObject, nullptr);
        EXPECT_EQ(hit.mFace, room.GetModel()->GetFace(static_cast<uint32_t>(expected.face)));
    }
}

// 1,000 random rays, from inside the room and from around it, against the brute force over
// every face and every crate.
TEST_F(CastFixture, CastRayFindsWhatABruteForceSearchFinds) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> ux(-300, 1090), uy(-300, 690), uz(-300, 890);
    std::uniform_real_distribution<float> ix(1, 789), iy(1, 389), iz(1, 589);
    const std::vector<BruteFace> faces = FacesOf(triangles);
    CastTally tally;
    for (int i = 0; i < 1000; ++i) {
        const bool inside = i % 3 != 0;
        const Vector3 o = inside ? Vector3(ix(random), iy(random), iz(random))
                                 : Vector3(ux(random), uy(random), uz(random));
        const Vector3 d = RandomUnit(random);
        CompareCast(room, o, d, BruteForce(o, d, faces, crateList), 0, tally);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(tally.compared, 950);
    EXPECT_GT(tally.objectHits, 20);
    EXPECT_GT(tally.outside, 30);
    EXPECT_GT(tally.hits, 700);
}

TEST_F(CastFixture, FacesOnlyCastsIgnoreObjectsAndBackFacesAreNeverHit) {
    // A crate straight in front of the ray, the far wall z = 590 behind it.
    Crate front(Vector3(-10, -10, -10), Vector3(10, 10, 10), Vector3(395, 20, 300),
                Eigen::Quaterniond::Identity(), Vector3(1, 1, 1));
    // Nothing else in the way: the fixture's interior triangles and crates are left out.
    SimRoom bare;
    MakeRoom(bare, InwardBox(lo, hi), lo, hi);
    bare.BuildVoxelGrid();
    bare.AddActor(&front.object);
    bare.UpdateObjectCells(&front.object);

    const Ray ray{Vector3(395, 20, 100), Vector3(0, 0, 1)};
    RayHit hit;
    ASSERT_TRUE(bare.CastRay(ray, hit, 0));
    EXPECT_EQ(hit.mObject, &front.object);
    EXPECT_FLOAT_EQ(hit.mDistance, 190.0f);
    ASSERT_TRUE(bare.CastRay(ray, hit, SimRoom::kCastFacesOnly));
    EXPECT_EQ(hit.mObject, nullptr);
    ASSERT_NE(hit.mFace, nullptr);
    EXPECT_NEAR(hit.mDistance, 490.0f, 0.05f);
    EXPECT_NEAR(hit.mPoint.z, 590.0f, 0.05f);
    EXPECT_FLOAT_EQ(hit.mNormal.z, -1.0f);

    // From inside the crate, the crate is hit at a negative parameter.
    ASSERT_TRUE(bare.CastRay(Ray{Vector3(395, 20, 300), Vector3(0, 0, 1)}, hit, 0));
    EXPECT_EQ(hit.mObject, &front.object);
    EXPECT_FLOAT_EQ(hit.mDistance, -10.0f);

    // From outside the room the near wall is seen from its back and the far wall is hit.
    ASSERT_TRUE(bare.CastRay(Ray{Vector3(395, 200, -100), Vector3(0, 0, 1)}, hit, SimRoom::kCastFacesOnly));
    EXPECT_NEAR(hit.mPoint.z, 590.0f, 0.05f);
    EXPECT_NEAR(hit.mDistance, 690.0f, 0.05f);

    // Pointing away from a room whose box lies behind: nothing, not the wall behind.
    EXPECT_FALSE(bare.CastRay(Ray{Vector3(395, 200, -100), Vector3(0, 0, -1)}, hit, 0));
    EXPECT_EQ(hit.mDistance, kBig);
    // A ray that passes the room's box by.
    EXPECT_FALSE(bare.CastRay(Ray{Vector3(395, 900, -100), Vector3(0, 0, 1)}, hit, 0));
    bare.RemoveActor(&front.object);
}

TEST(SimRoomVoxels, ARoomWithoutGeometryHasNoGridAndCastsNothing) {
    SimRoom room;
    room.mBounds = BoundingBox(Vector3(0, 0, 0), Vector3(400, 200, 400));
    room.BuildVoxelGrid();
    EXPECT_FALSE(room.mVoxelGrid.HasCells());
    EXPECT_FALSE(room.mVoxelGrid.IsInitialised());
    RayHit hit;
    hit.mDistance = 5.0f;
    EXPECT_FALSE(room.CastRay(Ray{Vector3(100, 100, 100), Vector3(0, 0, 1)}, hit, 0));
    EXPECT_EQ(hit.mDistance, kBig);
    EXPECT_EQ(hit.mRoom, &room);

    Crate crate(Vector3(-1, -1, -1), Vector3(1, 1, 1), Vector3(10, 10, 10), Eigen::Quaterniond::Identity(),
                Vector3(1, 1, 1));
    crate.object.mCells[1] = 7;
    room.UpdateObjectCells(&crate.object);
    EXPECT_EQ(crate.object.mCells[1], 7);

    auto* light = new SceneLight;
    light->mAttenuation[1] = 100.0f;
    room.AddSceneLight(light);
    room.AssignCellLights();
    EXPECT_EQ(light->mRange, 400.0f);
}

TEST(SimRoomVoxels, CellCountsFollowTheRoomSizeInStepsOfTwoHundred) {
    struct Case {
        Vector3 size;
        int x, y, z;
    };
    const Case cases[] = {
        {{100, 50, 2600}, 1, 1, 12}, {{401, 10, 10}, 3, 1, 1},      {{10, 2400, 10}, 1, 6, 1},
        {{10, 1000, 10}, 1, 5, 1},   {{10, 2000, 10}, 1, 6, 1},     {{200, 200, 200}, 1, 1, 1},
        {{0, 0, 0}, 1, 1, 1},        {{9000, 30, 2399}, 12, 1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size);
        SimRoom room;
        MakeRoom(room, {simtest::Flat(0, 0, 1, 0, 0, 1)}, Vector3(0, 0, 0), c.size);
        room.BuildVoxelGrid();
        EXPECT_EQ(room.mVoxelGrid.GetXCells(), c.x);
        EXPECT_EQ(room.mVoxelGrid.GetYCells(), c.y);
        EXPECT_EQ(room.mVoxelGrid.GetZCells(), c.z);
    }
}

TEST(SimRoomVoxels, ObjectCellRangesCoverTheTurnedBoxAndAreClampedToTheGrid) {
    SimRoom room;
    // Cells of 200 over [-5, 795] x [-5, 395] x [-5, 595].
    MakeRoom(room, InwardBox(Vector3(0, 0, 0), Vector3(790, 390, 590)), Vector3(0, 0, 0),
             Vector3(790, 390, 590));
    room.BuildVoxelGrid();
    // A box 100 x 20 x 20 turned 90 degrees about y stands 100 deep along z.
    Crate turned(Vector3(-50, -10, -10), Vector3(50, 10, 10), Vector3(300, 100, 190),
                 Eigen::Quaterniond(Eigen::AngleAxisd(M_PI / 2, Eigen::Vector3d::UnitY())), Vector3(1, 1, 1));
    room.UpdateObjectCells(&turned.object);
    EXPECT_EQ(
        (std::array<int32_t, 6>{turned.object.mCells[0], turned.object.mCells[1], turned.object.mCells[2],
                                turned.object.mCells[3], turned.object.mCells[4], turned.object.mCells[5]}),
        (std::array<int32_t, 6>{1, 1, 0, 0, 0, 1}));
    EXPECT_TRUE(turned.object.OverlapsCells(1, 0, 1, 3, 1, 2));
    EXPECT_FALSE(turned.object.OverlapsCells(2, 0, 0, 3, 1, 2));
    // A box far wider than the room reaches its edge cells.
    Crate huge(Vector3(-5000, -10, -10), Vector3(5000, 10, 10), Vector3(300, 100, 190),
               Eigen::Quaterniond::Identity(), Vector3(1, 1, 1));
    room.UpdateObjectCells(&huge.object);
    EXPECT_EQ(huge.object.mCells[0], 0);
    EXPECT_EQ(huge.object.mCells[1], 3);
}

// The cell light pairs against the rule worked out per cell in double precision.
TEST(SimRoomVoxels, CellLightsAreTheTwoStrongestPointLightsWithinReach) {
    SimRoom room;
    MakeRoom(room, InwardBox(Vector3(0, 0, 0), Vector3(1590, 390, 1190)), Vector3(0, 0, 0),
             Vector3(1590, 390, 1190));
    room.BuildVoxelGrid();
    ASSERT_EQ(room.mVoxelGrid.GetCellCount(), 8 * 2 * 6);
    std::mt19937 random(4113);
    // The lights stay within x 700 and reach at most 600, so the last column of cells has none.
    std::uniform_real_distribution<float> ux(-200, 700), uy(-100, 500), uz(-200, 1400), colour(0, 1),
        attenuation(100, 600);
    const uint32_t kinds[] = {Light::kAmbient,         Light::kDirectional,      Light::kPoint,
                              Light::kPointAttenuated, Light::kPointAttenuated2, Light::kSpot};
    for (int i = 0; i < 14; ++i) {
        auto* light = new SceneLight;
        light->mKind = kinds[i % 6];
        light->mPosition = Vector3(ux(random), uy(random), uz(random));
        light->mAttenuation[1] = attenuation(random);
        light->mDiffuse = Colour(colour(random), colour(random), colour(random), 1.0f);
        room.AddSceneLight(light);
    }
    // Beyond the room's corner: it reaches only the cells of the last column nearest z 0, and
    // so weakly that its value there is negative.
    auto* lone = new SceneLight;
    lone->mKind = Light::kPoint;
    lone->mPosition = Vector3(1900, 100, -300);
    lone->mAttenuation[1] = 150.0f;
    room.AddSceneLight(lone);
    // The edge cases of the reach rule: 150 rises to 400, 650 stays.
    room.mLights[0]->mAttenuation[1] = 150.0f;
    room.mLights[2]->mAttenuation[1] = 650.0f;
    room.AssignCellLights();
    EXPECT_EQ(room.mLights[0]->mAttenuation[1], 400.0f);
    EXPECT_EQ(room.mLights[0]->mRange, 400.0f);
    EXPECT_EQ(room.mLights[2]->mAttenuation[1], 650.0f);
    EXPECT_EQ(room.mLights[2]->mRange, 650.0f);

    auto cellOf = [](double p, double lo, int count) {
        return std::clamp(static_cast<int>(std::floor((p - lo) / 200.0)), 0, count - 1);
    };
    int none = 0, one = 0, negative = 0;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 6; ++z) {
                const double mn[3] = {-5.0 + 200 * x, -5.0 + 200 * y, -5.0 + 200 * z};
                std::vector<std::pair<double, int>> values;
                for (int i = 0; i < room.mLights.Count(); ++i) {
                    const Light& light = *room.mLights[i];
                    if (light.mKind < 2 || light.mKind > 4)
                        continue;
                    const double range = std::max(400.0, static_cast<double>(light.mAttenuation[1]));
                    const double p[3] = {light.mPosition.x, light.mPosition.y, light.mPosition.z};
                    const int counts[3] = {8, 2, 6};
                    const int at[3] = {x, y, z};
                    bool reached = true;
                    for (int k = 0; k < 3; ++k)
                        reached = reached && cellOf(p[k] - range, -5, counts[k]) <= at[k] &&
                                  at[k] <= cellOf(p[k] + range, -5, counts[k]);
                    if (!reached)
                        continue;
                    double dmin = std::numeric_limits<double>::max();
                    for (int c = 0; c < 9; ++c) {
                        double q[3];
                        for (int k = 0; k < 3; ++k)
                            q[k] = c == 8 ? mn[k] + 100 : mn[k] + ((c >> k) & 1) * 200;
                        dmin = std::min(dmin, std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]));
                    }
                    const double m = std::max({light.mDiffuse.r, light.mDiffuse.g, light.mDiffuse.b});
                    values.emplace_back((1 - dmin / range) * m, i);
                }
                // Highest value first; of equal values the later light.
                std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) {
                    return a.first != b.first ? a.first > b.first : a.second > b.second;
                });
                const VoxelCell& cell = *room.mVoxelGrid.GetCell(x, y, z);
                SCOPED_TRACE(::testing::Message() << "cell " << x << ' ' << y << ' ' << z);
                auto valueOf = [&](uint16_t index) {
                    for (const auto& v : values)
                        if (v.second == index)
                            return v.first;
                    ADD_FAILURE() << "light " << index << " is not within reach";
                    return 0.0;
                };
                if (values.empty()) {
                    ++none;
                    EXPECT_EQ(cell.mLights[0], 0xFFFF);
                    EXPECT_EQ(cell.mLights[1], 0xFFFF);
                    continue;
                }
                negative += values.front().first < 0 ? 1 : 0;
                EXPECT_NEAR(valueOf(cell.mLights[0]), values[0].first, 2e-4);
                if (values.size() == 1) {
                    ++one;
                    EXPECT_EQ(cell.mLights[1], 0xFFFF);
                } else {
                    EXPECT_NE(cell.mLights[1], cell.mLights[0]);
                    EXPECT_NEAR(valueOf(cell.mLights[1]), values[1].first, 2e-4);
                }
            }
    // The fixture reaches every kind of cell.
    EXPECT_GT(none, 0);
    EXPECT_GT(one, 0);
    EXPECT_GT(negative, 0);
}

// An object of the room beyond a portal, seen through it, is hit; the hit names the room the
// cast was made on.
TEST(SimRoomVoxels, ObjectsOfTheNeighbourRoomAreSeenThroughPortals) {
    SimRoom near;
    SimRoom far;
    // Floors only, so nothing of either room's model stands between them.
    MakeRoom(near, {simtest::Flat(0, 0, 400, 0, 0, 400)}, Vector3(0, 0, 0), Vector3(400, 200, 400));
    MakeRoom(far, {simtest::Flat(400, 0, 800, 0, 400, 400)}, Vector3(400, 0, 0), Vector3(800, 200, 400));
    SimPortal portal;
    portal.mFirstRoom = &near;
    portal.mSecondRoom = &far;
    portal.mCorners[0] = Vector3(400, 0, 100);
    portal.mCorners[1] = Vector3(400, 150, 100);
    portal.mCorners[2] = Vector3(400, 150, 300);
    portal.mCorners[3] = Vector3(400, 0, 300);
    near.AddPortal(&portal);
    far.AddPortal(&portal);
    near.BuildVoxelGrid();
    far.BuildVoxelGrid();
    ASSERT_GT(portal.mFirstCells.Count(), 0);
    ASSERT_GT(portal.mSecondCells.Count(), 0);

    Crate crate(Vector3(-20, -20, -20), Vector3(20, 20, 20), Vector3(430, 50, 200),
                Eigen::Quaterniond::Identity(), Vector3(1, 1, 1));
    far.AddActor(&crate.object);
    far.UpdateObjectCells(&crate.object);

    RayHit hit;
    ASSERT_TRUE(near.CastRay(Ray{Vector3(100, 50, 200), Vector3(1, 0, 0)}, hit, 0));
    EXPECT_EQ(hit.mObject, &crate.object);
    EXPECT_EQ(hit.mRoom, &near);
    EXPECT_FLOAT_EQ(hit.mDistance, 310.0f);
    EXPECT_FALSE(near.CastRay(Ray{Vector3(100, 50, 200), Vector3(1, 0, 0)}, hit, SimRoom::kCastFacesOnly));
    far.RemoveActor(&crate.object);
}

// --- the sample level --------------------------------------------------------------------

bool Unindexed(const KOBModel& model, const ModelFace& face) {
    const FaceGroup* group =
        face.mGroupIndex == ModelFace::kNone ? nullptr : model.GetGroup(face.mGroupIndex);
    return group != nullptr && (group->mId & 0x0C) != 0;
}

class SampleVoxels : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy, so that the build starts from the map and its cache stays out of the shared
        // data tree, where a cache left by another build would be read instead.
        std::filesystem::copy_file(qvtest::SampleDataDir() / "data" / "map" / "sample.map",
                                   dir / "sample.map");
        const FileName map((dir / "sample.map").string().c_str());
        auto scene = loader.LoadScene(map);
        ASSERT_NE(scene, nullptr);
        current = scene.get();
        manager.SetScene(std::move(scene));
        qvtest::LogCapture log;
        current->Build(&manager, &loader, map, true);
    }
    std::vector<SimRoom*> Rooms() const {
        std::vector<SimRoom*> out;
        for (Room* room : current->mRooms)
            out.push_back(dynamic_cast<SimRoom*>(room));
        return out;
    }

    qvtest::TempDir dir;
    SceneManager manager;
    VarnekMAPLoader loader{&manager, nullptr};
    SimScene* current = nullptr;
};

TEST_F(SampleVoxels, TheMapRoadGivesEveryRoomWithAModelItsGrid) {
    int rooms = 0;
    for (SimRoom* room : Rooms()) {
        ASSERT_NE(room, nullptr);
        const KOBModel* model = room->GetModel();
        if (model == nullptr) {
            EXPECT_FALSE(room->mVoxelGrid.HasCells());
            continue;
        }
        ++rooms;
        const VoxelGrid& grid = room->mVoxelGrid;
        ASSERT_TRUE(grid.IsInitialised());
        const Vector3 extent = room->mBounds.max - room->mBounds.min;
        EXPECT_EQ(grid.GetXCells(), std::clamp(static_cast<int>(std::ceil(extent.x / 200)), 1, 12));
        EXPECT_EQ(grid.GetYCells(), std::clamp(static_cast<int>(std::ceil(extent.y / 200)), 1, 6));
        EXPECT_EQ(grid.GetZCells(), std::clamp(static_cast<int>(std::ceil(extent.z / 200)), 1, 12));
        // A face is listed in the cell of its centroid, unless its group keeps it out of the grid.
        for (uint32_t i = 0; i < model->GetFaceCount(); ++i) {
            const ModelFace& face = *model->GetFace(i);
            const Vector3 centroid =
                (*face.mCorners[0] + *face.mCorners[1] + *face.mCorners[2]) * (1.0f / 3.0f);
            EXPECT_EQ(grid.GetCell(centroid)->HasFace(static_cast<uint16_t>(i)), !Unindexed(*model, face))
                << i;
        }
        // A portal is listed in the cell of its centre, and names that cell for this room.
        for (int32_t i = 0; i < room->mPortals.Count(); ++i) {
            auto* portal = dynamic_cast<SimPortal*>(room->mPortals[i]);
            ASSERT_NE(portal, nullptr);
            int32_t x, y, z;
            const VoxelCell* cell = grid.GetCellIndices(portal->mCentre, x, y, z);
            EXPECT_NE(std::find(cell->mPortals.begin(), cell->mPortals.end(), i), cell->mPortals.end());
            const GrowArray<PortalCell>& cells = portal->GetCellList(room);
            EXPECT_TRUE(std::any_of(cells.begin(), cells.end(),
                                    [&](const PortalCell& c) { return c.i == x && c.j == y && c.k == z; }));
        }
        // Every cell names point lights of the room, or none.
        for (int x = 0; x < grid.GetXCells(); ++x)
            for (int y = 0; y < grid.GetYCells(); ++y)
                for (int z = 0; z < grid.GetZCells(); ++z)
                    for (uint16_t light : grid.GetCell(x, y, z)->mLights) {
                        if (light == 0xFFFF)
                            continue;
                        ASSERT_LT(light, room->mLights.Count());
                        const uint32_t kind = room->mLights[light]->mKind;
                        EXPECT_TRUE(kind >= Light::kPoint && kind <= Light::kPointAttenuated2);
                    }
        // Each prop's cell range holds the cell of its position.
        for (const SimObject* object : ObjectsOf(*room)) {
            if (object->GetModel() == nullptr)
                continue;
            int32_t x, y, z;
            grid.GetCellIndices(object->GetPosition(), x, y, z);
            const int32_t* c = object->mCells;
            EXPECT_TRUE(c[0] <= x && x <= c[1] && c[2] <= y && y <= c[3] && c[4] <= z && z <= c[5])
                << object->GetName();
        }
    }
    EXPECT_GT(rooms, 1);
}

// 1,000 random rays, each cast in a random room of the level from a point in its box, against
// the brute force over that room's faces and props.
TEST_F(SampleVoxels, RandomRaysMatchABruteForceSearchOfTheRoom) {
    std::vector<SimRoom*> rooms;
    for (SimRoom* room : Rooms()) {
        if (room->GetModel() != nullptr)
            rooms.push_back(room);
    }
    ASSERT_FALSE(rooms.empty());
    std::mt19937 random(4140);
    CastTally tally;
    for (int i = 0; i < 1000; ++i) {
        SimRoom& room = *rooms[random() % rooms.size()];
        const KOBModel& model = *room.GetModel();
        std::vector<BruteFace> faces;
        for (uint32_t f = 0; f < model.GetFaceCount(); ++f) {
            const ModelFace& face = *model.GetFace(f);
            if (Unindexed(model, face))
                continue;
            faces.push_back({E(*face.mCorners[0]), E(*face.mCorners[1]), E(*face.mCorners[2]),
                             E(face.mPlane->normal), static_cast<int>(f)});
        }
        const BoundingBox& box = room.mBounds;
        std::uniform_real_distribution<float> ux(box.min.x, box.max.x), uy(box.min.y, box.max.y),
            uz(box.min.z, box.max.z);
        const Vector3 o(ux(random), uy(random), uz(random));
        const Vector3 d = RandomUnit(random);
        const uint32_t options = i % 4 == 0 ? SimRoom::kCastFacesOnly : 0;
        const std::vector<const SimObject*> objects =
            options ? std::vector<const SimObject*>{} : ObjectsOf(room);
        CompareCast(room, o, d, BruteForce(o, d, faces, objects), options, tally);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(tally.compared, 900);
    EXPECT_GT(tally.hits, 500);
}

} // namespace

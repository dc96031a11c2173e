#include "engine/sim/SimProp.h"
#include "engine/scene/LitModel.h"
#include "engine/sim/SimState.h"
#include "tests/support/ByteBuilder.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using qvtest::ByteBuilder;

ByteBuilder Placement(float x, float y, float z) {
    return ByteBuilder().F32s({1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z});
}

struct ChunkCase {
    const char* what;
    std::string body;
    uint32_t bytesLeft;
    bool ok;
    // Where the stream stands afterwards on success: the end of the chunk.
    uint32_t end;
};

TEST(SimProp, ReadChunkSkipsToTheChunkEndByTheBytesActuallyRead) {
    // A name stored with spare capacity: its count word is 16, not the text's length + 1.
    const std::string padded = ByteBuilder().U32(16).Raw(std::string("NONE", 4)).Fill(12, 0).Str();
    const ChunkCase cases[] = {
        {"exact", ByteBuilder().Text("NONE").Append(Placement(1, 2, 3)).Str(), 57, true, 57},
        {"trailing bytes", ByteBuilder().Text("NONE").Append(Placement(1, 2, 3)).Fill(7, 0xAB).Str(), 64,
         true, 64},
        {"spare capacity", ByteBuilder().Raw(padded).Append(Placement(1, 2, 3)).Fill(5, 0).Str(), 73, true,
         73},
        {"chunk shorter than name and matrix", ByteBuilder().Text("NONE").Append(Placement(1, 2, 3)).Str(),
         40, false, 0},
        {"count beyond the chunk", ByteBuilder().U32(0x7FFFFFF0).Raw("NONE").Str(), 64, false, 0},
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Bytes of the next chunk follow, so a wrong skip shows.
        std::istringstream in(c.body + ByteBuilder().U32(0xC0FFEE).Str());
        SimProp prop("3_crate");
        prop.SetState(new SimState);
        EXPECT_EQ(prop.ReadChunk(in, c.bytesLeft, nullptr), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(static_cast<uint32_t>(in.tellg()), c.end);
        EXPECT_EQ(prop.GetModelName(), "NONE");
        // Without a model nothing is placed and there is no footprint.
        EXPECT_EQ(prop.GetModel(), nullptr);
        EXPECT_EQ(prop.GetState()->mPosition.x, 0.0f);
        EXPECT_EQ(prop.mHeight, 0.0f);
        EXPECT_EQ(prop.mFootprint[0][0], 0.0f);
    }
}

class PropWithModel : public ::testing::Test {
protected:
    void SetUp() override {
        model.mVertexBox.min = Vector3(0, 0, 0);
        model.mVertexBox.max = Vector3(10, 20, 30);
        prop.SetModel(&model);
        prop.SetState(new SimState);
    }
    LitModel model;
    SimProp prop{"1_table"};
};

TEST_F(PropWithModel, AnUnturnedFootprintIsTheTopFaceInCornerOrder) {
    prop.GetLocalTransform().SetPosition(Vector3(100, 0, 200));
    prop.InvalidateTransform();
    prop.ComputeFootprint();
    const float expected[4][2] = {{110, 230}, {110, 200}, {100, 200}, {100, 230}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(prop.mFootprint[i][0], expected[i][0]) << i;
        EXPECT_FLOAT_EQ(prop.mFootprint[i][1], expected[i][1]) << i;
    }
    EXPECT_FLOAT_EQ(prop.mHeight, 20.0f);
}

TEST_F(PropWithModel, AQuarterTurnKeepsTheHeightAndTurnsTheTopCorners) {
    const float half = static_cast<float>(M_PI / 4.0);
    const Quaternion turn(0.0f, std::sin(half), 0.0f, std::cos(half));
    prop.GetLocalTransform().SetRotation(turn);
    prop.GetLocalTransform().SetPosition(Vector3(100, 0, 200));
    prop.InvalidateTransform();
    prop.ComputeFootprint();

    const Eigen::Quaternionf q(turn.w, turn.x, turn.y, turn.z);
    const Eigen::Vector3f top[4] = {{10, 20, 30}, {10, 20, 0}, {0, 20, 0}, {0, 20, 30}};
    for (int i = 0; i < 4; ++i) {
        const Eigen::Vector3f p = q * top[i] + Eigen::Vector3f(100, 0, 200);
        EXPECT_NEAR(prop.mFootprint[i][0], p.x(), 1e-3) << i;
        EXPECT_NEAR(prop.mFootprint[i][1], p.z(), 1e-3) << i;
    }
    EXPECT_NEAR(prop.mHeight, 20.0f, 1e-4);
}

TEST_F(PropWithModel, WorldCentreIsTheBoxCentrePlaced) {
    prop.GetLocalTransform().SetPosition(Vector3(100, 0, 200));
    prop.InvalidateTransform();
    const Vector3 centre = prop.GetWorldCentre();
    EXPECT_FLOAT_EQ(centre.x, 105.0f);
    EXPECT_FLOAT_EQ(centre.y, 10.0f);
    EXPECT_FLOAT_EQ(centre.z, 215.0f);
}

TEST_F(PropWithModel, RayHitsReportDistanceAndTheFaceNormal) {
    // The state places the box (0,0,0)-(10,20,30) at (100, 0, 200), unturned.
    prop.GetState()->SetPosition(Vector3(100, 0, 200));
    Vector3 hit, normal;
    float distance = 0.0f;
    // From the low-x side along +x: enters the low x face at x = 100.
    ASSERT_TRUE(
        prop.IntersectRay(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(90, 10, 215), hit, distance, normal));
    EXPECT_NEAR(distance, 10.0f, 1e-4);
    EXPECT_NEAR(hit.x, 100.0f, 1e-4);
    EXPECT_NEAR(normal.x, -1.0f, 1e-5);
    // From inside: a negative distance.
    ASSERT_TRUE(
        prop.IntersectRay(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(105, 10, 215), hit, distance, normal));
    EXPECT_LT(distance, 0.0f);
    // Down onto the top face near its low x edge: the x faces are tried first.
    ASSERT_TRUE(prop.IntersectRay(Vector3(0, 0, 0), Vector3(0, -1, 0), Vector3(100.03f, 50, 215), hit,
                                  distance, normal));
    EXPECT_NEAR(normal.x, -1.0f, 1e-5);
    EXPECT_NEAR(normal.y, 0.0f, 1e-5);
    // Pointing away from a box behind the origin: no hit.
    EXPECT_FALSE(
        prop.IntersectRay(Vector3(0, 0, 0), Vector3(-1, 0, 0), Vector3(90, 10, 215), hit, distance, normal));
}

} // namespace

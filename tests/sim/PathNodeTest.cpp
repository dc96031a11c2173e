/*
 * Checks the binary records of path graph nodes and line connections, the per-search records a
 * node keeps, and the wedge test of path points. Each record test builds its input with
 * ByteBuilder and reads it through a BoundedReader over a string stream. It then checks the
 * fields, writes the object back and expects the very same bytes. Failed reads are provoked by
 * neighbour counts larger than the bytes that follow, or by input cut short inside a record.
 */
#include "engine/sim/PathNode.h"
#include "engine/sim/LineConnection.h"
#include "engine/sim/PathPoint.h"
#include "foundation/BoundedReader.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace {

constexpr float kMax = std::numeric_limits<float>::max();

} // namespace

TEST(PathNode, RecordIsPositionCountThenNeighbourCostPairs) {
    qvtest::ByteBuilder bytes;
    // Layout: three position floats, an int32 count of 2, then (int32 node, float cost) pairs (7,
    // 12.5) and (3, 400), so the size is the fixed part plus two pair records.
    bytes.F32s({1.5f, -2.0f, 300.0f}).I32(2).I32(7).F32(12.5f).I32(3).F32(400.0f);
    std::istringstream in(bytes.Str());
    BoundedReader reader(in);
    PathNode node;
    ASSERT_TRUE(node.Read(reader));
    EXPECT_EQ(node.mPosition.y, -2.0f);
    ASSERT_EQ(node.mNeighbours.Count(), 2);
    EXPECT_EQ(node.mNeighbours[1].mNode, 3);
    EXPECT_EQ(node.mNeighbours[1].mCost, 400.0f);
    std::ostringstream out;
    ASSERT_TRUE(node.Write(out));
    EXPECT_EQ(out.str(), bytes.Str());
    EXPECT_EQ(out.str().size(), PathNode::kFixedRecordSize + 2 * PathNode::kNeighbourRecordSize);
}

TEST(PathNode, NeighbourCountsBeyondTheBytesLeftAreRefused) {
    // Exactly two pairs of bytes follow the count. A negative count, 3 and the largest int32 all
    // ask for more than that, so every one must fail.
    for (int32_t count : {-1, 3, 0x7FFFFFFF}) {
        SCOPED_TRACE(count);
        qvtest::ByteBuilder bytes;
        bytes.F32s({0, 0, 0}).I32(count).I32(1).F32(2.0f).I32(2).F32(3.0f);
        std::istringstream in(bytes.Str());
        BoundedReader reader(in);
        PathNode node;
        EXPECT_FALSE(node.Read(reader));
    }
}

TEST(PathNode, SearchRecordsAreKeptPerSearchAndRemovedInOrder) {
    PathNode node;
    // The record for a search id is made on first request, and later requests for the same id give
    // the same pointer.
    PathSearchRecord* first = node.GetSearchRecord(5);
    EXPECT_EQ(node.GetSearchRecord(5), first);
    // A fresh record has no parent (-1), cost and estimate at float max, and zero steps.
    EXPECT_EQ(first->mParent, -1);
    EXPECT_EQ(first->mCost, kMax);
    EXPECT_EQ(first->mEstimate, kMax);
    EXPECT_EQ(first->mSteps, 0);
    node.GetSearchRecord(6)->mSteps = 6;
    node.GetSearchRecord(7)->mSteps = 7;
    // Removing an id with no record leaves the three records untouched.
    node.RemoveSearchRecord(99);
    EXPECT_EQ(node.SearchRecordCount(), 3);
    node.RemoveSearchRecord(6);
    ASSERT_EQ(node.SearchRecordCount(), 2);
    // Removing id 6 keeps 7's data, so the records are not reordered into each other's slots.
    EXPECT_EQ(node.FindSearchRecord(7)->mSteps, 7);
    EXPECT_EQ(node.FindSearchRecord(6), nullptr);
    // A copy takes the graph, not the searches under way.
    PathNode copy(node);
    EXPECT_EQ(copy.SearchRecordCount(), 0);
    // The node never read a record, so it has no neighbour slot 0 to set.
    EXPECT_FALSE(node.SetNeighbour(0, 1));
}

TEST(PathPoint, WedgeExcludesItsEdgeLines) {
    PathPoint point;
    point.mPosition = Vector3(0, 0, 0);
    point.mFirstEdge = Vector2(1, 0);
    point.mSecondEdge = Vector2(0, 1);
    // CrossSign((1, 0), d) is the sign of d.z, CrossSign((0, 1), d) that of -d.x: inside is
    // d.x < 0 and d.z < 0, strictly.
    struct Case {
        Vector3 p;
        bool inside;
    };
    // With edges (1, 0) and (0, 1), the points on either edge line, such as (-5, 0, 0) and (0, 0,
    // -5), fall outside. Only strictly negative x and z, such as (-1, 0, -1), fall inside.
    const Case cases[] = {
        {{1, 0, -1}, false}, {{1, 0, 1}, false},  {{-5, 0, 0}, false},       {{0, 0, -5}, false},
        {{-1, 0, 1}, false}, {{-1, 0, -1}, true}, {{-0.01f, 0, -300}, true},
    };
    for (const Case& c : cases) {
        // x * 10 + z gives each case its own trace number, for example -11 for (-1, 0, -1).
        SCOPED_TRACE(c.p.x * 10 + c.p.z);
        EXPECT_EQ(point.IsInWedge(c.p), c.inside);
    }
    std::ostringstream out;
    point.mFlag = 1;
    ASSERT_TRUE(point.Write(out));
    // A point record has one fixed size whatever its flag holds.
    EXPECT_EQ(out.str().size(), PathPoint::kRecordSize);
}

TEST(LineConnection, IndexArrayIsAllocatedOnceAndIndicesChecked) {
    LineConnection connection;
    // A zero count is refused and leaves the count at 0. The first nonzero count is taken, and a
    // second call, here 3, is refused.
    EXPECT_FALSE(connection.SetPointCount(0));
    EXPECT_EQ(connection.GetPointCount(), 0);
    ASSERT_TRUE(connection.SetPointCount(2));
    EXPECT_FALSE(connection.SetPointCount(3));
    // With 2 points, index 2 is past the array, and a point value of -1 is refused.
    EXPECT_FALSE(connection.SetPoint(2, 1));
    EXPECT_FALSE(connection.SetPoint(0, -1));
    EXPECT_TRUE(connection.SetPoint(1, 9));
    int32_t index = -5;
    EXPECT_FALSE(connection.GetPoint(-1, index));
    ASSERT_TRUE(connection.GetPoint(1, index));
    EXPECT_EQ(index, 9);
}

TEST(LineConnection, RecordRoundTripsAndCutsFail) {
    qvtest::ByteBuilder bytes;
    // Layout: count 3, indices 4, 0, 8, then length 250.5, line A 1 and line B 2, 28 bytes in all.
    bytes.I32(3).I32(4).I32(0).I32(8).F32(250.5f).I32(1).I32(2);
    {
        std::istringstream in(bytes.Str());
        BoundedReader reader(in);
        LineConnection connection;
        ASSERT_TRUE(connection.Read(reader));
        EXPECT_EQ(connection.GetLength(), 250.5f);
        EXPECT_EQ(connection.GetLineB(), 2);
        std::ostringstream out;
        connection.Write(out);
        EXPECT_EQ(out.str(), bytes.Str());
    }
    // The cuts fall inside the count (2), inside the second index (10) and inside line B (27).
    for (std::size_t cut : {std::size_t{2}, std::size_t{10}, bytes.Size() - 1}) {
        SCOPED_TRACE(cut);
        std::istringstream in(bytes.Str().substr(0, cut));
        BoundedReader reader(in);
        LineConnection connection;
        EXPECT_FALSE(connection.Read(reader));
    }
    // An empty walk is stored without indices and read back without an array.
    qvtest::ByteBuilder empty;
    empty.I32(0).F32(kMax).I32(-1).I32(-1);
    std::istringstream in(empty.Str());
    BoundedReader reader(in);
    LineConnection connection;
    ASSERT_TRUE(connection.Read(reader));
    EXPECT_EQ(connection.GetPointCount(), 0);
}

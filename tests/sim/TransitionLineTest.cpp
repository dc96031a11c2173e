/*
 * Tests TransitionLine: the line equation, normal and length it derives from its two ends,
 * crossing and nearness tests, level and path-point lookups, the level-change rule, and the binary
 * cache record. In the movement tests a Vector3's x and z play the line's two coordinates, and its
 * y is ignored. The LineRecord fixture builds a LineWorld of two rooms with named levels, so that
 * reading a record can resolve its room and level names through the world's SceneManager. The last
 * test reads a series of records two ways, over a MemoryStreamBuffer and over a copied string
 * stream, both through a BoundedReader, and requires identical results for every cut and every
 * damaged byte.
 */
#include "engine/sim/TransitionLine.h"

#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "foundation/BoundedReader.h"
#include "foundation/FastSqrt.h"
#include "foundation/MemoryStreamBuffer.h"
#include "tests/sim/LineFixtures.h"
#include "tests/sim/SimFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using simtest::kBig;

class TransitionLineTest : public ::testing::Test {
protected:
    // Builds the square-root tables before each test, as the program does before anything else.
    void SetUp() override { InitSqrtTables(); }
};

TEST_F(TransitionLineTest, EndsGiveTheLineItsNormalAndLength) {
    // Line, normal and length worked out by hand: the normal is the direction turned left.
    struct Case {
        Vector2 start, end;
        float a, b, c;
        Vector2 normal;
        float length;
    };
    // Worked third case: from (1, 2) to (4, 6) the direction is (3, 4), so the length is 5 and the
    // left turn (-4, 3) / 5 gives (-0.8, 0.6); the slope 4/3 with b = -1 and c = 2 - 4/3 puts (1,
    // 2) on the line. Non-vertical lines keep b = -1, while vertical lines use a = 1, b = 0, c =
    // -x.
    const Case cases[] = {
        {{0, 0}, {0, 10}, 1, 0, 0, {-1, 0}, 10},
        {{0, 0}, {10, 0}, 0, -1, 0, {0, 1}, 10},
        {{1, 2}, {4, 6}, 4.0f / 3.0f, -1, 2 - 4.0f / 3.0f, {-0.8f, 0.6f}, 5},
        {{7, 3}, {7, -5}, 1, 0, -7, {1, 0}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.x << "," << c.start.y << " " << c.end.x << "," << c.end.y);
        TransitionLine line(c.start, c.end);
        EXPECT_FLOAT_EQ(line.mLine.a, c.a);
        EXPECT_FLOAT_EQ(line.mLine.b, c.b);
        EXPECT_NEAR(line.mLine.c, c.c, 1e-5);
        EXPECT_NEAR(line.mNormal.x, c.normal.x, 1e-5);
        EXPECT_NEAR(line.mNormal.y, c.normal.y, 1e-5);
        EXPECT_NEAR(line.mLength, c.length, 1e-4);
        // Both ends lie on the line.
        EXPECT_NEAR(line.mLine.a * c.start.x + line.mLine.b * c.start.y + line.mLine.c, 0.0f, 1e-4);
        EXPECT_NEAR(line.mLine.a * c.end.x + line.mLine.b * c.end.y + line.mLine.c, 0.0f, 1e-4);
    }
    TransitionLine line(Vector2(0, 0), Vector2(0, 10));
    // The normal of this line points to -x, so a point at x = 5 is -5 away.
    EXPECT_FLOAT_EQ(line.SignedDistance(Vector2(5, 5)), -5.0f);
    line.FlipNormal();
    EXPECT_FLOAT_EQ(line.SignedDistance(Vector2(5, 5)), 5.0f);
    // Flipping turns only the normal; the line's coefficients stay as they were.
    EXPECT_FLOAT_EQ(line.mLine.a, 1.0f);

    // A new line has no levels, no id and no height yet.
    TransitionLine fresh;
    EXPECT_EQ(fresh.mKind, TransitionLine::kPlain);
    EXPECT_EQ(fresh.mId, -1);
    EXPECT_EQ(fresh.mHeight, kBig);
    EXPECT_EQ(fresh.mPathPointA, -1);
    EXPECT_EQ(fresh.mPathPointB, -1);
    EXPECT_EQ(fresh.GetName(), "");
}

TEST_F(TransitionLineTest, AMoveCrossesOnlyWhenItStartsOnOrBeyondTheLineAndMeetsTheSegment) {
    const TransitionLine line(Vector2(0, 0), Vector2(0, 10));
    struct Case {
        const char* name;
        Vector3 from, to;
        bool crosses;
    };
    // A move ending exactly on the line does not cross, but one starting on it does; sliding along
    // the line never does, and the segment's end points count as part of it (z = 10).
    const Case cases[] = {
        {"straight across", {-5, 3, 5}, {5, 3, 5}, true},
        {"across the other way", {5, 3, 5}, {-5, 3, 5}, true},
        {"ending on the line", {-5, 3, 5}, {0, 3, 5}, false},
        {"starting on the line", {0, 3, 5}, {5, 3, 5}, true},
        {"past the end of the segment", {-5, 3, 20}, {5, 3, 20}, false},
        {"along the line itself", {0, 3, 2}, {0, 3, 8}, false},
        {"staying on one side", {-5, 3, 5}, {-1, 3, 9}, false},
        {"across at an end point", {-5, 3, 10}, {5, 3, 10}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(line.Crosses(c.from, c.to), c.crosses);
    }
}

TEST_F(TransitionLineTest, MidpointsLessThanOneApartCountAsTheSamePlace) {
    TransitionLine a(Vector2(0, 0), Vector2(0, 10));
    a.mHeight = 0.0f;
    struct Case {
        float offset;
        float distance;
    };
    // Both midpoints lie at height 0 and z = 5, so their distance is just the offset; below 1 the
    // answer is kBig rather than the distance.
    for (const Case& c : {Case{0.5f, kBig}, Case{0.999f, kBig}, Case{1.0f, 1.0f}, Case{4.0f, 4.0f}}) {
        SCOPED_TRACE(c.offset);
        TransitionLine b(Vector2(c.offset, 0), Vector2(c.offset, 10));
        b.mHeight = 0.0f;
        if (c.distance == kBig)
            EXPECT_EQ(a.MidpointDistance(&b), kBig);
        else
            EXPECT_NEAR(a.MidpointDistance(&b), c.distance, 1e-4);
    }
    // The midpoint of (0, 0)–(0, 10) comes out with the line's second coordinate in z.
    Vector3 middle;
    a.GetMidpoint(middle);
    EXPECT_EQ(middle.x, 0.0f);
    EXPECT_EQ(middle.z, 5.0f);
}

TEST_F(TransitionLineTest, LevelsAndPathPointsAnswerOnlyForTheLinesOwnLevels) {
    SimLevel first, second, stranger;
    TransitionLine line(Vector2(0, 0), Vector2(0, 10));
    line.mLevelA = &first;
    line.mLevelB = &second;
    EXPECT_EQ(line.GetOtherLevel(&first), &second);
    EXPECT_EQ(line.GetOtherLevel(&second), &first);
    // A level that is neither of the line's own is answered with level A.
    EXPECT_EQ(line.GetOtherLevel(&stranger), &first);

    int32_t index = 99;
    // Only the line's own levels take an index; a stranger is refused and changes nothing.
    EXPECT_TRUE(line.SetPathPointIndex(&second, 4));
    EXPECT_FALSE(line.SetPathPointIndex(&stranger, 7));
    EXPECT_TRUE(line.GetPathPointIndex(&second, index));
    EXPECT_EQ(index, 4);
    EXPECT_TRUE(line.GetPathPointIndex(&first, index));
    // Level A's point was never set, so it reads back as the starting -1, yet the call still
    // succeeds.
    EXPECT_EQ(index, -1);
    index = 99;
    // Fails for a level that is not the line's own, leaving the caller's value as it was.
    EXPECT_FALSE(line.GetPathPointIndex(&stranger, index));
    EXPECT_EQ(index, 99);
}

TEST_F(TransitionLineTest, ALevelChangeNeedsBothPathNodesMoreThan175Apart) {
    struct Case {
        const char* name;
        float heightA, heightB;
        int32_t pointA, pointB;
        bool change;
    };
    // Worked: path nodes at heights 0 and 175.5 differ by 175.5, which is over 175, so this is a
    // change, while exactly 175 is not and the direction does not matter. An index of -1, or index
    // 1 when the level has only one node, rules it out.
    const Case cases[] = {
        {"175.5 apart", 0, 175.5f, 0, 0, true},
        {"175 apart", 0, 175.0f, 0, 0, false},
        {"175.5 apart, downwards", 175.5f, 0, 0, 0, true},
        {"no path point on the first level", 0, 300, -1, 0, false},
        {"a path point beyond the second level's nodes", 0, 300, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimLevel a, b;
        a.AddPathNode(Vector3(0, c.heightA, 0));
        b.AddPathNode(Vector3(0, c.heightB, 0));
        TransitionLine line(Vector2(0, 0), Vector2(0, 10));
        line.mLevelA = &a;
        line.mLevelB = &b;
        line.mPathPointA = c.pointA;
        line.mPathPointB = c.pointB;
        EXPECT_EQ(line.IsLevelChange(), c.change);
    }
    TransitionLine alone(Vector2(0, 0), Vector2(0, 10));
    // A line with no levels is never a level change.
    EXPECT_FALSE(alone.IsLevelChange());
}

TEST_F(TransitionLineTest, NearAndLadderTestsTouchTheSegmentWithACircle) {
    // (2, 6) lies 2.83 from the diagonal line, its foot (4, 4) inside the segment.
    TransitionLine line(Vector2(0, 0), Vector2(10, 10));
    EXPECT_TRUE(line.IsNear(Vector3(2, 100, 6), 3.0f));
    EXPECT_FALSE(line.IsNear(Vector3(2, 100, 6), 2.7f));
    // The foot for (14, 18) falls past the end (10, 10), so the end point counts: its distance is
    // √(16 + 64) ≈ 8.94, outside 5 but within 9.
    EXPECT_FALSE(line.IsNear(Vector3(14, 0, 18), 5.0f));
    EXPECT_TRUE(line.IsNear(Vector3(14, 0, 18), 9.0f));

    SimLevel level;
    TransitionLine plain(Vector2(0, 0), Vector2(0, 10));
    TransitionLine ladder(Vector2(20, 0), Vector2(20, 10));
    TransitionLine second(Vector2(24, 0), Vector2(24, 10));
    ladder.mLadder = 1;
    second.mLadder = 1;
    for (TransitionLine* each : {&plain, &ladder, &second})
        level.mLines.Append(each);
    TransitionLine* found = nullptr;
    // The plain line is nearer, but only ladders count; of two ladders the first in the list.
    EXPECT_TRUE(level.FindLadderNear(Vector2(2, 5), 25.0f, found));
    EXPECT_EQ(found, &ladder);
    // Set beforehand to show that a failed search leaves the out value untouched.
    found = &plain;
    // The nearest ladder, at x = 20, is 18 from (2, 5), so a radius of 10 finds none.
    EXPECT_FALSE(level.FindLadderNear(Vector2(2, 5), 10.0f, found));
    EXPECT_EQ(found, &plain);
}

TEST_F(TransitionLineTest, CrossingALineLeadsToTheLevelOnItsOtherSide) {
    SimLevel here, there, beyond;
    TransitionLine first(Vector2(0, 0), Vector2(0, 10));
    TransitionLine second(Vector2(2, 0), Vector2(2, 10));
    first.mLevelA = &here;
    first.mLevelB = &there;
    second.mLevelA = &beyond;
    second.mLevelB = &here;
    here.mLines.Append(&first);
    here.mLines.Append(&second);
    TransitionLine* crossed = &first;
    // No line is crossed: the answer is the starting level, and the crossed pointer is cleared.
    EXPECT_EQ(here.CrossTransitionLine(Vector3(-5, 0, 5), Vector3(-1, 0, 5), &crossed), &here);
    EXPECT_EQ(crossed, nullptr);
    // Both lines are crossed: the earlier one in the list wins.
    EXPECT_EQ(here.CrossTransitionLine(Vector3(-5, 0, 5), Vector3(5, 0, 5), &crossed), &there);
    EXPECT_EQ(crossed, &first);
    // Only the second line is crossed, and its other level from here is beyond.
    EXPECT_EQ(here.CrossTransitionLine(Vector3(1, 0, 5), Vector3(5, 0, 5), &crossed), &beyond);
    EXPECT_EQ(crossed, &second);
    // Gives the same level as CrossTransitionLine without reporting which line was crossed.
    EXPECT_EQ(here.LevelAcross(Vector3(1, 0, 5), Vector3(5, 0, 5)), &beyond);
}

// Two rooms with a level each, in a scene held by a manager: the levels a record names.
class LineRecord : public TransitionLineTest {
protected:
    // Level names repeat nowhere across the two rooms, and RoomHigh has two levels, so a record
    // must name both the room and the level to find the right one.
    void SetUp() override {
        TransitionLineTest::SetUp();
        low = world.AddRoom("RoomLow", Vector3(0, 0, 0), Vector3(100, 100, 100));
        high = world.AddRoom("RoomHigh", Vector3(100, 0, 0), Vector3(200, 300, 100));
        world.SetLevels(low, {{"Floor", {1.0f}, simtest::Square(0, 0, 100, 100, 0)}});
        world.SetLevels(high, {{"Ground", {1.0f}, simtest::Square(100, 0, 200, 100, 0)},
                               {"Upper", {2.0f}, simtest::Square(100, 0, 200, 100, 200)}});
    }

    // A door line between the rooms' Floor and Upper levels with every field set. Door state 1 is
    // not part of the record, and path point B stays at -1.
    TransitionLine MakeLine() {
        TransitionLine line(Vector2(100, 10), Vector2(100, 90));
        line.mKind = TransitionLine::kDoor;
        line.mDoorState = 1;
        line.mName = "0door";
        line.mId = 3;
        line.mHeight = 12.5f;
        line.mLadder = 1;
        line.mLevelA = &low->mLevels[0];
        line.mLevelB = &high->mLevels[1];
        line.mFloorPointA = Vector3(50, 0, 50);
        line.mFloorPointB = Vector3(150, 200, 50);
        line.mPathPointA = 7;
        line.mPathPointB = -1;
        return line;
    }

    linetest::LineWorld world;
    SimRoom* low = nullptr;
    SimRoom* high = nullptr;
};

TEST_F(LineRecord, TheCacheRecordReadsBackEveryFieldButTheDoorState) {
    const TransitionLine line = MakeLine();
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(line.Write(out));
    const std::string bytes = out.str();
    // kind 4, name 4 + 6, id 4, height 4, ladder 1, ends 16, four names 4 + 6, 4 + 8, 4 + 6,
    // 4 + 9, line 12, normal 8, floor points 24, path points 8.
    EXPECT_EQ(bytes.size(), 4u + 10 + 4 + 4 + 1 + 16 + 10 + 12 + 10 + 13 + 12 + 8 + 24 + 8);

    TransitionLine read;
    std::istringstream in(bytes, std::ios::binary);
    ASSERT_TRUE(read.Read(&world.manager, in));
    EXPECT_EQ(read.mKind, TransitionLine::kDoor);
    // The door state is not stored, so a read gives the fresh line's 0.
    EXPECT_EQ(read.mDoorState, 0);
    EXPECT_EQ(read.mName, "0door");
    EXPECT_EQ(read.mId, 3);
    EXPECT_EQ(read.mHeight, 12.5f);
    EXPECT_EQ(read.mLadder, 1);
    EXPECT_EQ(read.mStart.y, 10.0f);
    EXPECT_EQ(read.mEnd.y, 90.0f);
    // The record has no length field, so the 80 comes from the ends at 10 and 90.
    EXPECT_NEAR(read.mLength, 80.0f, 1e-3);
    EXPECT_EQ(read.mLevelA, &low->mLevels[0]);
    EXPECT_EQ(read.mLevelB, &high->mLevels[1]);
    EXPECT_EQ(read.mLine.a, line.mLine.a);
    EXPECT_EQ(read.mLine.c, line.mLine.c);
    EXPECT_EQ(read.mNormal.x, line.mNormal.x);
    EXPECT_EQ(read.mFloorPointB.y, 200.0f);
    EXPECT_EQ(read.mPathPointA, 7);
    EXPECT_EQ(read.mPathPointB, -1);

    // Written again, the record is the same bytes.
    std::ostringstream again(std::ios::binary);
    ASSERT_TRUE(read.Write(again));
    EXPECT_EQ(again.str(), bytes);
}

TEST_F(LineRecord, ACutRecordOrAnUnknownLevelFailsTheRead) {
    qvtest::LogCapture log;
    const TransitionLine line = MakeLine();
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(line.Write(out));
    const std::string bytes = out.str();
    // Every prefix shorter than the whole record fails, and none of those failures logs anything.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        TransitionLine read;
        std::istringstream in(bytes.substr(0, cut), std::ios::binary);
        EXPECT_FALSE(read.Read(&world.manager, in));
    }
    EXPECT_TRUE(log.Lines().empty());

    // A record naming a level the room does not have.
    TransitionLine other = MakeLine();
    // Renamed only while writing, so the record names Attic while the room keeps Upper.
    other.mLevelB->mName = "Attic";
    std::ostringstream stray(std::ios::binary);
    ASSERT_TRUE(other.Write(stray));
    other.mLevelB->mName = "Upper";
    TransitionLine read;
    std::istringstream in(stray.str(), std::ios::binary);
    EXPECT_FALSE(read.Read(&world.manager, in));
    // Level A was resolved before the bad name was met and stays set, while level B is left null.
    EXPECT_EQ(read.mLevelA, &low->mLevels[0]);
    EXPECT_EQ(read.mLevelB, nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0],
              "SIMSCENE ERROR: TransitionLine 0door names level Attic in room RoomHigh, which the scene does "
              "not have\n");

    // Without both levels there is no record to write.
    TransitionLine loose(Vector2(0, 0), Vector2(1, 1));
    std::ostringstream nothing(std::ios::binary);
    // Without both levels, Write fails and puts nothing in the stream.
    EXPECT_FALSE(loose.Write(nothing));
    EXPECT_TRUE(nothing.str().empty());
}

// Every field a read sets, floats by their bits, and the name's buffer as ReadName leaves it.
std::string Describe(const TransitionLine& line) {
    std::ostringstream out;
    // Hexfloat prints floats exactly, so two reads match only if every bit matches. The name's
    // buffer presence and capacity are included so both read paths must also leave the String in
    // the same state.
    out << std::hexfloat << line.mKind << ' ' << line.mName.HasBuffer() << ' '
        << (line.mName.HasBuffer() ? line.mName.Text() : "") << ' ' << line.mName.Capacity() << ' '
        << line.mId << ' ' << line.mHeight << ' ' << int{line.mLadder} << ' ' << int{line.mDoorState} << ' '
        << line.mStart.x << ' ' << line.mStart.y << ' ' << line.mEnd.x << ' ' << line.mEnd.y << ' '
        << line.mLength << ' ' << line.mLevelA << ' ' << line.mLevelB << ' ' << line.mLine.a << ' '
        << line.mLine.b << ' ' << line.mLine.c << ' ' << line.mNormal.x << ' ' << line.mNormal.y << ' '
        << line.mFloorPointA.x << ' ' << line.mFloorPointA.y << ' ' << line.mFloorPointA.z << ' '
        << line.mFloorPointB.x << ' ' << line.mFloorPointB.y << ' ' << line.mFloorPointB.z << ' '
        << line.mPathPointA << ' ' << line.mPathPointB;
    return out.str();
}

// What reading records one after another with one set of names gives: each line with its answer
// and the bytes left after it, and the log, until the stream fails.
std::string ReadRecords(const SceneManager& manager, const std::string& bytes, bool overMemory) {
    // The log is captured for this call alone, so the lines appended at the end belong to this
    // reading.
    qvtest::LogCapture log;
    MemoryStreamBuffer memory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::istringstream copy(bytes, std::ios::binary);
    std::istream memoryStream(&memory);
    // The memory buffer reads the caller's bytes where they lie, while the string stream works on
    // its own copy.
    std::istream& stream = overMemory ? memoryStream : copy;
    BoundedReader in(stream);
    // One RecordNames is kept across the loop, so each record is read with whatever the earlier
    // records left in it.
    TransitionLine::RecordNames names;
    std::string out;
    // The loop goes on after a failed read as long as the stream is still good, so a failure over
    // a bad level name lets the next record be read.
    while (in.Ok() && in.BytesLeft() > 0) {
        TransitionLine line(TransitionLine::NameFromRecord{});
        // Set to 1 so a read path that clears the door state and one that leaves it alone would
        // describe differently.
        line.mDoorState = 1;
        const bool read = line.Read(&manager, in, names);
        out += Describe(line) + (read ? " read " : " failed ") + std::to_string(in.BytesLeft()) + '\n';
    }
    for (const std::string& text : log.Lines())
        out += text;
    return out;
}

// Over memory a whole record is decoded where it lies; the answers, fields, names, failures and
// log lines must be those of the field-by-field reading of a stream: for records whose rooms repeat
// from the record before, an empty line name, an empty level name, a level the room lacks, and for
// every cut and every damaged byte of the records.
TEST_F(LineRecord, RecordsOverMemoryReadAsTheyReadFieldByField) {
    std::ostringstream out(std::ios::binary);
    TransitionLine line = MakeLine();
    ASSERT_TRUE(line.Write(out));
    // Back the other way with an empty name, then once more between the same rooms.
    line.mName = "";
    line.mLevelA = &high->mLevels[0];
    line.mLevelB = &low->mLevels[0];
    ASSERT_TRUE(line.Write(out));
    line.mName = "stairs";
    line.mLevelA = &high->mLevels[1];
    line.mPathPointB = 4;
    ASSERT_TRUE(line.Write(out));
    // The first three records: MakeLine's, then back from Ground to Floor with an empty name, then
    // from Upper to Floor named stairs with path point B 4. The cut and damage loops below go only
    // over these.
    const std::string whole = out.str();
    // A level whose name is empty, and a level the room does not have.
    low->mLevels[0].mName = "";
    // The room now has a level with an empty name, and this record names it, so reading this
    // record fails.
    ASSERT_TRUE(line.Write(out));
    low->mLevels[0].mName = "Attic";
    // Renamed to Attic before writing, then restored, so this record names a level the room lacks
    // and fails; the final MakeLine record reads again.
    ASSERT_TRUE(line.Write(out));
    low->mLevels[0].mName = "Floor";
    ASSERT_TRUE(MakeLine().Write(out));
    const std::string bytes = out.str();

    const std::string expected = ReadRecords(world.manager, bytes, false);
    EXPECT_EQ(ReadRecords(world.manager, bytes, true), expected);
    // Four records read, two name a level their room lacks; each of those is logged.
    auto count = [&expected](const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = expected.find(part); at != std::string::npos; at = expected.find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(" read "), 4u) << expected;
    EXPECT_EQ(count(" failed "), 2u) << expected;
    EXPECT_EQ(count("which the scene does not have"), 2u) << expected;
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        const std::string part = bytes.substr(0, cut);
        // Both read paths must give the same text: every field, answer, bytes left and log line.
        ASSERT_EQ(ReadRecords(world.manager, part, true), ReadRecords(world.manager, part, false));
    }
    for (std::size_t at = 0; at < whole.size(); ++at) {
        SCOPED_TRACE(testing::Message() << "byte " << at << " damaged");
        std::string damaged = whole;
        // Changes each byte in turn, so every field's decoding is compared on bad data.
        damaged[at] = static_cast<char>(damaged[at] ^ 0xC1);
        ASSERT_EQ(ReadRecords(world.manager, damaged, true), ReadRecords(world.manager, damaged, false));
    }
}

} // namespace

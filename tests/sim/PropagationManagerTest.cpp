#include "engine/sim/PropagationManager.h"
#include "engine/scene/Room.h"
#include "engine/sim/OcclusionSound.h"
#include "engine/sim/PropagationListener.h"
#include "engine/sim/PropagationQuery.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimPortal.h"
#include "tests/support/VectorNear.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Rooms joined by square portals, 100 wide and high, standing in planes of constant x or z; a
// portal's centre is where the walk enters the next room unless its centre flag is cleared.
class RoomChain {
public:
    explicit RoomChain(int rooms) {
        for (int i = 0; i < rooms; ++i)
            mRooms.push_back(std::make_unique<Room>());
    }

    // A portal in the plane x = x, spanning y 0..100 and z centreZ ± 50.
    SimPortal& JoinAcrossX(int first, int second, float x, float centreZ = 0.0f) {
        return Join(first, second,
                    {Vector3(x, 0, centreZ - 50), Vector3(x, 0, centreZ + 50), Vector3(x, 100, centreZ + 50),
                     Vector3(x, 100, centreZ - 50)});
    }
    // A portal in the plane z = z, spanning y 0..100 and x centreX ± 50.
    SimPortal& JoinAcrossZ(int first, int second, float z, float centreX = 0.0f) {
        return Join(first, second,
                    {Vector3(centreX - 50, 0, z), Vector3(centreX + 50, 0, z), Vector3(centreX + 50, 100, z),
                     Vector3(centreX - 50, 100, z)});
    }

    // Rooms 0 .. n-1 in a row along x, portal i at x = 100 (i + 1).
    static std::unique_ptr<RoomChain> Corridor(int rooms) {
        auto chain = std::make_unique<RoomChain>(rooms);
        for (int i = 0; i + 1 < rooms; ++i)
            chain->JoinAcrossX(i, i + 1, 100.0f * static_cast<float>(i + 1));
        return chain;
    }

    Room* room(int i) const { return mRooms[static_cast<size_t>(i)].get(); }
    SimPortal& portal(int i) const { return *mPortals[static_cast<size_t>(i)]; }

private:
    SimPortal& Join(int first, int second, const std::array<Vector3, 4>& corners) {
        auto portal = std::make_unique<SimPortal>();
        for (int k = 0; k < 4; ++k)
            portal->mCorners[k] = corners[static_cast<size_t>(k)];
        portal->ComputeEdgePlanes();
        portal->ComputeCentre();
        portal->mFirstRoom = room(first);
        portal->mSecondRoom = room(second);
        room(first)->AddPortal(portal.get());
        room(second)->AddPortal(portal.get());
        mPortals.push_back(std::move(portal));
        return *mPortals.back();
    }

    std::vector<std::unique_ptr<Room>> mRooms;
    std::vector<std::unique_ptr<SimPortal>> mPortals;
};

struct ExpectedRecord {
    Vector3 position;
    double radius;
    double range;
    double strength;
    int room;
    int depth;
    int closed;
};

void ExpectRecords(const PropagationQuery& query, const RoomChain& chain,
                   const std::vector<ExpectedRecord>& expected) {
    ASSERT_EQ(query.GetRecordCount(), static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "record " << i);
        const PropagationRecord& r = query.GetRecord(static_cast<int32_t>(i));
        const ExpectedRecord& e = expected[i];
        qvtest::ExpectVectorNear(r.mPosition, e.position.x, e.position.y, e.position.z, 1e-3);
        EXPECT_NEAR(r.mRadius, e.radius, 1e-3);
        EXPECT_NEAR(r.mRange, e.range, 1e-2);
        EXPECT_NEAR(r.mRangeSquared, e.range * e.range, 1e-4 * e.range * e.range + 1e-3);
        EXPECT_NEAR(r.mStrength, e.strength, 1e-3);
        EXPECT_EQ(r.mRoom, chain.room(e.room));
        EXPECT_EQ(r.mDepth, e.depth);
        EXPECT_EQ(r.mClosedPortal, e.closed);
    }
}

class Propagation : public ::testing::Test {
protected:
    PropagationQuery& Query(const RoomChain& chain, int room, float radius, float range) {
        PropagationQuery& query = *manager.AddQuery();
        query.mRoomKey = chain.room(room);
        query.mRadius = radius;
        query.mRange = range;
        return query;
    }

    PropagationManager manager;
};

const Vector3 kStart(0, 50, 0);

} // namespace

// Each portal passed costs the distance walked: beyond the radius the strength falls by the
// share of the range left that the step used, and the range shrinks by the step. The walk stops
// extending at depth 4, so the sixth room of a corridor is never reached.
TEST_F(Propagation, AnOpenCorridorLosesStrengthAndRangeStepByStepUpToDepthFour) {
    auto chain = RoomChain::Corridor(6);
    PropagationQuery& query = Query(*chain, 0, 50.0f, 1000.0f);
    query.SpreadFrom(kStart);
    // Step 1: 100 from the start, 50 past the radius: 100 (1 - 50 / 950) = 100 × 900 / 950. Every
    // later step walks 100 of a range r with radius 0: strength × (r - 100) / r.
    ExpectRecords(query, *chain,
                  {{kStart, 50, 1000, 100, 0, 0, 0},
                   {Vector3(100, 50, 0), 0, 900, 100.0 * 900 / 950, 1, 1, 0},
                   {Vector3(200, 50, 0), 0, 800, 100.0 * 800 / 950, 2, 2, 0},
                   {Vector3(300, 50, 0), 0, 700, 100.0 * 700 / 950, 3, 3, 0},
                   {Vector3(400, 50, 0), 0, 600, 100.0 * 600 / 950, 4, 4, 0}});
}

TEST_F(Propagation, AClosedPortalCutsTheRangeAndMarksEveryRecordBeyondIt) {
    auto chain = RoomChain::Corridor(4);
    chain->portal(0).mWalkFlag = 0;
    PropagationQuery& query = Query(*chain, 0, 150.0f, 1000.0f);
    query.SpreadFrom(kStart);
    // Within the radius the strength stays whole and the radius shrinks by the step.
    const double range1 = 900 * 0.67;
    const double range2 = range1 - 100;
    ExpectRecords(query, *chain,
                  {{kStart, 150, 1000, 100, 0, 0, 0},
                   {Vector3(100, 50, 0), 50, range1, 100, 1, 1, 1},
                   {Vector3(200, 50, 0), 0, range2, 100 * (1 - 50 / (range1 - 50)), 2, 2, 1},
                   {Vector3(300, 50, 0), 0, range2 - 100, 100 * (1 - 50 / (range1 - 50)) * (1 - 100 / range2),
                    3, 3, 1}});
}

// Room 1 is entered through two portals; the third portal, out of room 1, is reached from the
// entry that has the most strength left there, not from the first one found.
TEST_F(Propagation, APortalIsReachedFromTheRecordWithTheMostLeft) {
    RoomChain chain(3);
    chain.JoinAcrossX(0, 1, 100.0f); // centre (100, 50, 0), 100 from the start
    chain.JoinAcrossZ(0, 1, 300.0f); // centre (0, 50, 300), 300 from the start
    chain.JoinAcrossZ(1, 2, 400.0f); // centre (0, 50, 400)
    PropagationQuery& query = Query(chain, 0, 0.0f, 1000.0f);
    query.SpreadFrom(kStart);
    // Through the first entry: 90 left, range 900, then sqrt(100² + 400²) to the third portal;
    // through the second: 70 left, range 700, then 100.
    const double viaFirst = 90 * (1 - std::sqrt(100.0 * 100 + 400 * 400) / 900);
    const double viaSecond = 70 * (1 - 100.0 / 700);
    ASSERT_GT(viaSecond, viaFirst);
    ExpectRecords(query, chain,
                  {{kStart, 0, 1000, 100, 0, 0, 0},
                   {Vector3(100, 50, 0), 0, 900, 90, 1, 1, 0},
                   {Vector3(0, 50, 300), 0, 700, 70, 1, 1, 0},
                   {Vector3(0, 50, 400), 0, 600, viaSecond, 2, 2, 0}});
}

// Without the centre flag the walk enters where the sound's position falls onto the portal, or
// at the nearest edge point within range.
TEST_F(Propagation, WithoutTheCentreFlagTheWalkEntersAtTheFootOrTheNearestEdgePoint) {
    {
        RoomChain chain(2);
        chain.JoinAcrossX(0, 1, 100.0f).mCentreFlag = 0;
        PropagationQuery& query = Query(chain, 0, 0.0f, 1000.0f);
        query.SpreadFrom(Vector3(0, 20, 30));
        ExpectRecords(
            query, chain,
            {{Vector3(0, 20, 30), 0, 1000, 100, 0, 0, 0}, {Vector3(100, 20, 30), 0, 900, 90, 1, 1, 0}});
    }
    {
        // Beside the portal: its z = 50 edge is nearest, sqrt(100² + 150²) away.
        const double distance = std::sqrt(100.0 * 100 + 150 * 150);
        RoomChain chain(2);
        chain.JoinAcrossX(0, 1, 100.0f).mCentreFlag = 0;
        PropagationQuery& query = Query(chain, 0, 0.0f, 200.0f);
        query.SpreadFrom(Vector3(0, 50, 200));
        ExpectRecords(query, chain,
                      {{Vector3(0, 50, 200), 0, 200, 100, 0, 0, 0},
                       {Vector3(100, 50, 50), 0, 200 - distance, 100 * (1 - distance / 200), 1, 1, 0}});
        // A range that ends just short of the edge reaches nothing.
        query.mRange = 180.0f;
        query.SpreadFrom(Vector3(0, 50, 200));
        EXPECT_EQ(query.GetRecordCount(), 1);
    }
}

// A foot inside a portal counts at any distance, but a record whose range ends before the
// portal carries nothing through it: with range and radius equal it would otherwise pass its
// whole strength on, with a negative range.
TEST_F(Propagation, APortalBeyondTheRecordsRangeIsNotReachedEvenWithTheFootInside) {
    RoomChain chain(2);
    chain.JoinAcrossX(0, 1, 100.0f).mCentreFlag = 0;
    PropagationQuery& query = Query(chain, 0, 80.0f, 80.0f);
    query.SpreadFrom(kStart);
    EXPECT_EQ(query.GetRecordCount(), 1);

    // The control: radius and range of 120 reach it with the whole strength and 20 of each left.
    query.mRadius = 120.0f;
    query.mRange = 120.0f;
    query.SpreadFrom(kStart);
    ExpectRecords(query, chain,
                  {{kStart, 120, 120, 100, 0, 0, 0}, {Vector3(100, 50, 0), 20, 20, 100, 1, 1, 0}});
}

TEST_F(Propagation, AQueryWithoutARoomOrWithItsPositionStoredWhileDisabledDoesNotWalk) {
    auto chain = RoomChain::Corridor(3);
    PropagationQuery& query = *manager.AddQuery();
    query.SpreadFrom(kStart);
    EXPECT_EQ(query.GetRecordCount(), 1);
    EXPECT_EQ(query.GetRecord(0).mRoom, nullptr);

    query.mRoomKey = chain->room(0);
    query.SetPosition(Vector3(10, 50, 0));
    qvtest::ExpectVectorNear(query.mPosition, 10, 50, 0);
    qvtest::ExpectVectorNear(query.GetRecord(0).mPosition, 0, 50, 0);
    query.SetEnabled(1);
    query.SetPosition(Vector3(10, 50, 0));
    EXPECT_EQ(query.GetRecordCount(), 3);
    qvtest::ExpectVectorNear(query.GetRecord(0).mPosition, 10, 50, 0);
}

// Through a closed portal a listener in another room hears the sound occluded by a third of
// -44 dB per portal passed, rounded toward zero; one in the sound's own room hears it obstructed.
TEST_F(Propagation, OcclusionGrowsWithTheDepthOfTheRecordReachedThroughAClosedPortal) {
    auto chain = RoomChain::Corridor(5);
    chain->portal(0).mWalkFlag = 0;
    PropagationQuery& query = Query(*chain, 0, 50.0f, 5000.0f);
    query.SpreadFrom(kStart);
    ASSERT_EQ(query.GetRecordCount(), 5);
    const int expected[] = {-1466, -2933, -4400, -5866};
    for (int depth = 1; depth <= 4; ++depth) {
        SCOPED_TRACE(depth);
        ASSERT_EQ(query.GetRecord(depth).mDepth, depth);
        query.ComputeSoundValues(Vector3(100.0f * depth + 50, 50, 0), chain->room(depth), depth);
        EXPECT_EQ(query.mOcclusion, expected[depth - 1]);
        EXPECT_FLOAT_EQ(query.mOcclusionLFRatio, 0.64f);
        EXPECT_EQ(query.mObstruction, 0);
        EXPECT_EQ(query.mObstructionLFRatio, 0.0f);
        EXPECT_EQ(query.mOcclusionRoomRatio, 0.5f);
        EXPECT_EQ(query.mRoom, 0);
        EXPECT_EQ(query.mReachedStrength, query.GetRecord(depth).mStrength);
    }

    query.ComputeSoundValues(Vector3(30, 50, 0), chain->room(0), 2);
    EXPECT_EQ(query.mObstruction, -1466);
    EXPECT_EQ(query.mObstructionLFRatio, 0.21333332f);
    EXPECT_EQ(query.mOcclusion, 0);
    EXPECT_EQ(query.mOcclusionLFRatio, 0.25f);
}

TEST_F(Propagation, AnOpenWalkOrAListenerOnTheSoundKeepsTheUnoccludedValues) {
    auto chain = RoomChain::Corridor(3);
    chain->portal(1).mWalkFlag = 0;
    PropagationQuery& query = Query(*chain, 0, 50.0f, 1000.0f);
    query.SpreadFrom(kStart);
    ASSERT_EQ(query.GetRecordCount(), 3);
    const auto expectReset = [&query] {
        EXPECT_EQ(query.mObstruction, 0);
        EXPECT_EQ(query.mObstructionLFRatio, 0.0f);
        EXPECT_EQ(query.mOcclusion, 0);
        EXPECT_EQ(query.mOcclusionLFRatio, 0.25f);
        EXPECT_EQ(query.mOcclusionRoomRatio, 0.5f);
        EXPECT_EQ(query.mRoom, 0);
    };
    // Record 1 came through an open portal: the whole strength, nothing muffled.
    query.mReachedStrength = -1.0f;
    query.ComputeSoundValues(Vector3(150, 50, 0), chain->room(1), 1);
    expectReset();
    EXPECT_EQ(query.mReachedStrength, 100.0f);

    // Standing on the sound (within 0.0001 on each axis) stops before the strength is touched.
    query.ComputeSoundValues(Vector3(400, 50, 0), chain->room(2), 2);
    ASSERT_NE(query.mOcclusion, 0);
    query.mReachedStrength = -1.0f;
    query.ComputeSoundValues(Vector3(0.00005f, 50, 0), chain->room(2), 2);
    expectReset();
    EXPECT_EQ(query.mReachedStrength, -1.0f);

    // An index the query has no record for leaves the reset values.
    query.ComputeSoundValues(Vector3(400, 50, 0), chain->room(2), 7);
    expectReset();
    query.ComputeSoundValues(Vector3(400, 50, 0), chain->room(2), -1);
    expectReset();
}

// Test: record 0's range bounds everything; then the first record of the listener's room in
// range, graded by level = share of strength × (1 - s / range²) against 1 - sensitivity (fully)
// and half of that (partly).
TEST_F(Propagation, TestGradesTheFirstRecordOfTheListenersRoomWithinRange) {
    auto chain = RoomChain::Corridor(2);
    PropagationQuery& query = Query(*chain, 0, 50.0f, 1000.0f);
    query.SpreadFrom(kStart);
    ASSERT_EQ(query.GetRecordCount(), 2);
    const double share = 900.0 / 950; // record 1's strength over the query's
    PropagationListener& listener = *manager.AddListener();
    listener.mKey = chain->room(1);
    listener.mSensitivity = 0.1f;

    struct Case {
        float x;
        bool hit;
        uint8_t grade;
    };
    // s from record 1 at x = 100; range² 900².
    const Case cases[] = {
        {150, true, 0},   // share × (1 - 50² / 900²) = 0.944 ≥ 0.9
        {700, true, 1},   // share × (1 - 600² / 900²) = 0.526: ≥ 0.45 only
        {900, false, 0},  // share × (1 - 800² / 900²) = 0.199; the range 1000 takes no far rule
        {1001, false, 0}, // beyond record 0's range
    };
    ASSERT_GT(share * (1 - 50.0 * 50 / (900.0 * 900)), 0.9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        listener.mPosition = Vector3(c.x, 50, 0);
        int32_t index = -1;
        uint8_t grade = 9;
        EXPECT_EQ(manager.Test(listener, query, index, grade), c.hit);
        if (c.hit) {
            EXPECT_EQ(index, 1);
            EXPECT_EQ(grade, c.grade);
        }
    }

    // With the first-match flag the first record in range counts, whatever its level, and the
    // grade is left alone; record 0's range still bounds it.
    listener.mFirstMatch = 1;
    listener.mPosition = Vector3(900, 50, 0);
    int32_t index = -1;
    uint8_t grade = 9;
    EXPECT_TRUE(manager.Test(listener, query, index, grade));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(grade, 9);
    listener.mPosition = Vector3(1001, 50, 0);
    EXPECT_FALSE(manager.Test(listener, query, index, grade));
}

// With no record of the listener's room in range, only a query reaching beyond 5100 is heard,
// through its last record, graded by (1 - s / range) with s measured to record 0 here.
TEST_F(Propagation, OnlyAQueryReachingBeyond5100IsHeardThroughItsLastRecord) {
    auto chain = RoomChain::Corridor(2);
    Room elsewhere;
    PropagationListener& listener = *manager.AddListener();
    listener.mKey = &elsewhere;
    listener.mPosition = Vector3(60, 50, 0);
    listener.mSensitivity = 0.5f;

    PropagationQuery& near = Query(*chain, 0, 50.0f, 5100.0f);
    near.SpreadFrom(kStart);
    PropagationQuery& far = Query(*chain, 0, 50.0f, 5101.0f);
    far.SpreadFrom(kStart);
    ASSERT_EQ(far.GetRecordCount(), 2);

    int32_t index = -1;
    uint8_t grade = 9;
    EXPECT_FALSE(manager.Test(listener, near, index, grade));
    // Last record: range 5001, strength 100 (1 - 50 / 5051); s = 60².
    const double level = (1 - 3600.0 / 5001) * (1 - 50.0 / 5051);
    ASSERT_GT(level, 0.25);
    ASSERT_LT(level, 0.5);
    EXPECT_TRUE(manager.Test(listener, far, index, grade));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(grade, 1);

    // Further off the level falls below a quarter: not heard.
    listener.mPosition = Vector3(70, 50, 0);
    ASSERT_LT((1 - 4900.0 / 5001) * (1 - 50.0 / 5051), 0.25);
    EXPECT_FALSE(manager.Test(listener, far, index, grade));
    // The first-match flag takes the last record at once.
    listener.mFirstMatch = 1;
    index = -1;
    EXPECT_TRUE(manager.Test(listener, far, index, grade));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(manager.Test(listener, near, index, grade));
}

TEST_F(Propagation, UpdateComputesSoundValuesForAFirstMatchListenerAndRecordsPairsForOthers) {
    auto chain = RoomChain::Corridor(3);
    chain->portal(0).mWalkFlag = 0;
    PropagationQuery& query = Query(*chain, 0, 50.0f, 1000.0f);
    query.SpreadFrom(kStart);
    query.mEnabled = 1;

    PropagationListener& first = *manager.AddListener();
    first.mFirstMatch = 1;
    first.mKey = chain->room(2);
    first.mPosition = Vector3(250, 50, 0);
    PropagationListener& graded = *manager.AddListener();
    graded.mKey = chain->room(1);
    graded.mPosition = Vector3(150, 50, 0);
    PropagationListener& off = *manager.AddListener();
    off.mEnabled = 0;
    off.mKey = chain->room(1);
    off.mPosition = Vector3(150, 50, 0);

    manager.Update();
    EXPECT_EQ(query.mHeard, 1);
    EXPECT_EQ(query.mUnheard, 0);
    EXPECT_EQ(query.mOcclusion, -2933);
    ASSERT_EQ(graded.mHeard.Count(), 1);
    EXPECT_EQ(graded.mHeard[0].mQuery, &query);
    EXPECT_EQ(graded.mHeard[0].mGrade, 0);
    EXPECT_EQ(off.mHeard.Count(), 0);

    // A query heard fully is not tested again for a graded listener.
    manager.Update();
    EXPECT_EQ(graded.mHeard.Count(), 1);

    // Out of record 0's range: not heard, and marked unheard for the first-match listener.
    first.mPosition = Vector3(2000, 50, 0);
    manager.Update();
    EXPECT_EQ(query.mHeard, 0);
    EXPECT_EQ(query.mUnheard, 1);

    // An excluded or disabled query is skipped.
    first.mPosition = Vector3(250, 50, 0);
    first.AppendKey(&query);
    manager.Update();
    EXPECT_EQ(query.mHeard, 0);
    query.mEnabled = 0;
    graded.RemovePair(&query);
    manager.Update();
    EXPECT_EQ(graded.mHeard.Count(), 0);
}

TEST_F(Propagation, HeldQueriesStayHeard) {
    PropagationQuery& query = *manager.AddQuery();
    query.SetUnheard(0);
    query.SetUnheard(1);
    EXPECT_EQ(query.mUnheard, 1);
    query.mHold = 1;
    query.SetUnheard(1);
    EXPECT_EQ(query.mUnheard, 0);
    query.mUnheard = 1;
    query.SetEnabled(1);
    EXPECT_EQ(query.mEnabled, 1);
    EXPECT_EQ(query.mUnheard, 0);
}

TEST_F(Propagation, ListenerPairsAreRemovedFirstFirstAndWithTheirQuery) {
    PropagationQuery* a = manager.AddQuery();
    PropagationQuery* b = manager.AddQuery();
    PropagationListener& listener = *manager.AddListener();
    PropagationListener& other = *manager.AddListener();
    EXPECT_TRUE(listener.LacksKey(a));
    listener.AppendKey(b);
    EXPECT_TRUE(listener.LacksKey(a));
    EXPECT_FALSE(listener.LacksKey(b));

    listener.AppendPair(a, 1);
    listener.AppendPair(b, 0);
    listener.AppendPair(a, 0);
    EXPECT_FALSE(listener.HeardFully(nullptr));
    EXPECT_EQ(listener.RemovePair(a), 0);
    ASSERT_EQ(listener.mHeard.Count(), 2);
    EXPECT_EQ(listener.mHeard[0].mQuery, b);
    EXPECT_EQ(listener.mHeard[1].mQuery, a);
    EXPECT_TRUE(listener.HeardFully(a));
    EXPECT_EQ(listener.RemovePair(nullptr), 2);

    other.AppendPair(a, 1);
    EXPECT_TRUE(other.HasPair(a));
    EXPECT_FALSE(other.HeardFully(a));
    manager.RemoveQuery(a);
    EXPECT_FALSE(other.HasPair(a));
    EXPECT_FALSE(listener.HasPair(a));
    EXPECT_TRUE(listener.HasPair(b));
    ASSERT_EQ(manager.GetQueries().Count(), 1u);
    EXPECT_EQ(manager.GetQueries().Head()->Item(), b);
}

TEST_F(Propagation, SoundValuesReachTheSoundInTheirOrder) {
    struct RecordingSound : OcclusionSound {
        void SetOcclusionProperties(int32_t a, float b, int32_t c, float d, float e, int32_t f) override {
            obstruction = a;
            obstructionLF = b;
            occlusion = c;
            occlusionLF = d;
            roomRatio = e;
            room = f;
        }
        int32_t obstruction = 1, occlusion = 1, room = 1;
        float obstructionLF = 1, occlusionLF = 1, roomRatio = 1;
    } sound;
    PropagationQuery& query = *manager.AddQuery();
    query.mObstruction = -10;
    query.mObstructionLFRatio = 0.1f;
    query.mOcclusion = -20;
    query.mOcclusionLFRatio = 0.2f;
    query.mOcclusionRoomRatio = 0.3f;
    query.mRoom = -40;
    query.ApplyToSound(sound);
    EXPECT_EQ(sound.obstruction, -10);
    EXPECT_EQ(sound.obstructionLF, 0.1f);
    EXPECT_EQ(sound.occlusion, -20);
    EXPECT_EQ(sound.occlusionLF, 0.2f);
    EXPECT_EQ(sound.roomRatio, 0.3f);
    EXPECT_EQ(sound.room, -40);
}

TEST(PropagationQuery, MaterialOcclusionByWallType) {
    struct Case {
        int32_t type;
        int32_t occlusion;
        float ratio;
    };
    const Case cases[] = {{0, -1200, 0.15f},  {1, -6000, 0.68f},  {2, -4000, 0.5f},   {5, -6000, 0.68f},
                          {10, -4000, 0.5f},  {11, -6000, 0.68f}, {16, -1800, 0.71f}, {17, -5000, 0.4f},
                          {20, -6000, 0.68f}, {21, -5000, 0.4f},  {-1, -5000, 0.4f},  {22, 7, 7.0f},
                          {-2, 7, 7.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        int32_t occlusion = 7;
        float ratio = 7.0f;
        PropagationQuery::MaterialOcclusion(c.type, occlusion, ratio);
        EXPECT_EQ(occlusion, c.occlusion);
        EXPECT_EQ(ratio, c.ratio);
    }
}

// The scene manager makes the manager with empty lists and deletes whatever was added to it
// (the suite's leak check sees any that stay).
TEST(SceneManagerPropagation, TheManagerStartsEmptyAndGoesWithTheSceneManager) {
    auto scene = std::make_unique<SceneManager>();
    PropagationManager& propagation = scene->GetPropagationManager();
    EXPECT_TRUE(propagation.GetListeners().IsEmpty());
    EXPECT_TRUE(propagation.GetQueries().IsEmpty());
    propagation.AddListener()->AppendPair(propagation.AddQuery(), 0);
    propagation.AddQuery()->SpreadFrom(kStart);
    EXPECT_EQ(propagation.GetQueries().Count(), 2u);
    scene.reset();
}

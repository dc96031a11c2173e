/*
 * Tests that RoomSurfaces writes its floor triangles and wall segments to a byte stream and reads
 * them back, relinking each floor to the model face its stored id names. Two helpers write to a
 * binary string and read a string back through a BoundedReader. The cases cover a full round trip,
 * an empty room, damaged input that must fail with a log line, and search-id numbering.
 */
#include "engine/sim/RoomSurfaces.h"

#include "engine/scene/KOBModel.h"
#include "foundation/BoundedReader.h"
#include "tests/sim/SimFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>

using simtest::Flat;

namespace {

// Writes the surfaces and records a test failure if Write reports false, so later size and byte
// checks never run on a failed write silently.
std::string Written(const RoomSurfaces& surfaces) {
    std::ostringstream out(std::ios::binary);
    EXPECT_TRUE(surfaces.Write(out));
    return out.str();
}

// The model may be null; reading then depends on whether any floor needs a face to link to.
bool ReadInto(RoomSurfaces& surfaces, const KOBModel* model, const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    BoundedReader reader(in);
    return surfaces.Read(model, reader);
}

} // namespace

TEST(RoomSurfaces, RoundTripRebuildsEveryFloorsFaceLinkFromItsId) {
    auto model =
        simtest::FaceModel({Flat(0, 0, 10, 0, 0, 10), Flat(10, 0, 10, 10, 0, 10), Flat(5, 5, 6, 5, 5, 6)});
    RoomSurfaces surfaces;
    surfaces.mFloors.SetSize(2);
    surfaces.mFloors[0].Set(model->GetFace(2), 2);
    surfaces.mFloors[1].Set(model->GetFace(0), 0);
    surfaces.mFloors[1].mFlags = 0x20;
    surfaces.mWalls.SetSize(1);
    surfaces.mWalls[0].SetFromBox(Vector3(0, 0, 0), Vector3(10, 10, 0), Vector3(0, 0, 1));
    surfaces.mWalls[0].mFlags = 0x1004;
    const std::string bytes = Written(surfaces);
    // A 4-byte floor count, two floor records of 53 bytes each, a 4-byte wall count and one
    // 98-byte wall: 212 bytes in all.
    EXPECT_EQ(bytes.size(), 4 + 2 * 53 + 4 + 98u);

    RoomSurfaces back;
    ASSERT_TRUE(ReadInto(back, model.get(), bytes));
    ASSERT_EQ(back.mFloors.Count(), 2);
    EXPECT_EQ(back.mFloors[0].mFace, model->GetFace(2));
    EXPECT_EQ(back.mFloors[1].mFace, model->GetFace(0));
    EXPECT_EQ(back.mFloors[1].mFlags, 0x20u);
    // Checks that the relinked triangle answers x/z containment from the face, not only that the
    // pointer matches.
    EXPECT_TRUE(back.mFloors[0].ContainsXZ(Vector3(5.5f, 0, 5.2f)));
    ASSERT_EQ(back.mWalls.Count(), 1);
    EXPECT_EQ(back.mWalls[0].mFlags, 0x1004);
    // Rewriting the read copy must give identical bytes, so every written field was restored.
    EXPECT_EQ(Written(back), bytes);
}

TEST(RoomSurfaces, AnEmptyRoomReadsBackEmptyAndZeroCountsKeepWhatIsThere) {
    RoomSurfaces empty;
    const std::string bytes = Written(empty);
    // An empty room is just the two 32-bit counts, both zero.
    EXPECT_EQ(bytes, std::string(8, '\0'));
    RoomSurfaces back;
    ASSERT_TRUE(ReadInto(back, nullptr, bytes));
    EXPECT_EQ(back.mFloors.Count(), 0);
    EXPECT_EQ(back.mWalls.Count(), 0);

    // A zero wall count leaves the three walls already present in place.
    back.mWalls.SetSize(3);
    ASSERT_TRUE(ReadInto(back, nullptr, bytes));
    EXPECT_EQ(back.mWalls.Count(), 3);
}

TEST(RoomSurfaces, DamagedRecordsFailWithALogLine) {
    auto model = simtest::FaceModel({Flat(0, 0, 10, 0, 0, 10)});
    RoomSurfaces surfaces;
    surfaces.mFloors.SetSize(1);
    surfaces.mFloors[0].Set(model->GetFace(0), 0);
    const std::string good = Written(surfaces);

    struct Case {
        const char* name;
        std::string bytes;
        const KOBModel* model;
        const char* log;
        int32_t floorsKept;
    };
    std::string otherFace = good;
    otherFace[4] = 1; // the id names face 1, which the model lacks
    // 0x10001 is 65537, one past the largest 16-bit index, so that count is refused before any
    // record is read.
    const Case cases[] = {
        {"a face the model lacks", otherFace, model.get(), "names a face", 0},
        {"no model to link to", good, nullptr, "names a face", 0},
        {"floor count beyond the bytes", qvtest::ByteBuilder().U32(2).Raw(good.substr(4)).Str(), model.get(),
         "Floor triangle count", 0},
        {"floor count beyond 16-bit indices", qvtest::ByteBuilder().U32(0x10001).Str(), model.get(),
         "Floor triangle count", 0},
        {"wall count beyond the bytes", qvtest::ByteBuilder().U32(0).U32(0xFFFFFFFF).Str(), model.get(),
         "Wall segment count", 0},
        // The floors read before the failure stay.
        {"no wall count", good.substr(0, good.size() - 4), model.get(), "Wall segment count", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::LogCapture log;
        RoomSurfaces back;
        // Each case reads into a fresh RoomSurfaces, and the first captured log line must hold the
        // case's text.
        EXPECT_FALSE(ReadInto(back, c.model, c.bytes));
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_NE(log.Lines()[0].find(c.log), std::string::npos) << log.Lines()[0];
        EXPECT_EQ(back.mFloors.Count(), c.floorsKept);
    }
    // The undamaged bytes must still read, so each failure comes from its own edit.
    RoomSurfaces control;
    EXPECT_TRUE(ReadInto(control, model.get(), good));
}

TEST(RoomSurfaces, SearchIdsCountUpFromOne) {
    RoomSurfaces surfaces;
    EXPECT_EQ(surfaces.NextSearchId(), 1u);
    EXPECT_EQ(surfaces.NextSearchId(), 2u);
}

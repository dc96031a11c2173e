#include "engine/sim/CellIndexList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

std::vector<uint16_t> Items(const CellIndexList& list) {
    return std::vector<uint16_t>(list.begin(), list.end());
}

// Every operation against a std::vector model, across the change from held in place to a block
// of its own and back: appends, resizes (new items 0), copies and moves, each compared whole.
TEST(CellIndexList, AgreesWithAVectorThroughAppendsResizesCopiesAndMoves) {
    std::mt19937 random(33);
    CellIndexList list;
    std::vector<uint16_t> model;
    for (int step = 0; step < 2000; ++step) {
        const uint32_t kind = random() % 6;
        if (kind <= 2) {
            const auto index = static_cast<uint16_t>(random());
            ASSERT_TRUE(list.Append(index));
            model.push_back(index);
        } else if (kind == 3) {
            const auto size = static_cast<int32_t>(random() % 20);
            ASSERT_TRUE(list.SetSize(size));
            model.resize(static_cast<std::size_t>(size), 0);
        } else if (kind == 4) {
            CellIndexList copy(list);
            EXPECT_EQ(Items(copy), model);
            CellIndexList assigned;
            assigned.Append(9);
            assigned = copy;
            EXPECT_EQ(Items(assigned), model);
            // The copies own their items: changing one leaves the list alone.
            if (!model.empty())
                copy[0] = static_cast<uint16_t>(model[0] + 1);
            EXPECT_EQ(Items(list), model);
        } else {
            CellIndexList moved(std::move(list));
            EXPECT_EQ(Items(moved), model);
            EXPECT_EQ(list.Count(), 0);
            list = std::move(moved);
        }
        ASSERT_EQ(Items(list), model) << "step " << step;
        ASSERT_EQ(list.Count(), static_cast<int32_t>(model.size()));
    }
}

TEST(CellIndexList, NegativeSizeEmptiesTheList) {
    CellIndexList list;
    for (uint16_t i = 0; i < 10; ++i)
        list.Append(i);
    EXPECT_TRUE(list.SetSize(-4));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.IsEmpty());
    list.Append(5);
    EXPECT_EQ(Items(list), std::vector<uint16_t>{5});
}

// Little-endian bytes assigned over a list that held nothing, a few items in place, or a block
// of its own: the list becomes exactly the bytes' indices, and highest rises to the largest.
TEST(CellIndexList, AssignedBytesReplaceWhateverTheListHeld) {
    const unsigned char bytes[] = {0x34, 0x12, 0x01, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x80,
                                   0x07, 0x00, 0x09, 0x00, 0x05, 0x00, 0x06, 0x00, 0x00, 0x00};
    const std::vector<uint16_t> indices = {0x1234, 1, 0xFFFF, 2, 0x8000, 7, 9, 5, 6, 0};
    for (int32_t before : {0, 3, 20}) {
        for (int32_t count = 0; count <= 9; ++count) {
            SCOPED_TRACE(testing::Message() << before << " held, " << count << " assigned");
            const std::vector<uint16_t> expected(indices.begin(), indices.begin() + count);
            const int32_t top =
                count == 0 ? 41 : std::max<int32_t>(41, *std::max_element(expected.begin(), expected.end()));
            for (bool inPlace : {false, true}) {
                if (inPlace && (count == 0 || count > CellIndexList::kInPlace))
                    continue;
                CellIndexList list;
                for (int32_t i = 0; i < before; ++i)
                    list.Append(static_cast<uint16_t>(100 + i));
                int32_t highest = 41;
                if (inPlace)
                    list.AssignInPlace(bytes, count, highest);
                else
                    ASSERT_TRUE(list.AssignLittleEndian(bytes, count, highest));
                EXPECT_EQ(Items(list), expected);
                EXPECT_EQ(highest, top);
                // The list goes on growing from what it was given.
                ASSERT_TRUE(list.Append(3));
                EXPECT_EQ(list.Count(), count + 1);
                EXPECT_EQ(list[count], 3);
            }
        }
    }
}

TEST(CellIndexList, HoldsListsBeyondSixteenBitCounts) {
    CellIndexList list;
    for (int32_t i = 0; i < 70000; ++i)
        ASSERT_TRUE(list.Append(static_cast<uint16_t>(i)));
    EXPECT_EQ(list.Count(), 70000);
    EXPECT_EQ(list[69999], static_cast<uint16_t>(69999));
    CellIndexList copy(list);
    ASSERT_TRUE(list.SetSize(2));
    EXPECT_EQ(Items(list), (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(copy.Count(), 70000);
    EXPECT_EQ(copy[65536], 0);
}

} // namespace

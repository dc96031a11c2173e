#include "engine/sim/CellIndexList.h"

#include <gtest/gtest.h>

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

} // namespace

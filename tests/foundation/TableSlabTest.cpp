#include "foundation/TableSlab.h"

#include "foundation/GrowArray.h"

#include "tests/support/TableItems.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Record = qvtest::DefaultedRecord;
using qvtest::Counted;

bool Aligned(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % TableSlab::kAlignment == 0;
}

} // namespace

// A table carved from a slab has the count, capacity and value-initialised items SetSize gives
// an array without a block; an array with a block, or no slab, is sized by SetSize itself.
TEST(TableSlab, CarvedTablesKeepTheRulesOfSetSize) {
    TableSlab slab(64);
    for (const int32_t step : {1, 4}) {
        for (const int32_t n : {0, 1, 3, 5, 40, -2}) {
            SCOPED_TRACE(testing::Message() << "step " << step << " size " << n);
            GrowArray<Record> plain(0);
            GrowArray<Record> carved(0);
            plain.SetGrowStep(step);
            carved.SetGrowStep(step);
            ASSERT_TRUE(plain.SetSize(n));
            ASSERT_TRUE(carved.SetSizeIn(&slab, n));
            EXPECT_EQ(carved.Count(), plain.Count());
            EXPECT_EQ(carved.Capacity(), plain.Capacity());
            EXPECT_TRUE(Aligned(carved.Items()));
            for (int32_t i = 0; i < carved.Capacity(); ++i) {
                EXPECT_EQ(carved.Items()[i].value, 7.0f);
                EXPECT_EQ(carved.Items()[i].index, -1);
            }
            // Sized again, it moves out of the slab as any array moves to a new block.
            for (int32_t i = 0; i < carved.Count(); ++i)
                carved[i].index = i;
            ASSERT_TRUE(carved.SetSizeIn(&slab, n + 9));
            ASSERT_TRUE(plain.SetSize(n + 9));
            EXPECT_EQ(carved.Capacity(), plain.Capacity());
            for (int32_t i = 0; i < std::max(n, 0); ++i)
                EXPECT_EQ(carved[i].index, i);
        }
    }
    GrowArray<Record> unslabbed;
    ASSERT_TRUE(unslabbed.SetSizeIn(nullptr, 3));
    EXPECT_EQ(unslabbed.Capacity(), 3);
    GrowArray<Record> tooLarge(4);
    EXPECT_FALSE(tooLarge.SetSizeIn(&slab, 2147483647));
    EXPECT_EQ(tooLarge.Count(), 0);
}

// Tables outlive the slab and each other in any order: their storage stays theirs until they let
// go of it (the sanitizers of the test build see a chunk freed early or never).
TEST(TableSlab, TablesOutliveTheSlabAndLetGoInAnyOrder) {
    std::vector<std::unique_ptr<GrowArray<int32_t>>> tables;
    {
        TableSlab slab(100);
        for (int32_t t = 0; t < 12; ++t) {
            tables.push_back(std::make_unique<GrowArray<int32_t>>());
            // Some fit the first chunk, later ones take chunks of their own, one is larger
            // than a whole chunk.
            const int32_t n = t == 7 ? 1000 : 3 + t;
            ASSERT_TRUE(tables.back()->SetSizeIn(&slab, n));
            for (int32_t i = 0; i < n; ++i)
                (*tables.back())[i] = t * 10000 + i;
        }
    }
    // Moved, copied and swapped tables keep their items; the copy is a block of its own.
    GrowArray<int32_t> moved(std::move(*tables[3]));
    GrowArray<int32_t> copied(*tables[4]);
    std::swap(*tables[5], *tables[6]);
    EXPECT_EQ(tables[3]->Count(), 0);
    for (int32_t i = 0; i < moved.Count(); ++i)
        EXPECT_EQ(moved[i], 30000 + i);
    for (int32_t i = 0; i < copied.Count(); ++i)
        EXPECT_EQ(copied[i], 40000 + i);
    EXPECT_EQ((*tables[5])[0], 60000);
    EXPECT_EQ((*tables[6])[0], 50000);
    for (std::size_t t : {11u, 0u, 7u, 2u, 9u, 1u, 10u, 8u}) {
        const GrowArray<int32_t>& table = *tables[t];
        if (t != 5 && t != 6) {
            for (int32_t i = 0; i < table.Count(); ++i)
                EXPECT_EQ(table[i], static_cast<int32_t>(t) * 10000 + i);
        }
        tables[t].reset();
    }
}

// The slab holds its chunk for the tables it has yet to carve: every table carved so far letting
// go must not free the chunk under it (the address sanitizer sees a carve from a freed chunk).
TEST(TableSlab, TablesThatLetGoWhileTheSlabLivesLeaveItsChunkToIt) {
    auto later = std::make_unique<GrowArray<int32_t>>();
    auto kept = std::make_unique<GrowArray<int32_t>>();
    {
        TableSlab slab(256);
        for (int32_t round = 0; round < 3; ++round) {
            GrowArray<int32_t> early;
            ASSERT_TRUE(early.SetSizeIn(&slab, 4));
            early[3] = round;
        }
        ASSERT_TRUE(later->SetSizeIn(&slab, 4));
        for (int32_t i = 0; i < 4; ++i)
            (*later)[i] = 10 + i;
        // A table too large for the chunk moves the slab to another; the first chunk now lives
        // on for its one table alone.
        ASSERT_TRUE(kept->SetSizeIn(&slab, 1000));
        (*kept)[999] = 7;
        later.reset();
        GrowArray<int32_t> last;
        ASSERT_TRUE(last.SetSizeIn(&slab, 4));
        last[0] = 1;
    }
    EXPECT_EQ((*kept)[999], 7);
    kept.reset();
}

TEST(TableSlab, ClassItemsAreMadeAndDestroyedOnce) {
    {
        TableSlab slab(256);
        GrowArray<Counted> a;
        GrowArray<Counted> b(0);
        b.SetGrowStep(4);
        ASSERT_TRUE(a.SetSizeIn(&slab, 3));
        ASSERT_TRUE(b.SetSizeIn(&slab, 5));
        EXPECT_EQ(Counted::alive, a.Capacity() + b.Capacity());
        ASSERT_TRUE(a.SetSize(7));
        EXPECT_EQ(Counted::alive, a.Capacity() + b.Capacity());
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(TableSlab, AUseOpensTheSlabOnThisThreadUntilItEnds) {
    EXPECT_EQ(TableSlab::Current(), nullptr);
    TableSlab outer(16);
    TableSlab inner(16);
    {
        TableSlab::Use useOuter(outer);
        EXPECT_EQ(TableSlab::Current(), &outer);
        {
            TableSlab::Use useInner(inner);
            EXPECT_EQ(TableSlab::Current(), &inner);
        }
        EXPECT_EQ(TableSlab::Current(), &outer);
    }
    EXPECT_EQ(TableSlab::Current(), nullptr);
}

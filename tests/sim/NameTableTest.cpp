/*
 * Checks NameTable, which maps names to object pointers in a fixed number of slots: each name
 * starts at NameTableHash::StartSlot and probes forward one slot at a time, wrapping to slot 0.
 * Hand-worked rows pin the start-slot arithmetic, including negative sums. A seven-slot fixture
 * covers colliding names, the hole left by a removal and repeated names. Further tests cover a
 * full table, which must refuse the next name with one log line, and a seeded random run that
 * checks Find, FindSlot and FindText against a plain model that scans the slots in probe order.
 */
#include "engine/sim/NameTable.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The tests compare stored pointers by address; id only gives each instance its own value.
struct Thing {
    int id;
};

// Start slots worked by hand: length times the sum of the bytes taken as signed.
TEST(NameTable, StartSlotIsLengthTimesSignedByteSumModuloTheSlotCount) {
    struct Case {
        const char* name;
        int32_t slots;
        int32_t slot;
    };
    const Case cases[] = {
        {"ab", 300, 90},        // 2 * (97 + 98) = 390
        {"12", 300, 198},       // 2 * (49 + 50) = 198
        {"12", 500, 198},       //
        {"Room7", 1024, 292},   // 5 * (82 + 111 + 111 + 109 + 55) = 2340 = 2 * 1024 + 292
        {"a", 7, 6},            // 97 = 13 * 7 + 6
        {"h", 7, 6},            // 104 = 14 * 7 + 6
        {"", 300, 0},           //
        {"\xE9", 300, 277},     // -23: a negative remainder is carried into the table
        {"\xE9\xE9", 300, 208}, // 2 * -46 = -92
        {"\xFF", 7, 6},         // -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every expected slot lies in [0, slots) even when the sum is negative. The slot count is
        // added to a negative remainder: -23 + 300 = 277, -92 + 300 = 208 and -1 + 7 = 6.
        EXPECT_EQ(NameTableHash::StartSlot(String(c.name), c.slots), c.slot);
    }
}

class SmallTable : public ::testing::Test {
protected:
    // "a", "h" and "o" all start at slot 6, the last of seven.
    NameTable<Thing> table{7};
    // With seven slots the three single letters collide: 97 = 13 * 7 + 6, 104 = 14 * 7 + 6 and 111
    // = 15 * 7 + 6.
    Thing a{1}, h{2}, o{3};
};

TEST_F(SmallTable, CollidingNamesWrapToSlotZeroAndAreAllFound) {
    ASSERT_TRUE(table.Insert("a", &a));
    ASSERT_TRUE(table.Insert("h", &h));
    ASSERT_TRUE(table.Insert("o", &o));
    // Slot 6 is taken first, so "h" and "o" probe past it, wrap, and land in 0 and 1 in the order
    // they were entered.
    EXPECT_EQ(table.FindSlot("a"), 6);
    EXPECT_EQ(table.FindSlot("h"), 0);
    EXPECT_EQ(table.FindSlot("o"), 1);
    EXPECT_EQ(table.Find("a"), &a);
    EXPECT_EQ(table.Find("h"), &h);
    EXPECT_EQ(table.Find("o"), &o);
    // "v" also starts at 6 but was never entered, so its probe over the same slots must come back
    // empty.
    EXPECT_EQ(table.Find("v"), nullptr);
}

TEST_F(SmallTable, RemovalLeavesAHoleThatDoesNotHideLaterNames) {
    table.Insert("a", &a);
    table.Insert("h", &h);
    table.Insert("o", &o);
    // Removing "h" frees slot 0, which lies between "o"'s start at 6 and its home at 1. Finding
    // "o" afterwards shows the probe does not stop at the hole.
    EXPECT_EQ(table.Remove("h"), &h);
    EXPECT_EQ(table.Find("h"), nullptr);
    EXPECT_EQ(table.Find("o"), &o);
    EXPECT_TRUE(table.IsFree(0));
    // The hole is the first free slot from 6 round to 0, so the next colliding name fills it.
    Thing v{4};
    table.Insert("v", &v); // 118 = 16 * 7 + 6
    EXPECT_EQ(table.FindSlot("v"), 0);
    // Removing a name that was never entered returns null rather than failing.
    EXPECT_EQ(table.Remove("nothing"), nullptr);
}

TEST_F(SmallTable, EqualNamesFindTheFirstEntered) {
    Thing second{9};
    table.Insert("a", &a);
    // The second insert of the same name is not checked. Find must answer with the earlier entry
    // in probe order.
    table.Insert("a", &second);
    EXPECT_EQ(table.Find("a"), &a);
}

TEST(NameTable, AFullTableRefusesTheNextNameWithALogLine) {
    qvtest::LogCapture log;
    NameTable<Thing> table(3);
    Thing things[4] = {{0}, {1}, {2}, {3}};
    const char* names[4] = {"r0", "r1", "r2", "r3"};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(table.Insert(names[i], &things[i]));
    // With all three slots taken, the fourth insert returns false and writes exactly one line
    // naming the slot count and the refused name. The three entries already held stay reachable.
    EXPECT_FALSE(table.Insert(names[3], &things[3]));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "NameTable: all 3 slots are taken, cannot enter r3\n");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(table.Find(names[i]), &things[i]);
    EXPECT_EQ(table.Find(names[3]), nullptr);
}

TEST(NameTable, NamesWithHighBytesAreEnteredAndFoundInsideTheTable) {
    NameTable<Thing> table(300);
    Thing one{1}, two{2};
    ASSERT_TRUE(table.Insert("\xE9t\xE9", &one));
    ASSERT_TRUE(table.Insert("\xFF\xFF\xFF\xFF", &two));
    EXPECT_EQ(table.Find("\xE9t\xE9"), &one);
    EXPECT_EQ(table.Find("\xFF\xFF\xFF\xFF"), &two);
    const int32_t slot = table.FindSlot("\xFF\xFF\xFF\xFF");
    // Each of the four bytes counts as -1, so the sum is -4; times the length 4 gives -16, and -16
    // + 300 = 284.
    EXPECT_EQ(slot, 284); // 4 * -4 = -16
    // Reset empties every slot, so names entered before it are no longer found.
    table.Reset();
    EXPECT_EQ(table.Find("\xE9t\xE9"), nullptr);
}

// Lookups against a plain scan of the slots in probe order, through inserts and removals of
// names that collide and repeat, in tables that fill up.
TEST(NameTable, LookupsAnswerAsAScanInProbeOrderWouldThroughInsertsAndRemovals) {
    // A fixed seed makes the sequence of inserts, removals and resets repeat on every run.
    std::mt19937 random(33);
    // The names are picked to collide: "a", "h", "o" and "v" share start slot 6 of 7. "ab" and
    // "ba" have the same bytes, so they share a start, and so do "Room1" and "1mooR".
    const char* names[] = {"a", "h", "o", "v", "ab", "ba", "Room1", "Room2", "1mooR", "\xE9", "zz", "q"};
    constexpr int kNames = sizeof(names) / sizeof(names[0]);
    // One slot fills with the first insert, while 7 and 13 slots fill only after several, so
    // refusals and wrapping both occur.
    for (int32_t slots : {1, 7, 13}) {
        SCOPED_TRACE(slots);
        NameTable<Thing> table(slots);
        std::vector<Thing> things(400);
        // The model: each slot's name ("" when free) and object.
        std::vector<std::string> held(static_cast<size_t>(slots));
        std::vector<Thing*> value(static_cast<size_t>(slots), nullptr);
        // The first slot from the name's start slot round that holds the wanted text.
        auto scan = [&](const std::string& name, const std::string& wanted) {
            // scan(name, "") gives the slot an insert should take, or -1 when every slot is held.
            // scan(name, name) gives the slot Find and Remove should reach.
            const int32_t start = NameTableHash::StartSlot(String(name.c_str()), slots);
            for (int32_t step = 0; step < slots; ++step) {
                const int32_t slot = (start + step) % slots;
                if (held[static_cast<size_t>(slot)] == wanted)
                    return slot;
            }
            return -1;
        };
        for (int i = 0; i < 400; ++i) {
            const int pick = static_cast<int>(random() % kNames);
            // Action 0 inserts and action 1 removes. Action 2 resets the table on about one step
            // in eight and otherwise only rechecks.
            const int action = static_cast<int>(random() % 3);
            const std::string name = names[pick];
            if (action == 0) {
                const int32_t slot = scan(name, "");
                // Step i stores &things[i], so every stored pointer is distinct, and 400 things
                // cover the 400 steps.
                EXPECT_EQ(table.Insert(name.c_str(), &things[static_cast<size_t>(i)]), slot >= 0);
                if (slot >= 0) {
                    held[static_cast<size_t>(slot)] = name;
                    value[static_cast<size_t>(slot)] = &things[static_cast<size_t>(i)];
                }
            } else if (action == 1) {
                const int32_t slot = scan(name, name);
                // Remove must return the object in the first matching slot in probe order, and
                // that slot becomes free in the model as well.
                EXPECT_EQ(table.Remove(name.c_str()), slot >= 0 ? value[static_cast<size_t>(slot)] : nullptr);
                if (slot >= 0) {
                    held[static_cast<size_t>(slot)].clear();
                    value[static_cast<size_t>(slot)] = nullptr;
                }
            } else if (random() % 8 == 0) {
                table.Reset();
                std::fill(held.begin(), held.end(), std::string());
                std::fill(value.begin(), value.end(), nullptr);
            }
            for (const char* probe : names) {
                const int32_t slot = scan(probe, probe);
                // ASSERT ends the run at the first slot mismatch, because every later step would
                // start from a model out of step with the table.
                ASSERT_EQ(table.FindSlot(probe), slot) << probe << " after step " << i;
                EXPECT_EQ(table.Find(probe), slot >= 0 ? value[static_cast<size_t>(slot)] : nullptr);
                // By its text, as the cache's room names are looked up.
                EXPECT_EQ(table.FindText(probe), slot >= 0 ? value[static_cast<size_t>(slot)] : nullptr);
            }
        }
    }
}

} // namespace

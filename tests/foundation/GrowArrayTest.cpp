/*
 * Tests GrowArray's sizing rules: after a resize, capacity is checked to be the smallest whole
 * number of grow steps that holds the count, at least one step, and it shrinks as well as grows.
 * The step comes from the constructor's initial size or from SetGrowStep. SetSizeForOverwrite,
 * SetSizeForBytes, SetSizeWith and Append are each compared with SetSize for counts, capacities
 * and kept items. A size whose rounded capacity leaves the int32 range returns false and leaves
 * the array as it was. Other cases cover copying, moving, and building and destroying class items
 * such as String and Counted across reallocations.
 */
#include "foundation/GrowArray.h"

#include "tests/support/TableItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "foundation/String.h"

namespace {

// The smallest whole number of steps, at least one, that holds n items.
int32_t ExpectedCapacity(int32_t n, int32_t step) {
    // Starting at one step means n of 0 or less still gives step; for example, n 17 with step 16
    // adds one step to reach 32.
    int32_t capacity = step;
    while (capacity < n)
        capacity += step;
    return capacity;
}

} // namespace

TEST(GrowArray, ConstructionTakesTheInitialSizeAsGrowStepAndCapacity) {
    struct Case {
        int32_t initial;
        int32_t step;
        int32_t capacity;
    };
    // A zero or negative initial size gives step 1 but capacity 0, while a positive size sets both
    // the step and the capacity to itself.
    const Case cases[] = {{0, 1, 0}, {-3, 1, 0}, {1, 1, 1}, {5, 5, 5}, {16, 16, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial);
        GrowArray<int32_t> array(c.initial);
        EXPECT_EQ(array.GrowStep(), c.step);
        EXPECT_EQ(array.Capacity(), c.capacity);
        EXPECT_EQ(array.Count(), 0);
    }
}

TEST(GrowArray, SizeZeroAfterEmptyConstructionTakesOneGrowStep) {
    GrowArray<int32_t> array(0);
    // After empty construction the step is 1, so even size 0 rounds up to one step of capacity,
    // unlike the constructor's 0.
    ASSERT_TRUE(array.SetSize(0));
    EXPECT_EQ(array.Capacity(), 1);
    EXPECT_EQ(array.Count(), 0);
}

TEST(GrowArray, CapacityFollowsWholeGrowStepsBothWays) {
    GrowArray<int32_t> array(16);
    // Sizes 1 and 16 fit one step of 16 and 17 needs two (32); going back to 3 shrinks to one step
    // rather than keeping 32.
    const int32_t sizes[] = {1, 16, 17, 3};
    const int32_t capacities[] = {16, 16, 32, 16};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(sizes[i]);
        ASSERT_TRUE(array.SetSize(sizes[i]));
        EXPECT_EQ(array.Capacity(), capacities[i]);
        EXPECT_EQ(array.Count(), sizes[i]);
    }
}

TEST(GrowArray, CapacityMatchesTheSmallestMultipleOfTheStepForEverySize) {
    for (int32_t step : {1, 3, 7, 16}) {
        GrowArray<uint16_t> array(step);
        // Growing from 0 one item at a time crosses every rounding boundary; for example, step 7
        // at size 15 expects 21.
        for (int32_t n = 0; n <= 50; ++n) {
            SCOPED_TRACE(testing::Message() << "step " << step << " size " << n);
            ASSERT_TRUE(array.SetSize(n));
            EXPECT_EQ(array.Capacity(), ExpectedCapacity(n, step));
            EXPECT_EQ(array.Capacity() % step, 0);
        }
    }
}

TEST(GrowArray, NegativeSizeEmptiesToOneGrowStep) {
    GrowArray<int32_t> array(4);
    ASSERT_TRUE(array.SetSize(9));
    // A negative size acts like 0: the count drops to 0 and the capacity falls to one step of 4,
    // not to 0.
    ASSERT_TRUE(array.SetSize(-5));
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 4);
}

TEST(GrowArray, GrowingAndShrinkingKeepTheFirstItemsInOrder) {
    GrowArray<int32_t> array(2);
    for (int32_t i = 0; i < 7; ++i)
        ASSERT_TRUE(array.Append(i * 10));
    // Seven appends with step 2 round up to four steps, which is 8.
    EXPECT_EQ(array.Capacity(), 8);
    ASSERT_TRUE(array.SetSize(3));
    // Shrinking to 3 rounds to two steps (4) and keeps items 0 to 2 in their places.
    EXPECT_EQ(array.Capacity(), 4);
    ASSERT_EQ(array.Count(), 3);
    EXPECT_EQ(array[0], 0);
    EXPECT_EQ(array[1], 10);
    EXPECT_EQ(array[2], 20);
    // Growing again to 5 must not disturb the kept items.
    ASSERT_TRUE(array.SetSize(5));
    EXPECT_EQ(array[2], 20);
}

TEST(GrowArray, ClassItemsSurviveReallocation) {
    GrowArray<String> array(1);
    const char* const texts[] = {"alpha", "beta", "gamma"};
    for (const char* text : texts)
        ASSERT_TRUE(array.Append(String(text)));
    // Growing from 3 to 10 with step 1 reallocates, so the three strings must carry over by value,
    // and the seven new places are default strings.
    ASSERT_TRUE(array.SetSize(10));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(array[i] == texts[i]);
    // New places are strings without a buffer, not copies of old ones.
    EXPECT_FALSE(array[3].HasBuffer());
    EXPECT_FALSE(array[9].HasBuffer());
}

TEST(GrowArray, SizeBeyondTheIntegerRangeFailsAndChangesNothing) {
    GrowArray<int32_t> array(1000);
    ASSERT_TRUE(array.Append(7));
    // 2147483647 rounded up to whole steps of 1000 does not fit a signed 32-bit capacity.
    EXPECT_FALSE(array.SetSize(2147483647));
    // The failed call leaves the count, the capacity and the stored item exactly as before.
    EXPECT_EQ(array.Count(), 1);
    EXPECT_EQ(array.Capacity(), 1000);
    EXPECT_EQ(array[0], 7);
}

TEST(GrowArray, SetGrowStepAppliesFromTheNextResize) {
    GrowArray<int32_t> array(1);
    // The new step applies from the next SetSize: 30 is exactly three steps of 10, and 31 needs
    // four, which is 40.
    array.SetGrowStep(10);
    ASSERT_TRUE(array.SetSize(30));
    EXPECT_EQ(array.Capacity(), 30);
    ASSERT_TRUE(array.SetSize(31));
    EXPECT_EQ(array.Capacity(), 40);
}

TEST(GrowArray, CopyIsDeepAndKeepsCapacityCountAndGrowStep) {
    GrowArray<String> original(4);
    ASSERT_TRUE(original.Append(String("one")));
    ASSERT_TRUE(original.Append(String("two")));

    // The copy constructor, and assignment onto an array whose step was 9, must both end with the
    // original's capacity 4 and step 4.
    GrowArray<String> copy(original);
    GrowArray<String> assigned(9);
    assigned = original;
    for (const GrowArray<String>* array : {&copy, &assigned}) {
        EXPECT_EQ(array->Capacity(), 4);
        EXPECT_EQ(array->GrowStep(), 4);
        ASSERT_EQ(array->Count(), 2);
        EXPECT_TRUE((*array)[1] == "two");
        // Different text pointers show that each String got its own buffer instead of sharing the
        // original's.
        EXPECT_NE((*array)[1].Text(), original[1].Text());
    }
    // Changing the original afterwards must not reach either copy.
    original[0] = "changed";
    EXPECT_TRUE(copy[0] == "one");
    EXPECT_TRUE(assigned[0] == "one");

    GrowArray<String>& self = assigned; // through a reference, so the compiler lets it stand
    // Self-assignment must leave the contents intact.
    assigned = self;
    EXPECT_TRUE(assigned[1] == "two");
}

TEST(GrowArray, MoveLeavesTheSourceEmpty) {
    GrowArray<int32_t> source(2);
    ASSERT_TRUE(source.Append(1));
    GrowArray<int32_t> target(std::move(source));
    EXPECT_EQ(target.Count(), 1);
    EXPECT_EQ(target[0], 1);
    // The moved-from array has count and capacity 0, and the lines below show it can still grow
    // and be used.
    EXPECT_EQ(source.Count(), 0);
    EXPECT_EQ(source.Capacity(), 0);
    ASSERT_TRUE(source.Append(5));
    EXPECT_EQ(source[0], 5);
}

TEST(GrowArray, SizeForOverwriteKeepsItemsAndCapacityRulesOfSetSize) {
    GrowArray<int32_t> plain(3);
    GrowArray<int32_t> overwritten(3);
    for (int32_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(plain.Append(i + 1));
        ASSERT_TRUE(overwritten.Append(i + 1));
    }
    const int32_t sizes[] = {11, 2, 7, 0, 4};
    for (const int32_t n : sizes) {
        SCOPED_TRACE(n);
        // Only the places below the smaller of the old and new counts must match; places beyond
        // them are not read until refilled.
        const int32_t kept = std::min(plain.Count(), n);
        ASSERT_TRUE(plain.SetSize(n));
        ASSERT_TRUE(overwritten.SetSizeForOverwrite(n));
        EXPECT_EQ(overwritten.Count(), plain.Count());
        EXPECT_EQ(overwritten.Capacity(), plain.Capacity());
        for (int32_t i = 0; i < kept; ++i)
            EXPECT_EQ(overwritten[i], plain[i]);
        // Refill, as an owner of the array must before reading it.
        for (int32_t i = kept; i < n; ++i) {
            plain[i] = 100 + i;
            overwritten[i] = 100 + i;
        }
    }
    // 2147483647 rounded to steps of 3 leaves the int32 range, so this fails and the count stays
    // at the last size, 4.
    EXPECT_FALSE(overwritten.SetSizeForOverwrite(2147483647));
    EXPECT_EQ(overwritten.Count(), 4);
}

TEST(GrowArray, SizeForOverwriteStillConstructsClassItems) {
    GrowArray<String> array(1);
    ASSERT_TRUE(array.Append(String("kept")));
    // Even the overwrite variant builds String items in new places: slot 5 is a default String,
    // and the kept item survives growth from capacity 1 to 6.
    ASSERT_TRUE(array.SetSizeForOverwrite(6));
    EXPECT_TRUE(array[0] == "kept");
    EXPECT_FALSE(array[5].HasBuffer());
}

namespace {

using Record = qvtest::DefaultedRecord;
using qvtest::Counted;

} // namespace

// Both new ways of sizing follow SetSize's counts, capacities and kept items, step by step,
// over growing within and beyond the capacity and shrinking; SetSizeWith makes exactly the new
// items, in order, with their values; a size no block can hold changes nothing.
TEST(GrowArray, SizeForBytesAndSizeWithKeepTheRulesOfSetSize) {
    // Step 1 reallocates on every growth, while step 4 also grows within spare capacity; for
    // example, going from 11 to 12 stays inside capacity 12.
    for (const int32_t step : {1, 4}) {
        SCOPED_TRACE(step);
        GrowArray<Record> plain(step);
        GrowArray<Record> bytes(step);
        GrowArray<Record> made(step);
        const int32_t sizes[] = {3, 11, 12, 2, 9, 0, 5};
        for (const int32_t n : sizes) {
            SCOPED_TRACE(n);
            const int32_t kept = std::min(plain.Count(), n);
            ASSERT_TRUE(plain.SetSize(n));
            ASSERT_TRUE(bytes.SetSizeForBytes(n));
            std::vector<int32_t> asked;
            // The maker records each index it is called with, so the test can check it runs once
            // per new place, in ascending order, and never for kept items.
            ASSERT_TRUE(made.SetSizeWith(n, [&asked](int32_t i) {
                asked.push_back(i);
                return Record{static_cast<float>(i) * 0.5f, i};
            }));
            for (GrowArray<Record>* array : {&bytes, &made}) {
                EXPECT_EQ(array->Count(), plain.Count());
                EXPECT_EQ(array->Capacity(), plain.Capacity());
                for (int32_t i = 0; i < kept; ++i) {
                    EXPECT_EQ((*array)[i].value, plain[i].value);
                    EXPECT_EQ((*array)[i].index, plain[i].index);
                }
            }
            std::vector<int32_t> expected;
            for (int32_t i = kept; i < n; ++i)
                expected.push_back(i);
            // For example, growing from 3 to 11 must ask for exactly 3 through 10, and shrinking
            // asks for nothing.
            EXPECT_EQ(asked, expected);
            for (int32_t i = kept; i < n; ++i) {
                EXPECT_EQ(made[i].value, static_cast<float>(i) * 0.5f);
                EXPECT_EQ(made[i].index, i);
                // Refill the others as an owner must before reading them.
                plain[i] = Record{static_cast<float>(i) * 0.5f, i};
                bytes[i] = plain[i];
            }
        }
    }
    // Four-item steps round this size past the integer range.
    GrowArray<Record> bytes(4);
    GrowArray<Record> made(4);
    ASSERT_TRUE(bytes.SetSizeForBytes(5));
    ASSERT_TRUE(made.SetSizeWith(5, [](int32_t i) { return Record{0.0f, i}; }));
    EXPECT_FALSE(bytes.SetSizeForBytes(2147483647));
    EXPECT_FALSE(made.SetSizeWith(2147483647, [](int32_t) { return Record{}; }));
    // Both failures keep the five items, including the made value at index 4.
    EXPECT_EQ(bytes.Count(), 5);
    EXPECT_EQ(made.Count(), 5);
    EXPECT_EQ(made[4].index, 4);
}

TEST(GrowArray, SizeWithMakesAndDestroysEveryClassItemOnce) {
    {
        GrowArray<Counted> array(3);
        // Constructing with initial size 3 already makes three Counted items, so alive counts
        // every place in the capacity, not only Count().
        EXPECT_EQ(Counted::alive, 3);
        for (const int32_t n : {2, 8, 9, 1, 13}) {
            SCOPED_TRACE(n);
            const int32_t before = array.Count();
            ASSERT_TRUE(array.SetSizeWith(n, [](int32_t i) { return Counted(i + 100); }));
            // A block holds made items only, its spare capacity included.
            EXPECT_EQ(Counted::alive, array.Capacity());
            for (int32_t i = before; i < n; ++i)
                EXPECT_EQ(array[i].value, i + 100);
        }
        GrowArray<Counted> copy(array);
        // The copy makes its own full set of items for the whole capacity, which doubles the live
        // count.
        EXPECT_EQ(Counted::alive, 2 * array.Capacity());
    }
    // Leaving the scope destroys both arrays, and every item made must have been destroyed exactly
    // once.
    EXPECT_EQ(Counted::alive, 0);
}

/*
 * Tests a linked list of non-owning item pointers, walked from Head along each node's Next. Each
 * test builds a list from the fixture's ints or a local array and changes it with Prepend, Append,
 * Remove, EraseAt, Clear, copying or assignment. Items then gives the order of item addresses.
 * ExpectConsistent checks that a full walk agrees with Count and Tail. Items are compared by
 * address, so equal ints still stay distinct.
 */
#include "foundation/PtrList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Follows Next from Head until nullptr and collects each node's item pointer in list order, so an
// empty list gives an empty vector.
std::vector<int*> Items(const PtrList<int>& list) {
    std::vector<int*> items;
    for (PtrList<int>::Iterator n = list.Head(); n != nullptr; n = n->Next())
        items.push_back(n->Item());
    return items;
}

// The list's links agree with its count and its tail.
void ExpectConsistent(const PtrList<int>& list) {
    // The walk remembers the last node it visits, so an empty list must report a null Tail and a
    // zero Count.
    uint32_t count = 0;
    PtrList<int>::Iterator last = nullptr;
    for (PtrList<int>::Iterator n = list.Head(); n != nullptr; n = n->Next()) {
        ++count;
        last = n;
    }
    EXPECT_EQ(list.Count(), count);
    EXPECT_EQ(list.Tail(), last);
}

// Only the addresses of these four distinct ints are used as items; their values are never read.
struct Fixture : testing::Test {
    int a = 1, b = 2, c = 3, d = 4;
};

} // namespace

using PtrListTest = Fixture;

// Prepend puts each new item in front, so the first item prepended stays the tail.
TEST_F(PtrListTest, ItemsInsertedAtTheHeadAreVisitedNewestFirst) {
    PtrList<int> list;
    list.Prepend(&a);
    list.Prepend(&b);
    list.Prepend(&c);
    EXPECT_EQ(Items(list), (std::vector<int*>{&c, &b, &a}));
    EXPECT_EQ(list.Tail()->Item(), &a);
    ExpectConsistent(list);
}

// One pass per removed position (0 head, 1 middle, 2 tail), each on a fresh list of the three
// array addresses, so every removal starts from the same links.
TEST_F(PtrListTest, RemovingHeadMiddleOrTailKeepsTheOthersInOrder) {
    int items[3] = {};
    for (int removed = 0; removed < 3; ++removed) {
        SCOPED_TRACE(removed);
        PtrList<int> list;
        for (int& item : items)
            list.Append(&item);
        list.Remove(&items[removed]);
        std::vector<int*> expected;
        for (int i = 0; i < 3; ++i) {
            if (i != removed)
                expected.push_back(&items[i]);
        }
        EXPECT_EQ(Items(list), expected);
        ExpectConsistent(list);
        // Appending after a removal links after the real last node.
        list.Append(&d);
        expected.push_back(&d);
        EXPECT_EQ(Items(list), expected);
        ExpectConsistent(list);
    }
}

// Removing an address the list does not hold leaves order, count and tail as they were.
TEST_F(PtrListTest, RemovingAnItemNotHeldChangesNothing) {
    PtrList<int> list;
    list.Append(&a);
    list.Append(&b);
    list.Remove(&c);
    EXPECT_EQ(Items(list), (std::vector<int*>{&a, &b}));
    ExpectConsistent(list);
}

// Prepending into the emptied list must also make the new node the tail, which shows that Remove
// reset the tail.
TEST_F(PtrListTest, RemovingTheOnlyNodeLeavesAnEmptyList) {
    PtrList<int> list;
    list.Prepend(&a);
    list.Remove(&a);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    EXPECT_EQ(list.Count(), 0u);
    list.Prepend(&b);
    EXPECT_EQ(list.Tail()->Item(), &b);
}

TEST_F(PtrListTest, EraseAtClearsTheIteratorAndIgnoresForeignNodes) {
    PtrList<int> list;
    PtrList<int> other;
    list.Append(&a);
    list.Append(&b);
    other.Append(&c);

    // A node taken from another list is not erased: the iterator stays set and both counts are
    // unchanged.
    PtrList<int>::Iterator foreign = other.Head();
    list.EraseAt(foreign);
    EXPECT_NE(foreign, nullptr);
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(other.Count(), 1u);

    // A null iterator is also a no-op.
    PtrList<int>::Iterator none = nullptr;
    list.EraseAt(none);
    EXPECT_EQ(list.Count(), 2u);

    PtrList<int>::Iterator second = list.FindNode(&b);
    ASSERT_NE(second, nullptr);
    // EraseAt takes the iterator by reference and sets it to nullptr after unlinking the node.
    list.EraseAt(second);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(Items(list), (std::vector<int*>{&a}));
    ExpectConsistent(list);
}

// With &a at positions 0 and 2, FindNode returns the head, and Remove drops only that first match,
// leaving b and then the later a.
TEST_F(PtrListTest, FindNodeFindsTheFirstNodeOfADuplicatePointer) {
    PtrList<int> list;
    list.Append(&a);
    list.Append(&b);
    list.Append(&a);
    EXPECT_EQ(list.FindNode(&a), list.Head());
    list.Remove(&a);
    EXPECT_EQ(Items(list), (std::vector<int*>{&b, &a}));
    EXPECT_EQ(list.FindNode(&d), nullptr);
}

TEST_F(PtrListTest, ClearingNeverDeletesTheItems) {
    // This heap int is still held when the list is destroyed, and it is read and deleted
    // afterwards, so the list must never delete its items.
    auto* owned = new int(42);
    {
        PtrList<int> list;
        list.Append(owned);
        list.Append(&a);
        list.Clear();
        EXPECT_EQ(list.Count(), 0u);
        EXPECT_EQ(list.Head(), nullptr);
        EXPECT_EQ(list.Tail(), nullptr);
        list.Append(owned);
    }
    // Still alive after the list's destruction: the owner deletes it.
    EXPECT_EQ(*owned, 42);
    delete owned;
}

// The copy keeps a and b after the source loses a, so copying makes new nodes; assignment then
// replaces the copy's nodes with the source's single remaining one.
TEST_F(PtrListTest, CopiesHaveTheirOwnNodesOverTheSameItems) {
    PtrList<int> list;
    list.Append(&a);
    list.Append(&b);
    PtrList<int> copy(list);
    list.Remove(&a);
    EXPECT_EQ(Items(copy), (std::vector<int*>{&a, &b}));
    ExpectConsistent(copy);
    copy = list;
    EXPECT_EQ(Items(copy), (std::vector<int*>{&b}));
    ExpectConsistent(copy);
}

/*
 * Tests LinkedList, which links pointers to items: erasing at each position and erasing the only
 * node, ignoring null and foreign iterators, and clearing or copying without touching the items.
 * ExpectLinked walks from the head forward and from the tail backward and checks the end links, so
 * a broken link in either direction shows up as a mismatch with the expected items or the count.
 */
#include "foundation/LinkedList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int*> Forward(const LinkedList<int>& list) {
    std::vector<int*> items;
    // Next advances the iterator in place, so the loop ends when it becomes null after the tail.
    for (LinkedList<int>::Iterator n = list.Begin(); n != nullptr; LinkedList<int>::Next(n))
        items.push_back(n->Item());
    return items;
}

std::vector<int*> Backward(const LinkedList<int>& list) {
    std::vector<int*> items;
    for (LinkedList<int>::Iterator n = list.Tail(); n != nullptr; n = n->Prev())
        items.insert(items.begin(), n->Item());
    return items;
}

// Both directions agree with each other and with the count.
void ExpectLinked(const LinkedList<int>& list, const std::vector<int*>& expected) {
    EXPECT_EQ(Forward(list), expected);
    EXPECT_EQ(Backward(list), expected);
    EXPECT_EQ(list.Count(), expected.size());
    if (list.Head() != nullptr) {
        EXPECT_EQ(list.Head()->Prev(), nullptr);
    }
    if (list.Tail() != nullptr) {
        EXPECT_EQ(list.Tail()->Next(), nullptr);
    }
}

} // namespace

TEST(LinkedList, ErasingAtHeadMiddleAndTailRelinksBothDirections) {
    int items[4] = {};
    for (int erased = 0; erased < 4; ++erased) {
        SCOPED_TRACE(erased);
        LinkedList<int> list;
        for (int& item : items)
            list.Append(&item);
        LinkedList<int>::Iterator it = list.Head();
        for (int i = 0; i < erased; ++i)
            LinkedList<int>::Next(it);
        list.Erase(it);
        // Erase also sets the passed iterator to null.
        EXPECT_EQ(it, nullptr);
        std::vector<int*> expected;
        for (int i = 0; i < 4; ++i) {
            if (i != erased)
                expected.push_back(&items[i]);
        }
        ExpectLinked(list, expected);
    }
}

TEST(LinkedList, ErasingTheOnlyNodeEmptiesTheList) {
    int item = 0;
    LinkedList<int> list;
    list.Append(&item);
    LinkedList<int>::Iterator it = list.Head();
    list.Erase(it);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    ExpectLinked(list, {});
    // After being emptied, the list accepts a new node and links it as both head and tail.
    list.Append(&item);
    ExpectLinked(list, {&item});
}

TEST(LinkedList, NullAndForeignIteratorsChangeNothing) {
    int a = 0, b = 0;
    LinkedList<int> list;
    LinkedList<int> other;
    list.Append(&a);
    other.Append(&b);
    LinkedList<int>::Iterator none = nullptr;
    list.Erase(none);
    LinkedList<int>::Next(none);
    EXPECT_EQ(none, nullptr);
    LinkedList<int>::Iterator foreign = other.Head();
    // A node from another list is refused: neither list changes and the iterator keeps its value.
    list.Erase(foreign);
    EXPECT_NE(foreign, nullptr);
    ExpectLinked(list, {&a});
    ExpectLinked(other, {&b});
}

TEST(LinkedList, ClearAndCopyLeaveTheItemsAlone) {
    int a = 1, b = 2;
    LinkedList<int> list;
    list.Append(&a);
    list.Append(&b);
    LinkedList<int> copy(list);
    list.Clear();
    ExpectLinked(list, {});
    ExpectLinked(copy, {&a, &b});
    // Assignment gives list its own nodes, so erasing from copy afterwards leaves list whole, and
    // a still holds 1 because no item was touched.
    list = copy;
    LinkedList<int>::Iterator head = copy.Head();
    copy.Erase(head);
    ExpectLinked(list, {&a, &b});
    EXPECT_EQ(a, 1);
}

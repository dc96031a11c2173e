#include "foundation/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Texts(const StringList& list) {
    std::vector<std::string> texts;
    for (StringList::Iterator n = list.Head(); n != nullptr; n = n->Next())
        texts.emplace_back(n->Text().HasBuffer() ? n->Text().Text() : "<none>");
    return texts;
}

void ExpectConsistent(const StringList& list) {
    uint32_t count = 0;
    StringList::Iterator last = nullptr;
    for (StringList::Iterator n = list.Head(); n != nullptr; n = n->Next()) {
        ++count;
        last = n;
    }
    EXPECT_EQ(list.Count(), count);
    EXPECT_EQ(list.Tail(), last);
}

} // namespace

TEST(StringList, AppendedTextsAreVisitedInOrderAsCopies) {
    StringList list;
    String text("first");
    list.Append(text);
    list.Append(String("second"));
    // The list holds its own copy, so changing the source after Append must not show in it.
    text = "changed";
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"first", "second"}));
    ExpectConsistent(list);
}

TEST(StringList, AppendAfterRemovingTheTailLinksAfterTheNewTail) {
    StringList list;
    list.Append(String("a"));
    list.Append(String("b"));
    StringList::Iterator tail = list.Tail();
    list.Remove(tail);
    // Remove takes the iterator by reference and sets it to nullptr once the node is gone.
    EXPECT_EQ(tail, nullptr);
    // Append must link after "a", the new tail, not after the removed node.
    list.Append(String("c"));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "c"}));
    ExpectConsistent(list);
}

TEST(StringList, RemovingHeadMiddleAndOnlyNode) {
    StringList list;
    for (const char* t : {"a", "b", "c"})
        list.Append(String(t));
    StringList::Iterator head = list.Head();
    list.Remove(head);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"b", "c"}));
    StringList::Iterator middle = list.Head();
    list.Append(String("d"));
    list.Remove(middle);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "d"}));
    ExpectConsistent(list);

    StringList single;
    single.Append(String("x"));
    StringList::Iterator only = single.Head();
    // Removing the only node must reset head, tail and count together.
    single.Remove(only);
    EXPECT_EQ(single.Head(), nullptr);
    EXPECT_EQ(single.Tail(), nullptr);
    EXPECT_EQ(single.Count(), 0u);
}

TEST(StringList, HeadingsGoInFrontOrDirectlyAfterAGivenLine) {
    StringList list;
    list.Append(String("--- Teams ---"));
    StringList::Iterator start = list.Tail();
    list.Append(String("plan error"));
    // The heading lands directly after start, ahead of the line appended later.
    list.InsertAfter(start, String("Errors for team: Red..."));
    list.Prepend(String("Difficulty Setting: EASY"));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"Difficulty Setting: EASY", "--- Teams ---",
                                                     "Errors for team: Red...", "plan error"}));
    // Inserting after the tail makes the new node the tail, which ExpectConsistent then checks.
    list.InsertAfter(list.Tail(), String("last"));
    EXPECT_EQ(Texts(list).back(), "last");
    ExpectConsistent(list);
}

TEST(StringList, ForeignNodesAreLeftAlone) {
    StringList list;
    StringList other;
    list.Append(String("mine"));
    other.Append(String("theirs"));
    StringList::Iterator foreign = other.Head();
    // Removing a node of other through list changes neither list, and inserting after it adds
    // nothing to list.
    list.Remove(foreign);
    list.InsertAfter(other.Head(), String("lost"));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"mine"}));
    EXPECT_EQ(Texts(other), (std::vector<std::string>{"theirs"}));
    // Remove leaves the iterator set when the node is not in this list.
    EXPECT_NE(foreign, nullptr);
}

TEST(StringList, KeepsTextsWithoutBufferApartFromEmptyTexts) {
    StringList list;
    // A default String has no buffer while String("") has one holding empty text; the list keeps
    // that difference.
    list.Append(String());
    list.Append(String(""));
    EXPECT_FALSE(list.Head()->Text().HasBuffer());
    EXPECT_TRUE(list.Tail()->Text().HasBuffer());
}

TEST(StringList, CopyIsDeepAndClearEmpties) {
    StringList list;
    list.Append(String("one"));
    list.Append(String("two"));
    // Built before Clear, the copy must still hold both texts afterwards.
    StringList copy(list);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    EXPECT_EQ(Texts(copy), (std::vector<std::string>{"one", "two"}));
    list = copy;
    // Assignment copied the nodes too, so changing copy's head leaves list as it was.
    copy.Head()->Text() = "changed";
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"one", "two"}));
    ExpectConsistent(list);
}

#include "foundation/StringList.h"

#include <utility>

StringList::StringList(const StringList& other) {
    for (StringListNode* n = other.mHead; n != nullptr; n = n->mNext)
        Append(n->mText);
}

StringList::StringList(StringList&& other) noexcept
    : mCount(std::exchange(other.mCount, 0)), mHead(std::exchange(other.mHead, nullptr)),
      mTail(std::exchange(other.mTail, nullptr)) {}

StringList& StringList::operator=(const StringList& other) {
    if (this != &other) {
        StringList copy(other);
        Swap(copy);
    }
    return *this;
}

StringList& StringList::operator=(StringList&& other) noexcept {
    if (this != &other) {
        StringList taken(std::move(other));
        Swap(taken);
    }
    return *this;
}

StringList::~StringList() {
    Clear();
}

void StringList::Append(const String& text) {
    StringListNode* node = new StringListNode(text);
    if (mTail != nullptr)
        mTail->mNext = node;
    else
        mHead = node;
    mTail = node;
    ++mCount;
}

void StringList::Prepend(const String& text) {
    mHead = new StringListNode(text, mHead);
    if (mTail == nullptr)
        mTail = mHead;
    ++mCount;
}

void StringList::InsertAfter(Iterator node, const String& text) {
    if (node == nullptr) {
        Prepend(text);
        return;
    }
    if (!Holds(node))
        return;
    node->mNext = new StringListNode(text, node->mNext);
    if (mTail == node)
        mTail = node->mNext;
    ++mCount;
}

void StringList::Remove(Iterator& it) {
    if (it != nullptr && Unlink(it))
        it = nullptr;
}

void StringList::Clear() {
    while (mHead != nullptr)
        Unlink(mHead);
    mHead = nullptr;
    mTail = nullptr;
}

bool StringList::Holds(const StringListNode* node) const {
    for (const StringListNode* n = mHead; n != nullptr; n = n->mNext) {
        if (n == node)
            return true;
    }
    return false;
}

bool StringList::Unlink(StringListNode* node) {
    StringListNode* previous = nullptr;
    StringListNode* n = mHead;
    while (n != nullptr && n != node) {
        previous = n;
        n = n->mNext;
    }
    if (n == nullptr)
        return false;
    if (node == mTail)
        mTail = previous;
    if (previous != nullptr)
        previous->mNext = node->mNext;
    else
        mHead = node->mNext;
    delete node;
    --mCount;
    return true;
}

void StringList::Swap(StringList& other) noexcept {
    std::swap(mCount, other.mCount);
    std::swap(mHead, other.mHead);
    std::swap(mTail, other.mTail);
}

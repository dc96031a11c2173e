#pragma once

#include <cstdint>
#include <utility>

// One node of a LinkedList; it does not own its item.
template <typename T>
struct LinkedListNode {
    T* mItem = nullptr;
    LinkedListNode* mNext = nullptr;
    LinkedListNode* mPrev = nullptr;

    T* Item() const { return mItem; }
    LinkedListNode* Next() const { return mNext; }
    LinkedListNode* Prev() const { return mPrev; }
};

// A doubly linked list of pointers without virtual functions. The nodes do not own the items;
// an iterator is a plain node pointer and null means past the end.
template <typename T>
class LinkedList {
public:
    using Node = LinkedListNode<T>;
    using Iterator = Node*;

    LinkedList() = default;

    // Copies the nodes, not the items.
    LinkedList(const LinkedList& other) {
        for (Node* n = other.mHead; n != nullptr; n = n->mNext)
            Append(n->mItem);
    }

    LinkedList(LinkedList&& other) noexcept
        : mCount(std::exchange(other.mCount, 0)), mHead(std::exchange(other.mHead, nullptr)),
          mTail(std::exchange(other.mTail, nullptr)) {}

    LinkedList& operator=(const LinkedList& other) {
        if (this != &other) {
            LinkedList copy(other);
            Swap(copy);
        }
        return *this;
    }

    LinkedList& operator=(LinkedList&& other) noexcept {
        if (this != &other) {
            LinkedList taken(std::move(other));
            Swap(taken);
        }
        return *this;
    }

    ~LinkedList() { Clear(); }

    uint32_t Count() const { return mCount; }
    bool IsEmpty() const { return mHead == nullptr; }
    Iterator Head() const { return mHead; }
    Iterator Begin() const { return mHead; }
    Iterator Tail() const { return mTail; }
    static void Next(Iterator& it) {
        if (it != nullptr)
            it = it->mNext;
    }

    void Append(T* item) {
        Node* node = new Node{item, nullptr, mTail};
        if (mTail != nullptr)
            mTail->mNext = node;
        else
            mHead = node;
        mTail = node;
        ++mCount;
    }

    // Unlinks and frees the node, then clears the iterator. A null iterator or a node of another
    // list changes nothing.
    void Erase(Iterator& it) {
        if (it == nullptr || !Holds(it))
            return;
        Node* node = it;
        if (node->mPrev != nullptr)
            node->mPrev->mNext = node->mNext;
        else
            mHead = node->mNext;
        if (node->mNext != nullptr)
            node->mNext->mPrev = node->mPrev;
        else
            mTail = node->mPrev;
        delete node;
        --mCount;
        it = nullptr;
    }

    void Clear() {
        while (mCount > 0) {
            Iterator head = mHead;
            Erase(head);
        }
    }

private:
    bool Holds(const Node* node) const {
        for (const Node* n = mHead; n != nullptr; n = n->mNext) {
            if (n == node)
                return true;
        }
        return false;
    }

    void Swap(LinkedList& other) noexcept {
        std::swap(mCount, other.mCount);
        std::swap(mHead, other.mHead);
        std::swap(mTail, other.mTail);
    }

    uint32_t mCount = 0;
    Node* mHead = nullptr;
    Node* mTail = nullptr;
};

#pragma once

#include <cstdint>
#include <utility>

// One node of a PtrList. Deleting a node frees only the node: the item belongs to the list's owner.
template <typename T>
class PtrListNode {
public:
    explicit PtrListNode(T* item, PtrListNode* next = nullptr) : mItem(item), mNext(next) {}
    PtrListNode(const PtrListNode&) = delete;
    PtrListNode& operator=(const PtrListNode&) = delete;
    virtual ~PtrListNode() = default;

    T* Item() const { return mItem; }
    PtrListNode* Next() const { return mNext; }

private:
    template <typename>
    friend class PtrList;

    T* mItem;
    PtrListNode* mNext;
};

// A singly linked list of object pointers that does not own its items. An iterator is a plain
// node pointer; null means past the end.
template <typename T>
class PtrList {
public:
    using Node = PtrListNode<T>;
    using Iterator = Node*;

    PtrList() = default;

    // Copies the nodes, not the items: both lists then point at the same objects.
    PtrList(const PtrList& other) {
        for (Node* n = other.mHead; n != nullptr; n = n->mNext)
            Append(n->mItem);
    }

    PtrList(PtrList&& other) noexcept
        : mCount(std::exchange(other.mCount, 0)), mHead(std::exchange(other.mHead, nullptr)),
          mTail(std::exchange(other.mTail, nullptr)) {}

    PtrList& operator=(const PtrList& other) {
        if (this != &other) {
            PtrList copy(other);
            Swap(copy);
        }
        return *this;
    }

    PtrList& operator=(PtrList&& other) noexcept {
        if (this != &other) {
            PtrList taken(std::move(other));
            Swap(taken);
        }
        return *this;
    }

    virtual ~PtrList() { Clear(); }

    uint32_t Count() const { return mCount; }
    bool IsEmpty() const { return mHead == nullptr; }
    Iterator Head() const { return mHead; }
    Iterator Begin() const { return mHead; }
    Iterator Tail() const { return mTail; }

    // The new item is visited first from the head.
    void Prepend(T* item) {
        mHead = new Node(item, mHead);
        if (mTail == nullptr)
            mTail = mHead;
        ++mCount;
    }

    void Append(T* item) {
        Node* node = new Node(item);
        if (mTail != nullptr)
            mTail->mNext = node;
        else
            mHead = node;
        mTail = node;
        ++mCount;
    }

    Iterator FindNode(const T* item) const {
        for (Node* n = mHead; n != nullptr; n = n->mNext) {
            if (n->mItem == item)
                return n;
        }
        return nullptr;
    }

    // Unlinks the first node holding the pointer; the item itself is not deleted.
    void Remove(const T* item) {
        if (Node* node = FindNode(item))
            Unlink(node);
    }

    // Removes the node and clears the iterator. A node of another list is left alone.
    void EraseAt(Iterator& it) {
        if (it != nullptr && Unlink(it))
            it = nullptr;
    }

    void Clear() {
        while (mHead != nullptr)
            Unlink(mHead);
        mHead = nullptr;
        mTail = nullptr;
    }

private:
    bool Unlink(Node* node) {
        Node* previous = nullptr;
        Node* n = mHead;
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

    void Swap(PtrList& other) noexcept {
        std::swap(mCount, other.mCount);
        std::swap(mHead, other.mHead);
        std::swap(mTail, other.mTail);
    }

    uint32_t mCount = 0;
    Node* mHead = nullptr;
    Node* mTail = nullptr;
};

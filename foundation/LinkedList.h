#pragma once

#include <cstdint>

#include "foundation/NodeChain.h"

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
        for (Node* n = other.Head(); n != nullptr; n = n->mNext)
            Append(n->mItem);
    }

    LinkedList(LinkedList&& other) noexcept = default;

    LinkedList& operator=(const LinkedList& other) {
        if (this != &other)
            *this = LinkedList(other);
        return *this;
    }

    LinkedList& operator=(LinkedList&& other) noexcept = default;

    uint32_t Count() const { return mChain.Count(); }
    bool IsEmpty() const { return mChain.Head() == nullptr; }
    Iterator Head() const { return mChain.Head(); }
    Iterator Begin() const { return mChain.Head(); }
    Iterator Tail() const { return mChain.Tail(); }
    static void Next(Iterator& it) {
        if (it != nullptr)
            it = it->mNext;
    }

    void Append(T* item) { mChain.LinkAtTail(new Node{item, nullptr, nullptr}); }

    // Unlinks and frees the node, then clears the iterator. A null iterator or a node of another
    // list changes nothing.
    void Erase(Iterator& it) {
        if (it != nullptr && mChain.Unlink(it))
            it = nullptr;
    }

    void Clear() { mChain.Clear(); }

private:
    NodeChain<Node> mChain;
};

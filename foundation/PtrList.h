#pragma once

#include <cstdint>

#include "foundation/NodeChain.h"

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
    template <typename>
    friend class NodeChain;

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
        for (Node* n = other.Head(); n != nullptr; n = n->mNext)
            Append(n->mItem);
    }

    PtrList(PtrList&& other) noexcept = default;

    PtrList& operator=(const PtrList& other) {
        if (this != &other)
            *this = PtrList(other);
        return *this;
    }

    PtrList& operator=(PtrList&& other) noexcept = default;

    virtual ~PtrList() = default;

    uint32_t Count() const { return mChain.Count(); }
    bool IsEmpty() const { return mChain.Head() == nullptr; }
    Iterator Head() const { return mChain.Head(); }
    Iterator Begin() const { return mChain.Head(); }
    Iterator Tail() const { return mChain.Tail(); }

    // The new item is visited first from the head.
    void Prepend(T* item) { mChain.LinkAtHead(new Node(item)); }

    void Append(T* item) { mChain.LinkAtTail(new Node(item)); }

    Iterator FindNode(const T* item) const {
        for (Node* n = mChain.Head(); n != nullptr; n = n->mNext) {
            if (n->mItem == item)
                return n;
        }
        return nullptr;
    }

    // Unlinks the first node holding the pointer; the item itself is not deleted.
    void Remove(const T* item) {
        if (Node* node = FindNode(item))
            mChain.Unlink(node);
    }

    // Removes the node and clears the iterator. A node of another list is left alone.
    void EraseAt(Iterator& it) {
        if (it != nullptr && mChain.Unlink(it))
            it = nullptr;
    }

    void Clear() { mChain.Clear(); }

private:
    NodeChain<Node> mChain;
};

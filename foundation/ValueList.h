#pragma once

#include <cstdint>
#include <utility>

// A singly linked list that owns a copy of each item. Iteration runs from Head() along
// node->next; a null node is the end.
template <typename T>
class ValueList {
public:
    struct Node {
        explicit Node(const T& value) : item(value) {}
        explicit Node(T&& value) : item(std::move(value)) {}
        virtual ~Node() = default;

        T item;
        Node* next = nullptr;
    };

    ValueList() = default;
    ValueList(const ValueList& other) {
        for (const Node* node = other.mHead; node; node = node->next)
            Append(node->item);
    }
    ValueList& operator=(const ValueList& other) {
        if (this != &other) {
            ValueList copy(other);
            std::swap(mCount, copy.mCount);
            std::swap(mHead, copy.mHead);
            std::swap(mTail, copy.mTail);
        }
        return *this;
    }
    virtual ~ValueList() { Clear(); }

    uint32_t Count() const { return mCount; }
    Node* Head() { return mHead; }
    const Node* Head() const { return mHead; }
    Node* Tail() { return mTail; }

    Node* Append(T item) {
        Node* node = new Node(std::move(item));
        if (mTail)
            mTail->next = node;
        else
            mHead = node;
        mTail = node;
        ++mCount;
        return node;
    }

    Node* Prepend(T item) {
        Node* node = new Node(std::move(item));
        node->next = mHead;
        mHead = node;
        if (!mTail)
            mTail = node;
        ++mCount;
        return node;
    }

    // The first node, from the head, whose item equals the given one; null when none does.
    Node* Find(const T& item) {
        for (Node* node = mHead; node; node = node->next) {
            if (node->item == item)
                return node;
        }
        return nullptr;
    }

    // Unlinks and deletes the node; nothing happens when it is not in this list.
    void Erase(Node* target) {
        Node* previous = nullptr;
        Node* node = mHead;
        while (node && node != target) {
            previous = node;
            node = node->next;
        }
        if (!node)
            return;
        if (previous)
            previous->next = node->next;
        else
            mHead = node->next;
        if (mTail == node)
            mTail = previous;
        delete node;
        --mCount;
    }

    void Clear() {
        while (mHead) {
            Node* next = mHead->next;
            delete mHead;
            mHead = next;
        }
        mTail = nullptr;
        mCount = 0;
    }

private:
    uint32_t mCount = 0;
    Node* mHead = nullptr;
    Node* mTail = nullptr;
};

#pragma once

#include <cstdint>
#include <utility>

// The head, tail and count behind the pointer and text lists: a chain of nodes linked through
// mNext, and through mPrev too where the node has one. The chain owns its nodes, never what
// they hold; copying is left to each list, which knows how to copy its payload.
template <typename Node>
class NodeChain {
public:
    NodeChain() = default;
    NodeChain(const NodeChain&) = delete;
    NodeChain& operator=(const NodeChain&) = delete;

    NodeChain(NodeChain&& other) noexcept
        : mCount(std::exchange(other.mCount, 0)), mHead(std::exchange(other.mHead, nullptr)),
          mTail(std::exchange(other.mTail, nullptr)) {}

    NodeChain& operator=(NodeChain&& other) noexcept {
        if (this != &other) {
            NodeChain taken(std::move(other));
            std::swap(mCount, taken.mCount);
            std::swap(mHead, taken.mHead);
            std::swap(mTail, taken.mTail);
        }
        return *this;
    }

    ~NodeChain() { Clear(); }

    uint32_t Count() const { return mCount; }
    Node* Head() const { return mHead; }
    Node* Tail() const { return mTail; }

    void LinkAtTail(Node* node) {
        if constexpr (kDoubly)
            node->mPrev = mTail;
        if (mTail != nullptr)
            mTail->mNext = node;
        else
            mHead = node;
        mTail = node;
        ++mCount;
    }

    void LinkAtHead(Node* node) {
        static_assert(!kDoubly, "only singly linked lists insert at the head");
        node->mNext = mHead;
        mHead = node;
        if (mTail == nullptr)
            mTail = node;
        ++mCount;
    }

    // The caller has made sure that `at` is in this chain.
    void LinkAfter(Node* at, Node* node) {
        static_assert(!kDoubly, "only singly linked lists insert after a node");
        node->mNext = at->mNext;
        at->mNext = node;
        if (mTail == at)
            mTail = node;
        ++mCount;
    }

    bool Holds(const Node* node) const {
        for (const Node* n = mHead; n != nullptr; n = n->mNext) {
            if (n == node)
                return true;
        }
        return false;
    }

    // Unlinks and frees the node. A node that is not in this chain (one of another list, or one
    // already freed) is never touched, so the chain is walked to find it first.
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
        if constexpr (kDoubly) {
            if (node->mNext != nullptr)
                node->mNext->mPrev = previous;
        }
        delete node;
        --mCount;
        return true;
    }

    void Clear() {
        while (mHead != nullptr)
            Unlink(mHead);
        mTail = nullptr;
    }

private:
    static constexpr bool kDoubly = requires(Node & n) { n.mPrev; };

    uint32_t mCount = 0;
    Node* mHead = nullptr;
    Node* mTail = nullptr;
};

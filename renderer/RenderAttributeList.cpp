/*
 * A singly linked list of attribute references with a head, a tail and a count. Each node owns an
 * AttributeRef, so appending takes hold of an attribute and unlinking its node releases it. Copies
 * share the same attributes rather than cloning them. Every removal goes through Unlink, which
 * keeps head, tail and count consistent.
 */
#include "renderer/RenderAttributeList.h"

#include <utility>

RenderAttributeList::RenderAttributeList(const RenderAttributeList& other) {
    // Append skips null targets, so nodes with empty refs are not carried into the copy.
    for (Node* n = other.mHead; n != nullptr; n = n->mNext)
        Append(n->mAttribute.Get());
}

RenderAttributeList::RenderAttributeList(RenderAttributeList&& other) noexcept
    : mCount(std::exchange(other.mCount, 0)), mHead(std::exchange(other.mHead, nullptr)),
      mTail(std::exchange(other.mTail, nullptr)) {}

RenderAttributeList& RenderAttributeList::operator=(const RenderAttributeList& other) {
    if (this != &other) {
        // Because the copy is built first and then moved in, the old nodes are cleared only once
        // the new list is complete.
        RenderAttributeList copy(other);
        *this = std::move(copy);
    }
    return *this;
}

RenderAttributeList& RenderAttributeList::operator=(RenderAttributeList&& other) noexcept {
    if (this != &other) {
        Clear();
        mCount = std::exchange(other.mCount, 0);
        mHead = std::exchange(other.mHead, nullptr);
        mTail = std::exchange(other.mTail, nullptr);
    }
    return *this;
}

RenderAttributeList::~RenderAttributeList() {
    Clear();
}

void RenderAttributeList::Append(RenderAttribute* attribute) {
    // Null is ignored, so mCount counts only real attributes.
    if (attribute == nullptr)
        return;
    Node* node = new Node;
    node->mAttribute.Reset(attribute);
    if (mTail != nullptr)
        mTail->mNext = node;
    else
        mHead = node;
    mTail = node;
    ++mCount;
}

RenderAttribute* RenderAttributeList::Find(uint32_t type) const {
    for (Node* n = mHead; n != nullptr; n = n->mNext) {
        if (n->mAttribute && n->mAttribute->Type() == type)
            return n->mAttribute.Get();
    }
    return nullptr;
}

bool RenderAttributeList::Contains(const RenderAttribute* attribute) const {
    for (Node* n = mHead; n != nullptr; n = n->mNext) {
        if (n->mAttribute.Get() == attribute)
            return true;
    }
    return false;
}

bool RenderAttributeList::RemoveType(uint32_t type) {
    Node* previous = nullptr;
    for (Node* n = mHead; n != nullptr; previous = n, n = n->mNext) {
        // Only the first attribute of the type is removed; any later ones of that type stay in the
        // list.
        if (n->mAttribute && n->mAttribute->Type() == type) {
            Unlink(n, previous);
            return true;
        }
    }
    return false;
}

bool RenderAttributeList::Remove(const RenderAttribute* attribute) {
    Node* previous = nullptr;
    for (Node* n = mHead; n != nullptr; previous = n, n = n->mNext) {
        if (n->mAttribute.Get() == attribute) {
            Unlink(n, previous);
            return true;
        }
    }
    return false;
}

void RenderAttributeList::Clear() {
    while (mHead != nullptr)
        Unlink(mHead, nullptr);
}

void RenderAttributeList::Unlink(Node* node, Node* previous) {
    if (previous != nullptr)
        previous->mNext = node->mNext;
    else
        mHead = node->mNext;
    // Removing the last node moves the tail back to its predecessor, or to null when the list
    // empties, since previous is then null.
    if (mTail == node)
        mTail = previous;
    --mCount;
    // Deleting the node destroys its AttributeRef and so releases its reference on the attribute.
    delete node;
}

#pragma once

#include <cstdint>

#include "renderer/RenderAttribute.h"

// A singly linked list of attribute holders: a drawable's attribute list and each list of the
// render-attribute library. Every node holds one counted reference. The render-state manager
// swaps the attribute of a node with its requested one while the list is pushed, so the nodes
// are open to it.
class RenderAttributeList {
public:
    struct Node {
        AttributeRef mAttribute;
        Node* mNext = nullptr;
    };

    RenderAttributeList() = default;
    // The same attributes, each with a new reference.
    RenderAttributeList(const RenderAttributeList& other);
    RenderAttributeList(RenderAttributeList&& other) noexcept;
    // Assigning a list to itself leaves it unchanged.
    RenderAttributeList& operator=(const RenderAttributeList& other);
    RenderAttributeList& operator=(RenderAttributeList&& other) noexcept;
    ~RenderAttributeList();

    uint32_t Count() const { return mCount; }
    bool IsEmpty() const { return mHead == nullptr; }
    Node* Head() const { return mHead; }
    Node* Tail() const { return mTail; }

    // Appends a node that takes a reference on the attribute; a null attribute is ignored.
    void Append(RenderAttribute* attribute);
    // The first attribute of the type, or null.
    RenderAttribute* Find(uint32_t type) const;
    bool Contains(const RenderAttribute* attribute) const;
    // Remove the first matching node, releasing its reference; false when none matched.
    bool RemoveType(uint32_t type);
    bool Remove(const RenderAttribute* attribute);
    // Unlinks and deletes nodes from the head.
    void Clear();

private:
    void Unlink(Node* node, Node* previous);

    uint32_t mCount = 0;
    Node* mHead = nullptr;
    Node* mTail = nullptr;
};

#pragma once

#include <cstdint>

#include "foundation/NodeChain.h"
#include "foundation/String.h"

// One node of a StringList; it holds its text by value.
class StringListNode {
public:
    explicit StringListNode(const String& text, StringListNode* next = nullptr) : mText(text), mNext(next) {}
    StringListNode(const StringListNode&) = delete;
    StringListNode& operator=(const StringListNode&) = delete;
    virtual ~StringListNode() = default;

    const String& Text() const { return mText; }
    String& Text() { return mText; }
    StringListNode* Next() const { return mNext; }

private:
    friend class StringList;
    friend class NodeChain<StringListNode>;

    String mText;
    StringListNode* mNext;
};

// A singly linked list of texts held by value, visited from the head in the order of insertion
// at the tail. An iterator is a plain node pointer; null means past the end.
class StringList {
public:
    using Iterator = StringListNode*;

    StringList() = default;
    StringList(const StringList& other);
    StringList(StringList&& other) noexcept = default;
    StringList& operator=(const StringList& other);
    StringList& operator=(StringList&& other) noexcept = default;
    virtual ~StringList() = default;

    uint32_t Count() const { return mChain.Count(); }
    bool IsEmpty() const { return mChain.Head() == nullptr; }
    Iterator Head() const { return mChain.Head(); }
    Iterator Begin() const { return mChain.Head(); }
    Iterator Tail() const { return mChain.Tail(); }

    void Append(const String& text);
    void Prepend(const String& text);
    // Links a copy of the text directly after the node, or at the head for a null node. A node
    // of another list is left alone and nothing is added.
    void InsertAfter(Iterator node, const String& text);

    // Removes the node and clears the iterator; a null iterator or a node of another list
    // changes nothing.
    void Remove(Iterator& it);
    void Clear();

private:
    NodeChain<StringListNode> mChain;
};

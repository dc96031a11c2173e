/*
 * Keeps the list's texts in heap StringListNodes linked through NodeChain; appending or inserting
 * copies the text into a new node.
 */
#include "foundation/StringList.h"

StringList::StringList(const StringList& other) {
    for (StringListNode* n = other.Head(); n != nullptr; n = n->mNext)
        Append(n->mText);
}

// Copies into a temporary and move-assigns it, so a copy that throws leaves this list as it was.
StringList& StringList::operator=(const StringList& other) {
    if (this != &other)
        *this = StringList(other);
    return *this;
}

void StringList::Append(const String& text) {
    mChain.LinkAtTail(new StringListNode(text));
}

void StringList::Prepend(const String& text) {
    mChain.LinkAtHead(new StringListNode(text));
}

void StringList::InsertAfter(Iterator node, const String& text) {
    if (node == nullptr) {
        Prepend(text);
        return;
    }
    if (mChain.Holds(node))
        mChain.LinkAfter(node, new StringListNode(text));
}

void StringList::Remove(Iterator& it) {
    if (it != nullptr && mChain.Unlink(it))
        it = nullptr;
}

void StringList::Clear() {
    mChain.Clear();
}

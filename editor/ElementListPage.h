#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "editor/ElementPage.h"
#include "editor/PageLists.h"

class MissionDetails;

// An element page whose elements stand in one list box, each entry carrying its element: one of
// them is current, and Ctrl+C puts one into the page's clipboard for Ctrl+V. The page's
// selection handler runs wherever the list's selection-change command is sent.
template <class Element>
class ElementListPage : public ElementPage {
public:
    // A sorted list puts entries where the letters order them, case aside; an unsorted one keeps
    // the mission's order.
    ElementListPage(int32_t templateId, bool sorted, QWidget* parent)
        : ElementPage(templateId, parent), mSorted(sorted) {}

    // The current element is shown or hidden by its hidden flag.
    void OnPageDeactivated() override {
        if (mCurrent != nullptr)
            mCurrent->UpdateVisibility();
    }

    Element* GetClipboard() const { return mClipboard; }

protected:
    // The list's selection-change command.
    virtual void OnElementSelectionChanged() = 0;
    // The element is about to be deleted: the plan map lets go of it.
    virtual void ReleaseElement(Element& element) = 0;

    void* CurrentElement() const override { return mCurrent; }
    void ReselectElement(void* element) override { SelectElementInList(static_cast<Element*>(element)); }

    // Adds the element's entry and selects it.
    void AddElementEntry(Element* element) {
        SelectListRow(mList, AddElementItem(mList, element->mName, element, mSorted));
    }
    // Empties the list and adds an entry per element, selecting the last one added (none when
    // there are none).
    void FillElementEntries(const std::vector<std::unique_ptr<Element>>& elements) {
        SelectListRow(mList, FillElementList(mList, elements, mSorted));
    }
    // Empties the list and selects nothing; no element is current.
    void ClearElementEntries() {
        ClearList(mList);
        SelectListRow(mList, -1);
        mCurrent = nullptr;
    }
    // For none, nothing; otherwise the element's entry is selected (none when absent) and the
    // selection-change command sent.
    void SelectElementInList(Element* element) {
        if (element == nullptr || Details() == nullptr)
            return;
        SelectListRow(mList, FindElementRow(mList, element));
        OnElementSelectionChanged();
    }
    // "Delete", with an entry selected (no confirmation): the entry's element leaves the
    // clipboard, the page lets go of it, the entry is deleted and the mission removes the element;
    // the entry before it is selected (none after deleting the first) and the selection-change
    // command sent.
    void DeleteSelectedElement(void (MissionDetails::*remove)(Element*)) {
        MissionDetails* details = Details();
        const int row = SelectedRow(mList);
        if (details == nullptr || row < 0)
            return;
        Element* element = ListElement<Element>(mList, row);
        if (mClipboard == element)
            mClipboard = nullptr;
        ReleaseElement(*element);
        mCurrent = nullptr;
        DeleteListRow(mList, row);
        (details->*remove)(element);
        SelectListRow(mList, row - 1);
        OnElementSelectionChanged();
    }
    // Ctrl+C puts the current element (or none) into the clipboard. Ctrl+V, with an element in
    // the clipboard, appends a copy of it to the mission's list; the copy is shown first where
    // showCopy says so, gets its entry, selected, and the selection-change command is sent.
    void PasteIntoList(HotKey key, std::vector<std::unique_ptr<Element>>& elements, bool showCopy) {
        const Element* original = CopyOrPaste(key, mClipboard, mCurrent);
        if (original == nullptr)
            return;
        Element* added = AppendCopy(elements, *original);
        if (showCopy)
            added->Show();
        AddElementEntry(added);
        OnElementSelectionChanged();
    }

    QListWidget* mList = nullptr;
    Element* mCurrent = nullptr;
    Element* mClipboard = nullptr;

private:
    bool mSorted;
};

#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include <QLineEdit>
#include <QListWidget>
#include <QVariant>

#include "editor/DialogUtilities.h"
#include "editor/EditorPage.h"
#include "editor/NotificationPolicy.h"
#include "foundation/PathTable.h"
#include "foundation/String.h"

class Actor;
class MissionDetails;
class MEPlanMapPoint;
class MEPlanMapWidget;
class QAbstractButton;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// What the element pages share: list entries that carry their element, the controls every page
// shows and hides together, the plan map of the loaded level and the plan map's hold on an
// element that is about to go, and the data directories their file choosers start in.

// ---- List entries that carry their element

// Appends an entry with the text and the element; a list that sorts itself puts it in its
// order. The new row.
int AddListItem(QListWidget* list, const String& text, const void* element);
// Appends an entry (unsorted) or puts it where the letters order it, case aside (sorted, as the
// old sorted list boxes did); the new row.
int AddElementItem(QListWidget* list, const String& name, const void* element, bool sorted);
// Puts an entry with the text and the element at the row.
void InsertElementItem(QListWidget* list, int row, const String& text, const void* element);
// The element an entry carries; null for none.
template <class Element>
Element* ItemData(const QListWidgetItem* item) {
    return item ? reinterpret_cast<Element*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}
// A list entry's element, or null for a row outside the list.
template <class Element>
Element* ListElement(const QListWidget* list, int row) {
    return ItemData<Element>(list->item(row));
}
// The row whose entry carries the element, or -1.
int FindElementRow(const QListWidget* list, const void* element);
// The row of the single or first selected entry, or -1.
int SelectedRow(const QListWidget* list);
// Replaces the entry's text, keeps its element, and selects it again (quietly); a list that
// sorts itself moves the entry to its new place.
void RenameListItem(QListWidget* list, int row, const String& text);
// The entry of the row takes the name and keeps its place and element, and is selected again.
void RenameElementItem(QListWidget* list, int row, const String& name);
// The name typed into the edit becomes the name of the selected entry (in its place) and of its
// element.
template <class Element>
void RenameSelectedElement(QListWidget* list, const QLineEdit* edit) {
    const int row = SelectedRow(list);
    if (row < 0)
        return;
    String name;
    GetWindowTextString(edit, name);
    RenameElementItem(list, row, name);
    ListElement<Element>(list, row)->mName = name;
}
// Empties the list quietly and adds an entry per element (a range of owning pointers), in order;
// the row of the last one added, or -1.
template <class Elements>
int FillElementList(QListWidget* list, const Elements& elements, bool sorted) {
    ClearList(list);
    int last = -1;
    for (const auto& element : elements)
        last = AddElementItem(list, element->mName, element.get(), sorted);
    return last;
}
// A sorted list box with multiple selection holding the names (no elements).
QListWidget* MakeNameList(const std::vector<String>& names);
// The texts of the selected entries, in list order.
std::vector<String> SelectedTexts(const QListWidget* list);

// ---- Copy and paste

// Ctrl+C puts the current element (or none) into the clipboard and pastes nothing; Ctrl+V pastes
// the clipboard's element, if any. The element to paste, or null.
template <class Element>
const Element* CopyOrPaste(EditorPage::HotKey key, Element*& clipboard, Element* current) {
    if (key == EditorPage::HotKey::Copy) {
        clipboard = current;
        return nullptr;
    }
    return clipboard;
}
// A copy of the element (by its operator=) appended to the mission's list of them; the copy.
template <class Element>
Element* AppendCopy(std::vector<std::unique_ptr<Element>>& elements, const Element& original) {
    auto copy = std::make_unique<Element>();
    *copy = original;
    elements.push_back(std::move(copy));
    return elements.back().get();
}

// ---- Selections per difficulty

// The current element that each difficulty's mission data had when the page last showed them,
// so that a difficulty switch comes back to it.
template <class Element>
class SavedSelections {
public:
    // The page goes from the data shown to the next (the same again on a refresh): keeps the
    // current element of those shown. The element to select again in the next: the current one
    // on a refresh, none for data not shown before.
    Element* Switch(const MissionDetails* shown, const MissionDetails& next, Element* current) {
        if (shown == &next)
            return current;
        if (shown != nullptr)
            mSaved[shown] = current;
        const auto saved = mSaved.find(&next);
        return saved != mSaved.end() ? saved->second : nullptr;
    }
    // The element is about to be deleted: no difficulty comes back to it.
    void Forget(const Element* element) {
        for (auto& saved : mSaved)
            if (saved.second == element)
                saved.second = nullptr;
    }
    void Clear() { mSaved.clear(); }

private:
    std::map<const MissionDetails*, Element*> mSaved;
};

// ---- Controls

// A titled group box holding an element list box with "New" and "Delete" beneath it, each
// control named by its id.
struct ElementListBox {
    QGroupBox* box = nullptr;
    QListWidget* list = nullptr;
    QPushButton* add = nullptr;
    QPushButton* remove = nullptr;
};
ElementListBox MakeElementListBox(const QString& title, int32_t listId, int32_t newId, int32_t deleteId);
// Shows and enables the page's numbered controls, or hides and disables them.
void ShowControls(QWidget* page, std::span<const int32_t> ids, bool show);
void ShowControls(std::initializer_list<QWidget*> controls, bool show);
// Enables or disables the page's numbered controls, leaving them shown or hidden.
void EnableControls(QWidget* page, std::span<const int32_t> ids, bool enable);
// Shows the text in the edit quietly: showing an element's text is no edit of it.
void SetEditTextQuietly(QLineEdit* edit, const String& text);
void SetEditTextQuietly(QPlainTextEdit* edit, const String& text);
// Greys the main window's transform buttons and lets them up, as every element page without 3D
// objects does when it is shown.
void GreyTransformButtons(QWidget* page);
// A single-line edit of a name that the mission file keeps between double quotes: no double
// quote, no line break, at most the length given.
void RestrictToName(QLineEdit* edit, int maxLength);

// ---- Hidden elements

// Hides the element on the plan map (Hide) or shows it (Show).
template <class Element>
void SetElementHidden(Element& element, bool hidden) {
    if (hidden)
        element.Hide();
    else
        element.Show();
}
// The check box shows the element's hidden flag, and the element is hidden or shown by it.
template <class Element>
void ShowHiddenFlag(QAbstractButton* box, Element& element) {
    SetButtonChecked(box, element.mHidden);
    SetElementHidden(element, element.mHidden);
}

// ---- The plan map

// The plan map of the loaded level, or null while none is loaded.
MEPlanMapWidget* LoadedPlanMap();
// The plan map selects the element's model (none for null) to be moved and scaled, and edits no
// path: no path kind, no icon, no current path.
void SelectPlacedObject(Actor* model);
// The next left click in a room places the selected model.
void AwaitObjectPlacement();
// The plan map edits the zone's corners with the corner icon of the zone's kind
// (MEPlanMap::ZoneKind).
void EditZone(MEPlanMapWidget& planMap, int32_t zoneKind, std::vector<MEPlanMapPoint*>& corners);
// The element whose model the plan map holds is about to go: no selected object or point, and
// no placement pending.
void ReleasePlacedObject();
// When the plan map edits the path (the element holding it is about to be deleted), it stops:
// no current path, no selected point, nothing to add, no icon. A later click can then never
// reach the deleted points.
void ReleasePlanMapPath(const void* path);
// Moves the plan map's view to its selected point, on the level that point lies on.
void GlideToSelectedPoint(MEPlanMapWidget& planMap);

// The names of the loaded level's objects, in the scene manager's order: all of them, or only
// the world objects (those made from the map's object chunks 15 to 18).
std::vector<String> SceneObjectNames(bool worldObjectsOnly);
// The names of the loaded level's rooms, in the scene's order.
std::vector<String> SceneRoomNames();

// ---- Files

// The directory of the data tree's path table, or empty when the program has none.
String PageDataDirectory(PathTable::PathId id);
// The name of the file without its directory.
String FileNameOnly(const String& path);
// The open dialog over files with the extension in the data tree's directory; true with the
// chosen file's name without its directory, false (name unchanged) when cancelled.
bool BrowseForDataFile(QWidget* owner, const char* extension, PathTable::PathId directory, String& name);

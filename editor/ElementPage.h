#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <QListWidget>
#include <QVariant>

#include "editor/EditorPage.h"
#include "editor/PageLists.h"
#include "foundation/PathTable.h"
#include "foundation/String.h"

class MEPlanMapWidget;
class QDialog;

// A page that edits one kind of element of the current mission data. It remembers its current
// element for each difficulty's data, so that a difficulty switch comes back to it, and ignores
// its commands while no mission data are current.
class ElementPage : public EditorPage {
public:
    using EditorPage::EditorPage;

    // Keeps the current element of the data shown so far, then shows these.
    void FillPage(MissionDetails& details) final;
    void ReselectPage() final;
    // The mission is gone: no data, no remembered selections, an empty clipboard.
    void ClearPage() final;

    // The mission data the page edits, or null.
    MissionDetails* Details() const;

    // Runs the page's modal dialogs: exec unless a test drives them. The dialog's result.
    using DialogRunner = std::function<int(QDialog& dialog)>;
    void SetDialogRunner(DialogRunner runner) { mDialogRunner = std::move(runner); }
    int RunDialog(QDialog& dialog);

protected:
    virtual void FillFromDetails() = 0;
    virtual void ClearElements() = 0;
    virtual void* CurrentElement() const = 0;
    virtual void ReselectElement(void* element) = 0;
    // Greys the toolbar's transform buttons (EditorWidget::SetToolbarStates).
    void SetToolbarStates(int32_t mode);

private:
    MissionDetails* mDetails = nullptr;
    DialogRunner mDialogRunner;
    std::map<const MissionDetails*, void*> mSavedSelections;
};

// What the element pages share: list boxes whose entries carry the element they name, the plan
// map the pages drive, and the data directories their file choosers start in.

// The names of the loaded level's objects, in the scene manager's order: all of them, or only
// the world objects (those made from the map's object chunks 15 to 18).
std::vector<String> SceneObjectNames(bool worldObjectsOnly);
// The names of the loaded level's rooms, in the scene's order.
std::vector<String> SceneRoomNames();

// The directory of the data tree's path table, or empty when the program has none.
String PageDataDirectory(PathTable::PathId id);
// The name of the file without its directory.
String FileNameOnly(const String& path);

// A list entry's element, or null for a row outside the list.
template <class Element>
Element* ListElement(const QListWidget* list, int row) {
    const QListWidgetItem* item = list->item(row);
    return item != nullptr ? static_cast<Element*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}
// The row whose entry carries the element, or -1.
int FindElementRow(const QListWidget* list, const void* element);
// Appends an entry (an unsorted list) or puts it where the letters order it, case aside (a
// sorted list, as the old sorted list boxes did); its row.
int AddElementItem(QListWidget* list, const String& name, void* element, bool sorted);
// A sorted list box with multiple selection holding the names (no elements).
QListWidget* MakeNameList(const std::vector<String>& names);
// The texts of the selected entries, in list order.
std::vector<String> SelectedTexts(const QListWidget* list);
// The entry of the row takes the name and keeps its place and element, and is selected again.
void RenameElementItem(QListWidget* list, int row, const String& name);

#pragma once

#include <cstdint>

#include <QListWidget>

#include "foundation/String.h"

class MEPlanMapWidget;
class QLineEdit;
class QWidget;

// What the element pages share: list entries that carry their element, the plan map of the
// loaded level, and the plan map's hold on an element that is about to go.

// Adds an entry with the text and the element, in sort order when the list sorts; the new row.
int AddListItem(QListWidget* list, const String& text, const void* data);
// The element an entry carries; null for none.
template <class Element>
Element* ItemData(const QListWidgetItem* item) {
    return item ? reinterpret_cast<Element*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}
// The row of the entry carrying the element, or -1.
int FindListData(const QListWidget* list, const void* data);
// The row of the single or first selected entry, or -1.
int SelectedRow(const QListWidget* list);
// Replaces the entry's text, keeps its element, and selects it again (quietly).
void RenameListItem(QListWidget* list, int row, const String& text);

// The plan map of the loaded level, or null while none is loaded.
MEPlanMapWidget* LoadedPlanMap();
// When the plan map edits the path (the element holding it is about to be deleted), it stops:
// no current path, no selected point, nothing to add, no icon. A later click can then never
// reach the deleted points.
void ReleasePlanMapPath(const void* path);
// Moves the plan map's view to its selected point, on the level that point lies on.
void GlideToSelectedPoint(MEPlanMapWidget& planMap);

// Greys the main window's transform buttons, as every element page without 3D objects does
// when it is shown.
void GreyTransformButtons(QWidget* page);
// A single-line edit of a name that the mission file keeps between double quotes: no double
// quote, no line break, at most the length given.
void RestrictToName(QLineEdit* edit, int maxLength);

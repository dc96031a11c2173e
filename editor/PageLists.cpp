/*
 * Helpers shared by the element pages, built around list entries that carry a pointer to their
 * element in Qt::UserRole. MakeItem stores that pointer, and ItemData/ListElement read it back, so
 * rows can be matched to elements without a parallel index. Most list edits run under a
 * QSignalBlocker, so filling or renaming a list does not look like a user selection. The remaining
 * functions show or grey controls, restrict name edits, drive the loaded plan map's selection and
 * path state, list scene names, and resolve data directories for file choosers.
 */
#include "editor/PageLists.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "editor/EditorWidget.h"
#include "editor/MainWindow.h"
#include "editor/UiText.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/Room.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimScene.h"
#include "foundation/FileName.h"
#include "mission/MEMarkerModels.h"
#include "mission/MEPlanMap.h"

namespace {

QListWidgetItem* MakeItem(const String& text, const void* element) {
    auto* item = new QListWidgetItem(ToQString(text));
    // The pointer travels as an integer; ItemData casts it back, so the element must outlive the
    // entry.
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(element)));
    return item;
}

} // namespace

int AddListItem(QListWidget* list, const String& text, const void* element) {
    QListWidgetItem* item = MakeItem(text, element);
    const QSignalBlocker quiet(list);
    list->addItem(item);
    // The row is read after adding because a self-sorting list may have placed the item anywhere.
    return list->row(item);
}

int AddElementItem(QListWidget* list, const String& name, const void* element, bool sorted) {
    if (!sorted)
        return AddListItem(list, name, element);
    const QString text = ToQString(name);
    int row = 0;
    // Linear scan to the first row whose text sorts after the new one, ignoring case; equal texts
    // go after the existing ones. For example, inserting "beta" into "alpha", "Delta" stops at row
    // 1.
    while (row < list->count() && list->item(row)->text().compare(text, Qt::CaseInsensitive) <= 0)
        ++row;
    InsertElementItem(list, row, name, element);
    return row;
}

void InsertElementItem(QListWidget* list, int row, const String& text, const void* element) {
    QListWidgetItem* item = MakeItem(text, element);
    const QSignalBlocker quiet(list);
    list->insertItem(row, item);
}

int FindElementRow(const QListWidget* list, const void* element) {
    for (int row = 0; row < list->count(); ++row)
        if (ListElement<const void>(list, row) == element)
            return row;
    return -1;
}

int SelectedRow(const QListWidget* list) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            return row;
    return -1;
}

void RenameListItem(QListWidget* list, int row, const String& text) {
    QListWidgetItem* item = list->item(row);
    if (item == nullptr)
        return;
    const QSignalBlocker quiet(list);
    // Taken out and put back, so that a sorted list sorts the new text.
    QListWidgetItem* taken = list->takeItem(row);
    taken->setText(ToQString(text));
    list->addItem(taken);
    // Selection is reset under the blocker, so only the renamed entry ends up selected and no
    // change signal fires.
    list->clearSelection();
    list->setCurrentItem(taken);
    taken->setSelected(true);
}

void RenameElementItem(QListWidget* list, int row, const String& name) {
    QListWidgetItem* item = list->item(row);
    if (item == nullptr)
        return;
    {
        const QSignalBlocker quiet(list);
        item->setText(ToQString(name));
    }
    SelectListRow(list, row);
}

QListWidget* MakeNameList(const std::vector<String>& names) {
    // The list has no parent here; it is owned by whatever layout or widget the caller adds it to.
    auto* list = new QListWidget();
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const String& name : names)
        AddElementItem(list, name, nullptr, true);
    return list;
}

std::vector<String> SelectedTexts(const QListWidget* list) {
    std::vector<String> texts;
    for (int row = 0; row < list->count(); ++row) {
        // Collected in row order, whatever order the user selected them in.
        if (list->item(row)->isSelected())
            texts.push_back(ToEngineString(list->item(row)->text()));
    }
    return texts;
}

ElementListBox MakeElementListBox(const QString& title, int32_t listId, int32_t newId, int32_t deleteId) {
    ElementListBox made;
    // The group box parents the layout, and through it the list and both buttons, so the returned
    // pointers live as long as the box.
    made.box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(made.box);
    made.list = Named(new QListWidget(), listId);
    layout->addWidget(made.list);
    auto* buttons = new QHBoxLayout();
    made.add = Named(new QPushButton(QStringLiteral("New")), newId);
    made.remove = Named(new QPushButton(QStringLiteral("Delete")), deleteId);
    buttons->addWidget(made.add);
    buttons->addWidget(made.remove);
    layout->addLayout(buttons);
    return made;
}

void ShowControls(QWidget* page, std::span<const int32_t> ids, bool show) {
    for (const int32_t id : ids) {
        // Every id is expected to name a control of the page; the result is used without a check.
        QWidget* control = FindControl(page, id);
        // Visibility and enabled state are set together, so a hidden control can never still take
        // input.
        control->setVisible(show);
        control->setEnabled(show);
    }
}

void ShowControls(std::initializer_list<QWidget*> controls, bool show) {
    for (QWidget* control : controls) {
        control->setVisible(show);
        control->setEnabled(show);
    }
}

void EnableControls(QWidget* page, std::span<const int32_t> ids, bool enable) {
    for (const int32_t id : ids)
        FindControl(page, id)->setEnabled(enable);
}

void SetEditTextQuietly(QLineEdit* edit, const String& text) {
    const QSignalBlocker quiet(edit);
    edit->setText(ToQString(text));
}

void SetEditTextQuietly(QPlainTextEdit* edit, const String& text) {
    const QSignalBlocker quiet(edit);
    edit->setPlainText(ToQString(text));
}

void GreyTransformButtons(QWidget* page) {
    auto* main = dynamic_cast<MainWindow*>(page->window());
    // Only a page inside the main window has these actions; elsewhere nothing changes.
    if (main == nullptr)
        return;
    for (const int32_t id :
         {EditorWidget::kTranslate, EditorWidget::kRotate, EditorWidget::kScale, EditorWidget::kXPlane,
          EditorWidget::kYPlane, EditorWidget::kZPlane, EditorWidget::kXZPlane, EditorWidget::kSnapRotation})
        if (QAction* action = main->FindAction(id)) {
            action->setEnabled(false);
            action->setChecked(false);
        }
}

void RestrictToName(QLineEdit* edit, int maxLength) {
    edit->setMaxLength(maxLength);
    // Compiled once; the pattern allows any text without a double quote, carriage return or line
    // feed.
    static const QRegularExpression kOneName(QStringLiteral("[^\"\\r\\n]*"));
    // The validator is parented to the edit, so it is deleted with it.
    edit->setValidator(new QRegularExpressionValidator(kOneName, edit));
}

MEPlanMapWidget* LoadedPlanMap() {
    return dynamic_cast<MEPlanMapWidget*>(CurrentPlanMap());
}

void SelectPlacedObject(Actor* model) {
    MEPlanMapWidget* planMap = LoadedPlanMap();
    if (planMap == nullptr)
        return;
    planMap->SelectObject(model);
    // Path editing is switched off after the selection, leaving the map in object mode with no
    // path, icon or current path.
    planMap->SetPointMode(MEPlanMapWidget::NoPath);
    planMap->UseNoIcon();
    planMap->SetCurrentPath(nullptr);
}

void AwaitObjectPlacement() {
    // Without a loaded plan map the request is dropped.
    if (MEPlanMapWidget* planMap = LoadedPlanMap())
        planMap->resetObjectPending = true;
}

void EditZone(MEPlanMapWidget& planMap, int32_t zoneKind, std::vector<MEPlanMapPoint*>& corners) {
    // Mode, icon and corner vector are set together; the plan map keeps a pointer to corners,
    // which must outlive the editing.
    planMap.SetPointMode(MEPlanMapWidget::ZonePath);
    planMap.UseZoneIcon(zoneKind);
    planMap.SetCurrentPath(&corners);
}

void ReleasePlacedObject() {
    MEPlanMapWidget* planMap = LoadedPlanMap();
    if (planMap == nullptr)
        return;
    planMap->SelectObject(nullptr);
    planMap->SelectPoint(nullptr);
    planMap->resetObjectPending = false;
}

void ReleasePlanMapPath(const void* path) {
    MEPlanMapWidget* planMap = LoadedPlanMap();
    // Only the path the map is editing right now is released; another element's path being edited
    // is left alone.
    if (planMap == nullptr || path == nullptr || planMap->GetCurrentPath() != path)
        return;
    planMap->SetCurrentPath(nullptr);
    planMap->SetPointMode(MEPlanMapWidget::NoPath);
    planMap->UseNoIcon();
}

void GlideToSelectedPoint(MEPlanMapWidget& planMap) {
    const MEPlanMapPoint* p = planMap.GetSelectedPoint();
    if (p == nullptr)
        return;
    const Vector3 position = p->mMarker.mModel->mPosition;
    const PlanMapLevel* current = planMap.GetLevelSet().GetCurrent();
    // Without a current level the level number falls back to 0.
    float number = current != nullptr ? current->mLevelNumber : 0.0f;
    if (p->mLevel != nullptr && p->mLevel->mPlanningLevels.Count() > 0)
        number = p->mLevel->mPlanningLevels[p->mLevel->mPlanningLevels.Count() - 1];
    planMap.MoveViewTo(position, planMap.LevelHeight(number, position.y));
}

std::vector<String> SceneObjectNames(bool worldObjectsOnly) {
    std::vector<String> names;
    const MEPlanMapWidget* planMap = LoadedPlanMap();
    const SceneManager* scene = planMap != nullptr ? planMap->GetSceneManager() : nullptr;
    if (scene == nullptr)
        return names;
    const auto isWorldObject = [](int32_t kind) {
        // Chunks 15 to 18 inclusive mark the world objects.
        for (uint32_t chunk = 15; chunk <= 18; ++chunk) {
            if (kind == SceneManager::KindForChunk(chunk))
                return true;
        }
        return false;
    };
    for (int32_t i = 0; i < scene->GetObjectCount(); ++i) {
        const SimObject* object = scene->GetObject(i);
        // Null objects are skipped, and with worldObjectsOnly set only the four chunk kinds above
        // pass.
        if (object != nullptr && (!worldObjectsOnly || isWorldObject(object->GetKind())))
            names.push_back(object->GetName());
    }
    return names;
}

std::vector<String> SceneRoomNames() {
    std::vector<String> names;
    MEPlanMapWidget* planMap = LoadedPlanMap();
    const SimScene* scene = planMap != nullptr ? planMap->GetLevelSet().GetScene() : nullptr;
    if (scene == nullptr)
        return names;
    for (int32_t i = 0; i < scene->mRooms.Count(); ++i) {
        const Room* room = scene->mRooms[i];
        // Rooms without geometry have no name to list and are skipped.
        if (room != nullptr && room->mGeometry)
            names.push_back(room->mGeometry->GetName());
    }
    return names;
}

String PageDataDirectory(PathTable::PathId id) {
    const PathTable* paths = CurrentMissionPathTable();
    // Without a path table the chooser starts from an empty directory string.
    return paths != nullptr ? (*paths)[id] : String("");
}

String FileNameOnly(const String& path) {
    return FileName(path).GetName();
}

bool BrowseForDataFile(QWidget* owner, const char* extension, PathTable::PathId directory, String& name) {
    String path;
    if (!BrowseForFile(owner, {String(extension)}, PageDataDirectory(directory), path))
        return false;
    // The name is changed only when a file was chosen; on cancel the caller's value stays as it
    // was.
    name = FileNameOnly(path);
    return true;
}

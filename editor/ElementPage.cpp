#include "editor/ElementPage.h"
#include "editor/PageLists.h"

#include <QDialog>

#include "editor/EditorWidget.h"
#include "editor/NotificationPolicy.h"
#include "editor/UiText.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/Room.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimScene.h"
#include "foundation/FileName.h"
#include "mission/MEMarkerModels.h"
#include "mission/MEPlanMap.h"

void ElementPage::FillPage(MissionDetails& details) {
    if (mDetails != nullptr)
        mSavedSelections[mDetails] = CurrentElement();
    mDetails = &details;
    FillFromDetails();
}

void ElementPage::ReselectPage() {
    if (mDetails == nullptr)
        return;
    // Data shown for the first time keep the selection their fill made.
    const auto saved = mSavedSelections.find(mDetails);
    if (saved != mSavedSelections.end())
        ReselectElement(saved->second);
}

void ElementPage::ClearPage() {
    mDetails = nullptr;
    mSavedSelections.clear();
    ClearElements();
}

MissionDetails* ElementPage::Details() const {
    // The widget's data may have been taken away without a refresh; nothing is edited then.
    if (GetEditorWidget() != nullptr && GetEditorWidget()->GetMissionDetails() != mDetails)
        return nullptr;
    return mDetails;
}

int ElementPage::RunDialog(QDialog& dialog) {
    return mDialogRunner ? mDialogRunner(dialog) : dialog.exec();
}

void ElementPage::SetToolbarStates(int32_t mode) {
    if (GetEditorWidget() != nullptr)
        GetEditorWidget()->SetToolbarStates(mode);
}

std::vector<String> SceneObjectNames(bool worldObjectsOnly) {
    std::vector<String> names;
    const MEPlanMapWidget* planMap = LoadedPlanMap();
    const SceneManager* scene = planMap != nullptr ? planMap->GetSceneManager() : nullptr;
    if (scene == nullptr)
        return names;
    const auto isWorldObject = [](int32_t kind) {
        for (uint32_t chunk = 15; chunk <= 18; ++chunk) {
            if (kind == SceneManager::KindForChunk(chunk))
                return true;
        }
        return false;
    };
    for (int32_t i = 0; i < scene->GetObjectCount(); ++i) {
        const SimObject* object = scene->GetObject(i);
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
        if (room != nullptr && room->mGeometry)
            names.push_back(room->mGeometry->GetName());
    }
    return names;
}

String PageDataDirectory(PathTable::PathId id) {
    const PathTable* paths = CurrentMissionPathTable();
    return paths != nullptr ? (*paths)[id] : String("");
}

String FileNameOnly(const String& path) {
    return FileName(path).GetName();
}

int FindElementRow(const QListWidget* list, const void* element) {
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).value<void*>() == element)
            return row;
    }
    return -1;
}

int AddElementItem(QListWidget* list, const String& name, void* element, bool sorted) {
    const QString text = ToQString(name);
    int row = list->count();
    if (sorted) {
        row = 0;
        while (row < list->count() && list->item(row)->text().compare(text, Qt::CaseInsensitive) <= 0)
            ++row;
    }
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, QVariant::fromValue(element));
    const QSignalBlocker quiet(list);
    list->insertItem(row, item);
    return row;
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
    auto* list = new QListWidget();
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const String& name : names)
        AddElementItem(list, name, nullptr, true);
    return list;
}

std::vector<String> SelectedTexts(const QListWidget* list) {
    std::vector<String> texts;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            texts.push_back(ToEngineString(list->item(row)->text()));
    }
    return texts;
}

#include "editor/PageLists.h"

#include <QAction>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include "editor/EditorWidget.h"
#include "editor/MainWindow.h"
#include "editor/UiText.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "engine/sim/SimLevel.h"
#include "mission/MEPlanMap.h"

int AddListItem(QListWidget* list, const String& text, const void* data) {
    auto* item = new QListWidgetItem(ToQString(text));
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
    const QSignalBlocker quiet(list);
    list->addItem(item);
    return list->row(item);
}

int FindListData(const QListWidget* list, const void* data) {
    for (int row = 0; row < list->count(); ++row)
        if (ItemData<const void>(list->item(row)) == data)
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
    list->clearSelection();
    list->setCurrentItem(taken);
    taken->setSelected(true);
}

MEPlanMapWidget* LoadedPlanMap() {
    return dynamic_cast<MEPlanMapWidget*>(CurrentPlanMap());
}

void ReleasePlanMapPath(const void* path) {
    MEPlanMapWidget* planMap = LoadedPlanMap();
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
    float number = current != nullptr ? current->mLevelNumber : 0.0f;
    if (p->mLevel != nullptr && p->mLevel->mPlanningLevels.Count() > 0)
        number = p->mLevel->mPlanningLevels[p->mLevel->mPlanningLevels.Count() - 1];
    planMap.MoveViewTo(position, planMap.LevelHeight(number, position.y));
}

void GreyTransformButtons(QWidget* page) {
    auto* main = dynamic_cast<MainWindow*>(page->window());
    if (main == nullptr)
        return;
    for (const int32_t id :
         {EditorWidget::kTranslate, EditorWidget::kRotate, EditorWidget::kScale, EditorWidget::kXPlane,
          EditorWidget::kYPlane, EditorWidget::kZPlane, EditorWidget::kXZPlane, EditorWidget::kSnapRotation})
        if (QAction* action = main->FindAction(id))
            action->setEnabled(false);
}

void RestrictToName(QLineEdit* edit, int maxLength) {
    edit->setMaxLength(maxLength);
    static const QRegularExpression kOneName(QStringLiteral("[^\"\\r\\n]*"));
    edit->setValidator(new QRegularExpressionValidator(kOneName, edit));
}

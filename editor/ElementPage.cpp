#include "editor/ElementPage.h"

#include <QDialog>

#include "editor/EditorWidget.h"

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

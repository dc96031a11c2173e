/*
 * Shows a modal dialog whose one combo box lists the door state names in DoorState::kNames order,
 * so a state's index in that list is its value. Run builds the dialog on the stack, executes it
 * and copies the selected index back only on OK. Key releases are passed to the game's input
 * before the base class handles them.
 */
#include "editor/DoorPropertiesDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/Game.h"
#include "editor/Input.h"
#include "mission/MissionEditor.h"

DoorPropertiesDialog::DoorPropertiesDialog(int32_t state, QWidget* parent) : QDialog(parent) {
    setObjectName(ControlName(kTemplate));
    setWindowTitle(QStringLiteral("Edit Door Properties"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("State"), this);
    auto* groupLayout = new QVBoxLayout(group);
    mStates = Named(new QComboBox(group), kStateList);
    for (const char* name : DoorState::kNames)
        mStates->addItem(QString::fromLatin1(name));
    // Out-of-range states, negative or at least DoorState::Count, give index -1, so the box opens
    // with nothing selected.
    mStates->setCurrentIndex(state >= 0 && state < DoorState::Count ? state : -1);
    groupLayout->addWidget(mStates);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The OK and Cancel buttons are named c1 and c2 so FindControl reaches them by id.
    Named(buttons->button(QDialogButtonBox::Ok), 1);
    Named(buttons->button(QDialogButtonBox::Cancel), 2);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void DoorPropertiesDialog::keyReleaseEvent(QKeyEvent* event) {
    if (gGame != nullptr && gGame->mInput != nullptr)
        FeedKeyRelease(*gGame->mInput, *event);
    QDialog::keyReleaseEvent(event);
}

int32_t DoorPropertiesDialog::ChosenState() const {
    return mStates->currentIndex();
}

bool DoorPropertiesDialog::Run(int32_t& state, QWidget* parent) {
    DoorPropertiesDialog dialog(state, parent);
    // Cancel, and OK with nothing selected, both return false and leave state untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenState() < 0)
        return false;
    state = dialog.ChosenState();
    return true;
}

/*
 * Builds and runs two modal dialogs: the error list that lets a save go on or stop, and the New
 * Mission name entry. Each control gets a numeric name through Named so it can be found by id.
 * Each button ends its dialog with done(1) or done(0), so exec returns 1 or 0, and the Show
 * functions turn a result of 1 into true.
 */
#include "editor/MissionDialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/NotificationPolicy.h"
#include "editor/UiText.h"
#include "foundation/String.h"
#include "foundation/StringList.h"

ErrorListDialog::ErrorListDialog(QWidget* owner, const StringList& lines) : QDialog(owner) {
    setWindowTitle("Error Messages");
    setObjectName(ControlName(kTemplateId));
    auto* list = Named(new QListWidget(this), kListId);
    // The list is walked from its head until Next gives null; an empty list leaves the box empty.
    for (StringList::Iterator line = lines.Head(); line != nullptr; line = line->Next())
        list->addItem(ToQString(line->Text()));
    auto* continueSave = Named(new QPushButton("Continue Save", this), kContinueSave);
    auto* stopSave = Named(new QPushButton("Stop Save", this), kStopSave);
    // Enter presses this default button and Escape rejects, so both end with 0 and the save stops
    // unless Continue Save is pressed.
    stopSave->setDefault(true);
    OnClicked(continueSave, this, [this] { done(1); });
    OnClicked(stopSave, this, [this] { done(0); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(continueSave);
    buttons->addWidget(stopSave);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addLayout(buttons);
    resize(520, 320);
}

NewMissionDialog::NewMissionDialog(QWidget* owner) : QDialog(owner) {
    setWindowTitle("New Mission");
    setObjectName(ControlName(kTemplateId));
    auto* group = new QGroupBox("Mission Name", this);
    // The prompt is starting text, not a placeholder: left unchanged, it comes back from Name as
    // it stands.
    mName = Named(new QLineEdit(kNamePrompt, group), kNameId);
    mName->setMaxLength(static_cast<int>(kWindowTextLimit));
    (new QVBoxLayout(group))->addWidget(mName);
    auto* ok = Named(new QPushButton("OK", this), 1);
    auto* cancel = Named(new QPushButton("Cancel", this), 2);
    ok->setDefault(true);
    OnClicked(ok, this, [this] { done(1); });
    OnClicked(cancel, this, [this] { done(0); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

String NewMissionDialog::Name() const {
    String text;
    GetWindowTextString(mName, text);
    return text;
}

bool ShowErrorListDialog(QWidget* owner, const StringList& lines) {
    ErrorListDialog dialog(owner, lines);
    return dialog.exec() == 1;
}

bool ShowNewMissionDialog(QWidget* owner, String& missionName) {
    NewMissionDialog dialog(owner);
    // Cancel and Escape both end with 0 and leave missionName untouched.
    if (dialog.exec() != 1)
        return false;
    missionName = dialog.Name();
    return true;
}

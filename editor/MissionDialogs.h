#pragma once

#include <cstdint>

#include <QDialog>

class QLineEdit;
class QListWidget;
class String;
class StringList;

// The "Error Messages" dialog (187): the validation's messages, from the head of the list, with
// "Continue Save" (ends with 1) and "Stop Save" (the default button, ends with 0).
class ErrorListDialog : public QDialog {
public:
    static constexpr int32_t kTemplateId = 187;
    static constexpr int32_t kListId = 1420;
    static constexpr int32_t kContinueSave = 1;
    static constexpr int32_t kStopSave = 2;

    ErrorListDialog(QWidget* owner, const StringList& lines);
};

// The "New Mission" dialog (139): the mission's name, offered as "M??: Mission Name".
class NewMissionDialog : public QDialog {
public:
    static constexpr int32_t kTemplateId = 139;
    static constexpr int32_t kNameId = 1207;
    static constexpr const char* kNamePrompt = "M??: Mission Name";

    explicit NewMissionDialog(QWidget* owner);
    // The name as typed, even when empty.
    String Name() const;

private:
    QLineEdit* mName = nullptr;
};

// Modal; true for "Continue Save".
bool ShowErrorListDialog(QWidget* owner, const StringList& lines);
// Modal; true on OK, with the name typed stored in missionName.
bool ShowNewMissionDialog(QWidget* owner, String& missionName);

#pragma once

#include "foundation/String.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// The frame the four tool editors share: sorted lists of the files of one kind each, one current
// file whose values the controls show, a changed flag that drives the Save buttons, and the
// commands New, Save, Delete, Close and the switch to another file. An editor derives from it,
// builds its controls, adds its file kinds and calls FillFileLists; it reads and writes through
// the hooks below.
class ToolEditorFrame : public QDialog {
public:
    struct FileKind {
        QListWidget* list = nullptr;
        QPushButton* newButton = nullptr;
        QPushButton* saveButton = nullptr;
        QPushButton* deleteButton = nullptr;
        // With its dot: ".ter".
        const char* extension = "";
        // The new-name dialog's template id and title.
        int32_t newDialogId = 0;
        const char* newDialogTitle = "";
        int32_t switchMessage = 0;
        int32_t existsMessage = 0;
        int32_t deleteMessage = 0;
        int32_t cannotDeleteMessage = 0;
        const char* switchCaption = "";
        const char* existsCaption = "";
        const char* deleteCaption = "";
        const char* cannotDeleteCaption = "";
        // Whether opening reads the list's first file.
        bool readOnOpen = true;
    };

    const String& CurrentFile() const { return mCurrentFile; }
    int32_t CurrentKind() const { return mCurrentKind; }
    bool IsChanged() const { return mChanged; }
    const String& Directory() const { return mDirectory; }

    void reject() override;

protected:
    ToolEditorFrame(QWidget* parent, const String& directory, int32_t quitMessage, const char* quitCaption);

    int32_t AddFileKind(const FileKind& kind);
    // Lists the files of every kind and reads the first file of the first kind that reads on
    // opening; the editor starts unchanged.
    void FillFileLists();
    void SetChangedFlag(bool changed);
    // For the controls' change notifications: marks the editor changed unless the controls are
    // being filled by code.
    void MarkChanged();
    bool IsFilling() const { return mFilling > 0; }

    // Shows the values of a file or of defaults in the controls without marking the editor.
    class Filling {
    public:
        explicit Filling(ToolEditorFrame& frame) : mFrame(frame) { ++mFrame.mFilling; }
        ~Filling() { --mFrame.mFilling; }
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;

    private:
        ToolEditorFrame& mFrame;
    };

    // Reads the file into the controls; false leaves the controls as they were.
    virtual bool ReadFile(int32_t kind, const String& name) = 0;
    // Writes the controls' values to the file; false when it could not be written.
    virtual bool WriteFile(int32_t kind, const String& name) = 0;
    // A new file's values into the controls.
    virtual void SetDefaults(int32_t kind) = 0;
    // Empties the controls when no file is current.
    virtual void ClearFields() = 0;
    // The check before saving; its message when it fails.
    virtual bool CheckFile(String& message);
    // Whether a file of the folder belongs in the kind's list.
    virtual bool IsListed(int32_t kind, const String& path);
    // The new-name dialog; true with the typed bare name.
    virtual bool AskNewFileName(int32_t kind, String& name);
    // The caption of the check's messages and of this program's own notices.
    virtual const char* CheckCaption() const { return mQuitCaption; }

    // A confirmation with OK and Cancel; true for OK.
    bool Confirm(int32_t messageId, const char* caption);
    void Inform(const String& text, const char* caption);
    // The standard buttons of a frame: "New", "Save", "Delete", each named by its id.
    static QPushButton* MakeButton(const char* text, int32_t id);

private:
    void OnSelectionChanged(int32_t kind);
    void OnNew(int32_t kind);
    void OnSave();
    void OnDelete(int32_t kind);
    bool ConfirmClose();
    void closeEvent(QCloseEvent* event) override;

    // Reads the file as the current one; a failure is shown and leaves the previous file current.
    bool OpenFile(int32_t kind, const String& name);
    void ClearCurrent();
    void ShowHighlight();
    void UpdateSaveButtons();

    String mDirectory;
    int32_t mQuitMessage;
    const char* mQuitCaption;
    std::vector<FileKind> mKinds;
    String mCurrentFile;
    int32_t mCurrentKind = 0;
    bool mChanged = false;
    int mFilling = 0;
};

// The new-name dialog of a file kind: the edit 1207 "Filename" with OK (1) and Cancel (2). OK
// with an empty name keeps it open; a name with a folder, a drive or a character a file name
// cannot hold is refused with a notice.
class NewFileNameDialog : public QDialog {
public:
    NewFileNameDialog(QWidget* parent, int32_t templateId, const char* title);
    // The typed name, as the system's text.
    String FileName() const;
    // Only the Kit editor's dialog has it.
    QComboBox* TypeList() const { return mTypeList; }
    void AddTypeList(const std::vector<const char*>& labels);

    void accept() override;

private:
    QLineEdit* mName = nullptr;
    QComboBox* mTypeList = nullptr;
};

// A text edit whose text goes into a tool file as one token: at most 127 characters and no
// double quote or line break. The read-only ones show file names: they are never narrower than
// the toolkit's usual edit.
QLineEdit* MakeTextEdit(int32_t id, bool readOnly = false);
// A drop-down list of fixed entries, never narrower than its longest entry.
QComboBox* MakeDropDownList(int32_t id);
// The read-only number edit and its spin control: the spin sets the edit's text.
struct SpinEdit {
    QLineEdit* edit = nullptr;
    QSpinBox* spin = nullptr;
    // Shows the text in the edit and moves the spin to it without notifying the spin.
    void SetText(const String& text) const;
    String Text() const;
};
SpinEdit MakeSpinEdit(int32_t editId, int32_t spinId, int32_t low, int32_t high);
// The edit's text as the system's text.
String EditText(const QLineEdit* edit);
void SetEditText(QLineEdit* edit, const String& text);

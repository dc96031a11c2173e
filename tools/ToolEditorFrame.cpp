/*
 * Runs the shared file workflow of the tool editor dialogs. Each registered file kind has a list,
 * New, Save and Delete buttons, and its own messages. The frame tracks one current file, as a name
 * plus a kind, and a single changed flag across all kinds. A subclass registers its kinds with
 * AddFileKind and then calls FillFileLists; from then on list clicks, New, Save, Delete and
 * closing call back into its ReadFile, WriteFile, SetDefaults, ClearFields, CheckFile and IsListed
 * hooks. ShowHighlight keeps each list's selection on the current file, and UpdateSaveButtons
 * enables only the current kind's Save while there are changes.
 */
#include "tools/ToolEditorFrame.h"

#include "editor/DialogUtilities.h"
#include "editor/EditorServices.h"
#include "editor/NotificationPolicy.h"
#include "editor/UiText.h"
#include "platform/files/PathResolver.h"
#include "tools/files/ToolMessages.h"
#include "tools/files/ToolValues.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// The row of the entry with exactly that text, letter case aside; -1 when none has it.
int FindRowNoCase(const QListWidget* list, const String& name) {
    const QString wanted = ToQString(name);
    for (int row = 0; row < list->count(); ++row) {
        // The first match wins: with "a.ter" and "A.ter" both listed, the upper one is returned.
        if (list->item(row)->text().compare(wanted, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

// The row at which a name joins a list sorted as a sorted list box sorts, ignoring case.
int SortedRow(const QListWidget* list, const QString& name) {
    int row = 0;
    // A linear scan to the first entry not below name. With alpha and Charlie listed, bravo goes
    // to row 1, and a name equal to an entry but for case is placed before it.
    while (row < list->count() && list->item(row)->text().compare(name, Qt::CaseInsensitive) < 0)
        ++row;
    return row;
}

String Formatted(const char* format, const String& name) {
    std::string text(format);
    // Only the first %s is replaced, and a format without one comes back unchanged. A null name
    // text becomes empty, so "x%sy" with name a gives "xay".
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name.Text() != nullptr ? name.Text() : "");
    return String(text.c_str());
}

} // namespace

ToolEditorFrame::ToolEditorFrame(QWidget* parent, const String& directory, int32_t quitMessage,
                                 const char* quitCaption)
    : QDialog(parent), mDirectory(directory), mQuitMessage(quitMessage), mQuitCaption(quitCaption),
      mCurrentFile("") {}

int32_t ToolEditorFrame::AddFileKind(const FileKind& kind) {
    // A kind's number is its position in mKinds, and the lambdas below capture that index, so the
    // position must not change.
    const auto index = static_cast<int32_t>(mKinds.size());
    mKinds.push_back(kind);
    // Sorting stays off so that the order from ListToolFiles, and each entry placed by SortedRow,
    // are kept as placed.
    kind.list->setSortingEnabled(false);
    kind.list->setSelectionMode(QAbstractItemView::SingleSelection);
    OnListSelectionChanged(kind.list, this, [this, index] { OnSelectionChanged(index); });
    OnClicked(kind.newButton, this, [this, index] { OnNew(index); });
    OnClicked(kind.saveButton, this, [this] { OnSave(); });
    OnClicked(kind.deleteButton, this, [this, index] { OnDelete(index); });
    // Save starts disabled; UpdateSaveButtons enables it once there are changes to a current file
    // of this kind.
    kind.saveButton->setEnabled(false);
    return index;
}

void ToolEditorFrame::FillFileLists() {
    // Emptying the current file first lets the second loop load a file, and the controls are
    // cleared before any list fills.
    ClearCurrent();
    for (std::size_t k = 0; k < mKinds.size(); ++k) {
        const FileKind& kind = mKinds[k];
        // The extension is passed from its second character on. Each name is then kept only if
        // IsListed accepts its full path.
        const std::vector<String> names = ListToolFiles(mDirectory, kind.extension + 1);
        // Signals are blocked so that clearing and refilling the list never reach
        // OnSelectionChanged.
        const QSignalBlocker quiet(kind.list);
        kind.list->clear();
        for (const String& name : names) {
            if (IsListed(static_cast<int32_t>(k), JoinPath(mDirectory, name)))
                kind.list->addItem(ToQString(name));
        }
    }
    for (std::size_t k = 0; k < mKinds.size(); ++k) {
        const FileKind& kind = mKinds[k];
        // The first listed file is read, and its entry highlighted so that the list says which
        // file the controls show.
        if (kind.readOnOpen && mCurrentFile.Length() == 0 && kind.list->count() > 0) {
            // Once a file is current, the test above fails, so at most one kind's first file is
            // read. If a read fails, the next readOnOpen kind gets a try.
            const String first = ToEngineString(kind.list->item(0)->text());
            if (ReadFile(static_cast<int32_t>(k), first)) {
                mCurrentFile = first;
                mCurrentKind = static_cast<int32_t>(k);
            }
        }
    }
    ShowHighlight();
    // The file just read counts as unchanged.
    SetChangedFlag(false);
}

void ToolEditorFrame::SetChangedFlag(bool changed) {
    mChanged = changed;
    UpdateSaveButtons();
}

void ToolEditorFrame::MarkChanged() {
    // Edits made while the controls are being filled are not user changes.
    if (!IsFilling())
        SetChangedFlag(true);
}

bool ToolEditorFrame::CheckFile(String&) {
    return true;
}

bool ToolEditorFrame::IsListed(int32_t, const String&) {
    return true;
}

bool ToolEditorFrame::AskNewFileName(int32_t kind, String& name) {
    NewFileNameDialog dialog(this, mKinds[kind].newDialogId, mKinds[kind].newDialogTitle);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.FileName();
    return true;
}

bool ToolEditorFrame::Confirm(int32_t messageId, const char* caption) {
    MessageBoxRequest request;
    request.caption = caption;
    request.text = ToolMessage(messageId);
    request.buttons = MessageButtons::OkCancel;
    request.topMost = true;
    // Only the OK result counts as consent; any other result gives false.
    return ShowMessageBox(request) == MessageResult::Ok;
}

void ToolEditorFrame::Inform(const String& text, const char* caption) {
    MessageBoxRequest request;
    request.caption = caption;
    request.text = text;
    ShowMessageBox(request);
}

QPushButton* ToolEditorFrame::MakeButton(const char* text, int32_t id) {
    auto* button = Named(new QPushButton(QString::fromLatin1(text)), id);
    // Without this, pressing Enter in a field of the dialog could trigger the first push button.
    button->setAutoDefault(false);
    return button;
}

void ToolEditorFrame::OnSelectionChanged(int32_t kind) {
    QListWidget* list = mKinds[kind].list;
    const int row = list->currentRow();
    // Nothing happens when the list has no current or selected entry.
    if (row < 0 || list->selectedItems().isEmpty())
        return;
    const String name = ToEngineString(list->item(row)->text());
    // Reselecting the current file opens nothing. This also covers the reselection that
    // ShowHighlight itself may cause.
    if (kind == mCurrentKind && name == mCurrentFile)
        return;
    // If the user refuses to drop changes, the highlight returns to the file the controls still
    // show.
    if (mChanged && !Confirm(mKinds[kind].switchMessage, mKinds[kind].switchCaption)) {
        ShowHighlight();
        return;
    }
    OpenFile(kind, name);
}

void ToolEditorFrame::OnNew(int32_t kind) {
    const FileKind& k = mKinds[kind];
    if (mChanged && !Confirm(k.switchMessage, k.switchCaption))
        return;
    String typed;
    if (!AskNewFileName(kind, typed))
        return;
    // The kind's extension is attached before the case-insensitive duplicate check, so the typed
    // name is matched in the form it will be saved under.
    const String name = WithExtension(typed, k.extension);
    const int row = FindRowNoCase(k.list, name);
    if (row >= 0) {
        Inform(ToolMessage(k.existsMessage), k.existsCaption);
        // The existing file is read, so the controls show the file that is current.
        OpenFile(kind, ToEngineString(k.list->item(row)->text()));
        return;
    }
    const QString entry = ToQString(name);
    // The new entry goes in at its sorted place; the file exists on disk only after Save.
    k.list->insertItem(SortedRow(k.list, entry), entry);
    mCurrentFile = name;
    mCurrentKind = kind;
    ShowHighlight();
    {
        const Filling filling(*this);
        // SetDefaults runs under Filling so its control updates do not set the flag one by one.
        SetDefaults(kind);
    }
    // The new file is marked changed so it can be saved at once, and switching away from it asks
    // first.
    SetChangedFlag(true);
}

void ToolEditorFrame::OnSave() {
    if (mCurrentFile.Length() == 0)
        return;
    String message("");
    // A failed CheckFile blocks the write and shows its message; the changed flag stays set.
    if (!CheckFile(message)) {
        Inform(message, CheckCaption());
        return;
    }
    if (!WriteFile(mCurrentKind, mCurrentFile)) {
        // A failed write keeps the changes flagged, so closing still asks before they are lost.
        Inform(Formatted(kCouldNotWriteFormat, mCurrentFile), CheckCaption());
        return;
    }
    SetChangedFlag(false);
}

void ToolEditorFrame::OnDelete(int32_t kind) {
    const FileKind& k = mKinds[kind];
    if (!Confirm(k.deleteMessage, k.deleteCaption))
        return;
    // The file deleted is the one the controls show, never another highlighted entry.
    const int row =
        kind == mCurrentKind && mCurrentFile.Length() > 0 ? FindRowNoCase(k.list, mCurrentFile) : -1;
    // Another kind than the current one, or a name not in the list, gives row -1 and no path,
    // which leads to the cannot-delete message. So does an entry made by New but never saved,
    // since no regular file exists for it.
    const auto path =
        row >= 0 ? qvplatform::ResolvePath(JoinPath(mDirectory, mCurrentFile).Text()) : std::nullopt;
    std::error_code ec;
    // Only a regular file is removed. Errors go into ec, so filesystem failures show the message
    // instead of throwing.
    if (!path || !std::filesystem::is_regular_file(*path, ec) || !std::filesystem::remove(*path, ec)) {
        Inform(ToolMessage(k.cannotDeleteMessage), k.cannotDeleteCaption);
        return;
    }
    {
        // Removing the highlighted entry moves the selection; that is no switch by the user.
        const QSignalBlocker quiet(k.list);
        delete k.list->takeItem(row);
    }
    // The deleted file's controls are cleared before another file is opened.
    ClearCurrent();
    // The entry above the removed one opens: deleting row 2 opens row 1, and deleting row 0 opens
    // the new row 0.
    if (k.list->count() > 0)
        OpenFile(kind, ToEngineString(k.list->item(std::max(row - 1, 0))->text()));
    else
        ShowHighlight();
    // OpenFile already clears the flag on success; this line covers an empty list or a failed
    // read.
    SetChangedFlag(false);
}

bool ToolEditorFrame::OpenFile(int32_t kind, const String& name) {
    // On a failed read, the current file and the changed flag stay as they were, and the highlight
    // goes back to the current file.
    if (!ReadFile(kind, name)) {
        Inform(Formatted(kCouldNotReadFormat, name), CheckCaption());
        ShowHighlight();
        return false;
    }
    mCurrentFile = name;
    mCurrentKind = kind;
    ShowHighlight();
    SetChangedFlag(false);
    return true;
}

void ToolEditorFrame::ClearCurrent() {
    // mCurrentKind is left as it is; the empty name alone marks that nothing is current.
    mCurrentFile = "";
    {
        const Filling filling(*this);
        ClearFields();
    }
    // With no current file, every Save button turns off.
    UpdateSaveButtons();
}

void ToolEditorFrame::ShowHighlight() {
    for (std::size_t k = 0; k < mKinds.size(); ++k) {
        QListWidget* list = mKinds[k].list;
        // Lists of the other kinds get row -1, which clears their highlight.
        const bool current = static_cast<int32_t>(k) == mCurrentKind && mCurrentFile.Length() > 0;
        SelectListRow(list, current ? FindRowNoCase(list, mCurrentFile) : -1);
    }
}

void ToolEditorFrame::UpdateSaveButtons() {
    for (std::size_t k = 0; k < mKinds.size(); ++k) {
        mKinds[k].saveButton->setEnabled(mChanged && mCurrentFile.Length() > 0 &&
                                         static_cast<int32_t>(k) == mCurrentKind);
    }
}

bool ToolEditorFrame::ConfirmClose() {
    // Closing asks only when there are unsaved changes.
    return !mChanged || Confirm(mQuitMessage, mQuitCaption);
}

void ToolEditorFrame::reject() {
    // Escape and the Close buttons both reach this point; done(0) ends the dialog as rejected.
    if (ConfirmClose())
        done(0);
}

void ToolEditorFrame::closeEvent(QCloseEvent* event) {
    if (ConfirmClose()) {
        event->accept();
        done(0);
    } else {
        // Ignoring the event keeps the window open with its edits.
        event->ignore();
    }
}

NewFileNameDialog::NewFileNameDialog(QWidget* parent, int32_t templateId, const char* title)
    : QDialog(parent) {
    setObjectName(ControlName(templateId));
    setWindowTitle(QString::fromLatin1(title));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Filename")));
    // The name field has the same 127-character, no-quote, no-line-break limits as the other text
    // fields.
    mName = MakeTextEdit(1207);
    layout->addWidget(mName);
    auto* buttons = new QHBoxLayout;
    auto* ok = Named(new QPushButton(QStringLiteral("OK")), 1);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel")), 2);
    // OK is the default button, so Enter in the name field goes through accept.
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    OnClicked(ok, this, [this] { accept(); });
    OnClicked(cancel, this, [this] { reject(); });
}

String NewFileNameDialog::FileName() const {
    String name;
    GetWindowTextString(mName, name);
    return name;
}

void NewFileNameDialog::AddTypeList(const std::vector<const char*>& labels) {
    mTypeList = MakeDropDownList(1302);
    for (const char* label : labels)
        mTypeList->addItem(QString::fromLatin1(label));
    // Labels are sorted, so index 0 is the alphabetically first label, not the first one passed.
    mTypeList->model()->sort(0);
    mTypeList->setCurrentIndex(0);
    auto* box = static_cast<QVBoxLayout*>(layout());
    // Positions 2 and 3 put Type and its list after the Filename label and field and before the
    // button row. This depends on the layout built in the constructor.
    box->insertWidget(2, new QLabel(QStringLiteral("Type")));
    box->insertWidget(3, mTypeList);
}

void NewFileNameDialog::accept() {
    const String name = FileName();
    // An empty name keeps the dialog open without a message.
    if (name.Length() == 0)
        return;
    // A name that is not a bare file name is refused with kBadFileNameText under the dialog's
    // title.
    if (!IsBareFileName(name.Text())) {
        MessageBoxRequest request;
        request.caption = windowTitle().toLatin1().constData();
        request.text = kBadFileNameText;
        ShowMessageBox(request);
        return;
    }
    QDialog::accept();
}

QLineEdit* MakeTextEdit(int32_t id, bool readOnly) {
    auto* edit = Named(new QLineEdit, id);
    // A field takes at most 127 characters, and the validator rejects double quotes, carriage
    // returns and line feeds.
    edit->setMaxLength(127);
    edit->setReadOnly(readOnly);
    static const QRegularExpression kOneToken(QStringLiteral("[^\"\\r\\n]*"));
    edit->setValidator(new QRegularExpressionValidator(kOneToken, edit));
    if (readOnly)
        edit->setMinimumWidth(edit->sizeHint().width());
    return edit;
}

QComboBox* MakeDropDownList(int32_t id) {
    auto* list = Named(new QComboBox, id);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return list;
}

void SpinEdit::SetText(const String& text) const {
    SetEditText(edit, text);
    bool number = false;
    const int value = ToQString(text).toInt(&number);
    // The spin box moves only for integer text, with its signals blocked so its handler does not
    // rewrite the field. The field keeps the text as given: "007" stays "007" while the spin shows
    // 7, and a value past the range stays in the field while the spin clamps.
    if (number) {
        const QSignalBlocker quiet(spin);
        spin->setValue(value);
    }
}

String SpinEdit::Text() const {
    return EditText(edit);
}

SpinEdit MakeSpinEdit(int32_t editId, int32_t spinId, int32_t low, int32_t high) {
    SpinEdit pair;
    pair.edit = Named(new QLineEdit, editId);
    // The user changes the field only through the spin box, and every value change is copied into
    // it.
    pair.edit->setReadOnly(true);
    pair.spin = Named(new QSpinBox, spinId);
    pair.spin->setRange(low, high);
    // The spin box shows plain digits, such as 1000 rather than 1,000.
    pair.spin->setGroupSeparatorShown(false);
    QLineEdit* edit = pair.edit;
    QObject::connect(pair.spin, &QSpinBox::valueChanged, edit,
                     [edit](int value) { edit->setText(QString::number(value)); });
    return pair;
}

String EditText(const QLineEdit* edit) {
    String text;
    GetWindowTextString(edit, text);
    return text;
}

void SetEditText(QLineEdit* edit, const String& text) {
    edit->setText(ToQString(text));
}

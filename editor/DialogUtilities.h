#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include "foundation/String.h"

class Colour;
class QAbstractButton;
class QListWidget;
class QPushButton;

// The small services every dialog, page and tool editor uses: control texts and check boxes,
// list selection, the file and colour choosers (through the installed EditorServices), rounding,
// and the control groups with which a page shows one of several panes. How programmatic changes
// notify is in NotificationPolicy.h.

// Every control a dialog or page numbers is named "c<id>", so tests and maintainers find it by
// its id.
QString ControlName(int32_t id);
template <class Control = QWidget>
Control* FindControl(const QWidget* parent, int32_t id) {
    return parent->findChild<Control*>(ControlName(id));
}
// Names the control by its id and returns it, for building dialogs in one expression.
template <class Control>
Control* Named(Control* control, int32_t id) {
    control->setObjectName(ControlName(id));
    return control;
}

// The longest text GetWindowTextString reads, as its buffer of 255 bytes holds.
constexpr uint32_t kWindowTextLimit = 254;

// The control's text (an edit's contents, a button's or label's caption, an editable combo box's
// edit, otherwise the window title), at most kWindowTextLimit characters. Always true.
bool GetWindowTextString(const QWidget* window, String& text);
bool IsButtonChecked(const QAbstractButton* button);
// Sets the check without notifying, as a check set by code never counts as a click.
void SetButtonChecked(QAbstractButton* button, bool checked);
// Finds the first entry with exactly that text, letter case aside, and selects it (adding it to
// the selection of a multiple-selection list) without notifying. The entry's index, or -1.
int32_t SelectListString(QListWidget* list, const String& text);
// The same for the first entry that begins with the text, as a list box's string search finds it.
int32_t SelectListPrefix(QListWidget* list, const String& text);

// The open dialog over files with one of the extensions (at most 255 characters each): the type
// list "(.ext1,.ext2)" with the patterns "*.ext1;*.ext2". True with the full path in path; false
// (path unchanged) when cancelled.
bool BrowseForFile(QWidget* owner, const std::vector<String>& extensions, const String& initialDirectory,
                   String& path);
// The colour chooser starting at the colour (each channel times 255, cut to an integer) with the
// custom colours: that colour, then 15 times white. True with the chosen colour, each channel
// times 1/255, alpha 1; false (colour unchanged) when cancelled.
bool ChooseColour(QWidget* owner, Colour& colour);
// To the nearest integer, halves to even.
int32_t RoundToInt(float value);

// One pane of a page: controls built from its template when first shown, placed at the page's
// reference control, hidden and shown as a group.
struct ControlGroup {
    QString name;
    // Builds the pane's controls, in template order, into the empty pane widget; each numbered
    // control named by ControlName.
    std::function<void(QWidget* pane)> buildTemplate;
    // Runs once the controls exist, as a dialog's initialisation; its result is
    // CreateTemplateControls' result.
    std::function<bool(QWidget* page)> procedure;
    // 0: the pane has no controls.
    int32_t templateId = 0;
    // The page's control whose place the pane takes.
    int32_t referenceControlId = 0;

    QWidget* pane = nullptr;
    std::vector<QWidget*> controls;
    // Texts put away while the group is hidden; none for edits and for labels that keep theirs.
    std::vector<std::optional<QString>> savedTexts;
    bool created = false;
};

// Lets a layout make the button narrower than the style's smallest push button, down to its
// caption in the style's frame and margins: three buttons side by side fit a page of the Editor
// Window.
void AllowNarrowButton(QPushButton* button);

// A label whose text stays while its group is hidden (it shows a value rather than a caption).
void SetKeepsTextWhenHidden(QWidget* label, bool keeps);

// Builds the group's controls on the page at the reference control's place and runs the
// group's procedure; its result, or false without a procedure.
bool CreateTemplateControls(QWidget* page, ControlGroup& group);
// Hides the group (disabled; captions put away and emptied, edits and value labels keep their
// texts) or shows it (captions back, enabled). Builds it first when needed; a group without a
// template does nothing.
void ShowControlGroup(bool show, QWidget* page, ControlGroup& group);

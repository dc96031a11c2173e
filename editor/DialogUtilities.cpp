/*
 * Reads and writes the texts, checks and list selections of Qt controls, and manages control
 * groups: panes that a page builds on first use and then hides and shows. One type dispatch
 * supplies control texts to GetWindowTextString. BrowseForFile and ChooseColour go to the file and
 * colour services in Services() and fail when those are missing. A ControlGroup is built by
 * CreateTemplateControls on the first ShowControlGroup call, which records the pane's direct
 * children. Later ShowControlGroup calls hide or show those children and park or restore their
 * captions in savedTexts, index for index.
 */
#include "editor/DialogUtilities.h"

#include <array>
#include <cmath>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>

#include "editor/EditorServices.h"
#include "editor/UiText.h"
#include "foundation/Colour.h"

namespace {

// Dynamic property name shared by SetKeepsTextWhenHidden and KeepsText; an unset property reads as
// false.
constexpr const char* kKeepsText = "keepsTextWhenHidden";
constexpr uint32_t kExtensionLimit = 255;

// Derived types are tried before the fallback. A combo box that is not editable returns an empty
// string rather than its shown item, and any widget not listed returns its window title.
QString WindowText(const QWidget* window) {
    if (const auto* edit = dynamic_cast<const QLineEdit*>(window))
        return edit->text();
    if (const auto* edit = dynamic_cast<const QPlainTextEdit*>(window))
        return edit->toPlainText();
    if (const auto* edit = dynamic_cast<const QTextEdit*>(window))
        return edit->toPlainText();
    if (const auto* spin = dynamic_cast<const QAbstractSpinBox*>(window))
        return spin->text();
    if (const auto* combo = dynamic_cast<const QComboBox*>(window))
        return combo->isEditable() ? combo->currentText() : QString();
    if (const auto* button = dynamic_cast<const QAbstractButton*>(window))
        return button->text();
    if (const auto* label = dynamic_cast<const QLabel*>(window))
        return label->text();
    if (const auto* group = dynamic_cast<const QGroupBox*>(window))
        return group->title();
    return window->windowTitle();
}

// Edits keep what the user typed while hidden; so do labels marked as showing a value.
bool KeepsText(const QWidget* control) {
    // These hold user input, so hiding a group never empties them; a list widget counts too,
    // though it has no caption.
    if (dynamic_cast<const QLineEdit*>(control) || dynamic_cast<const QPlainTextEdit*>(control) ||
        dynamic_cast<const QTextEdit*>(control) || dynamic_cast<const QAbstractSpinBox*>(control) ||
        dynamic_cast<const QComboBox*>(control) || dynamic_cast<const QListWidget*>(control))
        return true;
    if (dynamic_cast<const QLabel*>(control))
        return control->property(kKeepsText).toBool();
    return false;
}

// Returns the caption and leaves the control showing nothing. Every other kind gives nullopt,
// which ShowControlGroup stores as nothing to restore.
std::optional<QString> TakeCaption(QWidget* control) {
    if (auto* button = dynamic_cast<QAbstractButton*>(control)) {
        QString text = button->text();
        button->setText(QString());
        return text;
    }
    if (auto* label = dynamic_cast<QLabel*>(control)) {
        QString text = label->text();
        label->setText(QString());
        return text;
    }
    if (auto* group = dynamic_cast<QGroupBox*>(control)) {
        QString text = group->title();
        group->setTitle(QString());
        return text;
    }
    return std::nullopt;
}

// Covers the same three kinds as TakeCaption; any other widget is left as it is.
void PutCaptionBack(QWidget* control, const QString& text) {
    if (auto* button = dynamic_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* label = dynamic_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* group = dynamic_cast<QGroupBox*>(control))
        group->setTitle(text);
}

// The pane takes the reference control's place: the next slot of its layout, or its corner.
void PlacePane(QWidget* page, QWidget* reference, QWidget* pane) {
    // With no reference control the pane sits on the page itself. In a box layout it goes into the
    // slot after the reference. In a grid it takes the reference's own cell and span, on top of
    // it. In any other case, such as a parent with no layout, it is moved to the reference's
    // position.
    QWidget* parent = reference != nullptr ? reference->parentWidget() : page;
    pane->setParent(parent);
    QLayout* layout = parent->layout();
    if (reference != nullptr && layout != nullptr) {
        const int index = layout->indexOf(reference);
        if (auto* box = dynamic_cast<QBoxLayout*>(layout); box != nullptr && index >= 0) {
            box->insertWidget(index + 1, pane);
            return;
        }
        if (auto* grid = dynamic_cast<QGridLayout*>(layout); grid != nullptr && index >= 0) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            grid->addWidget(pane, row, column, rowSpan, columnSpan);
            return;
        }
    }
    if (reference != nullptr)
        pane->move(reference->pos());
}

} // namespace

// For example, id 1414 gives "c1414"; FindControl searches the whole subtree for that object name.
QString ControlName(int32_t id) {
    return QStringLiteral("c%1").arg(id);
}

bool GetWindowTextString(const QWidget* window, String& text) {
    // The text is cut in Qt characters before conversion, so a 300-character edit yields its first
    // 254.
    text = ToEngineString(WindowText(window).left(kWindowTextLimit));
    return true;
}

bool IsButtonChecked(const QAbstractButton* button) {
    return button->isChecked();
}

void SetButtonChecked(QAbstractButton* button, bool checked) {
    // Blocks all the button's signals until the scope ends, so toggled is not emitted for this
    // change.
    const QSignalBlocker quiet(button);
    button->setChecked(checked);
}

namespace {

// Selects the first entry whose text the test accepts, quietly; its index, or -1.
template <class Matches>
int32_t SelectFirstListEntry(QListWidget* list, Matches matches) {
    // Scans linearly from row 0, so of several matches the lowest row wins. Only that row is
    // selected, and rows already selected stay selected.
    for (int row = 0; row < list->count(); ++row) {
        if (!matches(list->item(row)->text()))
            continue;
        const QSignalBlocker quiet(list);
        list->item(row)->setSelected(true);
        return row;
    }
    return -1;
}

} // namespace

int32_t SelectListString(QListWidget* list, const String& text) {
    const QString wanted = ToQString(text);
    // Matches the whole text, ignoring letter case: "door" finds "Door" but not "Doors".
    return SelectFirstListEntry(
        list, [&wanted](const QString& entry) { return entry.compare(wanted, Qt::CaseInsensitive) == 0; });
}

int32_t SelectListPrefix(QListWidget* list, const String& text) {
    const QString wanted = ToQString(text);
    // Matches a prefix, ignoring letter case: "do" finds both "Door" and "Doors" and selects
    // whichever comes first.
    return SelectFirstListEntry(
        list, [&wanted](const QString& entry) { return entry.startsWith(wanted, Qt::CaseInsensitive); });
}

bool BrowseForFile(QWidget* owner, const std::vector<String>& extensions, const String& initialDirectory,
                   String& path) {
    // Returns false, with path untouched, when there is no file service or no extension to filter
    // on.
    if (Services().files == nullptr || extensions.empty())
        return false;
    FileFilter filter;
    filter.description = "(";
    // For {"bmp", "tga"} this builds the description "(.bmp,.tga)" and the patterns "*.bmp" and
    // "*.tga", all in one filter.
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        const String extension = extensions[i].Left(kExtensionLimit);
        filter.description += i == 0 ? "." : ",.";
        filter.description += extension;
        String pattern("*.");
        pattern += extension;
        filter.patterns.push_back(pattern);
    }
    filter.description += ")";
    FileChooserRequest request;
    request.owner = owner;
    request.initialDirectory = initialDirectory;
    request.filters.push_back(filter);
    return Services().files->ChooseOpenFile(request, path);
}

bool ChooseColour(QWidget* owner, Colour& colour) {
    // Returns false without a colour service, leaving the colour as it was.
    if (Services().colours == nullptr)
        return false;
    // Each channel times 255, cut toward zero.
    RgbColour chosen{static_cast<int32_t>(colour.r * 255.0f), static_cast<int32_t>(colour.g * 255.0f),
                     static_cast<int32_t>(colour.b * 255.0f)};
    // The chooser gets 16 custom slots: the starting colour first, the rest white. A channel of
    // 0.5 starts as 127, because the cast truncates 127.5.
    std::array<RgbColour, 16> custom;
    custom.fill(RgbColour{255, 255, 255});
    custom[0] = chosen;
    if (!Services().colours->ChooseColour(owner, chosen, custom))
        return false;
    // This is 1/255 as a float, so 255 maps back to about 1.0 and 127 to about 0.498. Alpha is
    // always reset to 1.
    constexpr float kScale = 0.003921569f;
    colour = Colour(static_cast<float>(chosen.red) * kScale, static_cast<float>(chosen.green) * kScale,
                    static_cast<float>(chosen.blue) * kScale, 1.0f);
    return true;
}

int32_t RoundToInt(float value) {
    // nearbyint follows the current floating-point rounding mode; in the default mode 2.5 gives 2
    // and 3.5 gives 4.
    return static_cast<int32_t>(std::nearbyint(value));
}

// The option is filled as the style would fill it for this button, including the default-button
// feature, so the measured frame includes any extra the style draws around a default button.
void AllowNarrowButton(QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (button->autoDefault() || button->isDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    // The style's smallest width applies to what it is given: measure the frame and margins
    // around a caption far wider than that, and put them around the real one.
    constexpr int kWide = 1000;
    // Mnemonic ampersands are not counted in the caption's width.
    const QSize caption = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    // Example: with a caption 40 wide, the content passed is 1040 wide. If the style answers 1060,
    // that leaves 20 for frame and margins, and the minimum width becomes 60.
    const int around =
        button->style()
            ->sizeFromContents(QStyle::CT_PushButton, &option, caption + QSize(kWide, 0), button)
            .width() -
        kWide - caption.width();
    button->setMinimumWidth(caption.width() + around);
}

void SetKeepsTextWhenHidden(QWidget* label, bool keeps) {
    label->setProperty(kKeepsText, keeps);
}

bool CreateTemplateControls(QWidget* page, ControlGroup& group) {
    QWidget* reference = FindControl(page, group.referenceControlId);
    auto* pane = new QWidget(page);
    pane->setObjectName(group.name);
    if (group.buildTemplate)
        group.buildTemplate(pane);
    PlacePane(page, reference, pane);
    group.pane = pane;
    // Only direct children of the pane are recorded, in creation order. Controls nested inside
    // inner widgets are not hidden one by one but go with the pane.
    const QList<QWidget*> children = pane->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    group.controls.assign(children.begin(), children.end());
    // One empty saved-text slot per control, kept index-aligned with controls.
    group.savedTexts.assign(group.controls.size(), std::nullopt);
    // Marked built before the procedure runs, so a ShowControlGroup called from inside it does not
    // build a second pane.
    group.created = true;
    // The procedure's result is passed through; ShowControlGroup ignores it.
    return group.procedure ? group.procedure(page) : false;
}

void ShowControlGroup(bool show, QWidget* page, ControlGroup& group) {
    // Groups without a template are never built or shown.
    if (group.templateId == 0)
        return;
    // The group is built on the first call even when that call hides it.
    if (!group.created)
        CreateTemplateControls(page, group);
    for (std::size_t i = 0; i < group.controls.size(); ++i) {
        QWidget* control = group.controls[i];
        if (!show) {
            control->hide();
            control->setEnabled(false);
            // A second hide must not put away the emptied caption over the saved one.
            if (!KeepsText(control) && !group.savedTexts[i])
                group.savedTexts[i] = TakeCaption(control);
        } else {
            // A control whose caption was never taken has nothing to restore and keeps its current
            // text.
            if (group.savedTexts[i]) {
                PutCaptionBack(control, *group.savedTexts[i]);
                group.savedTexts[i].reset();
            }
            control->show();
            control->setEnabled(true);
        }
    }
    // The pane itself is shown or hidden last, after every control's state has been set.
    group.pane->setVisible(show);
}

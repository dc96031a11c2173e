#include "tests/editor/support/ControlFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSpinBox>
#include <QStyleOptionToolButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include "tests/editor/support/DialogWatch.h"

namespace {

// A width far above any minimum a style sets, so that what sizeFromContents adds to it is the
// frame and margins alone.
constexpr int kWide = 1000;

struct Need {
    QString text;
    QSize size;
};

// The text as the control draws it: without the ampersand that marks a mnemonic.
QSize TextSize(const QWidget& control, const QString& text) {
    return control.fontMetrics().size(Qt::TextShowMnemonic, text);
}

// What the style puts around a text of that size in a control of that type.
QSize AroundText(const QWidget& control, QStyle::ContentsType type, const QStyleOption& option, QSize text) {
    const QSize wide = control.style()->sizeFromContents(
        type, &option, QSize(text.width() + kWide, text.height()), &control);
    return {wide.width() - kWide, wide.height()};
}

std::optional<Need> PushButtonNeed(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    if (button.isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button.autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button.menu() != nullptr)
        option.features |= QStyleOptionButton::HasMenu;
    QSize text = TextSize(button, button.text());
    if (!button.icon().isNull())
        text = QSize(text.width() + button.iconSize().width() + 4,
                     std::max(text.height(), button.iconSize().height()));
    return Need{button.text(), AroundText(button, QStyle::CT_PushButton, option, text)};
}

std::optional<Need> ToolButtonNeed(const QToolButton& button) {
    QStyleOptionToolButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.toolButtonStyle = Qt::ToolButtonTextOnly;
    option.subControls = QStyle::SC_ToolButton;
    if (button.menu() != nullptr || button.popupMode() == QToolButton::MenuButtonPopup)
        option.features |= QStyleOptionToolButton::Menu;
    const QSize text = TextSize(button, button.text());
    return Need{button.text(), AroundText(button, QStyle::CT_ToolButton, option, text)};
}

// Any entry may be the one shown: the widest is what the combo box needs.
std::optional<Need> ComboNeed(const QComboBox& combo) {
    QString widest = combo.currentText();
    const QFontMetrics metrics = combo.fontMetrics();
    for (int i = 0; i < combo.count(); ++i)
        if (metrics.boundingRect(combo.itemText(i)).width() > metrics.boundingRect(widest).width())
            widest = combo.itemText(i);
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    option.currentText = widest;
    // The entry's drawn extent, as the combo box measures its entries for its own size.
    QSize text(metrics.boundingRect(widest).width(), metrics.height());
    if (!combo.itemIcon(combo.currentIndex()).isNull())
        text.rwidth() += combo.iconSize().width() + 4;
    return Need{widest, AroundText(combo, QStyle::CT_ComboBox, option, text)};
}

std::optional<Need> LineEditNeed(const QLineEdit& edit) {
    if (edit.echoMode() != QLineEdit::Normal)
        return std::nullopt;
    // The size hint is the frame and margins around 17 x's; the text takes their place, and the
    // cursor one pixel more.
    const QSize hint = edit.sizeHint();
    const int around = hint.width() - 17 * edit.fontMetrics().horizontalAdvance(QLatin1Char('x'));
    return Need{edit.text(),
                QSize(edit.fontMetrics().horizontalAdvance(edit.text()) + around + 1, hint.height())};
}

std::optional<Need> SpinBoxNeed(const QAbstractSpinBox& spin) {
    QStyleOptionSpinBox option;
    option.initFrom(&spin);
    option.buttonSymbols = spin.buttonSymbols();
    option.frame = spin.hasFrame();
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    if (spin.buttonSymbols() != QAbstractSpinBox::NoButtons)
        option.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    // The edit inside keeps two pixels each side and one for the cursor.
    QSize text = TextSize(spin, spin.text());
    text.rwidth() += 2 * 2 + 1;
    text.setHeight(std::max(text.height(), spin.fontMetrics().height()) + 2);
    return Need{spin.text(), AroundText(spin, QStyle::CT_SpinBox, option, text)};
}

std::optional<Need> LabelNeed(const QLabel& label) {
    if (label.text().isEmpty())
        return std::nullopt;
    if (!label.wordWrap())
        return Need{label.text(), label.sizeHint()};
    // A wrapped text needs its longest word across and all its lines down.
    return Need{label.text(), QSize(label.minimumSizeHint().width(), label.heightForWidth(label.width()))};
}

std::optional<Need> GroupBoxNeed(const QGroupBox& box) {
    if (box.title().isEmpty())
        return std::nullopt;
    // The title across the top: what the box's contents need is checked on the contents.
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box.isFlat())
        option.features |= QStyleOptionFrame::Flat;
    QSize title(box.fontMetrics().horizontalAdvance(box.title() + QLatin1Char(' ')),
                box.fontMetrics().height());
    if (box.isCheckable()) {
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
        title.rwidth() += box.style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, &box) +
                          box.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, &box);
    }
    return Need{box.title(), box.style()->sizeFromContents(QStyle::CT_GroupBox, &option, title, &box)};
}

// What the control's text needs; none for a control of no checked kind or without text.
std::optional<Need> NeedOf(const QWidget& control) {
    // The edit inside a combo box or spin box shows their text; they are checked as one.
    if (qobject_cast<const QLineEdit*>(&control) != nullptr &&
        (qobject_cast<const QComboBox*>(control.parentWidget()) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(control.parentWidget()) != nullptr))
        return std::nullopt;
    // A tab bar's scroll arrows show no text: the tabs are checked instead.
    if (qobject_cast<const QTabBar*>(control.parentWidget()) != nullptr)
        return std::nullopt;
    if (const auto* button = qobject_cast<const QPushButton*>(&control))
        return button->text().isEmpty() && button->icon().isNull() ? std::nullopt : PushButtonNeed(*button);
    if (const auto* button = qobject_cast<const QToolButton*>(&control))
        return button->text().isEmpty() ? std::nullopt : ToolButtonNeed(*button);
    if (qobject_cast<const QCheckBox*>(&control) != nullptr ||
        qobject_cast<const QRadioButton*>(&control) != nullptr)
        return Need{static_cast<const QAbstractButton&>(control).text(), control.sizeHint()};
    if (const auto* combo = qobject_cast<const QComboBox*>(&control))
        return ComboNeed(*combo);
    if (const auto* edit = qobject_cast<const QLineEdit*>(&control))
        return LineEditNeed(*edit);
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&control))
        return SpinBoxNeed(*spin);
    if (const auto* label = qobject_cast<const QLabel*>(&control))
        return LabelNeed(*label);
    if (const auto* box = qobject_cast<const QGroupBox*>(&control))
        return GroupBoxNeed(*box);
    return std::nullopt;
}

std::string Describe(const QWidget& control, const QString& text) {
    QString name = control.objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(control.metaObject()->className());
    if (text.isEmpty())
        return name.toStdString();
    return (name + QStringLiteral(" \"") + text + QStringLiteral("\"")).toStdString();
}

std::string SizeText(QSize size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// The widget around the control that cuts part of it off, or null. Within a scroll area the
// contents may lie beyond its viewport: they are scrolled into sight.
const QWidget* ClippingAncestor(const QWidget& control, const QWidget& window) {
    const QRect own = control.rect();
    for (const QWidget* around = control.parentWidget(); around != nullptr; around = around->parentWidget()) {
        const QRect place(control.mapTo(around, own.topLeft()), own.size());
        if (!around->rect().contains(place))
            return around;
        if (around == &window || around->isWindow())
            break;
        if (const auto* scroll = qobject_cast<const QAbstractScrollArea*>(around->parentWidget()))
            if (scroll->viewport() == around)
                break;
    }
    return nullptr;
}

void CheckTabs(const QTabBar& bar, std::vector<std::string>& faults) {
    for (int i = 0; i < bar.count(); ++i) {
        const QRect tab = bar.tabRect(i);
        const int textWidth = TextSize(bar, bar.tabText(i)).width();
        if (!bar.rect().contains(tab) || tab.width() < textWidth)
            faults.push_back("tab " + Describe(bar, bar.tabText(i)) + " of " +
                             Describe(*bar.parentWidget(), bar.parentWidget()->windowTitle()) + ": at " +
                             std::to_string(tab.x()) + " width " + std::to_string(tab.width()) +
                             " in a bar " + std::to_string(bar.width()) + " wide, its text needs " +
                             std::to_string(textWidth));
    }
}

} // namespace

std::vector<std::string> CutOffControls(const QWidget& window) {
    std::vector<std::string> faults;
    struct Checked {
        const QWidget* control;
        QRect place;
    };
    std::vector<Checked> checked;
    int tabs = 0;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisible() || control->window() != &window)
            continue;
        if (const auto* bar = qobject_cast<const QTabBar*>(control)) {
            CheckTabs(*bar, faults);
            tabs += bar->count();
            continue;
        }
        const std::optional<Need> need = NeedOf(*control);
        if (!need)
            continue;
        const QSize size = control->size();
        if (size.width() < need->size.width() || size.height() < need->size.height())
            faults.push_back(Describe(*control, need->text) + ": " + SizeText(size) + ", needs " +
                             SizeText(need->size));
        if (const QWidget* around = ClippingAncestor(*control, window))
            faults.push_back(Describe(*control, need->text) + " at " + SizeText(size) + " is cut off by " +
                             Describe(*around, QString()) + " (" + SizeText(around->size()) + ")");
        checked.push_back({control, QRect(control->mapTo(&window, QPoint(0, 0)), size)});
    }
    // A window in which nothing was measured cannot be said to fit: it is not shown yet, or
    // the search missed its controls.
    if (checked.empty() && tabs == 0)
        faults.push_back(Describe(window, window.windowTitle()) + ": no control with a text to measure");
    // Two controls drawn over each other hide each other's text.
    for (std::size_t i = 0; i < checked.size(); ++i) {
        for (std::size_t j = i + 1; j < checked.size(); ++j) {
            const Checked& a = checked[i];
            const Checked& b = checked[j];
            if (a.control->isAncestorOf(b.control) || b.control->isAncestorOf(a.control))
                continue;
            if (a.place.intersects(b.place))
                faults.push_back(Describe(*a.control, QString()) + " overlaps " +
                                 Describe(*b.control, QString()));
        }
    }
    return faults;
}

void SettleLayouts() {
    for (int round = 0; round < 3; ++round) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

void ExpectControlsFit(const QWidget& window, const std::string& where) {
    SettleLayouts();
    for (const std::string& fault : CutOffControls(window))
        ADD_FAILURE() << where << ": " << fault;
}

int VisitModalDialogs(const std::function<void()>& open,
                      const std::vector<std::function<void(QDialog&)>>& visits) {
    // The dialogs shown while visits are left, in turn; a dialog is held by a guarded pointer
    // rather than by its address, as the next one may take the place of the last.
    std::vector<QPointer<QDialog>> shown;
    const ExpectedDialogs expected([&](QDialog& dialog) {
        if (shown.size() == visits.size())
            return false;
        shown.emplace_back(&dialog);
        return true;
    });
    std::size_t visited = 0;
    int idlePolls = 0;
    auto timer = std::make_unique<QTimer>();
    QTimer* poll = timer.get();
    QObject::connect(poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (visited == shown.size() || dialog == nullptr || dialog != shown[visited] ||
            !dialog->isVisible()) {
            if (++idlePolls == 400)
                poll->stop();
            return;
        }
        idlePolls = 0;
        const std::function<void(QDialog&)>& visit = visits[visited++];
        if (visited == visits.size())
            poll->stop();
        SettleLayouts();
        visit(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    poll->start(5);
    open();
    return static_cast<int>(visited);
}

bool VisitModalDialog(const std::function<void()>& open, const std::function<void(QDialog&)>& visit) {
    return VisitModalDialogs(open, {visit}) == 1;
}

#include "editor/EditorWindow.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

namespace {

// A page's name as a toggle button. Its hint is the text in the style's frame and margins: the
// toolkit's own hint adds a blank's width each side, which puts two names to a row where three
// fit. The rows share out what is left across the column.
class PageNameButton : public QToolButton {
public:
    PageNameButton(const QString& name, QWidget* parent) : QToolButton(parent) {
        setText(name);
        setCheckable(true);
        setToolButtonStyle(Qt::ToolButtonTextOnly);
    }

    QSize sizeHint() const override {
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const QSize name = fontMetrics().size(Qt::TextShowMnemonic, text());
        return style()->sizeFromContents(QStyle::CT_ToolButton, &option, name, this);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The shown page's name stands out in the selection colours, as a selected entry does.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        if (isChecked()) {
            option.palette.setColor(QPalette::Button, palette().color(QPalette::Highlight));
            option.palette.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
        }
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }
};

} // namespace

EditorWindow::EditorWindow(QWidget* parent)
    : QWidget(parent), mPages(new QStackedWidget(this)), mNames(new QButtonGroup(this)) {
    setObjectName("Editor Window");
    setWindowTitle("No Title");
    setFocusPolicy(Qt::TabFocus);
    // The frame a tab control draws around its pages.
    mPages->setFrameShape(QFrame::StyledPanel);
}

int EditorWindow::addTab(QWidget* frame, const QString& name) {
    const int index = static_cast<int>(mButtons.size());
    auto* button = new PageNameButton(name, this);
    button->setObjectName(QStringLiteral("Editor Window page %1").arg(index));
    mNames->addButton(button, index);
    QObject::connect(button, &QToolButton::clicked, this, [this, index] { setCurrentIndex(index); });
    mButtons.push_back(button);
    {
        const QSignalBlocker quiet(signalsBlocked() ? mPages : nullptr);
        mPages->addWidget(frame);
    }
    if (mPages->currentIndex() == index)
        button->setChecked(true);
    button->show();
    ArrangeNames();
    return index;
}

int EditorWindow::count() const {
    return static_cast<int>(mButtons.size());
}

QString EditorWindow::tabText(int index) const {
    return index >= 0 && index < count() ? TabButton(index)->text() : QString();
}

int EditorWindow::currentIndex() const {
    return mPages->currentIndex();
}

void EditorWindow::setCurrentIndex(int index) {
    if (index < 0 || index >= count())
        return;
    TabButton(index)->setChecked(true);
    const QSignalBlocker quiet(signalsBlocked() ? mPages : nullptr);
    mPages->setCurrentIndex(index);
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void EditorWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeNames();
}

void EditorWindow::ArrangeNames() {
    const int across = width() - 2 * kMargin;
    int y = kMargin;
    for (std::size_t first = 0; first < mButtons.size();) {
        // As many names as fit in the row; at least one.
        std::size_t end = first;
        int used = 0;
        int rowHeight = 0;
        while (end < mButtons.size()) {
            const QSize hint = mButtons[end]->sizeHint();
            const int more = (end > first ? kSpacing : 0) + hint.width();
            if (end > first && used + more > across)
                break;
            used += more;
            rowHeight = std::max(rowHeight, hint.height());
            ++end;
        }
        // The row fills the width: what is left is shared out among its names.
        const int names = static_cast<int>(end - first);
        const int spare = std::max(0, across - used);
        int x = kMargin;
        for (std::size_t i = first; i < end; ++i) {
            const int share = spare / names + (static_cast<int>(i - first) < spare % names ? 1 : 0);
            const int w = mButtons[i]->sizeHint().width() + share;
            mButtons[i]->setGeometry(x, y, std::min(w, across), rowHeight);
            x += w + kSpacing;
        }
        y += rowHeight + kSpacing;
        first = end;
    }
    mPages->setGeometry(0, y, width(), std::max(0, height() - y));
}

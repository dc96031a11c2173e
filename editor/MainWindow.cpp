/*
 * Builds the main window: the File, Mission, Tools and Help menus, a fixed toolbar of checkable
 * buttons, a stretching status label and a client-area widget that reports its size changes to a
 * handler. Every menu item and button gets an object name from ControlName(id), and FindAction
 * finds it again by that id; other code uses this to connect, enable and check commands. Closing
 * goes through an optional close query, and only a close that is accepted sets mClosed.
 */
#include "editor/MainWindow.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolBar>

#include "editor/DialogUtilities.h"
#include "editor/Resources.h"

namespace {

// The area between the toolbar and the status bar; its size changes reach the child windows.
class ClientAreaWidget : public QWidget {
public:
    explicit ClientAreaWidget(QWidget* parent) : QWidget(parent) {}
    // Empty until SetLayoutHandler sets it; while empty, resizes are not forwarded.
    std::function<void(int32_t, int32_t)> mLayout;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The base handling runs first, then the handler gets the new width and height.
        if (mLayout)
            mLayout(event->size().width(), event->size().height());
    }
};

// Short labels for the toolbar's buttons; the tooltips carry the full names.
const char* ButtonLabel(int32_t id) {
    switch (id) {
    case 40022:
        return "Move";
    case 40023:
        return "Rotate";
    case 40024:
        return "Scale";
    case 40026:
        return "X";
    case 40027:
        return "Y";
    case 40028:
        return "Z";
    case 40029:
        return "XZ";
    case 40058:
        return "Snap";
    case 40021:
        return "3D";
    default:
        // Any id without a short label gets an empty button text; its tooltip still names it.
        return "";
    }
}

} // namespace

// The menus and toolbar are built before the status bar and the client area, so FindAction can
// reach their actions as soon as construction ends.
MainWindow::MainWindow() {
    setWindowTitle(resources::kMainWindowTitle);
    setObjectName(resources::kMainWindowTitle);
    CreateMenu();
    CreateToolbar();
    mStatus = new QLabel("STATUS");
    mStatus->setObjectName(ControlName(kStatusBarId));
    statusBar()->addWidget(mStatus, 1);
    statusBar()->setSizeGripEnabled(false);
    setCentralWidget(new ClientAreaWidget(this));
}

// The object name carries the command id; FindAction relies on it to find the action later.
QAction* MainWindow::AddMenuItem(QMenu* menu, const char* text, int32_t id, bool enabled) {
    QAction* action = menu->addAction(text);
    action->setObjectName(ControlName(id));
    action->setEnabled(enabled);
    return action;
}

void MainWindow::CreateMenu() {
    QMenu* file = menuBar()->addMenu("&File");
    // Commands that need an open mission or a loaded map start disabled.
    AddMenuItem(file, "&New Mission", 40006, false);
    AddMenuItem(file, "&Open Mission", 40012, true);
    AddMenuItem(file, "Open &Map", 40009, true);
    file->addSeparator();
    AddMenuItem(file, "&Close", 40038, false);
    file->addSeparator();
    AddMenuItem(file, "&Save", 40019, false);
    AddMenuItem(file, "Save &As...", 40017, false);
    file->addSeparator();
    // The recent files go above this separator.
    file->addSeparator()->setObjectName(ControlName(kRecentFilesSeparatorId));
    QAction* exit = AddMenuItem(file, "E&xit", 40034, true);
    // Exit calls close(), so it passes through closeEvent and the close query just as the close
    // box does.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* mission = menuBar()->addMenu("&Mission");
    AddMenuItem(mission, "General Properties", 40005, false);
    QMenu* difficulty = mission->addMenu("Difficulty Setting");
    // The action group makes the three levels exclusive: checking one unchecks the others. Easy
    // starts checked, and all three start disabled.
    auto* difficulties = new QActionGroup(difficulty);
    const struct {
        const char* text;
        int32_t id;
    } levels[] = {{"Easy", 40014}, {"Medium", 40015}, {"Hard", 40016}};
    for (const auto& level : levels) {
        QAction* item = AddMenuItem(difficulty, level.text, level.id, false);
        item->setCheckable(true);
        item->setChecked(level.id == 40014);
        difficulties->addAction(item);
    }

    QMenu* tools = menuBar()->addMenu("&Tools");
    AddMenuItem(tools, "&Armor Editor", 40053, true);
    AddMenuItem(tools, "&Weapon Editor", 40054, true);
    AddMenuItem(tools, "&Terrorist/Hostage Editor", 40055, true);
    AddMenuItem(tools, "&Kit Editor", 40056, true);

    QMenu* help = menuBar()->addMenu("&Help");
    AddMenuItem(help, "&About", 40035, true);
}

void MainWindow::CreateToolbar() {
    QToolBar* toolbar = addToolBar("Toolbar");
    toolbar->setObjectName(ControlName(kToolbarId));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    // Translate, rotate and scale are one check group, the four planes another.
    auto* transforms = new QActionGroup(toolbar);
    auto* planes = new QActionGroup(toolbar);
    // A 0 in kToolbarCommands adds a separator; every other entry becomes a checkable button that
    // starts disabled.
    for (const int32_t id : kToolbarCommands) {
        if (id == 0) {
            toolbar->addSeparator();
            continue;
        }
        QAction* action = toolbar->addAction(ButtonLabel(id));
        action->setObjectName(ControlName(id));
        action->setToolTip(resources::LoadString(id, 128));
        action->setCheckable(true);
        action->setEnabled(false);
        // Ids 40022 to 40024 share one exclusive group and 40026 to 40029 another; 40058 and 40021
        // join neither, so each checks on its own.
        if (id >= 40022 && id <= 40024)
            transforms->addAction(action);
        else if (id >= 40026 && id <= 40029)
            planes->addAction(action);
    }
}

QAction* MainWindow::FindAction(int32_t id) const {
    // Returns the first child with that name, or null for an id that has no action.
    return findChild<QAction*>(ControlName(id));
}

void MainWindow::SetLayoutHandler(std::function<void(int32_t, int32_t)> handler) {
    // The cast holds because the constructor set a ClientAreaWidget as the central widget.
    auto* area = static_cast<ClientAreaWidget*>(centralWidget());
    area->mLayout = std::move(handler);
    // The new handler runs at once with the current size, so the layout applies without waiting
    // for a resize; an empty handler stops forwarding.
    if (area->mLayout)
        area->mLayout(area->width(), area->height());
}

void MainWindow::SetStatusText(const QString& text) {
    mStatus->setText(text);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The close box asks as Exit does: closing ends the program.
    if (mCloseQuery && !mCloseQuery()) {
        event->ignore();
        return;
    }
    mClosed = true;
    event->accept();
}

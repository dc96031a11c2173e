#pragma once

#include <cstdint>
#include <functional>

#include <QMainWindow>

class QAction;
class QLabel;

// The program's main window "Corvane: Mission Editor": the menu, the toolbar with the transform
// buttons and the 3D toggle, the status bar, and the client area that holds the Plan Window and
// the Editor Window.
class MainWindow : public QMainWindow {
public:
    static constexpr int32_t kToolbarId = 400;
    static constexpr int32_t kStatusBarId = 1;
    static constexpr int32_t kRecentFilesSeparatorId = 39899;
    // The toolbar's commands in order; 0 stands for a separator.
    static constexpr int32_t kToolbarCommands[12] = {40022, 40023, 40024, 0,     40026, 40027,
                                                     40028, 40029, 0,     40058, 0,     40021};

    MainWindow();

    // The command's menu item or toolbar button, by its id.
    QAction* FindAction(int32_t id) const;
    QWidget* ClientArea() const { return centralWidget(); }
    // Called with the client area's size whenever it changes: the child windows lay themselves
    // out.
    void SetLayoutHandler(std::function<void(int32_t width, int32_t height)> handler);
    void SetStatusText(const QString& text);
    // Asked before the window closes (its close box or Exit); false keeps it open.
    void SetCloseQuery(std::function<bool()> query) { mCloseQuery = std::move(query); }
    // The user closed the window: the main loop ends.
    bool IsClosed() const { return mClosed; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenu();
    void CreateToolbar();
    QAction* AddMenuItem(QMenu* menu, const char* text, int32_t id, bool enabled);

    QLabel* mStatus = nullptr;
    bool mClosed = false;
    std::function<bool()> mCloseQuery;
};

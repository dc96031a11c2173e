#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QStackedWidget;

// The "Editor Window": the column of nine pages right of the Plan Window. The pages' names stand
// above the shown page as rows of toggle buttons, as many to a row as the column's width takes,
// so that every name can be read and clicked at once (one row of tabs would show three names
// and scroll the rest out of sight). Each page lives in a frame of its own, in which it is made
// on its first showing.
class EditorWindow : public QWidget {
public:
    static constexpr int32_t kPageCount = 9;
    // Around the rows of names and between the names.
    static constexpr int32_t kMargin = 2;
    static constexpr int32_t kSpacing = 2;

    explicit EditorWindow(QWidget* parent);

    // Adds a page's frame and its name; the page's index.
    int addTab(QWidget* frame, const QString& name);
    int count() const;
    QString tabText(int index) const;
    // The page shown, -1 before the first is added.
    int currentIndex() const;
    // Shows the page and checks its name. The pages' currentChanged tells of the change, unless
    // the window's own signals are blocked.
    void setCurrentIndex(int index);
    // The button with the page's name, which shows the page when clicked.
    QAbstractButton* TabButton(int index) const { return mButtons.at(static_cast<std::size_t>(index)); }
    // Where the pages are shown; its currentChanged follows the page shown.
    QStackedWidget* Pages() const { return mPages; }

    // The tab's frame, in which its page lives.
    QWidget* Frame(int32_t index) const { return mFrames[static_cast<std::size_t>(index)]; }
    void SetFrame(int32_t index, QWidget* frame) { mFrames[static_cast<std::size_t>(index)] = frame; }

protected:
    // The Editor Window cannot be closed on its own.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the names in rows across the width, each row filling it, and the pages below.
    void ArrangeNames();

    QStackedWidget* mPages;
    // One name checked at a time.
    QButtonGroup* mNames;
    std::vector<QAbstractButton*> mButtons;
    std::array<QWidget*, kPageCount> mFrames{};
};

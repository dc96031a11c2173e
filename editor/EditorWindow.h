#pragma once

#include <array>
#include <cstdint>

#include <QTabWidget>

class EditorPage;

// The "Editor Window": the column of nine tabs right of the Plan Window. Each tab holds a frame
// in which its page is made on its first showing.
class EditorWindow : public QTabWidget {
public:
    static constexpr int32_t kPageCount = 9;

    explicit EditorWindow(QWidget* parent);

    // The tab's frame, in which its page lives.
    QWidget* Frame(int32_t index) const { return mFrames[static_cast<std::size_t>(index)]; }
    void SetFrame(int32_t index, QWidget* frame) { mFrames[static_cast<std::size_t>(index)] = frame; }

protected:
    // The Editor Window cannot be closed on its own.
    void closeEvent(QCloseEvent* event) override;

private:
    std::array<QWidget*, kPageCount> mFrames{};
};

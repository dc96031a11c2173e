#pragma once

#include <cstdint>

#include <QWidget>

#include "platform/window/Window.h"

class QKeyEvent;

// Where the Plan Window's mouse and keys go: the editor widget, which passes them to the plan
// map.
class PlanWindowInput {
public:
    enum class Button { Left, Right };

    virtual ~PlanWindowInput() = default;
    virtual void OnPlanMouseMove(int32_t x, int32_t y) = 0;
    virtual void OnPlanButtonDown(Button button, int32_t x, int32_t y) = 0;
    virtual void OnPlanButtonUp(Button button, int32_t x, int32_t y) = 0;
    // True when the key was taken.
    virtual bool OnPlanKeyDown(const QKeyEvent& event) = 0;
    virtual bool OnPlanKeyUp(const QKeyEvent& event) = 0;
};

// The "Plan Window": a fixed 640 x 480 view in which the renderer presents its frames. To the
// renderer it is the window it draws into; the stand-in's desktop holds this window alone, so
// its client area sits at the desktop's origin and the presented image is the desktop's corner,
// which the window paints without a copy.
class PlanWindow : public QWidget, public qvplatform::Window {
public:
    static constexpr int32_t kWidth = 640;
    static constexpr int32_t kHeight = 480;

    explicit PlanWindow(QWidget* parent);

    void SetInput(PlanWindowInput* input) { mInput = input; }

    qvplatform::Rect AdjustForFrame(const qvplatform::Rect& client) const override { return client; }
    // The Plan Window keeps its size whatever the renderer asks.
    void Resize(int32_t, int32_t) override {}
    void SetNotTopMost() override {}
    qvplatform::Point ClientOriginOnScreen() const override { return {}; }
    qvplatform::Rect WindowRect() const override { return {0, 0, kWidth, kHeight}; }
    bool HasMenu() const override { return false; }
    void BeginPaint() override {}
    void EndPaint() override {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    PlanWindowInput* mInput = nullptr;
};

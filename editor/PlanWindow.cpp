/*
 * Makes the Plan Window the renderer's target. Paint, move and resize events go to the global
 * renderer first, and the widget handles them itself only when the renderer leaves them. An
 * unhandled paint copies the Direct3D renderer's locked front buffer into the widget, or fills it
 * black when that cannot be done. Mouse and key events go to the PlanWindowInput given by
 * SetInput, in widget coordinates, and keys it does not take fall back to QWidget. A click on the
 * window when it lacks focus only gives it focus.
 */
#include "editor/PlanWindow.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "direct3d/Direct3DRenderer.h"
#include "direct3d/DirectDrawSurface.h"

namespace {

// The presented frame: the renderer's front buffer, wrapped where its format allows.
void PaintPresentedImage(QPainter& painter, int32_t width, int32_t height) {
    // Only a Direct3DRenderer has a front buffer to show; any other renderer, or none, leaves the
    // window black.
    auto* renderer = dynamic_cast<Direct3DRenderer*>(gRenderer);
    DirectDrawSurface* front = renderer != nullptr ? renderer->GetFrontBuffer() : nullptr;
    void* bits = nullptr;
    SurfaceDescription description;
    // When the lock fails or yields no bits nothing is locked, so this path returns without
    // Unlock.
    if (front == nullptr || !front->Lock(&bits, description) || bits == nullptr) {
        painter.fillRect(0, 0, width, height, Qt::black);
        return;
    }
    const DDSURFACEDESC2& desc = description.mDesc;
    const DDPIXELFORMAT& format = desc.ddpfPixelFormat;
    QImage::Format imageFormat = QImage::Format_Invalid;
    // The two 16-bit layouts differ in the green mask: 0x07E0 is six green bits (5-6-5), 0x03E0 is
    // five (5-5-5). Any other depth, such as 8 or 24 bits, gets no image format and is painted
    // black.
    if (format.dwRGBBitCount == 16 && format.dwGBitMask == 0x07E0)
        imageFormat = QImage::Format_RGB16;
    else if (format.dwRGBBitCount == 16 && format.dwGBitMask == 0x03E0)
        imageFormat = QImage::Format_RGB555;
    else if (format.dwRGBBitCount == 32)
        imageFormat = QImage::Format_RGB32;
    if (imageFormat == QImage::Format_Invalid) {
        painter.fillRect(0, 0, width, height, Qt::black);
    } else {
        // The image wraps the locked memory without copying it, with lPitch as bytes per line so
        // row padding is skipped. It is destroyed at the end of this block, before the Unlock
        // below.
        const QImage image(static_cast<const uchar*>(bits), static_cast<int>(desc.dwWidth),
                           static_cast<int>(desc.dwHeight), static_cast<qsizetype>(desc.lPitch), imageFormat);
        // The fill comes first so that any part of the widget the surface does not cover stays
        // black.
        painter.fillRect(0, 0, width, height, Qt::black);
        painter.drawImage(QPoint(0, 0), image, QRect(0, 0, width, height));
    }
    front->Unlock();
}

// Every message goes to the renderer first; true when it must go no further.
bool OfferToRenderer(PlanWindow* window, qvplatform::WindowMessage message) {
    if (gRenderer == nullptr)
        return false;
    bool consumed = false;
    intptr_t result = 0;
    // The renderer reports through consumed; the result value is not used here.
    gRenderer->HandleWindowMessage(consumed, result, window, message, {});
    return consumed;
}

// Every button that is not the right one maps to Left, so callers pass only left or right presses.
PlanWindowInput::Button ButtonOf(const QMouseEvent& event) {
    return event.button() == Qt::RightButton ? PlanWindowInput::Button::Right : PlanWindowInput::Button::Left;
}

} // namespace

// The fixed 640 x 480 size matches WindowRect and the empty Resize, so Qt and the renderer agree
// on the size. The opaque-paint attribute holds because every paint covers all pixels. Mouse
// tracking reports moves with no button held.
PlanWindow::PlanWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("Plan Window");
    setWindowTitle("No Title");
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // Focus comes from a click, which is then eaten (mousePressEvent).
    setFocusPolicy(Qt::TabFocus);
}

void PlanWindow::paintEvent(QPaintEvent*) {
    // The renderer presents its last frame again before the window shows it.
    if (OfferToRenderer(this, qvplatform::WindowMessage::Paint))
        return;
    QPainter painter(this);
    PaintPresentedImage(painter, width(), height());
}

void PlanWindow::moveEvent(QMoveEvent* event) {
    if (!OfferToRenderer(this, qvplatform::WindowMessage::Move))
        QWidget::moveEvent(event);
}

void PlanWindow::resizeEvent(QResizeEvent* event) {
    if (!OfferToRenderer(this, qvplatform::WindowMessage::Size))
        QWidget::resizeEvent(event);
}

void PlanWindow::mouseMoveEvent(QMouseEvent* event) {
    if (mInput != nullptr)
        mInput->OnPlanMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
}

void PlanWindow::mousePressEvent(QMouseEvent* event) {
    // A click on the window without the focus only gives it the focus: the plan map never sees
    // the click that activated it.
    if (!hasFocus()) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    // Presses of any other button, such as the middle one, are dropped.
    if (mInput != nullptr && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        mInput->OnPlanButtonDown(ButtonOf(*event), event->position().toPoint().x(),
                                 event->position().toPoint().y());
}

void PlanWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (mInput != nullptr && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        mInput->OnPlanButtonUp(ButtonOf(*event), event->position().toPoint().x(),
                               event->position().toPoint().y());
}

void PlanWindow::keyPressEvent(QKeyEvent* event) {
    // A key the input does not take, or any key when no input is set, goes to QWidget's default
    // handling, which ignores it so the parent gets it.
    if (mInput == nullptr || !mInput->OnPlanKeyDown(*event))
        QWidget::keyPressEvent(event);
}

void PlanWindow::keyReleaseEvent(QKeyEvent* event) {
    if (mInput == nullptr || !mInput->OnPlanKeyUp(*event))
        QWidget::keyReleaseEvent(event);
}

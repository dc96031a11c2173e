// The baseline of ProgramStartBench: the least a toolkit program does to show a frame as the
// editor shows it. A top-level window of the editor's size with a 640 x 480 child that paints a
// 16-bit image, as the Plan Window paints the renderer's frame; after the child's first paint, a
// round trip to the display, "first frame presented" on standard output, and the window closes.
#include <cstdio>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class FrameWindow : public QWidget {
public:
    explicit FrameWindow(QWidget* parent) : QWidget(parent), mFrame(640, 480, QImage::Format_RGB16) {
        setFixedSize(640, 480);
        setAttribute(Qt::WA_OpaquePaintEvent);
        mFrame.fill(Qt::black);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), mFrame);
        if (mPainted)
            return;
        mPainted = true;
        // Queued: the flush of the window's image to the display comes first.
        QTimer::singleShot(0, this, [this] {
            QGuiApplication::sync();
            std::fputs("first frame presented\n", stdout);
            std::fflush(stdout);
            window()->close();
        });
    }

private:
    QImage mFrame;
    bool mPainted = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("Minimal window");
    window.resize(870, 640);
    auto* frame = new FrameWindow(&window);
    frame->move(4, 40);
    window.show();
    return application.exec();
}

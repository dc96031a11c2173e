#include "tests/editor/support/DialogWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

struct Expectation {
    int id = 0;
    ExpectedDialogs::Claim claim;
    // A single dialog, expected only within the test that asked for it.
    bool once = false;
    const testing::TestInfo* test = nullptr;
};

class DialogWatch : public QObject {
public:
    int Add(ExpectedDialogs::Claim claim, bool once) {
        mExpected.push_back(
            {++mLastId, std::move(claim), once, testing::UnitTest::GetInstance()->current_test_info()});
        return mLastId;
    }
    void Remove(int id) {
        std::erase_if(mExpected, [id](const Expectation& e) { return e.id == id; });
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // The toolkit's own show event, sent as the window is about to be shown, not the one the
        // window system may send later.
        if (event->type() == QEvent::Show && !event->spontaneous())
            if (auto* dialog = qobject_cast<QDialog*>(object);
                dialog != nullptr && dialog->isWindow() && dialog->windowModality() != Qt::NonModal)
                Shown(*dialog);
        return false;
    }

private:
    void Shown(QDialog& dialog) {
        if (Claimed(dialog))
            return;
        ADD_FAILURE() << "a dialog no test expects was shown and is rejected: " << DescribeDialog(dialog);
        // Once its own loop runs; an answer already on its way may have closed it by then.
        QMetaObject::invokeMethod(
            &dialog,
            [shown = QPointer<QDialog>(&dialog)] {
                if (shown != nullptr && shown->isVisible())
                    shown->reject();
            },
            Qt::QueuedConnection);
    }

    // The innermost lasting expectation first, then the single ones in the order they came.
    bool Claimed(QDialog& dialog) {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::erase_if(mExpected, [test](const Expectation& e) { return e.once && e.test != test; });
        for (auto e = mExpected.rbegin(); e != mExpected.rend(); ++e)
            if (!e->once && (!e->claim || e->claim(dialog)))
                return true;
        for (auto e = mExpected.begin(); e != mExpected.end(); ++e)
            if (e->once && (!e->claim || e->claim(dialog))) {
                mExpected.erase(e);
                return true;
            }
        return false;
    }

    std::vector<Expectation> mExpected;
    int mLastId = 0;
};

DialogWatch& Watch() {
    static DialogWatch* watch = new DialogWatch;
    return *watch;
}

} // namespace

ExpectedDialogs::ExpectedDialogs(Claim claim) : mId(Watch().Add(std::move(claim), false)) {}

ExpectedDialogs::~ExpectedDialogs() {
    Watch().Remove(mId);
}

void AnswerDialogAfter(int msec, std::function<void()> answer) {
    const int id = Watch().Add({}, true);
    QTimer::singleShot(msec, [id, answer = std::move(answer)] {
        // A dialog not shown by now is no longer expected.
        Watch().Remove(id);
        answer();
    });
}

std::string DescribeDialog(const QDialog& dialog) {
    QStringList texts;
    const auto add = [&texts](const QString& text) {
        if (!text.trimmed().isEmpty())
            texts.push_back(text.trimmed());
    };
    if (const auto* box = qobject_cast<const QMessageBox*>(&dialog)) {
        add(box->text());
    } else {
        for (const QWidget* control : dialog.findChildren<QWidget*>()) {
            if (const auto* label = qobject_cast<const QLabel*>(control))
                add(label->text());
            if (const auto* list = qobject_cast<const QListWidget*>(control))
                for (int row = 0; row < list->count(); ++row)
                    add(list->item(row)->text());
        }
    }
    // Enough to tell the dialog by; a long list is cut short.
    constexpr qsizetype kShown = 12;
    const qsizetype more = texts.size() - kShown;
    if (more > 0) {
        texts.resize(kShown);
        texts.push_back(QStringLiteral("(%1 more)").arg(more));
    }
    return ("\"" + dialog.windowTitle() + "\"" + (texts.isEmpty() ? "" : " showing: ") + texts.join(" | "))
        .toStdString();
}

void WatchForUnexpectedDialogs() {
    static const bool installed = [] {
        QApplication::instance()->installEventFilter(&Watch());
        return true;
    }();
    (void)installed;
}

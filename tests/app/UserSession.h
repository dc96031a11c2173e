#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

class EditorWindow;
class MainWindow;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace e2e {

// A user at the running program, one step at a time: each step runs from the program's own main
// loop, so frames are drawn between steps as they are between a user's actions. Modal windows
// (dialogs, message boxes, file choosers) are answered from inside their own event loops by
// answerers set up before the click that opens them. A step that fails fatally, or a session
// that outlives its time, closes every modal window and the main window, so the program ends
// and the test reports instead of hanging.
class UserSession : public QObject {
public:
    explicit UserSession(MainWindow& window, std::chrono::milliseconds timeLimit);
    ~UserSession() override;

    // Adds a step; steps run in the order added.
    void Then(std::string what, std::function<void()> action);
    // Runs the steps from the main loop; the last step is expected to end the program.
    void Start();
    bool Finished() const { return mNext >= mSteps.size(); }
    bool Abandoned() const { return mAbandoned; }

    // The next modal window that match accepts is answered by act, inside its own loop.
    void Answer(std::string what, std::function<bool(QWidget*)> match, std::function<void(QWidget*)> act);
    // Every answerer set up so far answered; those that did not are reported and dropped.
    void ExpectAllAnswered();

    // The user's hands.
    void ChooseMenuItem(int32_t command);
    void Click(QAbstractButton* button);
    void TypeInto(QLineEdit* edit, const QString& text);
    // The text put on the clipboard and pasted over what the edit holds (the edit may rework it,
    // as a file chooser does).
    void PasteInto(QLineEdit* edit, const QString& text);
    void ChooseInCombo(QComboBox* combo, const QString& text);
    void SelectInList(QListWidget* list, const QString& text);
    void SelectInTree(QTreeWidget* tree, QTreeWidgetItem* item);
    void ShowTab(QTabWidget* tabs, int index);
    // A click on the page's name in the Editor Window.
    void ShowTab(EditorWindow* pages, int index);
    // The main window is the active window again (after a modal window closed).
    void ActivateMainWindow();

    MainWindow& Window() const { return mWindow; }

private:
    void RunNext();
    void Abandon(const std::string& why);

    struct Step {
        std::string what;
        std::function<void()> action;
    };
    struct Answerer {
        std::string what;
        std::shared_ptr<bool> answered;
        QTimer* timer;
    };

    MainWindow& mWindow;
    std::vector<Step> mSteps;
    std::size_t mNext = 0;
    bool mBusy = false;
    bool mAbandoned = false;
    std::vector<Answerer> mAnswerers;
    QTimer mTicker;
    QTimer mWatchdog;
    QTimer mCloser;
};

// What the open modal window is and says, for a failure's message.
std::string DescribeModalWindow();
// The modal window is a dialog of that template: named "d<id>" or "c<id>".
bool IsDialog(const QWidget* window, int32_t templateId);
// The modal window holds a control of that id.
bool HoldsControl(const QWidget* window, int32_t id);

} // namespace e2e

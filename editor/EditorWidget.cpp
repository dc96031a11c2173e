/*
 * Builds the editor's two windows inside the main window's client area and keeps them wired.
 * Create makes the Plan Window and the Editor Window, makes every page through the page factory,
 * and hooks tab changes, layout and the Ctrl+C/Ctrl+V shortcuts back to this object. SelectPage is
 * the single path by which a page is made, shown and sent the page protocol, and RefreshPages
 * pushes the current MissionDetails into every page made so far. The plan map lives in a
 * PlanMapLoader that CreatePlanMapWidget replaces whole. The Plan Window's mouse and keys are fed
 * to the engine input and then to that widget, and the plan map's requests are answered from the
 * toolbar, status bar, engine input and current page.
 */
#include "editor/EditorWidget.h"

#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "editor/CharacterPage.h"
#include "editor/EditorServices.h"
#include "editor/Game.h"
#include "editor/Input.h"
#include "editor/LandmarkPage.h"
#include "editor/MainWindow.h"
#include "editor/MissionObjectivePage.h"
#include "editor/MultiPlayerPage.h"
#include "editor/PageLists.h"
#include "editor/Resources.h"
#include "editor/RoomPage.h"
#include "editor/SinglePlayerPage.h"
#include "editor/SoundEmitterPage.h"
#include "editor/TouchplatePage.h"
#include "editor/UiText.h"
#include "editor/VehiclePage.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapClock.h"
#include "editor/planmap/PlanMapLoader.h"
#include "engine/scene/VarnekModelManager.h"
#include "mission/MissionEditor.h"

// Each entry pairs the string resource of a tab's title, loaded in CreatePages, with the page's
// template id; the order must match MakeStandardPage's indices and the tab order.
const std::array<EditorWidget::PageSpec, EditorWidget::kPageCount> EditorWidget::kPages = {{
    {2, CharacterPage::kTemplate},
    {3, VehiclePage::kTemplate},
    {4, LandmarkPage::kTemplate},
    {5, MissionObjectivePage::kTemplate},
    {6, TouchplatePage::kTemplate},
    {41, SoundEmitterPage::kTemplate},
    {7, SinglePlayerPage::kTemplate},
    {8, MultiPlayerPage::kTemplate},
    {9, RoomPage::kTemplate},
}};

namespace {

// The order in which the refresh reaches the pages, by tab index.
constexpr int32_t kRefreshOrder[EditorWidget::kPageCount] = {0, 1, 2, 4, 5, 3, 7, 6, 8};

} // namespace

// Index is the tab index from kPages, so case 5 builds the Sounds page; any index outside 0 to 8
// gives null, which SelectPage treats as no page made.
EditorPage* EditorWidget::MakeStandardPage(int32_t index, QWidget* frame) {
    switch (index) {
    case 0:
        return new CharacterPage(frame);
    case 1:
        return new VehiclePage(frame);
    case 2:
        return new LandmarkPage(frame);
    case 3:
        return new MissionObjectivePage(frame);
    case 4:
        return new TouchplatePage(frame);
    case 5:
        return new SoundEmitterPage(frame);
    case 6:
        return new SinglePlayerPage(frame);
    case 7:
        return new MultiPlayerPage(frame);
    case 8:
        return new RoomPage(frame);
    default:
        return nullptr;
    }
}

EditorWidget::EditorWidget() = default;

// The windows belong to the main window, which may outlive the editor widget: nothing of theirs
// may call back into it afterwards.
EditorWidget::~EditorWidget() {
    // Every lambda connected in Create captures this, so they are cut first; otherwise a tab
    // change or shortcut after destruction would call into a dead object.
    for (const QMetaObject::Connection& connection : mConnections)
        QObject::disconnect(connection);
    if (!mParentWindow.isNull())
        mParentWindow->SetLayoutHandler(nullptr);
    // The guard turns null once the Plan Window is destroyed, so the raw pointer is only touched
    // while that window still exists.
    if (!mPlanWindowGuard.isNull())
        mPlanWindow->SetInput(nullptr);
}

bool EditorWidget::Create(MainWindow* mainWindow) {
    if (mainWindow == nullptr)
        return false;
    mParentWindow = mainWindow;
    QWidget* client = mainWindow->ClientArea();
    mPlanWindow = new PlanWindow(client);
    // The QPointer twin lets the destructor see whether the client area has already deleted the
    // Plan Window.
    mPlanWindowGuard = mPlanWindow;
    mPlanWindow->SetInput(this);
    mEditorWindow = new EditorWindow(client);
    // Pages are made before the currentChanged connection exists, so the creation pass drives
    // SelectPage itself.
    CreatePages();
    mConnections.push_back(QObject::connect(mEditorWindow->Pages(), &QStackedWidget::currentChanged,
                                            mEditorWindow, [this] { SelectPage(); }));
    // The main window calls this with its client size; the destructor clears it because the main
    // window may outlive this object.
    mainWindow->SetLayoutHandler([this](int32_t width, int32_t height) { LayOut(width, height); });
    // Copy and paste reach the shown page while the main window is the active window; an edit
    // with the focus keeps its own copy and paste.
    auto* copy = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), mainWindow);
    mConnections.push_back(QObject::connect(copy, &QShortcut::activated, mainWindow,
                                            [this] { ForwardHotKey(EditorPage::HotKey::Copy); }));
    auto* paste = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_V), mainWindow);
    mConnections.push_back(QObject::connect(paste, &QShortcut::activated, mainWindow,
                                            [this] { ForwardHotKey(EditorPage::HotKey::Paste); }));
    mPlanWindow->show();
    mEditorWindow->show();
    mEditorWindow->setFocus();
    return true;
}

void EditorWidget::CreatePages() {
    for (int32_t i = 0; i < kPageCount; ++i) {
        // Each tab gets an empty frame with a margin-free layout; the page itself is added into
        // that layout later, by SelectPage.
        auto* frame = new QWidget();
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        mEditorWindow->SetFrame(i, frame);
        // Blocking the Editor Window keeps addTab from emitting currentChanged while the first
        // frame becomes current.
        const QSignalBlocker quiet(mEditorWindow);
        mEditorWindow->addTab(
            frame, resources::LoadString(kPages[static_cast<std::size_t>(i)].titleId, kTitleLimit));
    }
    // Every page is made once, in tab order; then the Character page is shown.
    for (int32_t i = 0; i < kPageCount; ++i) {
        {
            const QSignalBlocker quiet(mEditorWindow);
            // The switch is silent, so the SelectPage below is the only call for this index: each
            // page is made, initialised and activated, then deactivated when the next one is
            // selected. After the loop the Room page, index 8, is current.
            mEditorWindow->setCurrentIndex(i);
        }
        SelectPage();
    }
    {
        const QSignalBlocker quiet(mEditorWindow);
        // Back to the Character tab: the Room page is deactivated, disabled and hidden, and the
        // Character page is initialised and activated a second time.
        mEditorWindow->setCurrentIndex(0);
    }
    SelectPage();
}

void EditorWidget::SelectPage() {
    // Works from the tab control's own index, so it serves both the creation pass and the
    // currentChanged signal.
    const int32_t index = mEditorWindow->currentIndex();
    if (index < 0 || index >= kPageCount)
        return;
    // The outgoing page is told first, then disabled and hidden, so only one page in the stack
    // takes input.
    if (mCurrentPage != nullptr) {
        mCurrentPage->OnPageDeactivated();
        mCurrentPage->setEnabled(false);
        mCurrentPage->hide();
    }
    // A reference into the array, so a page made here is kept for every later visit; pages are
    // made lazily, once per index, as children of their frames.
    EditorPage*& page = mPageWindows[static_cast<std::size_t>(index)];
    if (page == nullptr) {
        QWidget* frame = mEditorWindow->Frame(index);
        page = mPageFactory(index, frame);
        if (page == nullptr)
            return;
        // The page learns its host before it joins the layout and before any protocol call reaches
        // it.
        page->SetEditorWidget(this);
        frame->layout()->addWidget(page);
    }
    mCurrentPage = page;
    page->show();
    page->setEnabled(true);
    // OnPageInitialise runs on every activation, not only the first, and always ahead of
    // OnPageActivated.
    page->OnPageInitialise();
    page->OnPageActivated();
}

void EditorWidget::SetMapContext(const PathTable* paths, ModelManager* models) {
    mMapPaths = paths;
    mMapModels = models;
    mMapContextSet = true;
}

const PathTable* EditorWidget::MapPaths() const {
    // Until SetMapContext is called, the Game supplies the path table; once set, the stored
    // pointers win even when null. With no context and no Game the result is null.
    return !mMapContextSet && gGame != nullptr ? gGame->mPathTable : mMapPaths;
}

ModelManager* EditorWidget::MapModels() const {
    return !mMapContextSet && gGame != nullptr ? gGame->mModelManager.get() : mMapModels;
}

bool EditorWidget::CanLoadMap(const String& mapFile, const String& mapDirectory) const {
    return PlanMapLevelSet::IsMapFile(MapPaths(), mapFile, mapDirectory);
}

void EditorWidget::CreatePlanMapWidget(const String& mapFile, const String& mapDirectory) {
    // The old widget and its level go before the new level is loaded.
    mPlanMap.reset();
    // Resetting first matters: assigning make_unique straight away would construct the new loader
    // while the old one and its level were still alive.
    mPlanMap = std::make_unique<PlanMapLoader>(MapPaths(), MapModels());
    mPlanMap->LoadMap(mapFile, mapDirectory);
    // When the loader has no widget, neither the host nor the view is set up.
    if (MEPlanMapWidget* widget = GetPlanMapWidget()) {
        widget->SetHost(this);
    }
    SetUpPlanMapView();
}

MEPlanMapWidget* EditorWidget::GetPlanMapWidget() const {
    return mPlanMap != nullptr ? mPlanMap->GetWidget() : nullptr;
}

int32_t EditorWidget::GetRoomCount() const {
    return mPlanMap != nullptr ? mPlanMap->GetRoomCount() : 0;
}

String EditorWidget::GetRoomName(int32_t room) const {
    // Without a loaded map every room index gives an empty name, and the count is 0.
    return mPlanMap != nullptr ? mPlanMap->GetRoomName(room) : String("");
}

namespace {

// The program's clock as the plan map reads it: the tick count and the frame step of the Game.
class GameFrameClock : public PlanMapClock {
public:
    // Reads the installed clock service, so with none installed the tick count is 0; the frame
    // step is 0 without a Game.
    uint32_t GetTickCount() override { return Milliseconds(); }
    float GetFrameSeconds() override { return gGame != nullptr ? gGame->mFrameSeconds : 0.0f; }
};

// One file-wide clock is handed to every plan map, so its lifetime does not depend on any loader.
GameFrameClock gFrameClock;

} // namespace

void EditorWidget::SetUpPlanMapView() {
    MEPlanMapWidget* widget = GetPlanMapWidget();
    if (widget == nullptr)
        return;
    widget->SetClock(&gFrameClock);
    int32_t width = 0;
    int32_t height = 0;
    // The viewport covers the whole Plan Window from its top-left corner; with no Plan Window it
    // is 0 by 0.
    GetPlanWindowSize(width, height);
    widget->SetOrigin(0, 0);
    widget->SetSize(width, height);
    // The camera takes the Plan Window's top-left corner in screen coordinates, not client
    // coordinates.
    const QPoint screen = mPlanWindow != nullptr ? mPlanWindow->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    widget->SetupCamera(screen.x(), screen.y());
}

void EditorWidget::Render() {
    if (MEPlanMapWidget* widget = GetPlanMapWidget())
        widget->Render();
}

void EditorWidget::PresentFrame() {
    // update() only schedules a paint event; nothing is drawn here.
    if (mPlanWindow != nullptr)
        mPlanWindow->update();
}

void EditorWidget::GetPlanWindowSize(int32_t& width, int32_t& height) const {
    width = mPlanWindow != nullptr ? mPlanWindow->width() : 0;
    height = mPlanWindow != nullptr ? mPlanWindow->height() : 0;
}

void EditorWidget::ClearMissionDetails() {
    // Details are dropped before the refresh, so RefreshPages takes its ClearPage branch for every
    // page made so far.
    mMissionDetails = nullptr;
    MEPlanMapWidget* widget = LoadedPlanMap();
    if (widget != nullptr)
        widget->SetCurrentPath(nullptr);
    RefreshPages();
    mCurrentPane = -1;
    // Nothing of the mission that is gone stays selected on the plan map or waits there to be
    // placed: its points and models go with it.
    if (widget != nullptr) {
        widget->SelectPoint(nullptr);
        widget->SelectObject(nullptr);
        widget->resetObjectPending = false;
        widget->SetPointMode(MEPlanMapWidget::NoPath);
        widget->UseNoIcon();
    }
}

void EditorWidget::SetMissionDetails(MissionDetails* details) {
    // The point selection and current path are cleared before the new details take over, so
    // nothing selected refers into the previous mission.
    if (MEPlanMapWidget* widget = GetPlanMapWidget()) {
        widget->SelectPoint(nullptr);
        widget->SetCurrentPath(nullptr);
    }
    mMissionDetails = details;
    // A null pointer only clears the selection: the pages keep their contents, and
    // ClearMissionDetails is what empties them.
    if (details != nullptr)
        RefreshPages();
}

void EditorWidget::RefreshPages() {
    // Pages are visited in kRefreshOrder, not tab order: Mission Obj after Touchplate and Sounds,
    // Single Plr after Multi Plr. Pages not made yet are skipped.
    for (const int32_t index : kRefreshOrder) {
        EditorPage* page = mPageWindows[static_cast<std::size_t>(index)];
        if (page == nullptr)
            continue;
        if (mMissionDetails != nullptr) {
            // Each page is filled, then asked to restore its selection.
            page->FillPage(*mMissionDetails);
            page->ReselectPage();
        } else {
            page->ClearPage();
        }
    }
}

void EditorWidget::SetToolbarStates(int32_t mode) {
    if (mParentWindow == nullptr)
        return;
    // Every button comes up, enabled or not: the plan map's drags read the checked state alone, so
    // a page shown anew starts with no transform armed.
    const auto set = [this](int32_t id, bool enabled) {
        if (QAction* action = mParentWindow->FindAction(id)) {
            action->setEnabled(enabled);
            action->setChecked(false);
        }
    };
    // Mode 0 disables all eight buttons; any other mode enables them all, then the switch disables
    // what that mode forbids. For example, mode 3 leaves Translate, Scale and the four plane
    // buttons enabled but Rotate and Snap Rotation disabled, and mode 5 disables only Scale and
    // Rotate.
    for (const int32_t id : {kTranslate, kRotate, kScale, kXPlane, kYPlane, kZPlane, kXZPlane, kSnapRotation})
        set(id, mode != 0);
    switch (mode) {
    case 2:
        set(kTranslate, false);
        break;
    case 3:
        set(kRotate, false);
        set(kSnapRotation, false);
        break;
    case 4:
        set(kScale, false);
        break;
    case 5:
        set(kScale, false);
        set(kRotate, false);
        break;
    default:
        break;
    }
}

QPoint EditorWidget::PlanWindowPosition(int32_t clientWidth, int32_t clientHeight) {
    // Integer halves: with a client 101 pixels wider than kPlanAreaWidth and 60 taller than the
    // Plan Window, the window sits at (50, 30).
    return {(clientWidth - kPlanAreaWidth) / 2, (clientHeight - PlanWindow::kHeight) / 2};
}

void EditorWidget::LayOut(int32_t clientWidth, int32_t clientHeight) {
    if (mPlanWindow != nullptr)
        mPlanWindow->move(PlanWindowPosition(clientWidth, clientHeight));
    // The Editor Window is pinned to the right edge at full height: for a client 1024 wide it
    // spans x 802 to 1023.
    if (mEditorWindow != nullptr)
        mEditorWindow->setGeometry(clientWidth - kEditorWindowWidth, 0, kEditorWindowWidth, clientHeight);
}

void EditorWidget::ForwardHotKey(EditorPage::HotKey key) {
    // With no page shown, the shortcut does nothing.
    if (mCurrentPage != nullptr)
        mCurrentPage->OnHotKey(key);
}

// Without a map the Plan Window's mouse and keys do nothing; with one they go to the plan map.
void EditorWidget::OnPlanMouseMove(int32_t x, int32_t y) {
    MEPlanMapWidget* widget = GetPlanMapWidget();
    if (widget == nullptr || gGame == nullptr || gGame->mInput == nullptr)
        return;
    // The move the plan map made itself by putting the cursor back.
    if (widget->mIgnoreNextMouseMove) {
        widget->mIgnoreNextMouseMove = false;
        return;
    }
    // The engine input and the widget both get the position before the move handler runs, so the
    // handler reads the new point.
    gGame->mInput->SetMousePosition(x, y);
    widget->SetMousePosition(x, y);
    widget->OnMouseMove();
}

void EditorWidget::OnPlanButtonDown(Button button, int32_t x, int32_t y) {
    MEPlanMapWidget* widget = GetPlanMapWidget();
    if (widget == nullptr || gGame == nullptr || gGame->mInput == nullptr)
        return;
    // The press position is recorded before the handler, as for a move; any button other than Left
    // counts as the right button.
    gGame->mInput->SetMousePosition(x, y);
    widget->SetMousePosition(x, y);
    if (button == Button::Left)
        widget->OnLButtonDown();
    else
        widget->OnRButtonDown();
}

void EditorWidget::OnPlanButtonUp(Button button, int32_t, int32_t) {
    // A release needs only the widget: it is delivered even without a Game or input, and the
    // position is not updated.
    MEPlanMapWidget* widget = GetPlanMapWidget();
    if (widget == nullptr)
        return;
    if (button == Button::Left)
        widget->OnLButtonUp();
    else
        widget->OnRButtonUp();
}

namespace {

// The camera's motion keys by engine code, with the widget's operation for each.
using MotionKey = void (MEPlanMapWidget::*)(bool);
// Letter keys match their upper-case character codes; press passes true and release false, so both
// resolve to the same handler.
MotionKey FindMotionKey(int32_t code) {
    switch (code) {
    case 'W':
        return &MEPlanMapWidget::OnForwardKey;
    case 'S':
        return &MEPlanMapWidget::OnBackKey;
    case 'A':
        return &MEPlanMapWidget::OnLeftKey;
    case 'D':
        return &MEPlanMapWidget::OnRightKey;
    case 'E':
        return &MEPlanMapWidget::OnTurnRightKey;
    case 'Q':
        return &MEPlanMapWidget::OnTurnLeftKey;
    case keys::kLeftBracket:
        return &MEPlanMapWidget::OnZoomOutKey;
    case keys::kRightBracket:
        return &MEPlanMapWidget::OnZoomInKey;
    case keys::kEquals:
        return &MEPlanMapWidget::OnTiltDownKey;
    case keys::kMinus:
        return &MEPlanMapWidget::OnTiltUpKey;
    default:
        return nullptr;
    }
}

} // namespace

bool EditorWidget::OnPlanKeyDown(const QKeyEvent& event) {
    MEPlanMapWidget* widget = GetPlanMapWidget();
    if (widget == nullptr || gGame == nullptr || gGame->mInput == nullptr)
        return false;
    // A key the engine input does not take returns false, leaving the event to the caller.
    if (!FeedKeyPress(*gGame->mInput, event))
        return false;
    // mKeyCode is the code FeedKeyPress just stored; motion keys are checked before the one-shot
    // commands.
    const int32_t code = gGame->mInput->mKeyCode;
    if (MotionKey motion = FindMotionKey(code)) {
        (widget->*motion)(true);
        return true;
    }
    switch (code) {
    case keys::kUp:
        widget->LevelUp();
        return true;
    case keys::kDown:
        widget->LevelDown();
        return true;
    case 'G':
        widget->DropObjectToFloor();
        return true;
    case 'R':
        widget->ResetObjectTransform();
        return true;
    case 'P':
        // P, F2 and F3 flip widget flags on each press, and there is no key-up work for them.
        widget->mUsePathFinder = !widget->mUsePathFinder;
        return true;
    case keys::kF2:
        widget->mShowStatus = !widget->mShowStatus;
        return true;
    case keys::kF3:
        widget->mShowAllRooms = !widget->mShowAllRooms;
        return true;
    case keys::kF6:
        widget->SelectFirstPoint();
        return true;
    case keys::kF7:
        widget->SelectPreviousPoint();
        return true;
    case keys::kF8:
        widget->SelectNextPoint();
        return true;
    case keys::kF9:
        widget->SelectLastPoint();
        return true;
    // Backspace and Delete both delete the selected point, with a different argument; Delete with
    // no point lifts the object instead. Both count as handled even when nothing happens.
    case keys::kBackspace:
        if (widget->GetSelectedPoint() != nullptr)
            widget->DeleteSelectedPoint(false);
        return true;
    case keys::kDelete:
        if (widget->GetSelectedPoint() != nullptr)
            widget->DeleteSelectedPoint(true);
        else
            widget->LiftObject();
        return true;
    default:
        return false;
    }
}

bool EditorWidget::OnPlanKeyUp(const QKeyEvent& event) {
    MEPlanMapWidget* widget = GetPlanMapWidget();
    if (widget == nullptr || gGame == nullptr || gGame->mInput == nullptr)
        return false;
    if (!FeedKeyRelease(*gGame->mInput, event))
        return false;
    // The code is worked out from the event itself, so the release finds the same motion handler
    // the press used; only motion keys count as handled on release.
    if (MotionKey motion = FindMotionKey(Input::EngineKeyCode(VirtualKeyFromEvent(event)))) {
        (widget->*motion)(false);
        return true;
    }
    return false;
}

void EditorWidget::OnSelectedPointChanged() {
    if (mCurrentPage != nullptr)
        mCurrentPage->OnSelectedPointChanged();
}

bool EditorWidget::IsRoomPageCurrent() const {
    // The Room page is last in kPages, at index 8; the pointer compare is false while any other
    // page, or none, is shown.
    return mCurrentPage != nullptr && mCurrentPage == mPageWindows[kPageCount - 1];
}

void EditorWidget::OnRoomPicked(const String& roomName) {
    if (mCurrentPage != nullptr)
        mCurrentPage->OnRoomPicked(roomName);
}

void EditorWidget::EditDoorState(const String& doorName) {
    // Door states are edited through the Game's mission editor; without one the request is
    // dropped.
    if (gGame != nullptr && gGame->mMissionEditor != nullptr)
        gGame->mMissionEditor->EditDoorState(doorName);
}

void EditorWidget::SetStatusText(const String& text) {
    if (mParentWindow != nullptr)
        mParentWindow->SetStatusText(ToQString(text));
}

bool EditorWidget::IsButtonDown(ToolbarButton button) const {
    // Ids are looked up among the main window's actions; a missing action or main window reads as
    // not pressed.
    const QAction* action = mParentWindow != nullptr ? mParentWindow->FindAction(button) : nullptr;
    return action != nullptr && action->isChecked();
}

bool EditorWidget::IsShiftHeld() const {
    return gGame != nullptr && gGame->mInput != nullptr && gGame->mInput->mShift != 0;
}

bool EditorWidget::IsCtrlHeld() const {
    return gGame != nullptr && gGame->mInput != nullptr && gGame->mInput->mCtrl != 0;
}

void EditorWidget::ReleaseCtrl() {
    if (gGame != nullptr && gGame->mInput != nullptr)
        gGame->mInput->KeyUp(vk::kControl);
}

void EditorWidget::PutCursorAtViewCentre() {
    // The centre of the Plan Window in screen coordinates: a 640 by 480 window centres at local
    // (320, 240), which mapToGlobal shifts by the window's screen position.
    if (mPlanWindow != nullptr)
        QCursor::setPos(
            mPlanWindow->mapToGlobal(QPoint(mPlanWindow->width() / 2, mPlanWindow->height() / 2)));
}

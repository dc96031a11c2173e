/*
 * Starts the real program on a copied sample tree and loads the sample level. State owns the tree,
 * a log capture and the game, built in declaration order so the tree is copied and prepareTree has
 * changed it before the game starts. Each accessor reaches its window, widget or editor through
 * that game.
 */
#include "tests/editor/PlanMapSession.h"

#include <QAction>

#include "editor/Display.h"
#include "editor/EditorWidget.h"
#include "editor/Game.h"
#include "editor/MainWindow.h"
#include "mission/MissionEditor.h"
#include "tests/editor/support/SampleTree.h"
#include "tests/editor/support/WidgetTestApplication.h"
#include "tests/support/LogCapture.h"

namespace {

// Returns true only so the tree hook can run inside State's initialiser list, before the game
// member is built.
bool Prepare(const SampleTree& tree, const std::function<void(const std::filesystem::path&)>& prepareTree) {
    if (prepareTree)
        prepareTree(tree.Root());
    return true;
}

} // namespace

struct PlanMapSession::State {
    explicit State(const std::function<void(const std::filesystem::path&)>& prepareTree)
        : prepared(Prepare(tree, prepareTree)) {}
    // Declared before prepared, so the tree already exists when Prepare uses it.
    SampleTree tree;
    // Before the program starts: it indexes the tree as it finds it.
    bool prepared;
    qvtest::LogCapture log;
    Game game{""};
};

PlanMapSession::PlanMapSession(const std::function<void(const std::filesystem::path& root)>& prepareTree) {
    WidgetTestApplication();
    mState = std::make_unique<State>(prepareTree);
    mState->game.Start();
    LoadMap("sample.map");
}

PlanMapSession::~PlanMapSession() = default;

MainWindow* PlanMapSession::Main() const {
    return mState->game.mDisplay->GetWindow();
}

EditorWidget* PlanMapSession::Widgets() const {
    return mState->game.GetEditorWidget();
}

MissionEditor* PlanMapSession::Editor() const {
    return mState->game.mMissionEditor.get();
}

MEPlanMapWidget* PlanMapSession::PlanMap() const {
    // Null while no editor widget exists.
    return Widgets() != nullptr ? Widgets()->GetPlanMapWidget() : nullptr;
}

void PlanMapSession::LoadMap(const char* file) {
    if (Editor() != nullptr)
        Editor()->LoadMap(file, "");
}

void PlanMapSession::SetButton(int id, bool down) {
    // An id with no action changes nothing.
    if (QAction* action = Main()->FindAction(id)) {
        action->setEnabled(true);
        action->setCheckable(true);
        action->setChecked(down);
    }
}

// The plan map's frames of the sample level in the 640 x 480 Plan Window, drawn by the editor
// itself (started on a copy of the sample tree, offscreen) through its Direct3D back end: the
// plan pass and the 3D pass, each with a team's waypoint path, a second path, a zone and an
// action icon, beside the back end's frame that only clears and presents (the same renderer,
// the same calls around the pass). Goal: every frame under 5 ms on one core.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

// The toolkit's application header names the X display type as the editor names its Display
// class; nothing here uses the X one, so it takes another name.
#define Display QtXDisplay
#include <QApplication>
#undef Display

#include "bench/SampleTreeCopy.h"
#include "editor/Game.h"
#include "editor/StartupSteps.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "engine/sim/SceneManager.h"
#include "foundation/LogStream.h"
#include "mission/MissionEditor.h"
#include "renderer/Renderer.h"

namespace {

// A copy of the sample tree as the current directory, an own registry file, the offscreen
// toolkit, the editor started with the sample level loaded and the points made.
class Setting {
public:
    Setting() {
        mRoot = EnterSampleTreeCopy("qveditor-planmap-bench");
        static int argc = 1;
        static char name[] = "PlanMapFrameBench";
        static char* argv[] = {name, nullptr};
        mApplication = new QApplication(argc, argv);
        Log().SetDebugOutput(false);
        mGame = MakeStartedGame();
        if (mGame == nullptr || mGame->mMissionEditor == nullptr)
            return;
        mGame->mMissionEditor->LoadMap("sample.map", "");
        mMap = dynamic_cast<MEPlanMapWidget*>(CurrentPlanMap());
        if (mMap == nullptr || gRenderer == nullptr || mMap->GetSceneManager() == nullptr)
            return;
        MakePoints();
        mReady = true;
    }
    ~Setting() {
        if (mMap != nullptr)
            mMap->SetCurrentPath(nullptr);
        DeletePathPoints(mTeam);
        DeletePathPoints(mGold);
        DeletePathPoints(mZone);
        DeleteGame(mGame);
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(mRoot);
    }

    bool Ready() const { return mReady; }
    MEPlanMapWidget& Map() { return *mMap; }

    // The view over the middle of the level, in the plan view or the 3D view.
    void Aim(bool in3D, bool allRooms) {
        if (mMap->Is3D())
            mMap->ToggleView();
        mMap->ResetCamera();
        mMap->mShowAllRooms = allRooms;
        if (in3D)
            mMap->ToggleView();
    }

private:
    SimLevel* LevelAt(float x, float z) const {
        return mMap->GetSceneManager()->FindLevelAt(Vector3(x, 10.0f, z));
    }

    // As a designer leaves them: a green team path through the hall into the kitchen with a
    // flashbang beside the door, a gold path in the stair room, an insertion zone.
    void MakePoints() {
        mMap->mUsePathFinder = false;
        mMap->SetPointMode(MEPlanMap::PathPoints);
        mMap->UseGreenPathIcons();
        mMap->SetCurrentPath(&mTeam);
        for (const Vector3& p : {Vector3(80.0f, 10.0f, 80.0f), Vector3(330.0f, 10.0f, 200.0f),
                                 Vector3(560.0f, 10.0f, 300.0f), Vector3(720.0f, 10.0f, 120.0f)})
            mMap->InsertPoint(p, 0.0f, false);
        mMap->UseGoldPathIcons();
        mMap->SetCurrentPath(&mGold);
        for (const Vector3& p : {Vector3(880.0f, 10.0f, 320.0f), Vector3(1120.0f, 10.0f, 320.0f)})
            mMap->InsertPoint(p, 0.0f, false);
        mMap->SetPointMode(MEPlanMap::ZonePoints);
        mMap->UseZoneIcon(MEPlanMap::InsertionZone);
        mMap->SetCurrentPath(&mZone);
        mMap->CreateZone(Vector3(450.0f, 0.0f, 40.0f), LevelAt(450.0f, 40.0f));
        mMap->MoveSelectedPoint(Vector3(650.0f, 0.0f, 140.0f), LevelAt(650.0f, 140.0f));
        mMap->EndZoneCreation();
        mMap->SetPointMode(MEPlanMap::PathPoints);
        mMap->UseGreenPathIcons();
        mMap->SetCurrentPath(&mTeam);
        if (mTeam.size() > 1) {
            mMap->SelectPoint(mTeam[1]);
            mMap->SetSelectedPointAction(1);
        }
        mMap->mFollowSelected = false;
    }

    std::filesystem::path mRoot;
    QApplication* mApplication = nullptr;
    Game* mGame = nullptr;
    MEPlanMapWidget* mMap = nullptr;
    MEPlanMapPath mTeam;
    MEPlanMapPath mGold;
    MEPlanMapPath mZone;
    bool mReady = false;
};

Setting& TheSetting() {
    static Setting setting;
    return setting;
}

bool Stands(benchmark::State& state, Setting& setting) {
    if (setting.Ready())
        return true;
    state.SkipWithError("the editor or the sample level did not start");
    return false;
}

void Report(benchmark::State& state) {
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The baseline: the frame of the same renderer around no pass.
void BM_ClearAndPresent(benchmark::State& state) {
    Setting& setting = TheSetting();
    if (!Stands(state, setting))
        return;
    for (auto _ : state) {
        gRenderer->BeginFrame();
        gRenderer->BeginScene();
        gRenderer->Clear(nullptr);
        gRenderer->EndScene();
        gRenderer->EndFrame(false);
    }
    Report(state);
}

void Frames(benchmark::State& state, bool in3D, bool allRooms) {
    Setting& setting = TheSetting();
    if (!Stands(state, setting))
        return;
    setting.Aim(in3D, allRooms);
    for (auto _ : state)
        setting.Map().Render();
    Report(state);
}

void BM_PlanPassFrame(benchmark::State& state) {
    Frames(state, false, false);
}

void BM_3DPassFrame(benchmark::State& state) {
    Frames(state, true, false);
}

// F3: every room of the scene.
void BM_3DPassAllRoomsFrame(benchmark::State& state) {
    Frames(state, true, true);
}

} // namespace

BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanPassFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_3DPassFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_3DPassAllRoomsFrame)->Unit(benchmark::kMillisecond);

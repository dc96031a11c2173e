#pragma once

#include <filesystem>

#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapLoader.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "foundation/PathTable.h"
#include "mission/MEMarkerModels.h"
#include "mission/MissionDetails.h"
#include "mission/MissionEditor.h"
#include "tests/editor/support/RecordingServices.h"
#include "tests/editor/support/WidgetTestApplication.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace pagetest {

// The sample level loaded into a mission editor with its plan map, as the pages find them: rooms
// "1" and "2" share the ground floor (y 0, x 0..1200, z 0..400) on level 1, room "3" lies above
// room "2" on level 2 (height 300), and the stair room "4" lies on both. The recording services stand in for
// every chooser.
struct SampleLevel : WithWidgetApplication {
    SampleLevel() : loader(&paths, nullptr), editor(nullptr, &loader) {
        paths[PathTable::MapPath] = tree.Data().string().c_str();
        paths[PathTable::ActorPath] = (qvtest::SampleDataDir() / "data" / "actor").string().c_str();
        SetMissionPathTable(&paths);
        qvtest::LogCapture quiet;
        editor.LoadMap("planmap.map", "map");
    }
    ~SampleLevel() { SetMissionPathTable(nullptr); }
    SampleLevel(const SampleLevel&) = delete;
    SampleLevel& operator=(const SampleLevel&) = delete;

    MEPlanMapWidget* PlanMap() const { return loader.GetWidget(); }
    MissionDetails& Details() const { return *editor.GetCurrentMissionDetails(); }
    SimLevel* LevelAt(float x, float z) const {
        return PlanMap()->GetSceneManager()->FindLevelAt(Vector3(x, 10.0f, z));
    }

    // A left click in the plan view on the ground floor at (x, z), as the plan map takes it: a
    // point goes to the current path unless nothing is edited, or a single point or zone already
    // stands. The point made, or null.
    MEPlanMapPoint* Click(float x, float z) const {
        MEPlanMapWidget* planMap = PlanMap();
        MEPlanMapPath* path = planMap->GetCurrentPath();
        const int32_t kind = planMap->GetPathKind();
        if (path == nullptr || kind == MEPlanMapWidget::NoPath)
            return nullptr;
        if ((kind == MEPlanMapWidget::SinglePoint || kind == MEPlanMapWidget::ZonePath) && !path->empty())
            return nullptr;
        return planMap->AddPoint(Vector3(x, 0.0f, z), LevelAt(x, z));
    }

    RecordingServices services;
    // The level is loaded from a copy: loading writes its cache and room light file beside it.
    const qvtest::SampleTreeCopy tree{"data/map/planmap.map"};
    PathTable paths;
    PlanMapLoader loader;
    MissionEditor editor;
};

} // namespace pagetest

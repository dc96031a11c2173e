#pragma once

#include <filesystem>
#include <memory>

#include "editor/DialogUtilities.h"
#include "editor/EditorWidget.h"
#include "editor/ElementPage.h"
#include "editor/MainWindow.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapLoader.h"
#include "engine/sim/SceneManager.h"
#include "foundation/PathTable.h"
#include "mission/MEMarkerModels.h"
#include "mission/MissionDetails.h"
#include "tests/editor/support/RecordingServices.h"
#include "tests/editor/support/WidgetTestApplication.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace elementpages {

// The editor widget with its nine real pages over the plan map of the sample level, editing an
// empty mission; the data directories are the sample tree's. The sample level's ground floor
// (rooms "1", "2" and "4") spans x 0..1200, z 0..400 at height 0.
class ElementPageWorld : public WithWidgetApplication {
public:
    enum Tab : int32_t {
        kObjectiveTab = 3,
        kTouchplateTab = 4,
        kSoundTab = 5,
        kSinglePlayerTab = 6,
        kMultiPlayerTab = 7
    };

    ElementPageWorld() {
        const std::filesystem::path data = qvtest::SampleDataDir() / "data";
        paths[PathTable::MapPath] = tree.Data().string().c_str();
        paths[PathTable::MissionPath] = (data / "mission").string().c_str();
        paths[PathTable::MissionTextPath] = (data / "text" / "mission").string().c_str();
        paths[PathTable::ActorPath] = (data / "actor").string().c_str();
        paths[PathTable::SoundPath] = (data / "sound").string().c_str();
        SetMissionPathTable(&paths);
        widget.Create(&main);
        // The editor widget's own plan map, which tells the shown page of its selection changes.
        widget.SetMapContext(&paths, nullptr);
        {
            qvtest::LogCapture quiet;
            widget.CreatePlanMapWidget("planmap.map", "map");
        }
        widget.SetMissionDetails(details.get());
    }
    ~ElementPageWorld() {
        widget.ClearMissionDetails();
        if (MEPlanMapWidget* planMap = widget.GetPlanMapWidget()) {
            planMap->SetCurrentPath(nullptr);
            planMap->SelectPoint(nullptr);
            planMap->SelectObject(nullptr);
        }
        // The points of the mission go before the planning levels they stand on.
        other.reset();
        details.reset();
        SetMissionPathTable(nullptr);
    }
    ElementPageWorld(const ElementPageWorld&) = delete;
    ElementPageWorld& operator=(const ElementPageWorld&) = delete;

    // The user picks the tab; the page it shows.
    template <class Page>
    Page* Show(Tab tab) {
        widget.GetEditorWindow()->setCurrentIndex(tab);
        return dynamic_cast<Page*>(widget.GetPage(tab));
    }
    MEPlanMapWidget* PlanMap() const { return widget.GetPlanMapWidget(); }
    SimLevel* LevelAt(float x, float z) const {
        return PlanMap()->GetSceneManager()->FindLevelAt(Vector3(x, 10.0f, z));
    }
    // A zone box dragged on the plan map from one floor corner to the other, as the mouse makes
    // it: the press at the floor point, the drag to a point as high above the floor as points are.
    void DragZone(float x0, float z0, float x1, float z1) const {
        PlanMap()->CreateZone(Vector3(x0, 0.0f, z0), LevelAt(x0, z0));
        PlanMap()->MoveSelectedPoint(Vector3(x1, MEPlanMapWidget::kPointHeight, z1), LevelAt(x1, z1));
        PlanMap()->EndZoneCreation();
    }

    // The level is loaded from a copy: loading writes its cache and room light file beside it.
    const qvtest::SampleTreeCopy tree{"data/map/planmap.map"};
    PathTable paths;
    RecordingServices services;
    MainWindow main;
    EditorWidget widget;
    std::unique_ptr<MissionDetails> details = std::make_unique<MissionDetails>();
    // A second difficulty's data, for the tests that switch.
    std::unique_ptr<MissionDetails> other = std::make_unique<MissionDetails>();
};

// The control of that id on the page (or in the dialog).
template <class Control>
Control* Find(const QWidget* parent, int32_t id) {
    Control* control = FindControl<Control>(parent, id);
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// The texts of a list's entries in list order.
inline std::vector<std::string> ListTexts(const QListWidget* list) {
    std::vector<std::string> texts;
    for (int row = 0; row < list->count(); ++row)
        texts.push_back(list->item(row)->text().toStdString());
    return texts;
}

// The same position, component by component.
inline bool SamePosition(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace elementpages

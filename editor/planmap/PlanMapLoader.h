#pragma once

#include "editor/planmap/PlanMapLevelSet.h"
#include "editor/planmap/PlanSceneAdapter.h"
#include "mission/MissionEditorUI.h"

#include <memory>

class MEPlanMapWidget;
class ModelManager;
class PathTable;

// Loads levels for the mission editor: each map gets a new plan-map widget (the old one goes
// first), which becomes the mission model's plan map while the scene manager answers its
// questions about the level. It must outlive the mission editor that uses it, whose points are
// drawn on the widget's planning levels.
class PlanMapLoader : public MissionMapLoader {
public:
    PlanMapLoader(const PathTable* paths, ModelManager* models);
    PlanMapLoader(const PlanMapLoader&) = delete;
    PlanMapLoader& operator=(const PlanMapLoader&) = delete;
    ~PlanMapLoader() override;

    void LoadMap(const String& mapFile, const String& mapDirectory) override;
    bool CanLoadMap(const String& mapFile, const String& mapDirectory) const override;
    int32_t GetRoomCount() const override;
    String GetRoomName(int32_t room) const override;

    MEPlanMapWidget* GetWidget() const { return mWidget.get(); }
    PlanMapContext& GetContext() { return mContext; }
    // The widget and the level go; nothing is installed afterwards.
    void Unload();

private:
    PlanMapContext mContext;
    PlanSceneAdapter mServices{mContext};
    std::unique_ptr<MEPlanMapWidget> mWidget;
};

#pragma once

#include "foundation/String.h"
#include "foundation/maths/Quaternion.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

class MEPlanningLevel;
class SimLevel;

// A model that the plan map draws for a point: its marker, a connector piece, the direction
// model or the action icon. The plan map fills in the shape; the mission model only places,
// turns, scales and hides it.
class MEPlanMapModel {
public:
    bool mHidden = false;
    // The model file the plan map draws it with; empty for none.
    String mModelName{""};
    // Which coloured copy of the model it is drawn with: a connector's path colour (0 blue,
    // 1 green, 2 gold) or a zone box's zone kind; -1 for the model's own colours.
    int32_t mColour = -1;
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Quaternion mRotation;
    Vector3 mScale{1.0f, 1.0f, 1.0f};
};

// The draw list of one planning level, which the plan map's planning levels implement.
class MEPlanningLevel {
public:
    virtual ~MEPlanningLevel() = default;
    // Adds the model unless it is already there.
    virtual void AddModel(MEPlanMapModel* model) = 0;
    virtual void RemoveModel(MEPlanMapModel* model) = 0;
};

// A model with the planning level it is drawn on.
class MEPlanMapMarker {
public:
    MEPlanMapMarker() : mModel(std::make_unique<MEPlanMapModel>()) {}
    MEPlanMapMarker(const MEPlanMapMarker&) = delete;
    MEPlanMapMarker& operator=(const MEPlanMapMarker&) = delete;
    ~MEPlanMapMarker() = default;

    // Takes the model off its level.
    void Detach();

    MEPlanningLevel* mLevel = nullptr;
    std::unique_ptr<MEPlanMapModel> mModel;
};

// One point of a plan-map path: a waypoint, start location, landmark, spawn point or zone
// corner. Its owner (the element or plan step holding the path) deletes it; the destructor takes
// every model off its planning level.
class MEPlanMapPoint {
public:
    static constexpr int32_t kActionCount = 9;

    MEPlanMapPoint() = default;
    MEPlanMapPoint(const MEPlanMapPoint&) = delete;
    ~MEPlanMapPoint();

    // Copies every field, each model into a model of its own that joins the same planning level.
    // The path links are copied as they are; a path copy translates them afterwards.
    MEPlanMapPoint& operator=(const MEPlanMapPoint& other);

    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    // Drawn without its marker; written as the flag of a "MoveTo".
    bool mKeepHidden = false;
    bool mPickable = true;
    MEPlanMapMarker mMarker;
    std::vector<std::unique_ptr<MEPlanMapMarker>> mConnectors;
    std::unique_ptr<MEPlanMapModel> mActionIcon;
    // Set when the direction model keeps its own scale.
    bool mDirectionModelFlag = false;
    std::unique_ptr<MEPlanMapModel> mDirectionModel;
    MEPlanMapModel mFocusMarker;
    MEPlanningLevel* mFocusLevel = nullptr;
    Vector3 mFocus{0.0f, 0.0f, 0.0f};
    SimLevel* mLevel = nullptr;
    int32_t mAction = 0;
    // Set while the path that holds the point is hidden.
    bool mHiddenState = false;
    bool mScalable = true;
    MEPlanMapPoint* mPrevious = nullptr;
    MEPlanMapPoint* mNext = nullptr;

private:
    // Takes the marker, the action icon, the focus marker and the connectors off their levels.
    void RemoveFromLevels();
};

// A path of points as the plan map edits it; the element holding it owns the points.
using MEPlanMapPath = std::vector<MEPlanMapPoint*>;

// Deletes the points and empties the path.
void DeletePathPoints(MEPlanMapPath& path);
// Makes target a copy of source with points of its own, links translated by list position.
void CopyPath(MEPlanMapPath& target, const MEPlanMapPath& source);
// The first point in path order (the one without a previous point), or null.
MEPlanMapPoint* FirstPathPoint(const MEPlanMapPath& path);

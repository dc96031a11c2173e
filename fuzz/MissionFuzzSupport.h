#pragma once

#include "mission/MEPlanMap.h"
#include "mission/PlanSceneServices.h"

#include <cmath>

namespace fuzzsupport {

// A plan map that makes points as the real one does without asking for a level: linked in the
// current path unless the mode says otherwise, zones as corner, centre, corner 10 above the
// floor, the last point made selected. Installed while it lives.
class PointMaker : public MEPlanMap {
public:
    PointMaker() { SetCurrentPlanMap(this); }
    ~PointMaker() override { SetCurrentPlanMap(nullptr); }
    PointMaker(const PointMaker&) = delete;
    PointMaker& operator=(const PointMaker&) = delete;

    void SetPointMode(int32_t mode) override { mMode = mode; }
    void SetCurrentPath(MEPlanMapPath* path) override {
        mPath = path;
        mSelected = path && !path->empty() ? path->back() : nullptr;
    }
    void UseGreenPathIcons() override {}
    void UseGoldPathIcons() override {}
    void UseBluePathIcons() override {}
    void UseStartLocationIcon() override {}
    void UseSpawnPointIcon() override {}
    void UseLandmarkIcon() override {}
    void UseZoneIcon(int32_t) override {}
    MEPlanMapPoint* InsertPoint(const Vector3& position, float heading, bool hidden) override {
        if (!mPath)
            return nullptr;
        auto* p = new MEPlanMapPoint;
        p->mPosition = position;
        p->mKeepHidden = hidden;
        if (heading != 0.0f)
            p->mMarker.mModel->mRotation.FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), heading);
        if (mSelected && mMode != UnlinkedPoints) {
            mSelected->mNext = p;
            p->mPrevious = mSelected;
        }
        mPath->push_back(p);
        mSelected = p;
        return p;
    }
    void CreateZone(const Vector3& corner, SimLevel* level) override {
        if (!mPath)
            return;
        for (int i = 0; i < 3; ++i) {
            auto* p = new MEPlanMapPoint;
            p->mPosition = Vector3(corner.x, corner.y + 10.0f, corner.z);
            p->mLevel = level;
            mPath->push_back(p);
        }
        mSelected = (*mPath)[mPath->size() - 3];
    }
    void EndZoneCreation() override {}
    void MoveSelectedPoint(const Vector3& position, SimLevel* level) override {
        if (mSelected) {
            mSelected->mPosition = position;
            mSelected->mLevel = level;
        }
    }
    void MoveViewTo(const Vector3&, float) override {}
    int32_t GetSelectedPointAction() override { return mSelected ? mSelected->mAction : 0; }
    void SetSelectedPointAction(int32_t action) override {
        if (mSelected)
            mSelected->mAction = action;
    }
    void SetSelectedPointFacing(const Vector3& target) override {
        if (mSelected)
            mSelected->mFocus = target;
    }

protected:
    MEPlanMapPath* mPath = nullptr;
    MEPlanMapPoint* mSelected = nullptr;
    int32_t mMode = 0;
};

// One level over the square from -10000 to 10000 in x and z with its floor at 0, and a plan map
// that makes points only on it and never twice in a row at one place, as the mission readers
// need them. Installed while it lives.
class FlatMissionWorld : public PointMaker, public PlanSceneServices {
public:
    FlatMissionWorld() { SetPlanSceneServices(this); }
    ~FlatMissionWorld() override { SetPlanSceneServices(nullptr); }

    // PlanSceneServices
    SimLevel* FindLevelAt(const Vector3& p) override {
        return std::fabs(p.x) <= kExtent && std::fabs(p.z) <= kExtent ? reinterpret_cast<SimLevel*>(this)
                                                                      : nullptr;
    }
    float GetTime() override { return 0.0f; }
    bool ProjectToFloor(SimLevel* level, Vector3& p) override {
        if (!level)
            return false;
        p.y = 0.0f;
        return true;
    }

    // MEPlanMap
    MEPlanMapPoint* InsertPoint(const Vector3& position, float heading, bool hidden) override {
        SimLevel* level = FindLevelAt(position);
        if (!level || (mSelected && Same(mSelected->mPosition, position)))
            return nullptr;
        MEPlanMapPoint* p = PointMaker::InsertPoint(position, heading, hidden);
        if (p)
            p->mLevel = level;
        return p;
    }

private:
    static constexpr float kExtent = 10000.0f;
    static bool Same(const Vector3& a, const Vector3& b) {
        return std::fabs(a.x - b.x) <= 0.0001f && std::fabs(a.y - b.y) <= 0.0001f &&
               std::fabs(a.z - b.z) <= 0.0001f;
    }
};

} // namespace fuzzsupport

#pragma once

#include "engine/sim/PathPlan.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <memory>

class PathNode;
class SceneManager;
class SimLevel;
class SimScene;

// Plans a walk between two points of a loaded level: a best-first search over the path nodes of
// one level, advanced in budgeted steps so that a long search can be spread over several calls.
class PathFinder {
public:
    // The largest budget: one Step runs the search to its end.
    static constexpr int32_t kWholeSearch = 2147483647;

    // The manager, when given, finds the goal's level when the caller names none.
    explicit PathFinder(SimScene& scene, SceneManager* manager = nullptr);
    ~PathFinder();
    PathFinder(const PathFinder&) = delete;
    PathFinder& operator=(const PathFinder&) = delete;

    // False while a search runs, without a start level, or when no level lies under the goal.
    bool Start(const Vector3& startPoint, const Vector3& goalPoint, SimLevel* startLevel, SimLevel* goalLevel,
               int32_t reserved1 = 0, int32_t reserved2 = 0);
    // About budget units of work. False when the search has failed or none runs; done once every
    // plan is complete.
    bool Step(int32_t budget, bool& done);
    // Back to idle: plans and route dropped, this search's records removed from both levels.
    void Stop();

    std::unique_ptr<PathPlan> TakeStartPath() { return std::move(mStartPlan); }
    std::unique_ptr<PathPlan> TakeRoutePath() { return std::move(mRoutePlan); }
    std::unique_ptr<PathPlan> TakeGoalPath() { return std::move(mGoalPlan); }

    bool IsRunning() const { return mRunning; }
    int32_t GetSearchId() const { return mSearchId; }

    // Stop, Start, Step to the end: the plans, or false when there is no walk. The caller
    // always gets a finished plan or a failure, never a search cut short.
    bool FindPath(const Vector3& startPoint, const Vector3& goalPoint, SimLevel* startLevel,
                  SimLevel* goalLevel);

private:
    enum class Mode { SameLevel, AcrossLevels };
    enum class LevelStage { DirectWalk, Seeding, Expansion, PlanBuilding };

    bool LevelSearch(const Vector3& source, const Vector3& target, SimLevel& level, PathPlan& plan,
                     int64_t& budget, bool& done);
    bool IsClearWalk(const Vector3& a, const Vector3& b, SimLevel& level) const;
    void RemoveRecords(SimLevel* level);

    SimScene& mScene;
    SceneManager* mManager = nullptr;
    int32_t mSearchId = -1;
    bool mRunning = false;
    Mode mMode = Mode::SameLevel;
    int32_t mStage = 0;
    LevelStage mLevelStage = LevelStage::DirectWalk;
    int32_t mSeedingPosition = 0;
    Vector3 mStartPoint;
    Vector3 mGoalPoint;
    SimLevel* mStartLevel = nullptr;
    SimLevel* mGoalLevel = nullptr;
    int32_t mLastNode = -1;
    std::unique_ptr<PathPlan> mStartPlan;
    std::unique_ptr<PathPlan> mRoutePlan;
    std::unique_ptr<PathPlan> mGoalPlan;
};

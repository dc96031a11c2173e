#include "engine/sim/PathFinder.h"

#include "engine/sim/NavigationQueries.h"
#include "engine/sim/PathNode.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimScene.h"
#include "foundation/GameSettings.h"
#include "foundation/LogStream.h"

#include <cmath>
#include <limits>

namespace {

constexpr float kHighest = std::numeric_limits<float>::max();
constexpr float kWalkerHeight = 180.0f;

float Distance(const Vector3& a, const Vector3& b) {
    return std::sqrt((a - b).LengthSquared());
}

} // namespace

PathFinder::PathFinder(SimScene& scene, SceneManager* manager) : mScene(scene), mManager(manager) {}

PathFinder::~PathFinder() = default;

bool PathFinder::Start(const Vector3& startPoint, const Vector3& goalPoint, SimLevel* startLevel,
                       SimLevel* goalLevel, int32_t /*reserved1*/, int32_t /*reserved2*/) {
    if (mRunning || startLevel == nullptr)
        return false;
    if (goalLevel == nullptr) {
        goalLevel = mManager != nullptr ? mManager->FindLevelAt(goalPoint) : nullptr;
        if (goalLevel == nullptr)
            return false;
    }
    mSearchId = static_cast<int32_t>(++mScene.mSearchCounter);
    mRunning = true;
    mSeedingPosition = 0;
    mStartPoint = startPoint;
    mGoalPoint = goalPoint;
    mStartLevel = startLevel;
    mGoalLevel = goalLevel;
    mStartPlan.reset();
    mRoutePlan.reset();
    mGoalPlan.reset();
    mLastNode = -1;
    mStage = 0;
    mLevelStage = LevelStage::DirectWalk;
    mStartPlan = std::make_unique<PathPlan>();
    if (startLevel == goalLevel) {
        mMode = Mode::SameLevel;
    } else {
        mMode = Mode::AcrossLevels;
        mRoutePlan = std::make_unique<PathPlan>();
        mGoalPlan = std::make_unique<PathPlan>();
    }
    return true;
}

bool PathFinder::Step(int32_t budget, bool& done) {
    done = false;
    if (!mRunning || budget <= 0)
        return false;
    int64_t left = budget;
    if (mMode == Mode::SameLevel) {
        if (!mStartPlan)
            return false;
        return LevelSearch(mStartPoint, mGoalPoint, *mStartLevel, *mStartPlan, left, done);
    }
    // A route between levels runs through their transition lines; levels without lines have
    // none.
    return false;
}

void PathFinder::Stop() {
    mRunning = false;
    mStartPlan.reset();
    mRoutePlan.reset();
    mGoalPlan.reset();
    RemoveRecords(mStartLevel);
    if (mGoalLevel != mStartLevel)
        RemoveRecords(mGoalLevel);
}

bool PathFinder::FindPath(const Vector3& startPoint, const Vector3& goalPoint, SimLevel* startLevel,
                          SimLevel* goalLevel) {
    Stop();
    if (!Start(startPoint, goalPoint, startLevel, goalLevel)) {
        Stop();
        return false;
    }
    bool done = false;
    while (!done) {
        if (!Step(kWholeSearch, done))
            return false;
    }
    return true;
}

void PathFinder::RemoveRecords(SimLevel* level) {
    if (level == nullptr || mSearchId < 0)
        return;
    for (PathNode& node : level->mPathNodes)
        node.RemoveSearchRecord(static_cast<uint32_t>(mSearchId));
}

bool PathFinder::IsClearWalk(const Vector3& a, const Vector3& b, SimLevel& level) const {
    bool crossed = false;
    return !WalkTest(a, b, &level, GameSettings::Instance().mCharacterRadius, kWalkerHeight, crossed) &&
           level.LevelAcross(a, b) == &level;
}

bool PathFinder::LevelSearch(const Vector3& source, const Vector3& target, SimLevel& level, PathPlan& plan,
                             int64_t& budget, bool& done) {
    done = false;
    const uint32_t searchId = static_cast<uint32_t>(mSearchId);
    const int32_t count = level.PathNodeCount();
    if (mLevelStage == LevelStage::DirectWalk) {
        if (IsClearWalk(source, target, level)) {
            plan.PushFront(target, &level);
            plan.PushFront(source, &level);
            done = true;
            return true;
        }
        mLevelStage = LevelStage::Seeding;
    }
    if (mLevelStage == LevelStage::Seeding) {
        int64_t handled = 0;
        while (mSeedingPosition < count && handled < budget) {
            PathNode& node = level.mPathNodes[static_cast<std::size_t>(mSeedingPosition)];
            PathSearchRecord* record = node.GetSearchRecord(searchId);
            *record = PathSearchRecord{};
            record->mSearchId = searchId;
            if (IsClearWalk(source, node.mPosition, level)) {
                record->mCost = Distance(source, node.mPosition);
                record->mEstimate = Distance(node.mPosition, target);
            }
            ++mSeedingPosition;
            ++handled;
        }
        budget -= handled;
        if (mSeedingPosition < count)
            return true;
        mSeedingPosition = 0;
        mLevelStage = LevelStage::Expansion;
        if (budget <= 0)
            return true;
    }
    if (mLevelStage == LevelStage::Expansion) {
        bool found = false;
        while (budget > 0 && !found) {
            int32_t chosen = -1;
            float best = kHighest;
            for (int32_t i = 0; i < count; ++i) {
                const PathSearchRecord* record =
                    level.mPathNodes[static_cast<std::size_t>(i)].FindSearchRecord(searchId);
                if (record == nullptr || record->mClosed != 0 || record->mCost >= kHighest)
                    continue;
                const float rank = record->mCost + record->mEstimate;
                if (rank < best) {
                    best = rank;
                    chosen = i;
                }
            }
            budget -= count;
            if (chosen < 0)
                return false;
            PathNode& node = level.mPathNodes[static_cast<std::size_t>(chosen)];
            PathSearchRecord* record = node.GetSearchRecord(searchId);
            record->mClosed = 1;
            if (record->mParent == -1) {
                record->mSteps = 1;
            } else {
                PathNode* parent = level.GetPathNode(record->mParent);
                if (parent == nullptr) {
                    Log() << "PATHFINDER ERROR: Could not find pathPoint " << record->mParent << " in level "
                          << level.mName << "\n";
                    Log().Emit();
                    return false;
                }
                const PathSearchRecord* parentRecord = parent->FindSearchRecord(searchId);
                if (parentRecord == nullptr) {
                    Log() << "PATHFINDER ERROR: Could not get pathfinding data for idnumber " << mSearchId
                          << " for pathPoint " << record->mParent << " in level " << level.mName << "\n";
                    Log().Emit();
                    return false;
                }
                record->mSteps = parentRecord->mSteps + 1;
            }
            if (IsClearWalk(target, node.mPosition, level)) {
                mLastNode = chosen;
                found = true;
                break;
            }
            const float cost = record->mCost;
            for (const PathNeighbour& entry : node.mNeighbours) {
                --budget;
                if (entry.mNode < 0 || entry.mNode >= count)
                    continue;
                PathNode& neighbour = level.mPathNodes[static_cast<std::size_t>(entry.mNode)];
                PathSearchRecord* next = neighbour.GetSearchRecord(searchId);
                if (next->mClosed != 0)
                    continue;
                if (next->mEstimate == kHighest)
                    next->mEstimate = Distance(neighbour.mPosition, target);
                const float candidate = entry.mCost + cost;
                if (candidate < next->mCost) {
                    next->mCost = candidate;
                    next->mParent = chosen;
                }
            }
        }
        if (!found)
            return true;
        mLevelStage = LevelStage::PlanBuilding;
        if (budget <= 0)
            return true;
    }
    // Plan building: target, the nodes back up the parent chain, then source in front.
    plan.PushFront(target, &level);
    for (int32_t i = mLastNode, guard = 0; i >= 0 && guard <= count; ++guard) {
        PathNode* node = level.GetPathNode(i);
        if (node == nullptr)
            return false;
        plan.PushFront(node->mPosition, &level);
        const PathSearchRecord* record = node->FindSearchRecord(searchId);
        i = record != nullptr ? record->mParent : -1;
    }
    plan.PushFront(source, &level);
    done = true;
    return true;
}

#pragma once

#include "engine/sim/NavigationQueries.h"
#include "engine/sim/PathPlan.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

class PathNode;
class SceneManager;
class SimLevel;
class SimScene;
class TransitionLine;

// Plans a walk between two points of a loaded level, advanced in budgeted steps so that a long
// search can be spread over several calls. On one level it is a best-first search over the
// level's path nodes; across levels a chain of transition lines is chosen first, then the start
// level is searched up to the first line and the goal level from the last one, and the walks
// between the lines come from the levels' stored line connections.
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
    // Back to idle: plans and route dropped.
    void Stop();

    std::unique_ptr<PathPlan> TakeStartPath() { return std::move(mStartPlan); }
    std::unique_ptr<PathPlan> TakeRoutePath() { return std::move(mRoutePlan); }
    std::unique_ptr<PathPlan> TakeGoalPath() { return std::move(mGoalPlan); }

    // The added cost of passing a line that changes level: twice the climb plus 250, at least
    // 750; 0 for a line that does not change level.
    static float LevelChangeCost(const TransitionLine& line);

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
    bool StepAcrossLevels(int64_t& budget, bool& done);
    // The chain of lines from the start level to the goal level into mRoute; false when there is
    // none.
    bool FindLevelRoute();
    // The stored walks over the levels between the route's lines; false when one is missing or
    // names a node its level does not have.
    bool BuildRoutePlan();
    void SmoothJoins();
    // Moves the join of two plans to 50 units either side of the line crossed between them,
    // when the straight walk across is clear.
    void SmoothJoin(PathPlan& a, PathPlan& b);
    // The position of the line's path node on the level; false when it has none there.
    static bool LineNodePosition(const TransitionLine& line, SimLevel* level, Vector3& position);
    // The walls remembered are those that stopped walks from the same end point (a).
    bool IsClearWalk(const Vector3& a, const Vector3& b, SimLevel& level, WallMemory& walls);
    // Takes the open node of least cost plus estimate (the lowest index on a tie) off the open
    // set, with its cost and parent settled; -1 when none is left.
    int32_t TakeBestOpenNode(const Vector3& source, SimLevel& level);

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
    bool mComplete = false;
    // The chain of lines, first line (on the start level) first, and for each the level the
    // walker is on after passing it.
    std::vector<TransitionLine*> mRoute;
    std::vector<SimLevel*> mRouteLevels;
    // Per line id during the route search: the level reached by passing the line along its best
    // chain so far.
    std::vector<SimLevel*> mReached;
    std::unique_ptr<PathPlan> mStartPlan;
    std::unique_ptr<PathPlan> mRoutePlan;
    std::unique_ptr<PathPlan> mGoalPlan;

    // One level search's state, flat per node and reused from search to search. The walk from
    // the source to a node is tested only when the node comes up for expansion: until then the
    // node sits in the open set with the rank that walk would give it.
    enum class SeedWalk : uint8_t { Untested, Clear, Blocked };
    struct NodeState {
        float mSeedCost = 0.0f;
        float mEstimate = 0.0f;
        // Best cost through a neighbour so far, and that neighbour.
        float mCost = 0.0f;
        int32_t mParent = -1;
        // Where the node sits in mOpen; -1 when it is not there.
        int32_t mOpenSlot = -1;
        SeedWalk mSeedWalk = SeedWalk::Untested;
        bool mClosed = false;
    };
    // The open set: a 4-ary min-heap of nodes on (rank, node index), one entry a node, its rank
    // the lesser of the untested walk's and the best route's through a neighbour. An entry is
    // one number that orders as its (rank, node index), so the heap compares without branching.
    using OpenEntry = uint64_t;
    static OpenEntry MakeOpenEntry(float rank, int32_t node);
    static float OpenEntryRank(OpenEntry entry);
    static int32_t OpenEntryNode(OpenEntry entry) {
        return static_cast<int32_t>(static_cast<uint32_t>(entry));
    }
    // The node's rank now; false when it has none (no untested walk, no route through a
    // neighbour).
    bool OpenRank(const NodeState& state, float& rank) const;
    void OpenInsert(int32_t node, float rank);
    // The node's entry takes the rank and moves to its place.
    void OpenUpdate(int32_t node, float rank);
    void OpenRemoveTop();
    void OpenSiftUp(std::size_t slot);
    void OpenSiftDown(std::size_t slot);
    void OpenPlace(std::size_t slot, OpenEntry entry);
    std::vector<NodeState> mNodes;
    std::vector<OpenEntry> mOpen;
    float mWalkerRadius = 0.0f;
    // Walls that stopped walks from the source and from the target of the level search.
    WallMemory mSourceWalls;
    WallMemory mTargetWalls;
    // The searched level's walls, taken afresh at each call of the level search.
    WallEndList mWallEnds;
};

/*
 * Finds a walker's path from a start point to a goal point, using a work budget so that one search
 * can be spread over many calls. Start fixes the two ends and their levels, Step advances the
 * search until it is done, and Stop releases the plans; FindPath does all three in one call.
 * Inside one level, LevelSearch runs a best-first search over the level's path nodes in four
 * stages (direct walk, seeding, expansion, plan building) and keeps its progress in members
 * between calls. Across levels, a route of transition lines is chosen first and its connection
 * points become the route plan. The start and goal levels are then searched to and from the
 * route's end lines, and the joins between the plans are smoothed.
 */
#include "engine/sim/PathFinder.h"

#include "engine/sim/NavigationQueries.h"
#include "engine/sim/PathNode.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/TransitionLine.h"
#include "foundation/GameSettings.h"
#include "foundation/maths/GeometricQueries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr float kHighest = std::numeric_limits<float>::max();
constexpr float kWalkerHeight = 180.0f;
// The join of two plans moves this far to either side of the line crossed.
constexpr float kJoinOffset = 50.0f;
constexpr float kLevelChangeBase = 250.0f;
constexpr float kLeastLevelChangeCost = 750.0f;

float Distance(const Vector3& a, const Vector3& b) {
    return std::sqrt((a - b).LengthSquared());
}

} // namespace

PathFinder::PathFinder(SimScene& scene, SceneManager* manager) : mScene(scene), mManager(manager) {}

PathFinder::~PathFinder() = default;

// Refuses to start while a search is running or when there is no start level. A missing goal level
// is looked up at the goal point through the manager, and if that also fails the search does not
// start. The two trailing integers are ignored.
bool PathFinder::Start(const Vector3& startPoint, const Vector3& goalPoint, SimLevel* startLevel,
                       SimLevel* goalLevel, int32_t /*reserved1*/, int32_t /*reserved2*/) {
    if (mRunning || startLevel == nullptr)
        return false;
    if (goalLevel == nullptr) {
        goalLevel = mManager != nullptr ? mManager->FindLevelAt(goalPoint) : nullptr;
        if (goalLevel == nullptr)
            return false;
    }
    // Each search takes a new id from the scene's shared counter.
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
    mComplete = false;
    mRoute.clear();
    mRouteLevels.clear();
    mStage = 0;
    mLevelStage = LevelStage::DirectWalk;
    mStartPlan = std::make_unique<PathPlan>();
    // A same-level search fills only the start plan. Across levels the route and goal plans are
    // made as well, and StepAcrossLevels refuses to run without all three.
    if (startLevel == goalLevel) {
        mMode = Mode::SameLevel;
    } else {
        mMode = Mode::AcrossLevels;
        mRoutePlan = std::make_unique<PathPlan>();
        mGoalPlan = std::make_unique<PathPlan>();
    }
    return true;
}

// Returns false on failure: after a stop, with a non-positive budget, or when the search runs dry.
// A return of true with done still false means another call with more budget is needed.
bool PathFinder::Step(int32_t budget, bool& done) {
    done = false;
    if (!mRunning || budget <= 0)
        return false;
    // A finished search hands back its plans as they are; running it on would build them twice.
    if (mComplete) {
        done = true;
        return true;
    }
    // The budget is widened to 64 bits because the stages subtract whole node counts and neighbour
    // counts from it, which can take it below zero.
    int64_t left = budget;
    bool ok = false;
    if (mMode == Mode::SameLevel)
        ok = mStartPlan != nullptr &&
             LevelSearch(mStartPoint, mGoalPoint, *mStartLevel, *mStartPlan, left, done);
    else
        ok = StepAcrossLevels(left, done);
    mComplete = ok && done;
    return ok;
}

// Stage 0 picks the route of transition lines and lays it out in one go, without charging the
// budget. Stage 1 searches the start level up to the first route line's node on it. The rest
// searches the goal level from the last route line's node to the goal. The level-search stage and
// seeding position are shared members, so they are reset each time a new level search begins.
bool PathFinder::StepAcrossLevels(int64_t& budget, bool& done) {
    if (!mStartPlan || !mRoutePlan || !mGoalPlan)
        return false;
    if (mStage == 0) {
        if (!FindLevelRoute() || !BuildRoutePlan())
            return false;
        mStage = 1;
        mLevelStage = LevelStage::DirectWalk;
        mSeedingPosition = 0;
    }
    if (mStage == 1) {
        Vector3 target;
        if (mRoute.empty() || !LineNodePosition(*mRoute.front(), mStartLevel, target))
            return false;
        bool levelDone = false;
        if (!LevelSearch(mStartPoint, target, *mStartLevel, *mStartPlan, budget, levelDone))
            return false;
        if (!levelDone)
            return true;
        // The stage moves on as soon as its search is done, even on the last unit of budget, so
        // that the next call does not build the start plan again.
        mStage = 2;
        mLevelStage = LevelStage::DirectWalk;
        mSeedingPosition = 0;
        mLastNode = -1;
        if (budget <= 0)
            return true;
    }
    // Reached in stage 2, or straight after stage 1 when budget is left. With a one-line route,
    // front and back are the same line, seen from its two levels.
    Vector3 source;
    if (!LineNodePosition(*mRoute.back(), mGoalLevel, source))
        return false;
    bool levelDone = false;
    if (!LevelSearch(source, mGoalPoint, *mGoalLevel, *mGoalPlan, budget, levelDone))
        return false;
    if (!levelDone)
        return true;
    // Only once the goal level is done are all three plans there to be joined.
    SmoothJoins();
    done = true;
    return true;
}

// A line that changes level costs by height: twice the height gap plus 250, and never less than
// 750. A gap of 100 gives 450, raised to 750; a gap of 400 gives 1050. Other lines add nothing,
// and so do lines lacking a node on either side.
float PathFinder::LevelChangeCost(const TransitionLine& line) {
    if (!line.IsLevelChange())
        return 0.0f;
    Vector3 a, b;
    if (!LineNodePosition(line, line.mLevelA, a) || !LineNodePosition(line, line.mLevelB, b))
        return 0.0f;
    return std::max(2.0f * std::fabs(a.y - b.y) + kLevelChangeBase, kLeastLevelChangeCost);
}

// Gives the position of the path node that the line names on the given level. Returns false when
// the level is null, the line names no node there, or the index holds no node.
bool PathFinder::LineNodePosition(const TransitionLine& line, SimLevel* level, Vector3& position) {
    int32_t index = -1;
    if (level == nullptr || !line.GetPathPointIndex(level, index))
        return false;
    const PathNode* node = level->GetPathNode(index);
    if (node == nullptr)
        return false;
    position = node->mPosition;
    return true;
}

// Runs a cheapest-first search over transition lines rather than levels. A line's cost is what it
// takes to reach and cross it; crossing leads onto the line's other level, and that level's
// connections are used to relax the next lines. On success mRoute holds the lines crossed from
// start to goal, and mRouteLevels holds the level each crossing leads onto.
bool PathFinder::FindLevelRoute() {
    mRoute.clear();
    mRouteLevels.clear();
    if (mStartLevel == mGoalLevel)
        return false;
    const int32_t count = mScene.GetTransitionLineCount();
    // mReached is indexed by line id, so every id must lie below the scene's line count.
    mReached.assign(static_cast<std::size_t>(count), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        TransitionLine* line = mScene.GetTransitionLine(i);
        if (line == nullptr)
            continue;
        line->mRouteCost = kHighest;
        line->mRouteClosed = 0;
        line->mRouteParent = nullptr;
        line->mRouteDepth = 0;
    }
    // A line the scene does not hold at its id is left out: its route fields were not reset.
    auto isListed = [&](const TransitionLine* line) {
        return line != nullptr && mScene.GetTransitionLine(line->mId) == line;
    };
    for (TransitionLine* line : mStartLevel->mLines) {
        if (!isListed(line))
            continue;
        Vector3 middle;
        line->GetMidpoint(middle);
        // Start-level lines are seeded with the distance start→middle→goal, so the seed already
        // favours lines near the goal.
        line->mRouteCost =
            LevelChangeCost(*line) + Distance(middle, mStartPoint) + Distance(middle, mGoalPoint);
    }
    auto hasNodes = [](const TransitionLine& line) {
        Vector3 position;
        return LineNodePosition(line, line.mLevelA, position) &&
               LineNodePosition(line, line.mLevelB, position);
    };
    // Each round scans every line for the cheapest open one, so n lines cost up to n² checks. A
    // line never reached keeps the highest cost and is never picked, because picking needs a cost
    // strictly below it. When no line is left, the route fails.
    for (;;) {
        TransitionLine* picked = nullptr;
        float best = kHighest;
        for (int32_t i = 0; i < count; ++i) {
            TransitionLine* line = mScene.GetTransitionLine(i);
            if (line != nullptr && line->mRouteClosed == 0 && line->mRouteCost < best && hasNodes(*line)) {
                best = line->mRouteCost;
                picked = line;
            }
        }
        if (picked == nullptr)
            return false;
        picked->mRouteClosed = 1;
        // The level reached is the far side from the level the walker came from: the start
        // level, or the level its parent line led to. Two lines can join the same two levels,
        // so which levels the parent touches does not tell.
        SimLevel* from = mStartLevel;
        picked->mRouteDepth = 1;
        if (picked->mRouteParent != nullptr) {
            from = mReached[static_cast<std::size_t>(picked->mRouteParent->mId)];
            picked->mRouteDepth = picked->mRouteParent->mRouteDepth + 1;
        }
        // A line whose parent led onto a level it does not touch is closed but leads nowhere.
        if (from == nullptr || (picked->mLevelA != from && picked->mLevelB != from))
            continue;
        SimLevel* reached = picked->GetOtherLevel(from);
        mReached[static_cast<std::size_t>(picked->mId)] = reached;
        if (reached == nullptr)
            continue;
        if (reached == mGoalLevel) {
            // Walks the parent chain back to the start. The size check stops a looping chain after
            // at most count + 1 lines.
            for (TransitionLine* line = picked;
                 line != nullptr && mRoute.size() <= static_cast<std::size_t>(count);
                 line = line->mRouteParent) {
                mRoute.push_back(line);
                mRouteLevels.push_back(mReached[static_cast<std::size_t>(line->mId)]);
            }
            std::reverse(mRoute.begin(), mRoute.end());
            std::reverse(mRouteLevels.begin(), mRouteLevels.end());
            return true;
        }
        // A connection joins two lines of the reached level by their index in its line list. Only
        // connections with the picked line at one end are used, and an index out of range counts
        // as no line.
        for (int32_t k = 0; k < reached->mConnections.Count(); ++k) {
            const LineConnection* connection = reached->mConnections.Get(k);
            const int32_t a = connection->GetLineA(), b = connection->GetLineB();
            TransitionLine* lineA = a >= 0 && a < reached->mLines.Count() ? reached->mLines[a] : nullptr;
            TransitionLine* lineB = b >= 0 && b < reached->mLines.Count() ? reached->mLines[b] : nullptr;
            TransitionLine* other = lineA == picked ? lineB : lineB == picked ? lineA : nullptr;
            if (!isListed(other) || other->mRouteClosed != 0)
                continue;
            const float step = LevelChangeCost(*other) + connection->GetLength();
            // The next line's cost is the picked line's cost plus the straight gap between the two
            // lines' midpoints, the connection's length and the next line's level-change cost.
            const float candidate = picked->MidpointDistance(other) + step + picked->mRouteCost;
            if (candidate < other->mRouteCost) {
                other->mRouteCost = candidate;
                other->mRouteParent = picked;
            }
        }
    }
}

// For each level between two consecutive route lines, lays out the points of the connection that
// joins them on that level. Walking k down from the last pair and pushing each point to the front
// leaves the first pair's points at the front. A one-line route yields an empty plan. Fails when a
// pair has no connection on its level or a point has no node.
bool PathFinder::BuildRoutePlan() {
    for (std::size_t k = mRoute.size(); k-- > 1;) {
        // mRouteLevels[k - 1] is the level reached by crossing mRoute[k - 1], which is the level
        // where that line and mRoute[k] meet.
        SimLevel* level = mRouteLevels[k - 1];
        const TransitionLine* before = mRoute[k - 1];
        const TransitionLine* after = mRoute[k];
        const LineConnection* walk = nullptr;
        bool forward = true;
        for (int32_t i = 0; i < level->mConnections.Count() && walk == nullptr; ++i) {
            const LineConnection* connection = level->mConnections.Get(i);
            const int32_t a = connection->GetLineA(), b = connection->GetLineB();
            if (a < 0 || a >= level->mLines.Count() || b < 0 || b >= level->mLines.Count())
                continue;
            if (level->mLines[a] == before && level->mLines[b] == after) {
                walk = connection;
                forward = true;
            } else if (level->mLines[a] == after && level->mLines[b] == before) {
                walk = connection;
                forward = false;
            }
        }
        if (walk == nullptr)
            return false;
        // Put in front, so the plan runs from the line before to the line after.
        const int32_t n = walk->GetPointCount();
        // Pushing to the front reverses order. When the connection runs from before to after, its
        // last point is pushed first, so its first point ends up in front.
        for (int32_t j = 0; j < n; ++j) {
            int32_t index = -1;
            walk->GetPoint(forward ? n - 1 - j : j, index);
            const PathNode* node = level->GetPathNode(index);
            if (node == nullptr)
                return false;
            mRoutePlan->PushFront(node->mPosition, level);
        }
    }
    return true;
}

// Without a route plan, the start and goal plans meet directly; otherwise each one joins the route
// plan at its own end. An empty plan takes part in no join.
void PathFinder::SmoothJoins() {
    if (mRoutePlan->IsEmpty()) {
        if (!mStartPlan->IsEmpty() && !mGoalPlan->IsEmpty())
            SmoothJoin(*mStartPlan, *mGoalPlan);
        return;
    }
    if (!mStartPlan->IsEmpty())
        SmoothJoin(*mStartPlan, *mRoutePlan);
    if (!mGoalPlan->IsEmpty())
        SmoothJoin(*mRoutePlan, *mGoalPlan);
}

// Moves the shared join of two plans to just either side of the transition line crossed by the
// walk between their neighbouring points. a's last point goes 50 before the crossing, on a's
// level's floor; b's first point goes 50 after it, on b's level's floor. Nothing changes when
// either plan has fewer than two points, the walk is blocked on either level, no line or proper
// crossing is found, or either floor is missing.
void PathFinder::SmoothJoin(PathPlan& a, PathPlan& b) {
    if (a.Count() < 2 || b.Count() < 2)
        return;
    const PathMove& p = a[a.Count() - 2];
    const PathMove& q = b[1];
    if (p.mLevel == nullptr || q.mLevel == nullptr)
        return;
    const float radius = GameSettings::Instance().mCharacterRadius;
    bool crossed = false;
    // WalkTest returns true when the walk is blocked, so blocking on either level leaves the join
    // as it was.
    if (WalkTest(p.mPosition, q.mPosition, p.mLevel, radius, kWalkerHeight, crossed) ||
        WalkTest(p.mPosition, q.mPosition, q.mLevel, radius, kWalkerHeight, crossed))
        return;
    TransitionLine* line = nullptr;
    p.mLevel->CrossTransitionLine(p.mPosition, q.mPosition, &line);
    if (line == nullptr)
        return;
    Vector2 crossing;
    float t = 0.0f;
    if (IntersectSegments2D(Vector2(p.mPosition.x, p.mPosition.z), Vector2(q.mPosition.x, q.mPosition.z),
                            line->mStart, line->mEnd, crossing, t) != kSegmentsCross)
        return;
    const Vector3 along = q.mPosition - p.mPosition;
    const float length = std::sqrt(along.LengthSquared());
    if (length <= 0.0f)
        return;
    const Vector3 d = along * (1.0f / length);
    // A y of kHighest starts the floor lookup from above everything, so the floor found is the one
    // below the point.
    Vector3 before(crossing.x - kJoinOffset * d.x, kHighest, crossing.y - kJoinOffset * d.z);
    Vector3 after(crossing.x + kJoinOffset * d.x, kHighest, crossing.y + kJoinOffset * d.z);
    float heightBefore = 0.0f, heightAfter = 0.0f;
    FloorTriangle* triangle = nullptr;
    if (!p.mLevel->FindFloorBelow(before, heightBefore, triangle) ||
        !q.mLevel->FindFloorBelow(after, heightAfter, triangle))
        return;
    before.y = heightBefore;
    after.y = heightAfter;
    a[a.Count() - 1].mPosition = before;
    b[0].mPosition = after;
}

// Releases all three plans, so the finished plans must be taken before calling this.
void PathFinder::Stop() {
    mRunning = false;
    mComplete = false;
    mRoute.clear();
    mRouteLevels.clear();
    mStartPlan.reset();
    mRoutePlan.reset();
    mGoalPlan.reset();
}

// Runs a whole search in one call: any earlier search is dropped, and Step is called with
// kWholeSearch until it is done or fails.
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

// Tests a straight walk using the radius read at the last LevelSearch call and the wall list taken
// of the level. Walls that stop walks are remembered in the given memory, so walks from one point
// should share one memory.
bool PathFinder::IsClearWalk(const Vector3& a, const Vector3& b, SimLevel& level, WallMemory& walls) {
    return IsClearLevelWalk(a, b, level, mWalkerRadius, kWalkerHeight, walls, &mWallEnds);
}

namespace {

// Each open-set slot has up to four children: slot s has children 4s+1 to 4s+4, and its parent is
// (s-1)/4.
constexpr std::size_t kOpenArity = 4;

} // namespace

// A rank is never NaN nor -0 in the open set (it is a sum of distances and neighbour costs with
// an estimate of at least +0), so the float's bits, turned to order as unsigned numbers, order
// as the ranks do; the node index below them breaks a tie.
PathFinder::OpenEntry PathFinder::MakeOpenEntry(float rank, int32_t node) {
    uint32_t bits = 0;
    std::memcpy(&bits, &rank, sizeof bits);
    // Positive ranks get their sign bit set and negative ones are inverted, so larger floats
    // become larger unsigned values. For example 1.0 (0x3F800000) becomes 0xBF800000 and 2.0
    // (0x40000000) becomes 0xC0000000, still in order. Comparing whole entries therefore compares
    // rank first and node second.
    bits = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return (static_cast<uint64_t>(bits) << 32) | static_cast<uint32_t>(node);
}

// Undoes MakeOpenEntry. A set top bit means the rank was positive, so the bit is cleared;
// otherwise the bits were inverted and are inverted back.
float PathFinder::OpenEntryRank(OpenEntry entry) {
    uint32_t bits = static_cast<uint32_t>(entry >> 32);
    bits = (bits & 0x80000000u) != 0 ? bits & 0x7fffffffu : ~bits;
    float rank = 0.0f;
    std::memcpy(&rank, &bits, sizeof rank);
    return rank;
}

// A node's open rank is the lower of two values: its seed rank, while the walk from the source is
// still untested, and its rank through a neighbour, once one has been found. Returns false when it
// has neither, so the node should leave the open set.
bool PathFinder::OpenRank(const NodeState& state, float& rank) const {
    bool has = false;
    if (state.mSeedWalk == SeedWalk::Untested) {
        rank = state.mSeedCost + state.mEstimate;
        has = true;
    }
    const float through = state.mCost + state.mEstimate;
    if (through < kHighest && (!has || through < rank)) {
        rank = through;
        has = true;
    }
    return has;
}

// Every move within the heap goes through here, so each node's mOpenSlot always names its current
// slot.
void PathFinder::OpenPlace(std::size_t slot, OpenEntry entry) {
    mOpen[slot] = entry;
    mNodes[static_cast<std::size_t>(OpenEntryNode(entry))].mOpenSlot = static_cast<int32_t>(slot);
}

void PathFinder::OpenSiftUp(std::size_t slot) {
    const OpenEntry entry = mOpen[slot];
    while (slot > 0) {
        const std::size_t parent = (slot - 1) / kOpenArity;
        if (!(entry < mOpen[parent]))
            break;
        OpenPlace(slot, mOpen[parent]);
        slot = parent;
    }
    OpenPlace(slot, entry);
}

// Compares the entry with the least of its up to four children, and moves that child up until the
// entry is no greater.
void PathFinder::OpenSiftDown(std::size_t slot) {
    const OpenEntry entry = mOpen[slot];
    const OpenEntry* open = mOpen.data();
    const std::size_t size = mOpen.size();
    for (;;) {
        const std::size_t first = slot * kOpenArity + 1;
        if (first >= size)
            break;
        std::size_t best = first;
        OpenEntry least = open[first];
        const std::size_t end = std::min(first + kOpenArity, size);
        for (std::size_t child = first + 1; child < end; ++child) {
            const OpenEntry candidate = open[child];
            best = candidate < least ? child : best;
            least = candidate < least ? candidate : least;
        }
        if (!(least < entry))
            break;
        OpenPlace(slot, least);
        slot = best;
    }
    OpenPlace(slot, entry);
}

void PathFinder::OpenInsert(int32_t node, float rank) {
    mOpen.push_back(MakeOpenEntry(rank, node));
    OpenSiftUp(mOpen.size() - 1);
}

// Changes a node's rank in place and sifts it in the direction its entry moved. The node must
// already be in the open set.
void PathFinder::OpenUpdate(int32_t node, float rank) {
    const std::size_t slot = static_cast<std::size_t>(mNodes[static_cast<std::size_t>(node)].mOpenSlot);
    const OpenEntry old = mOpen[slot];
    const OpenEntry entry = MakeOpenEntry(rank, node);
    mOpen[slot] = entry;
    if (entry < old)
        OpenSiftUp(slot);
    else
        OpenSiftDown(slot);
}

// Marks the top node as out of the set, then moves the last entry into the root and sifts it down.
void PathFinder::OpenRemoveTop() {
    mNodes[static_cast<std::size_t>(OpenEntryNode(mOpen.front()))].mOpenSlot = -1;
    const OpenEntry last = mOpen.back();
    mOpen.pop_back();
    if (!mOpen.empty()) {
        OpenPlace(0, last);
        OpenSiftDown(0);
    }
}

// Takes the node with the least rank whose cost is settled and marks it closed, or returns -1 when
// the open set runs dry. An entry may sit at a seed rank that no walk has proved yet. So the top
// is checked first, and when its rank does not hold, it is moved to its next rank and the loop
// looks again.
int32_t PathFinder::TakeBestOpenNode(const Vector3& source, SimLevel& level) {
    while (!mOpen.empty()) {
        const OpenEntry entry = mOpen.front();
        const int32_t topNode = OpenEntryNode(entry);
        const float topRank = OpenEntryRank(entry);
        NodeState& state = mNodes[static_cast<std::size_t>(topNode)];
        // The walk from the source is tested when its rank comes up, also when a route through a
        // neighbour comes up at the same rank and only the walk's cost can tell which is cheaper.
        // At a higher seed rank the walk, clear or not, cannot win.
        if (state.mSeedWalk == SeedWalk::Untested && state.mSeedCost + state.mEstimate == topRank) {
            // Only nodes whose walk comes up are tested. The source-walls memory makes repeated
            // walks from the same source try first the walls that stopped earlier ones.
            const Vector3& position = level.mPathNodes[static_cast<std::size_t>(topNode)].mPosition;
            state.mSeedWalk =
                IsClearWalk(source, position, level, mSourceWalls) ? SeedWalk::Clear : SeedWalk::Blocked;
        }
        // The walk from the source keeps the node on a tie: a route through a neighbour must be
        // strictly cheaper to replace it.
        if (state.mSeedWalk == SeedWalk::Clear && state.mSeedCost <= state.mCost) {
            state.mCost = state.mSeedCost;
            // A parent of -1 marks a node reached straight from the source; plan building stops
            // there.
            state.mParent = -1;
        } else if (!(state.mCost + state.mEstimate == topRank)) {
            // A blocked walk came up before the route through a neighbour: the node waits at that
            // route's rank, or leaves the open set without one.
            float rank = 0.0f;
            if (OpenRank(state, rank))
                OpenUpdate(topNode, rank);
            else
                OpenRemoveTop();
            continue;
        }
        OpenRemoveTop();
        state.mClosed = true;
        return topNode;
    }
    return -1;
}

// Searches one level from source to target, charging the budget as it goes. Its progress is kept
// in mLevelStage, mSeedingPosition, mNodes and mOpen between calls. Returns false only when the
// open set empties without finding a node that sees the target, and true with done still false
// when the budget ran out first. On success, the source, the path nodes and the target are added
// in front of whatever the plan already held.
bool PathFinder::LevelSearch(const Vector3& source, const Vector3& target, SimLevel& level, PathPlan& plan,
                             int64_t& budget, bool& done) {
    done = false;
    const int32_t count = level.PathNodeCount();
    mWalkerRadius = GameSettings::Instance().mCharacterRadius;
    // Each call that may test walks takes this level's wall list again; plan building tests no
    // walks.
    if (mLevelStage != LevelStage::PlanBuilding)
        mWallEnds.Take(level);
    // A clear straight walk needs no nodes at all. The wall memories are cleared here because each
    // belongs to one source or one target.
    if (mLevelStage == LevelStage::DirectWalk) {
        mSourceWalls.Clear();
        mTargetWalls.Clear();
        if (IsClearWalk(source, target, level, mSourceWalls)) {
            plan.PushFront(target, &level);
            plan.PushFront(source, &level);
            done = true;
            return true;
        }
        mLevelStage = LevelStage::Seeding;
    }
    if (mLevelStage == LevelStage::Seeding) {
        // Position 0 means seeding is starting, so the node states and open set are reset. A level
        // search must therefore not be re-entered midway for another level.
        if (mSeedingPosition == 0) {
            mNodes.assign(static_cast<std::size_t>(count), NodeState{});
            mOpen.clear();
        }
        int64_t handled = 0;
        // Seeding costs one unit of budget per node. Entries are appended unsorted and put into
        // heap order only once all nodes are in.
        while (mSeedingPosition < count && handled < budget) {
            const std::size_t i = static_cast<std::size_t>(mSeedingPosition);
            const Vector3& position = level.mPathNodes[i].mPosition;
            NodeState& state = mNodes[i];
            state.mSeedCost = Distance(source, position);
            state.mEstimate = Distance(position, target);
            state.mCost = kHighest;
            const float rank = state.mSeedCost + state.mEstimate;
            state.mOpenSlot = -1;
            // A rank that is not below the highest float is never entered. Its seed walk is marked
            // blocked, so the node can come in only through a neighbour.
            if (rank < kHighest) {
                state.mOpenSlot = static_cast<int32_t>(mOpen.size());
                mOpen.push_back(MakeOpenEntry(rank, mSeedingPosition));
            } else {
                state.mSeedWalk = SeedWalk::Blocked;
            }
            ++mSeedingPosition;
            ++handled;
        }
        budget -= handled;
        if (mSeedingPosition < count)
            return true;
        // Builds the heap bottom-up by sifting down each slot from the last parent back to the
        // root. For 10 entries the loop sifts slots 2, 1 and 0; slot 2 is the last with a child
        // (its first child is slot 9). For an empty set the only slot, 0, is skipped by the size
        // check.
        for (std::size_t slot = mOpen.size() / kOpenArity + 1; slot-- > 0;) {
            if (slot < mOpen.size())
                OpenSiftDown(slot);
        }
        mSeedingPosition = 0;
        mLevelStage = LevelStage::Expansion;
        if (budget <= 0)
            return true;
    }
    if (mLevelStage == LevelStage::Expansion) {
        bool found = false;
        while (budget > 0 && !found) {
            const int32_t chosen = TakeBestOpenNode(source, level);
            // Each node taken charges the whole node count, and each expanded node also charges
            // its neighbour count. On a level of 200 nodes, a budget of 1000 allows at most five
            // nodes per call.
            budget -= count;
            if (chosen < 0)
                return false;
            const NodeState& state = mNodes[static_cast<std::size_t>(chosen)];
            const PathNode& node = level.mPathNodes[static_cast<std::size_t>(chosen)];
            // The search ends at the first closed node from which the target can be reached by a
            // straight walk, not at the node nearest the target.
            if (IsClearWalk(target, node.mPosition, level, mTargetWalls)) {
                mLastNode = chosen;
                found = true;
                break;
            }
            const float cost = state.mCost;
            // A unit of budget for every neighbour entry, taken at once.
            budget -= node.mNeighbours.Count();
            NodeState* nodes = mNodes.data();
            for (const PathNeighbour& entry : node.mNeighbours) {
                // The unsigned compare rejects negative and too-large neighbour indices in one
                // test.
                if (static_cast<uint32_t>(entry.mNode) >= static_cast<uint32_t>(count))
                    continue;
                NodeState& next = nodes[static_cast<std::size_t>(entry.mNode)];
                const float candidate = entry.mCost + cost;
                // A NaN cost fails the compare and is skipped like a costlier one.
                if (!(candidate < next.mCost) || next.mClosed)
                    continue;
                next.mCost = candidate;
                next.mParent = chosen;
                const float rank = candidate + next.mEstimate;
                if (rank < kHighest) {
                    // A node still in the open set may hold a seed rank lower than its new rank
                    // through this node, so its entry is replaced only when the new one is
                    // smaller.
                    if (next.mOpenSlot < 0)
                        OpenInsert(entry.mNode, rank);
                    else if (MakeOpenEntry(rank, entry.mNode) <
                             mOpen[static_cast<std::size_t>(next.mOpenSlot)])
                        OpenUpdate(entry.mNode, rank);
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
    // The guard stops a looping parent chain after count + 1 nodes.
    for (int32_t i = mLastNode, guard = 0; i >= 0 && i < count && guard <= count; ++guard) {
        plan.PushFront(level.mPathNodes[static_cast<std::size_t>(i)].mPosition, &level);
        i = mNodes[static_cast<std::size_t>(i)].mParent;
    }
    plan.PushFront(source, &level);
    done = true;
    return true;
}

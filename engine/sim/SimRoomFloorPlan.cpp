// The plan-map drawing of a room: its floors, the lines where walls stand on them, and windows.
#include "engine/scene/FaceGroup.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/ModelFace.h"
#include "engine/sim/FloorPlanEdgeList.h"
#include "engine/sim/PlanningLevel.h"
#include "engine/sim/SimPortal.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/TransitionLine.h"
#include "foundation/ColorTable.h"
#include "foundation/LogStream.h"
#include "foundation/maths/BoundingBox.h"
#include "foundation/maths/GeometricQueries.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kWallNormalY = static_cast<float>(kPi / 4 + 0.01);
// Wall lines are cut this far above the floor and must be at least 2 long.
constexpr float kCutHeight = 1.0f;
constexpr float kBoxMargin = 0.1f;
constexpr float kShortestLineSquared = 4.0f;
// Lines this close and this nearly parallel are one line.
constexpr float kAlignedDistanceSquared = 4.0f;
constexpr float kAlignedAngle = 0.052f;
constexpr float kTouching = 0.01f;
// Vertex and index lists of a floor drawing grow by this.
constexpr int32_t kMeshGrowStep = 50;

constexpr uint32_t kNotOnPlan = 0x20;
constexpr uint32_t kForcedFloorGroup = 0x40;
constexpr const char* kStaticPrefix = "static";
constexpr const char* kNavFloor = "QVC_PMAP_NAV_FLOOR";

bool SkipsWallLines(const FaceGroup& group) {
    const char* name = group.mName.Text();
    return (group.mId & (kNotOnPlan | kForcedFloorGroup)) != 0 ||
           (name != nullptr && std::strncmp(name, kStaticPrefix, std::strlen(kStaticPrefix)) == 0) ||
           group.mFaces.IsEmpty();
}

// Along a's direction, unless both of b's ends lie beyond a's end or both before its start, a
// becomes the longest segment the four ends span. Ends that touch count as overlapping, and the
// cuts of one wall's triangles meet only to within rounding, so touching has a small tolerance.
bool MergeOverlapping(LineSegment& a, const LineSegment& b) {
    // Worked: a from x=0 to x=10 and b from x=8 to x=15 give t = 0, 10, 8, 15, so a becomes 0 to
    // 15. For b from 10.005 to 12, t = 10.005 is within the tolerance of 10.01, so the two still
    // merge.
    const Vector3 along = a.b - a.a;
    const float lengthSquared = along.LengthSquared();
    // A zero-length or NaN segment a never merges.
    if (!(lengthSquared > 0.0f))
        return false;
    const float length = std::sqrt(lengthSquared);
    const Vector3 u = along * (1.0f / length);
    const Vector3 points[4] = {a.a, a.b, b.a, b.b};
    float t[4];
    for (int i = 0; i < 4; ++i)
        t[i] = Vector3::Dot(points[i] - a.a, u);
    const bool beyondEnd = t[2] > length + kTouching && t[3] > length + kTouching;
    const bool beforeStart = t[2] < -kTouching && t[3] < -kTouching;
    if (beyondEnd || beforeStart)
        return false;
    int lowest = 0;
    int highest = 0;
    for (int i = 1; i < 4; ++i) {
        if (t[i] < t[lowest])
            lowest = i;
        if (t[i] > t[highest])
            highest = i;
    }
    // The new ends are the original points that lie furthest along, so any sideways offset of b's
    // ends is kept.
    a = LineSegment(points[lowest], points[highest]);
    return true;
}

String ModelName(const Room& room) {
    return room.mGeometry ? room.mGeometry->GetName() : String();
}

} // namespace

void SimRoom::BuildFloorPlan() {
    // One list per level, at the same index as in mLevels, so that a level's lines can be found by
    // its number.
    std::vector<FloorPlanEdgeList> lists(static_cast<std::size_t>(mLevels.Count()));
    if (!mLevels.IsEmpty()) {
        CollectFloorEdges(lists);
        for (FloorPlanEdgeList& list : lists)
            MergeFloorEdges(list);
    }

    const Colour colour = ColorTable::Instance().GetColour(String(kNavFloor));
    const String name = ModelName(*this);
    for (PlanningLevelPtr& planning : mPlanningLevels) {
        // Null entries in mPlanningLevels are skipped.
        if (!planning)
            continue;
        const float number = planning->mLevelNumber;
        const float height = planning->mHeight;
        GrowArray<Vector3> vertices(kMeshGrowStep);
        GrowArray<uint16_t> indices(kMeshGrowStep);
        for (int32_t l = 0; l < mLevels.Count(); ++l) {
            const SimLevel& level = mLevels[l];
            if (!level.IsOnPlanningLevel(number))
                continue;
            // A level whose floor would pass 16-bit vertex indices is logged and left out whole.
            level.BuildFloorPlanMesh(vertices, indices, height);
            for (FloorPlanEdge* edge = lists[static_cast<std::size_t>(l)].Head(); edge != nullptr;
                 edge = edge->mNext)
                planning->AddWallLine(edge->mSegment.a, edge->mSegment.b, height);
        }

        // An empty floor is logged, but a floor model is still built and the lines are still
        // finished.
        if (vertices.IsEmpty()) {
            Log() << "SimRoom: Floor plan, in room " << name << ", with no floors added\n";
            Log().Emit();
        }
        const std::vector<Vector3> positions(vertices.begin(), vertices.end());
        const std::vector<uint32_t> triangles(indices.begin(), indices.end());
        std::unique_ptr<LitModel> model =
            PlanningLevel::MakeFloorModel(name + "Floor", positions, triangles, colour);
        // Lines are finished before the floor is built; window lines added later call FinishLines
        // again.
        planning->FinishLines();
        planning->BuildFloors(std::move(model));
    }

    // Window lines come after the meshes were finished; AddWindowLine finishes them again.
    for (Portal* portal : mPortals) {
        // Portals that are not SimPortal, and SimPortals that are not windows, add no line.
        const auto* window = dynamic_cast<const SimPortal*>(portal);
        if (window == nullptr || !window->IsWindow())
            continue;
        SimLevel* first = nullptr;
        SimLevel* second = nullptr;
        // MakePortalLine fills first and second with the joined levels; a null line adds nothing.
        const std::unique_ptr<TransitionLine> line = SimScene::MakePortalLine(*window, first, second);
        if (line)
            AddWindowLine(line->mStart, line->mEnd, first, second);
    }
}

void SimRoom::AddWindowLine(const Vector2& start, const Vector2& end, const SimLevel* first,
                            const SimLevel* second) {
    // Falls back to second whenever first is null or belongs to another room, even if second
    // belongs to another room too.
    const SimLevel* level = first != nullptr && first->mRoom == this ? first : second;
    if (level == nullptr)
        return;
    for (PlanningLevelPtr& planning : mPlanningLevels) {
        if (!planning || !level->IsOnPlanningLevel(planning->mLevelNumber))
            continue;
        planning->AddWindowLine(start, end, planning->mHeight);
        // Lines added after the meshes were finished would not be drawn.
        planning->FinishLines();
    }
}

// Appends to the lists without clearing them; lists beyond the level count are never touched.
void SimRoom::CollectFloorEdges(std::vector<FloorPlanEdgeList>& lists) const {
    const KOBModel* model = GetModel();
    if (model == nullptr)
        return;
    const Vector3 raise(0.0f, kCutHeight, 0.0f);
    const Vector3 margin(kBoxMargin, kBoxMargin, kBoxMargin);
    for (uint32_t g = 0; g < model->GetGroupCount(); ++g) {
        const FaceGroup& group = *model->GetGroup(g);
        if (SkipsWallLines(group))
            continue;
        for (uint16_t index : group.mFaces) {
            const ModelFace* face = model->GetFace(index);
            if (face == nullptr || face->mPlane == nullptr || face->mCorners[0] == nullptr ||
                face->mCorners[1] == nullptr || face->mCorners[2] == nullptr)
                continue;
            const float ny = face->mPlane->normal.y;
            // The same wall band as ConsolidateSurfaces uses, so only faces that could be walls
            // are cut.
            if (!(-kWallNormalY < ny && ny < kWallNormalY))
                continue;
            const Vector3& f0 = *face->mCorners[0];
            const Vector3& f1 = *face->mCorners[1];
            const Vector3& f2 = *face->mCorners[2];
            BoundingBox wallBox;
            wallBox.AddPoint(f0);
            wallBox.AddPoint(f1);
            wallBox.AddPoint(f2);
            // Also bounded by lists.size(), so a short list vector never gets an index past its
            // end.
            for (int32_t l = 0; l < mLevels.Count() && static_cast<std::size_t>(l) < lists.size(); ++l) {
                const SimLevel& level = mLevels[l];
                for (int32_t i = 0; i < level.mFloors.Count(); ++i) {
                    const FloorTriangle* floor = level.GetFloor(i);
                    if (floor == nullptr || floor->mFace == nullptr)
                        continue;
                    const Vector3 t0 = floor->Corner(0) + raise;
                    const Vector3 t1 = floor->Corner(1) + raise;
                    const Vector3 t2 = floor->Corner(2) + raise;
                    BoundingBox floorBox;
                    floorBox.AddPoint(t0);
                    floorBox.AddPoint(t1);
                    floorBox.AddPoint(t2);
                    // The floor box grows by 0.1 on every side, so a wall that only touches the
                    // raised floor still passes the box test.
                    floorBox.SetFromCorners(floorBox.min - margin, floorBox.max + margin);
                    LineSegment cut;
                    // The cheap box test runs first; a cut shorter than 2 (squared length below 4)
                    // is dropped.
                    if (floorBox.Overlaps(wallBox) && TrianglesIntersect(f0, f1, f2, t0, t1, t2, cut) &&
                        (cut.b - cut.a).LengthSquared() >= kShortestLineSquared)
                        lists[static_cast<std::size_t>(l)].Append(cut);
                }
            }
        }
    }
}

void SimRoom::MergeFloorEdges(FloorPlanEdgeList& list) {
    for (FloorPlanEdge* edge = list.Head(); edge != nullptr; edge = edge->mNext) {
        // Heights are zeroed first, so alignment and overlap are judged in plan only.
        edge->mSegment.a.y = 0.0f;
        edge->mSegment.b.y = 0.0f;
    }
    for (FloorPlanEdge* a = list.Head(); a != nullptr; a = a->mNext) {
        for (FloorPlanEdge* b = list.Head(); b != nullptr; b = b->mNext) {
            if (b == a)
                continue;
            if (a->mSegment.IsAlignedWith(b->mSegment, kAlignedDistanceSquared, kAlignedAngle) &&
                MergeOverlapping(a->mSegment, b->mSegment)) {
                // Breaking straight away avoids stepping through b's next link after b is removed.
                // Each a absorbs at most one other line per pass, but a later line can still
                // absorb the grown a.
                list.Remove(b);
                break;
            }
        }
    }
}

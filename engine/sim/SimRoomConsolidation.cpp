// Sorting a room model's faces into floor triangles and wall segments.
#include "engine/scene/FaceGroup.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/ModelFace.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/WallConsolidator.h"
#include "foundation/FastSqrt.h"
#include "foundation/GameSettings.h"
#include "foundation/LogStream.h"
#include "foundation/maths/Matrix3.h"
#include "foundation/maths/Plane.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The two angle limits below use π/4 as a plain number that is compared straight with a face
// normal's y.
constexpr double kPi = 3.14159265358979323846;
// Faces whose normal rises at least this steeply may be floors; those below the wall limit in
// either direction are walls, and steeper downward faces are ceilings.
constexpr float kFloorNormalY = static_cast<float>(kPi / 4 - 0.01);
// Worked: kFloorNormalY is about 0.7754 and kWallNormalY about 0.7954. A face with y = 0.78 is
// tested as a floor first, so the overlap between the two bands never makes it a wall.
constexpr float kWallNormalY = static_cast<float>(kPi / 4 + 0.01);
// Only a forced-floor face can be this level, since an unforced one needs y ≥ 0.7754. Such a face
// stops being a floor candidate and falls through to the wall test.
constexpr float kLevelNormalY = 0.0001f;
// Without floor groups, floors lie at most this far above the model's lowest point.
constexpr float kFloorLimit = 40.0f;
// Footprint rectangles are tried at these turns, in degrees.
constexpr int kFootprintStep = 10;
// Tries the turns 0, 10, …, 90, which is ten rectangles.
constexpr int kFootprintLast = 90;

constexpr uint32_t kNoSurfaceGroup = 0x02;
constexpr uint32_t kFloorGroup = 0x10;
constexpr uint32_t kForcedFloorGroup = 0x40;
constexpr uint16_t kFootprintWallFlags = 0xA020;
constexpr const char* kStaticPrefix = "static";

// Case-sensitive check that the group's name begins with "static"; a group with a null name is not
// static.
bool IsStaticGroup(const FaceGroup& group) {
    const char* name = group.mName.Text();
    return name != nullptr && std::strncmp(name, kStaticPrefix, std::strlen(kStaticPrefix)) == 0;
}

// A face is usable only when it has a plane and all three corner pointers.
bool HasCorners(const ModelFace& face) {
    return face.mPlane != nullptr && face.mCorners[0] != nullptr && face.mCorners[1] != nullptr &&
           face.mCorners[2] != nullptr;
}

// The horizontal unit vector at right angles to the side, pointing out of the rectangle.
Vector3 SideNormal(const Vector3& difference) {
    // The tables are set up before FastInvSqrt is used.
    InitSqrtTables();
    // Turns the side a quarter about y. Worked: difference (10,0,0) gives (0,0,10), and scaling by
    // 1/10 gives (0,0,1).
    const Vector3 n(-difference.z, 0.0f, difference.x);
    return n * FastInvSqrt(difference.x * difference.x + difference.z * difference.z);
}

} // namespace

bool SimRoom::IsTriangleBelow(const ModelFace& face, float height) {
    // A null corner makes the face count as not below.
    for (const Vector3* corner : face.mCorners) {
        if (corner == nullptr || corner->y > height)
            return false;
    }
    return true;
}

// Appends to mSurfaces without clearing it first.
void SimRoom::ConsolidateSurfaces() {
    const KOBModel* model = GetModel();
    if (model == nullptr)
        return;

    // If any group carries kFloorGroup, floors are chosen from the group flags alone; otherwise
    // they are chosen by height under floorLimit.
    bool flaggedFloors = false;
    for (uint32_t g = 0; g < model->GetGroupCount(); ++g)
        flaggedFloors = flaggedFloors || (model->GetGroup(g)->mId & kFloorGroup) != 0;
    // Worked: a vertex box whose lowest y is -5 gives a limit of 35.
    const float floorLimit = model->mVertexBox.min.y + kFloorLimit;

    WallConsolidator consolidator;
    uint32_t wallFaces = 0;
    for (uint32_t g = 0; g < model->GetGroupCount(); ++g) {
        const FaceGroup& group = *model->GetGroup(g);
        const uint32_t flags = group.mId;
        // Static groups are handled before the kNoSurfaceGroup test, so they give footprint walls
        // even with that flag. A group needs at least two faces to get a footprint.
        if (IsStaticGroup(group)) {
            if (group.mFaces.Count() >= 2) {
                Vector3 corners[4];
                ComputeStaticFootprint(group, corners);
                AddFootprintWalls(corners, mSurfaces.mWalls);
            }
            continue;
        }
        if ((flags & kNoSurfaceGroup) != 0)
            continue;
        for (uint16_t index : group.mFaces) {
            ModelFace* face = model->GetFace(index);
            if (face == nullptr || !HasCorners(*face))
                continue;
            const float ny = face->mPlane->normal.y;
            bool floorCandidate = (flags & kForcedFloorGroup) != 0 || (kFloorNormalY <= ny && ny <= 1.0f);
            if (floorCandidate && std::fabs(ny) <= kLevelNormalY)
                floorCandidate = false;
            if (floorCandidate) {
                // A floor candidate that does not qualify as a floor is dropped here and never
                // tested as a wall.
                const bool isFloor =
                    flaggedFloors ? (flags & (kFloorGroup | kForcedFloorGroup)) != 0
                                  : (flags & kForcedFloorGroup) != 0 || IsTriangleBelow(*face, floorLimit);
                if (isFloor) {
                    FloorTriangle triangle;
                    triangle.Set(face, index);
                    triangle.mFlags = flags;
                    mSurfaces.mFloors.Append(triangle);
                }
                continue;
            }
            // Only faces with y strictly between about -0.795 and 0.795 become wall faces; steeper
            // downward faces are ignored.
            if (-kWallNormalY < ny && ny < kWallNormalY) {
                ++wallFaces;
                consolidator.AddWallFace(*face, flags);
            }
        }
    }

    const String& name = model->GetName();
    Log() << "SIMROOM:\t" << name << " Walls Read In " << wallFaces << " Consolidated to polygons "
          << consolidator.PolygonCount() << '\n';
    Log().Emit();
    // The first log line reports the polygon count before strips are built, and the second the
    // strip count after.
    consolidator.BuildStrips();
    Log() << "SIMROOM:\t" << name << " Walls Read In " << wallFaces << " Consolidated to collision strips"
          << consolidator.StripCount() << '\n';
    Log().Emit();
    consolidator.EmitWallSegments(mSurfaces.mWalls);
}

void SimRoom::ComputeStaticFootprint(const FaceGroup& group, Vector3 corners[4]) const {
    const KOBModel* model = GetModel();
    std::vector<Vector3> points;
    float lowest = std::numeric_limits<float>::max();
    float highest = -std::numeric_limits<float>::max();
    // The corners are flattened to y = 0 for the rectangle search, while their heights are kept
    // apart in lowest and highest.
    for (uint16_t index : group.mFaces) {
        const ModelFace* face = model != nullptr ? model->GetFace(index) : nullptr;
        if (face == nullptr || !HasCorners(*face))
            continue;
        for (const Vector3* corner : face->mCorners) {
            points.emplace_back(corner->x, 0.0f, corner->z);
            lowest = std::min(lowest, corner->y);
            highest = std::max(highest, corner->y);
        }
    }
    // With no usable face, all four corners are zero, and AddFootprintWalls then adds nothing
    // because every side has zero length.
    if (points.empty()) {
        for (int i = 0; i < 4; ++i)
            corners[i] = Vector3(0.0f, 0.0f, 0.0f);
        return;
    }

    const Vector3& up = GameSettings::Instance().mUpVector;
    int bestAngle = 0;
    float bestArea = std::numeric_limits<float>::max();
    // Points whose boxes have no area below the largest float (infinite or undefined sizes) give
    // the empty footprint's corners.
    Vector3 bestMin(0.0f, 0.0f, 0.0f);
    Vector3 bestMax(0.0f, 0.0f, 0.0f);
    for (int angle = 0; angle <= kFootprintLast; angle += kFootprintStep) {
        Matrix3 turn;
        turn.RotateAxisAngle(up, static_cast<float>(angle * kPi / 180.0));
        Vector3 lo(std::numeric_limits<float>::max(), 0.0f, std::numeric_limits<float>::max());
        Vector3 hi(-std::numeric_limits<float>::max(), 0.0f, -std::numeric_limits<float>::max());
        for (const Vector3& p : points) {
            Vector3 q;
            Matrix3::MultiplyVector(q, turn, p);
            lo = Vector3(std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z));
            hi = Vector3(std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z));
        }
        const float area = (hi.x - lo.x) * (hi.z - lo.z);
        // Strictly smaller only, so equal areas keep the smaller angle; 0 degrees wins when all
        // areas are equal.
        if (area < bestArea) {
            bestArea = area;
            bestAngle = angle;
            bestMin = lo;
            bestMax = hi;
        }
    }

    Matrix3 back;
    // The chosen axis-aligned box is turned back by the negative angle, which puts its corners in
    // model space.
    back.RotateAxisAngle(up, static_cast<float>(-bestAngle * kPi / 180.0));
    Matrix3::MultiplyVector(corners[0], back, Vector3(bestMin.x, 0.0f, bestMin.z));
    Matrix3::MultiplyVector(corners[1], back, Vector3(bestMin.x, 0.0f, bestMax.z));
    Matrix3::MultiplyVector(corners[2], back, Vector3(bestMax.x, 0.0f, bestMax.z));
    Matrix3::MultiplyVector(corners[3], back, Vector3(bestMax.x, 0.0f, bestMin.z));
    corners[0].y = lowest;
    corners[1].y = lowest;
    corners[2].y = highest;
    corners[3].y = highest;
}

void SimRoom::AddFootprintWalls(const Vector3 corners[4], GrowArray<WallSegment>& walls) {
    const Vector3& c0 = corners[0];
    const Vector3& c1 = corners[1];
    const Vector3& c2 = corners[2];
    const Vector3& c3 = corners[3];
    const float top = c2.y;
    const float bottom = c0.y;
    struct Side {
        const Vector3& from;
        const Vector3& to;
        Vector3 first;
        Vector3 second;
    };
    // Sides 0 and 2 build their boxes from a low corner and a corner lifted to top or dropped to
    // bottom, so each wall spans the full height.
    const Side sides[4] = {
        {c0, c1, c0, Vector3(c1.x, top, c1.z)},
        {c1, c2, c1, c2},
        {c2, c3, c3, Vector3(c2.x, bottom, c2.z)},
        {c3, c0, c3, c0},
    };
    for (const Side& side : sides) {
        // Corners with the same x and z give no wall, as in the all-zero footprint.
        if (side.from.x == side.to.x && side.from.z == side.to.z)
            continue;
        WallSegment wall;
        wall.SetFromBox(side.first, side.second, SideNormal(side.to - side.from));
        wall.mFlags = kFootprintWallFlags;
        walls.Append(wall);
    }
}

/*
 * Writes and reads the room's records of the cache file: the core record of flags, point pair,
 * surfaces, levels and hidden levels, then the planning levels, the levels' link records and the
 * voxel cells' light pairs. Each reader takes its fields in exactly the order its writer emits
 * them. It refuses the record, with a log line, at the first count that cannot fit in what is
 * left, the first float that is not finite, or the first surface outside the room's reach. Hidden
 * levels and planning levels are built in temporaries and moved in only once they are whole.
 * ClearSimData returns the room to its map-loaded state when a cache read is abandoned.
 */
#include "engine/scene/Actor.h"
#include "engine/scene/BodyCount.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/MeshObject.h"
#include "engine/scene/ModelMesh.h"
#include "engine/sim/CacheFields.h"
#include "engine/sim/FloorTriangle.h"
#include "engine/sim/PlanningLevel.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/WallSegment.h"
#include "renderer/RenderRecords.h"

#include <algorithm>
#include <ostream>

using simcache::Refuse;

namespace {

// The shortest level record of the cache: two empty names' counts, the box, five counts and a
// grid without cells.
constexpr uint64_t kMinLevelCacheRecord = 4 + 4 + 24 + 4 + 4 + 4 + 4 + (24 + 8 + 1) + 4 + 4 + 4;
// The shortest planning-level record: number, height, the floor byte, two empty line meshes'
// headers and the icon section's size.
constexpr uint64_t kMinPlanningLevelRecord = 4 + 4 + 1 + 4;

// False at the first value that is not finite among the mesh's local and world bounding spheres,
// its colours and its texture coordinates.
bool FiniteMesh(const ColouredMesh& mesh) {
    if (!simcache::Finite(mesh.mLocalSphere.centre) || !simcache::Finite(mesh.mLocalSphere.radius) ||
        !simcache::Finite(mesh.mWorldSphere.centre) || !simcache::Finite(mesh.mWorldSphere.radius))
        return false;
    for (const Colour& colour : mesh.mColours) {
        if (!simcache::Finite(colour.r) || !simcache::Finite(colour.g) || !simcache::Finite(colour.b) ||
            !simcache::Finite(colour.a))
            return false;
    }
    for (const TexCoord& uv : mesh.mTexCoords) {
        if (!simcache::Finite(uv.u) || !simcache::Finite(uv.v))
            return false;
    }
    return true;
}

// Used for a planning level's wall and window line meshes: the shared mesh floats, then every
// vertex position.
bool FiniteLines(const MeshObject& mesh) {
    if (!FiniteMesh(mesh))
        return false;
    for (const Vector3& position : mesh.mPositions) {
        if (!simcache::Finite(position))
            return false;
    }
    return true;
}

// A null model counts as finite, so a planning level with no floor drawing passes. Otherwise every
// vertex position is checked, and then each part's mesh floats, normals and planes; a null part
// fails.
bool FiniteModel(const LitModel* model) {
    if (model == nullptr)
        return true;
    for (const TransformedVertex& vertex : model->mVertexRecords) {
        if (!simcache::Finite(vertex.mPosition))
            return false;
    }
    for (uint32_t i = 0; i < model->GetPartCount(); ++i) {
        const ModelMesh* part = model->GetPart(i);
        if (part == nullptr || !FiniteMesh(*part))
            return false;
        for (const Vector3& normal : part->mNormals) {
            if (!simcache::Finite(normal))
                return false;
        }
        for (const Plane& plane : part->mPlanes) {
            if (!simcache::Finite(plane))
                return false;
        }
    }
    return true;
}

// Every float a planning level read from the cache holds: its number and height, its floor, its
// lines and its icons' placements.
bool FinitePlanningLevel(PlanningLevel& level) {
    if (!simcache::Finite(level.mLevelNumber) || !simcache::Finite(level.mHeight) ||
        !FiniteModel(level.GetFloorModel()) || !FiniteLines(level.GetWallLines()) ||
        !FiniteLines(level.GetWindowLines()))
        return false;
    for (uint32_t i = 0; i < level.GetIconCount(); ++i) {
        Transform& placement = level.GetIcon(i)->GetLocalTransform();
        if (!simcache::Finite(placement.GetPosition()) || !simcache::Finite(placement.GetScale()))
            return false;
    }
    return true;
}

// A plain function that fits the deleter type of PlanningLevelPtr, so levels made with new here
// are freed with delete.
void DeletePlanningLevel(PlanningLevel* level) {
    delete level;
}

} // namespace

// Field order must match ReadCache. mMapFlag1 is written only when mMapFlag0 is zero, and the
// point pair only when mHasPointPair is nonzero. Returns false as soon as any part fails to write.
bool SimRoom::WriteCache(std::ostream& out) const {
    ByteWriter writer(out);
    writer.Write(mMapFlag0);
    if (mMapFlag0 == 0)
        writer.Write(mMapFlag1);
    writer.Write(mMapFlag2);
    writer.Write(mHasPointPair);
    if (mHasPointPair != 0) {
        simcache::WriteVector3(writer, mPointA);
        simcache::WriteVector3(writer, mPointB);
    }
    if (!writer.Ok() || !mSurfaces.Write(out))
        return false;
    // The reader sizes its level array from this count, and each level then writes its own record.
    writer.Write(static_cast<uint32_t>(mLevels.Count()));
    for (const SimLevel& level : mLevels) {
        if (!level.WriteCache(out))
            return false;
    }
    // The hidden-level heights go out as a count followed by the raw floats, 4 bytes each.
    writer.Write(static_cast<uint32_t>(mHiddenLevels.Count()));
    writer.WriteArray(mHiddenLevels.Items(), static_cast<uint64_t>(mHiddenLevels.Count()));
    return writer.Ok();
}

bool SimRoom::ReadCache(SimScene& scene, BoundedReader& in, std::string_view takenBy) {
    uint8_t flag0 = 0;
    uint8_t flag1 = 0;
    uint8_t flag2 = 0;
    uint8_t hasPair = 0;
    // flag1 is present only when flag0 is zero, as in WriteCache; when it is absent it stays 0.
    if (!in.Read(flag0) || (flag0 == 0 && !in.Read(flag1)) || !in.Read(flag2) || !in.Read(hasPair))
        return Refuse(in, "Room ", GetName(), ": record cut short");
    // The members are set before the rest of the record is read, so a later refusal leaves them
    // changed; ClearSimData undoes this.
    mMapFlag0 = flag0;
    mMapFlag1 = flag1;
    mMapFlag2 = flag2;
    mHasPointPair = hasPair;
    if (hasPair != 0 && (!simcache::ReadVector3(in, mPointA) || !simcache::ReadVector3(in, mPointB)))
        return Refuse(in, "Room ", GetName(), ": point pair cut short");
    if (hasPair != 0 && !(simcache::Finite(mPointA) && simcache::Finite(mPointB)))
        return Refuse(in, "Room ", GetName(), ": point pair is not finite");
    // The surfaces are read against the room's model, so floor triangles can be linked back to its
    // faces.
    if (!mSurfaces.Read(GetModel(), in))
        return Refuse(in, "Room ", GetName(), ": floor triangles or wall segments damaged");
    // Floor heights and wall boxes are checked against a reach built from mBounds, so the room's
    // box must already be in place when the cache is read.
    const simcache::RoomReach reach(mBounds);
    for (const FloorTriangle& floor : mSurfaces.mFloors) {
        if (!reach.HoldsHeight(floor.mTop) || !reach.HoldsHeight(floor.mBottom) ||
            !simcache::Finite(floor.mEdges[0]) || !simcache::Finite(floor.mEdges[1]) ||
            !simcache::Finite(floor.mEdges[2]))
            return Refuse(in, "Room ", GetName(), ": floor triangle ", floor.mId, " lies outside the room");
    }
    for (const WallSegment& wall : mSurfaces.mWalls) {
        if (!reach.Holds(wall.mBox) || !reach.HoldsPlan(wall.mBox.mStart) ||
            !reach.HoldsPlan(wall.mBox.mEnd) || !simcache::Finite(wall.mBox.mDirection) ||
            !simcache::Finite(wall.mBox.mNormal) || !simcache::Finite(wall.mPlane) ||
            !simcache::Finite(wall.mLine) || !simcache::Finite(wall.mNormal2))
            return Refuse(in, "Room ", GetName(), ": wall segment lies outside the room");
    }

    uint32_t count = 0;
    // The count is checked against the shortest level record, 93 bytes by the constant's sum, so a
    // count that claims more levels than the bytes left is refused before anything is allocated.
    if (!in.Read(count) || !in.Fits(count, kMinLevelCacheRecord))
        return Refuse(in, "Room ", GetName(), ": level count does not fit");
    // With a count of zero, mLevels keeps whatever it held before.
    if (count != 0) {
        GrowArray<SimLevel> levels(0);
        if (!levels.SetSize(static_cast<int32_t>(count)))
            return Refuse(in, "Room ", GetName(), ": level count ", count, " does not fit");
        // The levels are moved in before they are read. If one fails, this returns false with no
        // log line here, and the levels already in place stay.
        mLevels = std::move(levels);
        for (SimLevel& level : mLevels) {
            // The level's links to the room's shared surfaces and to the room are set before its
            // record is read.
            level.mSurfaces = &mSurfaces;
            level.mGrid.mSurfaces = &mSurfaces;
            level.mRoom = this;
            if (!level.ReadCache(scene, in, takenBy))
                return false;
        }
    }

    // Each hidden level is one 4-byte float, so the count must fit in the bytes left at that size.
    if (!in.Read(count) || !in.Fits(count, sizeof(float)))
        return Refuse(in, "Room ", GetName(), ": hidden-level count does not fit");
    // No first block: sized from the count, an empty table keeps none.
    GrowArray<float> hidden(0);
    hidden.SetGrowStep(mHiddenLevels.GrowStep());
    if (!SizeForTable(hidden, count) || !in.ReadArray(hidden.Items(), count))
        return Refuse(in, "Room ", GetName(), ": hidden levels cut short");
    for (float height : hidden) {
        if (!simcache::Finite(height))
            return Refuse(in, "Room ", GetName(), ": hidden level is not finite");
    }
    // Replaced only after every height has been read and found finite; on any refusal the old
    // hidden levels stay.
    mHiddenLevels = std::move(hidden);
    return true;
}

// Example: 3 map heights and 2 drawings give 3 records. The third is a bare level carrying
// mPlanningHeights[2]'s number and height.
bool SimRoom::WritePlanningLevels(std::ostream& out) const {
    // A number the map gave without a drawing yet is stored as a drawing without floor, lines or
    // icons, so that the cache road knows the same planning levels.
    const int32_t count = std::max(mPlanningHeights.Count(), static_cast<int32_t>(mPlanningLevels.size()));
    ByteWriter writer(out);
    writer.Write(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        PlanningLevel* level = static_cast<size_t>(i) < mPlanningLevels.size()
                                   ? mPlanningLevels[static_cast<size_t>(i)].get()
                                   : nullptr;
        if (level != nullptr) {
            if (!level->Write(out))
                return false;
            continue;
        }
        // A default-constructed level. Past the end of mPlanningHeights it keeps its default
        // number and height.
        PlanningLevel bare;
        if (i < mPlanningHeights.Count()) {
            bare.mLevelNumber = mPlanningHeights[i].mNumber;
            bare.mHeight = mPlanningHeights[i].mHeight;
        }
        if (!bare.Write(out))
            return false;
    }
    return writer.Ok();
}

// Built into local arrays and swapped in only when every record has been read and checked, so a
// refusal leaves the room's planning levels as they were.
bool SimRoom::ReadPlanningLevels(BoundedReader& in) {
    uint32_t count = 0;
    if (!in.Read(count) || !in.Fits(count, kMinPlanningLevelRecord))
        return Refuse(in, "Room ", GetName(), ": planning-level count does not fit");
    std::vector<PlanningLevelPtr> levels;
    GrowArray<PlanningLevelHeight> heights(mPlanningHeights.GrowStep());
    if (!heights.SetSize(static_cast<int32_t>(count)))
        return Refuse(in, "Room ", GetName(), ": planning-level count ", count, " does not fit");
    levels.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        PlanningLevelPtr level(new PlanningLevel, &DeletePlanningLevel);
        // The level reads from the underlying stream, and in.Ok() then confirms that the bounded
        // reader is still in order.
        if (!level->Read(in.Stream()) || !in.Ok())
            return Refuse(in, "Room ", GetName(), ": planning level ", i, " damaged");
        if (!FinitePlanningLevel(*level))
            return Refuse(in, "Room ", GetName(), ": planning level ", i,
                          " holds a float that is not finite");
        level->mFromCache = true;
        // The heights are rebuilt from the levels just read, so the two arrays stay index for
        // index.
        heights[static_cast<int32_t>(i)] = PlanningLevelHeight{level->mLevelNumber, level->mHeight};
        levels.push_back(std::move(level));
    }
    mPlanningLevels = std::move(levels);
    mPlanningHeights = std::move(heights);
    return true;
}

// One link record per level in mLevels order, with no count. The reader therefore relies on
// mLevels already holding the same levels, which means ReadCache has to come first.
bool SimRoom::WriteLevelLinks(std::ostream& out) const {
    for (const SimLevel& level : mLevels) {
        if (!level.WriteLinks(out))
            return false;
    }
    return true;
}

// Reads one link record per level already in mLevels; stops at the first that fails.
bool SimRoom::ReadLevelLinks(SimScene& scene, BoundedReader& in) {
    for (SimLevel& level : mLevels) {
        if (!level.ReadLinks(scene, in))
            return false;
    }
    return true;
}

// Leaves mBounds, mRoomNumber and mSimObjects as they are.
void SimRoom::ClearSimData() {
    mMapFlag0 = 0;
    mMapFlag1 = 0;
    mMapFlag2 = 0;
    mHasPointPair = 0;
    mPointA = Vector3(0.0f, 0.0f, 0.0f);
    mPointB = Vector3(0.0f, 0.0f, 0.0f);
    // Fresh empty arrays replace the old ones, freeing their contents.
    mLevels = GrowArray<SimLevel>(0);
    mSurfaces = RoomSurfaces();
    mPlanningHeights = GrowArray<PlanningLevelHeight>(0);
    mPlanningLevels.clear();
    mHiddenLevels = GrowArray<float>(0);
    mVoxelGrid.Clear();
}

bool SimRoom::ReadCellLights(BoundedReader& in) {
    // The room's light count is passed so the grid can refuse a light index that is not one of
    // this room's lights.
    if (!mVoxelGrid.ReadLightPairs(in, static_cast<uint32_t>(mLights.Count())))
        return Refuse(in, "Room ", GetName(), ": light pairs do not fit its cells and lights");
    return true;
}

bool SimRoom::WriteCellLights(std::ostream& out) const {
    return mVoxelGrid.WriteLightPairs(out);
}

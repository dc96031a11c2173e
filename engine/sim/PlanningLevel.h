#pragma once

#include "engine/scene/MeshObject.h"
#include "foundation/Colour.h"
#include "foundation/PtrList.h"
#include "foundation/String.h"
#include "foundation/maths/Quaternion.h"
#include "foundation/maths/Vector2.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class Actor;
class Camera;
class LitModel;
class ModelManager;

// The drawing of one room on one plan-map level: the walkable floor as a flat model (with a
// dimmed copy), the wall, window and door lines, the stair and ladder icons, and the marker
// models the plan map places on it. Each simulation room holds one per level number it spans,
// builds it from its floors or reads it back from the cache.
class PlanningLevel {
public:
    // Game modes that matter here: in mode 1 a read skips everything that is only drawn.
    static constexpr int32_t kGameModeWithoutPlanMap = 1;
    static constexpr int32_t kGameModeEditor = 4;

    // Line k of a line mesh uses vertices 2k and 2k + 1, and indices are 16 bits.
    static constexpr uint32_t kMaxLineVertices = 65536;
    // The smallest icon record: an empty name count, position, rotation and scale.
    static constexpr uint64_t kMinIconRecordBytes = 4 + 10 * 4;

    PlanningLevel();
    PlanningLevel(const PlanningLevel&) = delete;
    PlanningLevel& operator=(const PlanningLevel&) = delete;
    virtual ~PlanningLevel();

    // The model manager that icon models are taken from, set by whoever owns the game's
    // manager; without one no icon can be made.
    static void SetIconModelManager(ModelManager* manager);
    static ModelManager* GetIconModelManager();

    // The flat floor model of a floor plan: the vertices as given, one part whose triangles are
    // the index triples, one colour, the up normal and the texture coordinate (0, 0) for every
    // corner, and for every triangle the horizontal plane through the model's first vertex.
    // Null, with a log line, when an index names no vertex or the vertices outgrow 16-bit
    // indices.
    static std::unique_ptr<LitModel> MakeFloorModel(const String& name, const std::vector<Vector3>& vertices,
                                                    const std::vector<uint32_t>& indices,
                                                    const Colour& colour);

    // Takes the floor model, makes the floor actor and the dimmed copy.
    void BuildFloors(std::unique_ptr<LitModel> floorModel);
    void SetSelected(bool selected);

    // False, with a log line, when the mesh cannot take two more 16-bit indexed vertices.
    bool AddWallLine(const Vector3& start, const Vector3& end, float height);
    bool AddWindowLine(const Vector2& start, const Vector2& end, float height);
    bool AddDoorLine(const Vector2& start, const Vector2& end, float height, bool locked);
    void ClearDoorLines();
    // Bounds and draw lists of the four line meshes.
    void FinishLines();

    // False when the icon model cannot be had; nothing is added then.
    bool AddIcon(const String& modelFile, const Vector3& position, const Quaternion& rotation,
                 const Vector3& scale);
    void AddModel(Actor* model);
    void RemoveModel(Actor* model);

    // Centre of the floor model's bounding sphere; the origin without a floor.
    Vector3 GetFloorCentre() const;
    int32_t GetWallLineCount() const;
    // The (x, z) of the line's ends; an index that names no line leaves them untouched.
    void GetWallLine(int32_t index, Vector2& start, Vector2& end) const;

    void DrawFloor(Camera& camera);
    void DrawDimmedFloor(Camera& camera);
    void DrawWalls(Camera& camera);
    void DrawDimmedWalls(Camera& camera);
    void DrawOpenings(Camera& camera);
    void DrawDimmedOpenings(Camera& camera);
    void DrawIconsAndModels(Camera& camera);

    // The binary form of the cache file. Write fails when a part cannot be written.
    bool Write(std::ostream& out);
    // Stops at the first field that does not read whole and keeps what was read before it; true
    // only when the whole level was read. Every count and size is bounded by the bytes left.
    bool Read(std::istream& in, int32_t gameMode = kGameModeEditor);

    float mLevelNumber = 0.0f;
    float mHeight = 0.0f;
    bool mSelected = false;
    bool mFromCache = false;

    // The floor actor is made at the first of these calls or at the first floor draw, as the
    // dimmed copy is: a level read from the cache may never be drawn.
    Actor* GetFloor() const;
    // The dimmed copy of the floor is made at the first of these calls or at the first dimmed
    // draw, so that building or reading a level does not pay for it before the plan map does.
    Actor* GetDimmedFloor() const;
    LitModel* GetFloorModel() const { return mFloorModel.get(); }
    LitModel* GetDimmedFloorModel() const;
    MeshObject& GetUnlockedDoorLines() { return mUnlockedDoorLines; }
    MeshObject& GetLockedDoorLines() { return mLockedDoorLines; }
    MeshObject& GetWindowLines() { return mWindowLines; }
    MeshObject& GetWallLines() { return mWallLines; }
    const PtrList<Actor>& GetModels() const { return mModels; }
    uint32_t GetIconCount() const { return static_cast<uint32_t>(mIcons.size()); }
    Actor* GetIcon(uint32_t index) const { return mIcons[index].get(); }

private:
    bool AddLine(MeshObject& mesh, const char* what, float x1, float z1, float x2, float z2, float height);
    void FinishMesh(MeshObject& mesh);
    void DrawLines(Camera& camera, MeshObject& mesh, const Colour& colour);
    // Whether the read position stands at exactly start + size.
    bool ReadIcons(std::istream& in, uint32_t sectionSize);

    std::unique_ptr<LitModel> mFloorModel;
    mutable std::unique_ptr<Actor> mFloor;
    void MakeFloor() const;
    void MakeDimmedFloor() const;

    mutable std::unique_ptr<LitModel> mDimmedFloorModel;
    mutable std::unique_ptr<Actor> mDimmedFloor;
    // Whether the floor was given its colour mode, which the dimmed copy then gets as well.
    bool mDimmedColourMode = false;
    // Every draw and write of a line mesh builds its draw lists first, which size its render
    // vertices.
    MeshObject mUnlockedDoorLines{RenderBatchContainer::WithoutRecords{}};
    MeshObject mLockedDoorLines{RenderBatchContainer::WithoutRecords{}};
    MeshObject mWindowLines{RenderBatchContainer::WithoutRecords{}};
    MeshObject mWallLines{RenderBatchContainer::WithoutRecords{}};
    PtrList<Actor> mModels;
    std::vector<std::unique_ptr<Actor>> mIcons;
};

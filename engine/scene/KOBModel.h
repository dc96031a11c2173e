#pragma once

#include "engine/scene/FaceGroup.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelFace.h"
#include "foundation/GrowArray.h"
#include "foundation/maths/Plane.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <new>

// A lit model with what the editor and the simulation need besides: faces that tie every
// triangle to its part and plane, named face groups, and the model's own vertex and plane lists
// for faces of no part. Faces and groups point back to the model and into its lists and parts,
// so a copy resolves them again.
class KOBModel : public LitModel {
public:
    // The engine sizes these lists from 16-bit counts.
    static constexpr uint32_t kMaxListCount = 0xFFFF;

    KOBModel() = default;
    ~KOBModel() override = default;

    // The LitModel body, then the vector list, the plane list, the faces (12-byte bodies) and
    // the groups, each after its u32 count. Fails on a count the stream cannot hold or the engine
    // cannot index, and on a face or group that names nothing.
    bool Read(std::istream& in) override;
    bool Write(std::ostream& out) override;
    std::unique_ptr<LitModel> Clone() const override;
    // LitModel::CopyFrom, then the lists, with every face resolved into this model.
    void CopyFrom(const KOBModel& other);

    // Points the face's corners and plane at this model's own lists (part index 0xFFFF) or at the
    // vertex records and the part's planes, and makes the model its owner. False, leaving the
    // pointers null, when an index names nothing.
    bool ResolveFace(ModelFace& face);
    // False when a group names a face the model does not have.
    bool GroupIsValid(const FaceGroup& group) const;

    uint32_t GetFaceCount() const { return mFaceCount; }
    ModelFace* GetFace(uint32_t index) const { return index < mFaceCount ? &mFaces[index] : nullptr; }
    uint32_t GetGroupCount() const { return mGroupCount; }
    FaceGroup* GetGroup(uint32_t index) const { return index < mGroupCount ? &mGroups[index] : nullptr; }

    // Replace the face or group list with count default records; false when it cannot be made.
    bool SetFaceCount(uint32_t count);
    // SetFaceCount, with fill(face, index) called on each face as soon as it is made, so that a
    // large list is written once rather than made and then filled. Once fill returns false the
    // remaining faces are left as made and the answer is false.
    template <typename Fill>
    bool MakeFaces(uint32_t count, Fill fill);
    // MakeFaces for a maker that makes each face itself: make(storage, index) constructs a
    // ModelFace in storage, whatever it answers, so that a face is written once with its values.
    // Once make returns false the remaining faces are made with their defaults.
    template <typename Make>
    bool BuildFaces(uint32_t count, Make make);
    bool SetGroupCount(uint32_t count);
    // Resizes the plane list; new entries are (0, 0, 1, 0).
    bool SetPlaneCount(uint32_t count);

    GrowArray<Vector3> mVectors;
    GrowArray<Plane> mOwnPlanes;

private:
    // The faces are made one by one in storage of their own, so the list frees them that way.
    struct FaceListDeleter {
        uint32_t mCount;
        void operator()(ModelFace* faces) const;
    };
    // Storage for count faces (none made yet), or null.
    static ModelFace* AllocateFaces(uint32_t count);

    std::unique_ptr<ModelFace[], FaceListDeleter> mFaces;
    uint32_t mFaceCount = 0;
    std::unique_ptr<FaceGroup[]> mGroups;
    uint32_t mGroupCount = 0;
};

template <typename Fill>
bool KOBModel::MakeFaces(uint32_t count, Fill fill) {
    return BuildFaces(count, [&fill](void* at, uint32_t i) { return fill(*new (at) ModelFace(), i); });
}

template <typename Make>
bool KOBModel::BuildFaces(uint32_t count, Make make) {
    mFaces.reset();
    mFaceCount = 0;
    if (count == 0)
        return true;
    ModelFace* faces = AllocateFaces(count);
    if (faces == nullptr)
        return false;
    uint32_t i = 0;
    bool filled = true;
    for (; i < count && filled; ++i)
        filled = make(static_cast<void*>(&faces[i]), i);
    for (; i < count; ++i)
        new (&faces[i]) ModelFace();
    mFaces = std::unique_ptr<ModelFace[], FaceListDeleter>(faces, FaceListDeleter{count});
    mFaceCount = count;
    return filled;
}

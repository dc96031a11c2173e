/*
 * Holds a KOBModel's faces, groups and own vector and plane lists, and reads, writes, copies and
 * resolves them. Faces live in raw storage from AllocateFaces; BuildFaces constructs each face in
 * place and FaceListDeleter destroys them. Read follows the LitModel body with four counted lists.
 * Faces are resolved only after all of them are read, so their corner and plane pointers land in
 * this model's lists or parts. CopyFrom resolves again after copying, because copied pointers
 * would point into the other model.
 */
#include "engine/scene/KOBModel.h"

#include "engine/scene/BodyCount.h"
#include "engine/scene/ModelMesh.h"
#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"

#include <istream>
#include <memory>
#include <new>
#include <ostream>

// No constructor runs here. A nothrow allocation gives null instead of throwing, which BuildFaces
// turns into false.
ModelFace* KOBModel::AllocateFaces(uint32_t count) {
    return static_cast<ModelFace*>(::operator new(sizeof(ModelFace) * count, std::nothrow));
}

void KOBModel::FaceListDeleter::operator()(ModelFace* faces) const {
    // Every face was made as a ModelFace itself (MakeFaces), so its own destructor is called
    // directly rather than through the virtual one, face by face.
    for (uint32_t i = 0; i < mCount; ++i)
        faces[i].ModelFace::~ModelFace();
    ::operator delete(faces);
}

bool KOBModel::SetFaceCount(uint32_t count) {
    // The fill accepts every face, so each one keeps its default values.
    return MakeFaces(count, [](ModelFace&, uint32_t) { return true; });
}

bool KOBModel::SetGroupCount(uint32_t count) {
    // The old groups are freed first, so a failed allocation leaves zero groups and false.
    mGroups.reset();
    mGroupCount = 0;
    if (count == 0)
        return true;
    mGroups.reset(new (std::nothrow) FaceGroup[count]);
    if (!mGroups)
        return false;
    mGroupCount = count;
    return true;
}

bool KOBModel::SetPlaneCount(uint32_t count) {
    const int32_t old = mOwnPlanes.Count();
    if (!mOwnPlanes.SetSize(static_cast<int32_t>(count)))
        return false;
    // Only entries beyond the old count get the default. Growing from 2 to 5 sets entries 2, 3 and
    // 4 to (0, 0, 1, 0).
    for (int32_t i = old; i < mOwnPlanes.Count(); ++i)
        mOwnPlanes[i] = Plane(Vector3(0.0f, 0.0f, 1.0f), 0.0f);
    return true;
}

bool KOBModel::ResolveFace(ModelFace& face) {
    // The pointers are cleared first, so any early false leaves them null.
    face.mOwner = this;
    for (const Vector3*& corner : face.mCorners)
        corner = nullptr;
    face.mPlane = nullptr;
    if (face.mPartIndex == ModelFace::kNone) {
        const uint32_t vectors = static_cast<uint32_t>(mVectors.Count());
        for (uint16_t index : face.mVertexIndices) {
            if (index >= vectors)
                return false;
        }
        if (face.mPlaneIndex >= static_cast<uint32_t>(mOwnPlanes.Count()))
            return false;
        for (int k = 0; k < 3; ++k)
            face.mCorners[k] = &mVectors[face.mVertexIndices[k]];
        face.mPlane = &mOwnPlanes[face.mPlaneIndex];
        return true;
    }
    ModelMesh* part = GetPart(face.mPartIndex);
    // The plane index must be within both the triangle count and the part's plane list.
    if (part == nullptr || face.mPlaneIndex >= part->mTriangleCount ||
        face.mPlaneIndex >= static_cast<uint32_t>(part->mPlanes.Count()))
        return false;
    const uint32_t records = static_cast<uint32_t>(mVertexRecords.Count());
    for (uint16_t index : face.mVertexIndices) {
        if (index >= records)
            return false;
    }
    for (int k = 0; k < 3; ++k)
        face.mCorners[k] = &mVertexRecords[face.mVertexIndices[k]].mPosition;
    face.mPlane = &part->mPlanes[face.mPlaneIndex];
    return true;
}

bool KOBModel::GroupIsValid(const FaceGroup& group) const {
    // A count above 16 bits is refused before LargestIndex runs; an empty group names nothing and
    // passes.
    if (static_cast<uint32_t>(group.mFaces.Count()) > kMaxListCount)
        return false;
    const uint64_t count = static_cast<uint64_t>(group.mFaces.Count());
    return count == 0 || LargestIndex(group.mFaces.Items(), count) < mFaceCount;
}

bool KOBModel::Read(std::istream& in) {
    if (!LitModel::Read(in))
        return false;
    BoundedReader reader(in);
    uint32_t count = 0;
    // Each stored vector takes 12 bytes, so the stream must hold count × 12 more.
    if (!reader.Read(count) || count > kMaxListCount || !CheckBodyCount(reader, count, 12))
        return reader.Fail();
    if (!mVectors.SetSize(static_cast<int32_t>(count)) ||
        !reader.ReadArray(reinterpret_cast<float*>(mVectors.Items()), uint64_t{count} * 3))
        return reader.Fail();
    if (!reader.Read(count) || count > kMaxListCount || !CheckBodyCount(reader, count, 16))
        return reader.Fail();
    if (!SetPlaneCount(count) ||
        !reader.ReadArray(reinterpret_cast<float*>(mOwnPlanes.Items()), uint64_t{count} * 4))
        return reader.Fail();
    // Each face body is ModelFace::kBodySize bytes long.
    if (!reader.Read(count) || count > kMaxListCount || !CheckBodyCount(reader, count, ModelFace::kBodySize))
        return reader.Fail();
    if (!SetFaceCount(count))
        return reader.Fail();
    for (uint32_t i = 0; i < mFaceCount; ++i) {
        // Faces read themselves from the raw stream, in file order.
        if (!mFaces[i].Read(in))
            return reader.Fail();
    }
    // The texture handle is the part's texture; faces of no part have none.
    for (uint32_t i = 0; i < mFaceCount; ++i) {
        ModelFace& face = mFaces[i];
        // Resolving comes after all faces are read because it needs the vector and plane lists and
        // the LitModel parts, all of which are read earlier.
        if (!ResolveFace(face))
            return reader.Fail();
        face.mTexture = nullptr;
        if (face.mPartIndex != ModelFace::kNone) {
            uint32_t parameters[3];
            // ResolveFace has just accepted this part index, so GetPart finds the part.
            GetPart(face.mPartIndex)->GetTextureAttribute(face.mTexture, parameters);
        }
    }
    // Name, id and count: at least 12 bytes.
    if (!reader.Read(count) || count > kMaxListCount || !CheckBodyCount(reader, count, 12))
        return reader.Fail();
    // Groups come last because GroupIsValid compares their indices with mFaceCount.
    if (!SetGroupCount(count))
        return reader.Fail();
    for (uint32_t i = 0; i < mGroupCount; ++i) {
        if (!mGroups[i].Read(in) || !GroupIsValid(mGroups[i]))
            return reader.Fail();
        mGroups[i].mOwner = this;
    }
    return reader.Ok();
}

// Writes the same order Read expects, with each count as a u32. It stops at the first face or
// group that fails.
bool KOBModel::Write(std::ostream& out) {
    if (!LitModel::Write(out))
        return false;
    ByteWriter writer(out);
    writer.Write(static_cast<uint32_t>(mVectors.Count()));
    writer.WriteArray(reinterpret_cast<const float*>(mVectors.Items()),
                      static_cast<uint64_t>(mVectors.Count()) * 3);
    writer.Write(static_cast<uint32_t>(mOwnPlanes.Count()));
    writer.WriteArray(reinterpret_cast<const float*>(mOwnPlanes.Items()),
                      static_cast<uint64_t>(mOwnPlanes.Count()) * 4);
    writer.Write(mFaceCount);
    for (uint32_t i = 0; i < mFaceCount; ++i) {
        if (!mFaces[i].Write(out))
            return false;
    }
    writer.Write(mGroupCount);
    for (uint32_t i = 0; i < mGroupCount; ++i) {
        if (!mGroups[i].Write(out))
            return false;
    }
    return writer.Ok();
}

std::unique_ptr<LitModel> KOBModel::Clone() const {
    auto copy = std::make_unique<KOBModel>();
    // The fresh model takes everything through CopyFrom, including resolved faces.
    copy->CopyFrom(*this);
    return copy;
}

void KOBModel::CopyFrom(const KOBModel& other) {
    if (this == &other)
        return;
    // LitModel::CopyFrom rebuilds the parts, so the faces resolved below point at this model's own
    // parts and records.
    LitModel::CopyFrom(other);
    mVectors = other.mVectors;
    mOwnPlanes = other.mOwnPlanes;
    if (SetFaceCount(other.mFaceCount)) {
        for (uint32_t i = 0; i < mFaceCount; ++i) {
            mFaces[i].CopyFrom(other.mFaces[i]);
            ResolveFace(mFaces[i]);
        }
    }
    // The groups are copied with their owner reset to this model.
    if (SetGroupCount(other.mGroupCount)) {
        for (uint32_t i = 0; i < mGroupCount; ++i) {
            mGroups[i].CopyFrom(other.mGroups[i]);
            mGroups[i].mOwner = this;
        }
    }
}

#include "engine/scene/LitModel.h"

#include "engine/scene/BodyCount.h"
#include "engine/scene/BodyWriter.h"
#include "engine/scene/DrawCamera.h"
#include "engine/scene/ModelMesh.h"
#include "foundation/FastSqrt.h"
#include "renderer/GeometryPipeline.h"
#include "renderer/RenderStateManager.h"
#include "renderer/Renderer.h"

#include <istream>
#include <ostream>

namespace {

// The shortest stored part: empty name, no attributes, no vertices, layers or triangles.
constexpr uint64_t kMinimumPartBytes = 8 + 39 + 10 + 12;

// Scratch shared by every model's vertex-list build; they only grow. Main thread only.
GrowArray<uint8_t>& UsedFlags() {
    static GrowArray<uint8_t> flags;
    return flags;
}

GrowArray<uint16_t>& Remap() {
    static GrowArray<uint16_t> remap;
    return remap;
}

GrowArray<uint16_t>& Corners() {
    static GrowArray<uint16_t> corners;
    return corners;
}

// The clip-plane marks of the per-part sphere tests, shared by every model.
uint8_t gPartClipMarks[16] = {};

bool SameAttributes(const RenderAttributeList& previous, const RenderAttributeList& current) {
    if (previous.Count() != current.Count())
        return false;
    for (const RenderAttributeList::Node* node = previous.Head(); node != nullptr; node = node->mNext) {
        if (!current.Contains(node->mAttribute.Get()))
            return false;
    }
    return true;
}

} // namespace

LitModel::LitModel() : mStateChanges(1) {
    mStateChanges.SetSize(1);
    mStateChanges[0] = 1;
}

LitModel::~LitModel() {
    DeleteParts();
}

void LitModel::DeleteParts() {
    for (int32_t i = 0; i < mParts.Count(); ++i)
        delete mParts[i];
    mParts.SetSize(0);
    mPartCount = 0;
}

ModelMesh* LitModel::GetPart(uint32_t index) const {
    return index < mPartCount ? mParts[static_cast<int32_t>(index)] : nullptr;
}

void LitModel::AddPart(std::unique_ptr<ModelMesh> part) {
    if (!part || !mParts.Append(part.get()))
        return;
    part.release();
    ++mPartCount;
    const int32_t old = mStateChanges.Count();
    if (mStateChanges.SetSize(static_cast<int32_t>(mPartCount))) {
        for (int32_t i = old; i < mStateChanges.Count(); ++i)
            mStateChanges[i] = 1;
    }
}

bool LitModel::Read(std::istream& in) {
    if (!RenderObject::Read(in))
        return false;
    BoundedReader reader(in);
    uint32_t vertexCount = 0;
    if (!reader.Read(vertexCount) || !CheckBodyCount(reader, vertexCount, sizeof(TransformedVertex)))
        return false;
    if (!mVertexRecords.SetSize(static_cast<int32_t>(vertexCount)))
        return reader.Fail();
    // Records are stored whole, eight 32-bit little-endian fields each, as they lie in memory.
    if (!reader.ReadBytes(mVertexRecords.Items(), uint64_t{vertexCount} * sizeof(TransformedVertex)))
        return false;

    uint32_t partCount = 0;
    if (!reader.Read(partCount) || !CheckBodyCount(reader, partCount, kMinimumPartBytes + 1))
        return false;
    DeleteParts();
    for (uint32_t i = 0; i < partCount; ++i) {
        auto part = std::make_unique<ModelMesh>();
        if (!part->Read(in))
            return reader.Fail();
        AddPart(std::move(part));
    }
    if (mPartCount != partCount || !mStateChanges.SetSize(static_cast<int32_t>(partCount)))
        return reader.Fail();
    if (!reader.ReadArray(mStateChanges.Items(), partCount))
        return false;
    if (!BuildPartVertexLists())
        return reader.Fail();
    return reader.Ok();
}

bool LitModel::Write(std::ostream& out) {
    if (static_cast<uint32_t>(mStateChanges.Count()) < mPartCount)
        return false;
    if (!RenderObject::Write(out))
        return false;
    BodyWriter writer(out);
    writer.U32(static_cast<uint32_t>(mVertexRecords.Count()));
    for (const TransformedVertex& record : mVertexRecords) {
        writer.U32(record.mStamp);
        writer.F32(record.mPosition.x);
        writer.F32(record.mPosition.y);
        writer.F32(record.mPosition.z);
        writer.F32(record.mScreenX);
        writer.F32(record.mScreenY);
        writer.F32(record.mDepth);
        writer.F32(record.mRhw);
    }
    writer.U32(mPartCount);
    for (uint32_t i = 0; i < mPartCount; ++i) {
        if (!mParts[static_cast<int32_t>(i)]->Write(out))
            return false;
    }
    for (uint32_t i = 0; i < mPartCount; ++i)
        writer.U8(mStateChanges[static_cast<int32_t>(i)]);
    return writer.Ok();
}

void LitModel::ColoursChanged() {
    ColouredMesh::ColoursChanged();
    for (uint32_t i = 0; i < mPartCount; ++i)
        mParts[static_cast<int32_t>(i)]->ColoursChanged();
}

void LitModel::VertexDataChanged() {
    ColouredMesh::VertexDataChanged();
    for (uint32_t i = 0; i < mPartCount; ++i)
        mParts[static_cast<int32_t>(i)]->VertexDataChanged();
}

void LitModel::SetAllColours(const Colour& colour) {
    for (uint32_t i = 0; i < mPartCount; ++i)
        mParts[static_cast<int32_t>(i)]->SetAllColours(colour);
    ColoursChanged();
}

std::unique_ptr<LitModel> LitModel::Clone() const {
    auto copy = std::make_unique<LitModel>();
    copy->CopyFrom(*this);
    return copy;
}

void LitModel::CopyFrom(const LitModel& other) {
    if (this == &other)
        return;
    RenderObject::CopyFrom(other);
    mVertexRecords = other.mVertexRecords;
    DeleteParts();
    for (uint32_t i = 0; i < other.mPartCount; ++i) {
        auto part = std::make_unique<ModelMesh>();
        part->CopyFrom(*other.mParts[static_cast<int32_t>(i)]);
        AddPart(std::move(part));
    }
    mStateChanges = other.mStateChanges;
    BuildPartVertexLists();
    ComputePartStateChanges();
}

void LitModel::ComputePartStateChanges() {
    if (!GrowToAtLeast(mStateChanges, mPartCount) || mPartCount == 0)
        return;
    mStateChanges[0] = 1;
    for (uint32_t i = 1; i < mPartCount; ++i) {
        const ModelMesh& previous = *mParts[static_cast<int32_t>(i - 1)];
        const ModelMesh& current = *mParts[static_cast<int32_t>(i)];
        mStateChanges[static_cast<int32_t>(i)] =
            SameAttributes(previous.GetAttributes(), current.GetAttributes()) ? 0 : 1;
    }
}

bool LitModel::BuildPartVertexLists() {
    const uint32_t recordCount = static_cast<uint32_t>(mVertexRecords.Count());
    GrowArray<uint8_t>& used = UsedFlags();
    GrowArray<uint16_t>& remap = Remap();
    GrowArray<uint16_t>& corners = Corners();
    if (!GrowToAtLeast(used, recordCount) || !GrowToAtLeast(remap, recordCount))
        return false;

    bool allBuilt = true;
    for (uint32_t p = 0; p < mPartCount; ++p) {
        ModelMesh& part = *mParts[static_cast<int32_t>(p)];
        const uint64_t cornerCount = uint64_t{part.mTriangleCount} * 3;
        if (cornerCount > static_cast<uint64_t>(part.mModelIndices.Count()) ||
            cornerCount > static_cast<uint64_t>(part.mPartIndices.Count()) ||
            !GrowToAtLeast(corners, cornerCount)) {
            allBuilt = false;
            continue;
        }
        bool indicesValid = true;
        for (uint64_t k = 0; k < cornerCount && indicesValid; ++k) {
            indicesValid = part.mModelIndices[static_cast<int32_t>(k)] < recordCount &&
                           part.mPartIndices[static_cast<int32_t>(k)] < part.mPartVertexCount;
        }
        if (!indicesValid) {
            allBuilt = false;
            continue;
        }
        if (gRenderer != nullptr && gRenderer->GetGeometryPipeline() != nullptr)
            gRenderer->GetGeometryPipeline()->Reserve(part.mTriangleCount);

        for (uint32_t i = 0; i < recordCount; ++i) {
            used[static_cast<int32_t>(i)] = 0;
            remap[static_cast<int32_t>(i)] = 0;
        }
        uint32_t distinct = 0;
        for (uint64_t k = 0; k < cornerCount; ++k) {
            const uint16_t m = part.mModelIndices[static_cast<int32_t>(k)];
            if (used[m] == 0) {
                used[m] = 1;
                remap[m] = static_cast<uint16_t>(distinct++);
            }
            corners[static_cast<int32_t>(k)] = remap[m];
        }

        RenderBatchContainer& batch = part.mBatch;
        if (!batch.ReserveVertices(distinct) ||
            !batch.ReserveFaceVertices(static_cast<uint32_t>(cornerCount))) {
            allBuilt = false;
            continue;
        }
        batch.mVertexCount = distinct;
        // Corners sharing a model position share one render vertex; the last corner's part
        // vertex stands for its colour and texture coordinates.
        for (uint64_t k = 0; k < cornerCount; ++k) {
            const int32_t corner = static_cast<int32_t>(k);
            RenderVertex& vertex = batch.mVertices[corners[corner]];
            batch.mFaceVertices[corner] = &vertex;
            vertex.mTransformed = &mVertexRecords[part.mModelIndices[corner]];
            vertex.mSourceIndex = part.mPartIndices[corner];
        }
        part.mBuilt = 1;
    }
    mBuilt = allBuilt ? 1 : 0;
    return allBuilt;
}

void LitModel::UpdateWorldBounds() {
    if (mPlacementMode == kPlaceByTransform) {
        RenderObject::UpdateWorldBounds();
        for (uint32_t i = 0; i < mPartCount; ++i) {
            ModelMesh& part = *mParts[static_cast<int32_t>(i)];
            Vector3 rotated;
            Matrix3::MultiplyVector(rotated, mRotationMatrix, part.mLocalSphere.centre);
            part.mWorldSphere.centre = rotated * mScale + mPosition;
            part.mWorldSphere.radius = mScale * part.mLocalSphere.radius;
        }
    } else if (mPlacementMode == kPlaceByMatrix) {
        const float* m = mMatrix.m;
        const float k = FastSqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        Matrix4::TransformPoint(mWorldSphere.centre, mLocalSphere.centre, mMatrix);
        mWorldSphere.radius = k * mLocalSphere.radius;
        for (uint32_t i = 0; i < mPartCount; ++i) {
            ModelMesh& part = *mParts[static_cast<int32_t>(i)];
            Matrix4::TransformPoint(part.mWorldSphere.centre, part.mLocalSphere.centre, mMatrix);
            part.mWorldSphere.radius = k * part.mLocalSphere.radius;
        }
    }
    mWorldBoundsDirty = 0;
}

// A part without a flag of its own (flags shorter than the parts) sets its state.
bool LitModel::PartFlag(uint32_t index) const {
    return index >= static_cast<uint32_t>(mStateChanges.Count()) ||
           mStateChanges[static_cast<int32_t>(index)] != 0;
}

void LitModel::SetPartState(DrawCamera& camera, ModelMesh& part, bool apply) {
    if (!apply)
        return;
    if (gRenderer != nullptr)
        gRenderer->BeginPrimitives();
    camera.GetRenderState().Push(part.GetAttributes());
    camera.GetRenderState().Apply();
}

// Without applying: the state sent stays in force for the following parts with a clear flag.
void LitModel::PopPartState(DrawCamera& camera, ModelMesh& part, bool apply) {
    if (apply)
        camera.GetRenderState().Pop(part.GetAttributes());
}

void LitModel::DrawPart(ModelMesh& part) {
    if (gRenderer != nullptr)
        gRenderer->DrawModel(part.MakeView(), part.mBatch, part.mWorldSphere, mRelightInterval);
}

void LitModel::DeferPart(DrawCamera& camera, ModelMesh& part) {
    part.mCull = mCull;
    camera.DeferDraw(part, *this);
}

void LitModel::Draw(DrawCamera& camera) {
    if (mWorldBoundsDirty != 0)
        UpdateWorldBounds();
    const bool cameraDefers = camera.DefersDrawing();
    const bool deferAll = cameraDefers && mDeferred != 0;
    const bool cull = mCull != 0;
    RenderStateManager& states = camera.GetRenderState();

    if (cull && camera.CullSphere(mWorldSphere, mClipMarks)) {
        camera.RestoreClipPlanes(mClipMarks);
        return;
    }
    states.Push(mAttributes);

    if (!deferAll) {
        if (gRenderer != nullptr)
            SendPlacement(*gRenderer);
        const bool testParts = cull && camera.ActiveClipPlaneCount() != 0;
        if (!testParts)
            camera.ApplyClipPlanes();
        bool previousCulled = true;
        for (uint32_t i = 0; i < mPartCount; ++i) {
            ModelMesh& part = *mParts[static_cast<int32_t>(i)];
            const bool flagged = PartFlag(i);
            const bool deferPart = cameraDefers && part.mDeferred != 0;
            if (!testParts) {
                SetPartState(camera, part, flagged);
                if (deferPart)
                    DeferPart(camera, part);
                else
                    DrawPart(part);
                PopPartState(camera, part, flagged);
                continue;
            }
            // A culled part sends nothing, so the next part drawn must send its state.
            const bool apply = previousCulled || flagged;
            previousCulled = camera.CullSphere(part.mWorldSphere, gPartClipMarks);
            if (!previousCulled) {
                if (deferPart) {
                    SetPartState(camera, part, apply);
                    DeferPart(camera, part);
                } else {
                    camera.ApplyClipPlanes();
                    SetPartState(camera, part, apply);
                    DrawPart(part);
                }
                PopPartState(camera, part, apply);
            }
            camera.RestoreClipPlanes(gPartClipMarks);
        }
        if (gRenderer != nullptr)
            gRenderer->BeginPrimitives();
        states.Pop(mAttributes);
        if (cull)
            camera.RestoreClipPlanes(mClipMarks);
        return;
    }

    const bool testParts = cull && camera.ActiveClipPlaneCount() != 0;
    bool previousCulled = true;
    for (uint32_t i = 0; i < mPartCount; ++i) {
        ModelMesh& part = *mParts[static_cast<int32_t>(i)];
        const bool flagged = PartFlag(i);
        if (!testParts) {
            SetPartState(camera, part, flagged);
            DeferPart(camera, part);
            PopPartState(camera, part, flagged);
            continue;
        }
        const bool apply = previousCulled || flagged;
        previousCulled = camera.CullSphere(part.mWorldSphere, gPartClipMarks);
        if (!previousCulled) {
            SetPartState(camera, part, apply);
            DeferPart(camera, part);
            PopPartState(camera, part, apply);
        }
        camera.RestoreClipPlanes(gPartClipMarks);
    }
    states.Pop(mAttributes);
    if (cull)
        camera.RestoreClipPlanes(mClipMarks);
}

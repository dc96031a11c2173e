/*
 * Reads the KOB parts of a model file into a LitModel or KOBModel. LoadGeometry checks the
 * geometry chunk header, drops one u32 and requires a nested model-body header of nonzero size.
 * ReadModelBody then reads the geometry body and treats what is left of the announced size as the
 * extras. ReadExtras reads those extras into a KOBModel (vectors, planes, 16-byte face records
 * decoded through BuildFaces, then face groups), and otherwise they are skipped. The per-part
 * lookup vectors and the read scratch are members, so their storage is reused from one model to
 * the next.
 */
#include "engine/scene/KOBLoader.h"

#include "engine/scene/ChunkHeader.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/ModelMesh.h"
#include "foundation/BoundedReader.h"
#include "foundation/LogStream.h"
#include "renderer/MaterialRecord.h"
#include "renderer/MessageDialog.h"
#include "renderer/Renderer.h"
#include "renderer/Surface.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Emits after each message, so every call gives one log line of its own.
void LogLine(const char* text) {
    Log() << text;
    Log().Emit();
}

// Per face: three vertex indices and a plane index (u16 each at 0, 2, 4, 6), then a 4-byte group
// word at 8 and a 4-byte part word at 12, all little-endian.
constexpr uint32_t kFaceRecordSize = 16;

uint16_t U16At(const unsigned char* p) {
    return LittleEndianAt<uint16_t>(p);
}

} // namespace

// Without a renderer there are no material records, so the surfaces keep their flags. A surface
// with no matching record also keeps its flags.
bool KOBLoader::LoadMaterials(BoundedReader& in) {
    if (!QOBLoader::LoadMaterials(in))
        return false;
    if (gRenderer == nullptr)
        return true;
    for (Surface* surface : mSurfaces) {
        if (surface == nullptr)
            continue;
        if (const MaterialRecord* record = gRenderer->FindMaterial(surface->GetName()))
            surface->mMaterialFlags = record->mFlags;
    }
    return true;
}

bool KOBLoader::LoadGeometry(BoundedReader& in, LitModel& model) {
    ChunkHeader header;
    if (!ReadChunkHeader(in, header) || header.mId != chunkid::kGeometry || header.mSize == 0) {
        LogLine("KOBLoader: Error loading geometry chunk header\n");
        return false;
    }
    uint32_t skipped = 0;
    // The u32 between the two headers is read and discarded; the second header must be the KOB
    // model body.
    if (!in.Read(skipped) || !ReadChunkHeader(in, header) || header.mId != chunkid::kKobModelBody) {
        LogLine("KOBLoader: Model is not of type .KOB\n");
        return false;
    }
    if (header.mSize == 0) {
        LogLine("KOBLoader: Model is of size 0.\n");
        return false;
    }
    return ReadModelBody(in, model, header.mSize, header.mVersion);
}

bool KOBLoader::ReadModelBody(BoundedReader& in, LitModel& model, uint32_t size, uint32_t version) {
    // The header length is measured as the bytes ReadChunkHeader consumed. With size 1000, a
    // 12-byte header and nested.mSize 900, rest is 88 bytes of extras; the arithmetic is signed
    // 64-bit so a size too small goes negative instead of wrapping.
    const uint64_t before = in.BytesLeft();
    ChunkHeader nested;
    if (!ReadChunkHeader(in, nested))
        return false;
    const int64_t headerLength = static_cast<int64_t>(before - in.BytesLeft());
    if (!ReadGeometryBody(in, model, version))
        return false;
    const int64_t rest = int64_t{size} - headerLength - int64_t{nested.mSize};
    if (rest < 0) {
        LogLine("KOBLoader: Model body is smaller than its parts.\n");
        return in.Fail();
    }
    // A plain LitModel, or a loader that does not read extras, skips the rest bytes, so the stream
    // ends at the end of the body either way.
    auto* kob = dynamic_cast<KOBModel*>(&model);
    if (!ReadsModelExtras() || kob == nullptr)
        return in.Skip(static_cast<uint64_t>(rest));
    if (!ReadExtras(in, *kob)) {
        LogLine("KOBLoader: Invalid model extras.\n");
        return in.Fail();
    }
    return true;
}

bool KOBLoader::ReadExtras(BoundedReader& in, KOBModel& model) {
    uint32_t count = 0;
    // Every list count is held to 16 bits, and Fits requires count times the record size (here
    // three floats) to remain before anything is sized.
    if (!in.Read(count) || count > KOBModel::kMaxListCount || !in.Fits(count, 12))
        return false;
    if (count != 0) {
        // Each Vector3 is filled as three consecutive floats.
        if (!model.mVectors.SetSize(static_cast<int32_t>(count)) ||
            !in.ReadArray(reinterpret_cast<float*>(model.mVectors.Items()), uint64_t{count} * 3))
            return false;
    }
    if (!in.Read(count) || count > KOBModel::kMaxListCount || !in.Fits(count, 16))
        return false;
    if (count != 0) {
        // SetPlaneCount gives new entries defaults; the read then overwrites all four floats of
        // each plane.
        if (!model.SetPlaneCount(count) ||
            !in.ReadArray(reinterpret_cast<float*>(model.mOwnPlanes.Items()), uint64_t{count} * 4))
            return false;
    }

    if (!in.Read(count) || count > KOBModel::kMaxListCount || !in.Fits(count, kFaceRecordSize))
        return false;
    if (count == 0) {
        model.SetFaceCount(0);
        if (gRenderer != nullptr)
            gRenderer->ShowMessage(("Model: " + model.GetName() + " has no faces.").Text(),
                                   MessageIcon::Notice);
    } else {
        // Each part's texture, planes and plane count, looked up once rather than per face.
        const uint32_t parts = model.GetPartCount();
        // The per-part tables are refilled for each model, so a part count from an earlier model
        // never leaks in.
        mPartTextures.assign(parts, nullptr);
        mPartPlanes.assign(parts, nullptr);
        mPartPlaneCounts.assign(parts, 0);
        for (uint32_t p = 0; p < parts; ++p) {
            ModelMesh& part = *model.GetPart(p);
            uint32_t parameters[3];
            part.GetTextureAttribute(mPartTextures[p], parameters);
            mPartPlanes[p] = part.mPlanes.Items();
            // The bound matches ResolveFace, which requires a plane index below both the triangle
            // count and the plane count. A part with 10 triangles and 8 planes accepts plane
            // indices 0 to 7.
            mPartPlaneCounts[p] = std::min(part.mTriangleCount, static_cast<uint32_t>(part.mPlanes.Count()));
        }
        const uint32_t records = static_cast<uint32_t>(model.mVertexRecords.Count());
        const TransformedVertex* positions = model.mVertexRecords.Items();
        Surface* const* textures = mPartTextures.data();
        const Plane* const* planes = mPartPlanes.data();
        const uint32_t* planeCounts = mPartPlaneCounts.data();
        // Decoded from one read of the whole table: a read costs far more than the bytes it
        // copies, so the records are not taken in smaller pieces.
        const unsigned char* record = nullptr;
        // The view covers count × 16 bytes. BuildFaces calls the maker once per index in order, so
        // record, captured by reference, steps through the table one face per call.
        if (!in.ReadView(record, uint64_t{count} * kFaceRecordSize, mScratch))
            return false;
        const bool filled = model.BuildFaces(count, [&](void* at, uint32_t) {
            const uint16_t v0 = U16At(record);
            const uint16_t v1 = U16At(record + 2);
            const uint16_t v2 = U16At(record + 4);
            const uint16_t plane = U16At(record + 6);
            // Only the low halves of the group and part words are used.
            const uint16_t group = U16At(record + 8);
            const uint16_t p = U16At(record + 12);
            record += kFaceRecordSize;
            // A face of a part that names what the part and the records hold resolves as
            // ResolveFace would resolve it, and is written once; any other face goes through
            // ResolveFace.
            const bool resolved = p != ModelFace::kNone && p < parts && plane < planeCounts[p] &&
                                  v0 < records && v1 < records && v2 < records;
            if (resolved) {
                new (at)
                    ModelFace(v0, v1, v2, plane, p, group, &positions[v0].mPosition, &positions[v1].mPosition,
                              &positions[v2].mPosition, &planes[p][plane], textures[p], &model);
                return true;
            }
            // The fallback builds a default face and sets its indices, so ResolveFace can check
            // them and point the face into this model.
            ModelFace* face = new (at) ModelFace();
            face->mVertexIndices[0] = v0;
            face->mVertexIndices[1] = v1;
            face->mVertexIndices[2] = v2;
            face->mPlaneIndex = plane;
            face->mGroupIndex = group;
            face->mPartIndex = p;
            // A false answer stops BuildFaces; the remaining faces are made with defaults and
            // ReadExtras fails.
            if (!model.ResolveFace(*face))
                return false;
            // A face that resolved names a part the model holds, or none.
            face->mTexture = p != ModelFace::kNone && p < parts ? textures[p] : nullptr;
            return true;
        });
        if (!filled)
            return false;
    }

    // A group takes at least its name count, id and face count.
    if (!in.Read(count) || count > KOBModel::kMaxListCount || !in.Fits(count, 12))
        return false;
    // A model without groups is accepted. The notice is shown only when a renderer exists.
    if (count == 0) {
        model.SetGroupCount(0);
        if (gRenderer != nullptr)
            gRenderer->ShowMessage(("Model: " + model.GetName() + " has no groups.").Text(),
                                   MessageIcon::Notice);
        return true;
    }
    if (!model.SetGroupCount(count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        FaceGroup& group = *model.GetGroup(i);
        // The group reads from the underlying stream. GroupIsValid needs the face count set above,
        // so faces must come before groups. The owner is set only once the group has passed.
        if (!group.Read(in.Stream()) || !model.GroupIsValid(group))
            return false;
        group.mOwner = &model;
    }
    return true;
}

#include "engine/scene/DOBLoader.h"

#include "engine/scene/BodyCount.h"
#include "engine/scene/ChunkHeader.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelMesh.h"
#include "engine/scene/QOBLoader.h"
#include "foundation/BoundedReader.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileBytes.h"
#include "foundation/FileName.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstring>
#include <istream>
#include <memory>
#include <numeric>

namespace {

constexpr uint32_t kIndexLimit = 0xFFFF;
// Per face: three position and three attribute indices, a normal, a word and the material.
constexpr uint32_t kFaceRecordSize = 6 * 4 + 12 + 4 + 4;
// Per attribute: a normal, (u, v, w) and three colour words.
constexpr uint32_t kAttributeRecordSize = 12 + 12 + 12;

uint32_t U32At(const unsigned char* p) {
    return LittleEndianAt<uint32_t>(p);
}

float F32At(const unsigned char* p) {
    return LittleEndianAt<float>(p);
}

Colour ByteColour(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return Colour(static_cast<int32_t>(r), static_cast<int32_t>(g), static_cast<int32_t>(b),
                  static_cast<int32_t>(a));
}

// Parts without material come first, then materials 0, 1, 2, ...
uint64_t MaterialOrder(uint32_t material) {
    return material == DOBLoader::kNoMaterial ? 0 : uint64_t{material} + 1;
}

// The plane of the face through p0, p1, p2: the normal of (p1 - p0) x (p2 - p1) made unit length
// with the fast reciprocal root, or zero for a degenerate face rather than an infinite one.
Plane FacePlane(const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    const Vector3 e1 = p1 - p0;
    const Vector3 e2 = p2 - p1;
    Vector3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    const float lengthSquared = n.x * n.x + n.y * n.y + n.z * n.z;
    if (lengthSquared > 0.0f)
        n = n * FastInvSqrt(lengthSquared);
    else
        n = Vector3(0.0f, 0.0f, 0.0f);
    return Plane(n, -(n.x * p0.x + n.y * p0.y + n.z * p0.z));
}

using Lanes = float __attribute__((vector_size(16)));
using IntLanes = int32_t __attribute__((vector_size(16)));

// FacePlane for every face of corners (three model indices a face), four faces side by side:
// the same operations in the same order, lane by lane, so the same bits.
void FacePlanes(const TransformedVertex* records, const uint16_t* corners, uint32_t faces, Plane* planes) {
    using namespace fastsqrt_detail;
    uint32_t f = 0;
    for (; f + 4 <= faces; f += 4) {
        Lanes x[3], y[3], z[3];
        for (int i = 0; i < 4; ++i) {
            for (int k = 0; k < 3; ++k) {
                const Vector3& p = records[corners[(f + i) * 3 + k]].mPosition;
                x[k][i] = p.x;
                y[k][i] = p.y;
                z[k][i] = p.z;
            }
        }
        const Lanes e1x = x[1] - x[0], e1y = y[1] - y[0], e1z = z[1] - z[0];
        const Lanes e2x = x[2] - x[1], e2y = y[2] - y[1], e2z = z[2] - z[1];
        Lanes nx = e1y * e2z - e1z * e2y;
        Lanes ny = e1z * e2x - e1x * e2z;
        Lanes nz = e1x * e2y - e1y * e2x;
        const Lanes lengthSquared = nx * nx + ny * ny + nz * nz;
        // FastInvSqrt lane by lane: the input held within the normal floats, the table's
        // estimate, two Newton steps.
        Lanes held;
        Lanes estimate;
        for (int i = 0; i < 4; ++i) {
            held[i] = std::min(std::max(lengthSquared[i], FLT_MIN), FLT_MAX);
            const uint32_t b = std::bit_cast<uint32_t>(held[i]);
            const uint32_t exponent = ((0xBE000000u - (b & 0x7F800000u)) >> 1) & 0x7F800000u;
            estimate[i] = std::bit_cast<float>(exponent | gInvSqrtTable[TableIndex(b)]);
        }
        const Lanes step = (3.0f - estimate * estimate * held) * estimate * 0.5f;
        const Lanes scale = step * (3.0f - step * step * held) * 0.5f;
        // Lanes of degenerate faces (length not above 0, NaN included) become +0.
        const IntLanes keep = lengthSquared > 0.0f;
        nx = reinterpret_cast<Lanes>(reinterpret_cast<IntLanes>(nx * scale) & keep);
        ny = reinterpret_cast<Lanes>(reinterpret_cast<IntLanes>(ny * scale) & keep);
        nz = reinterpret_cast<Lanes>(reinterpret_cast<IntLanes>(nz * scale) & keep);
        const Lanes d = -(nx * x[0] + ny * y[0] + nz * z[0]);
        for (int i = 0; i < 4; ++i)
            planes[f + i] = Plane(Vector3(nx[i], ny[i], nz[i]), d[i]);
    }
    for (; f < faces; ++f) {
        planes[f] = FacePlane(records[corners[f * 3]].mPosition, records[corners[f * 3 + 1]].mPosition,
                              records[corners[f * 3 + 2]].mPosition);
    }
}

} // namespace

bool DOBLoader::Load(const FileName& path, LitModel& model, bool resolve) {
    FileName file(path);
    if (resolve && (gRenderer == nullptr || !gRenderer->FindFile(file, path)))
        return false;
    FileBytes bytes;
    std::istream* stream = bytes.Open(file);
    if (stream == nullptr) {
        mSurfaces.SetSize(0);
        mMaterials.SetSize(0);
        return false;
    }
    return LoadStream(*stream, model);
}

bool DOBLoader::LoadStream(std::istream& stream, LitModel& model) {
    mSurfaces.SetSize(0);
    mMaterials.SetSize(0);
    BoundedReader in(stream);
    if (!CheckHeader(in) || !LoadMaterials(in) || !LoadGeometry(in, model))
        return false;
    model.ComputePartStateChanges();
    model.BuildVertexListsAndBounds();
    return true;
}

bool DOBLoader::CheckHeader(BoundedReader& in) {
    String tag;
    if (!ReadString(in.Stream(), tag) || tag.Text() == nullptr)
        return false;
    return std::strstr(tag.Text(), "BeginModel") != nullptr;
}

bool DOBLoader::LoadMaterials(BoundedReader& in) {
    ChunkHeader header;
    if (!ReadChunkHeader(in, header) || header.mId != chunkid::kMaterialList || header.mSize == 0)
        return false;
    uint32_t count = 0;
    if (!in.Read(count))
        return false;
    if (count == 0)
        return true;
    // A material takes at least its header (12 bytes) and its record (57 bytes).
    if (!CheckBodyCount(in, count, 12 + 57))
        return false;
    if (!mSurfaces.SetSize(static_cast<int32_t>(count)) || !mMaterials.SetSize(static_cast<int32_t>(count)))
        return in.Fail();
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadChunkHeader(in, header) || header.mId != chunkid::kMaterialEntry || !LoadMaterial(in, i))
            return false;
    }
    return true;
}

bool DOBLoader::LoadMaterial(BoundedReader& in, uint32_t index) {
    String name;
    Surface* surface = nullptr;
    if (!modelload::ReadMaterialTexture(in, name, surface))
        return false;
    mSurfaces[static_cast<int32_t>(index)] = surface;
    float opacity = 0.0f;
    float grey = 0.0f;
    uint32_t reserved = 0;
    uint32_t colours[9];
    float power = 0.0f;
    uint8_t reservedByte = 0;
    if (!in.Read(opacity) || !in.Read(grey) || !in.Read(reserved) || !in.ReadArray(colours, 9) ||
        !in.Read(power) || !in.Read(reservedByte))
        return false;
    modelload::ApplyGreyLevel(surface, name, grey);
    const uint32_t alpha = static_cast<uint8_t>(modelload::TruncateToInt(opacity * 255.0f));
    MaterialColours& block = mMaterials[static_cast<int32_t>(index)];
    block.mAmbient = ByteColour(colours[0], colours[1], colours[2], alpha);
    block.mDiffuse = ByteColour(colours[3], colours[4], colours[5], alpha);
    block.mSpecular = ByteColour(colours[6], colours[7], colours[8], alpha);
    block.mPower = static_cast<uint32_t>(modelload::TruncateToInt(power));
    return true;
}

bool DOBLoader::LoadGeometry(BoundedReader& in, LitModel& model) {
    ChunkHeader header;
    if (!ReadChunkHeader(in, header) || header.mId != chunkid::kGeometry || header.mSize == 0)
        return false;
    uint32_t skipped = 0;
    if (!in.Read(skipped) || !ReadChunkHeader(in, header) || header.mId != chunkid::kModelBody ||
        header.mSize == 0)
        return false;
    return ReadBody(in, model, header.mVersion);
}

bool DOBLoader::ReadBody(BoundedReader& in, LitModel& model, uint32_t version) {
    if (version > 0) {
        uint32_t words[2];
        if (!in.ReadArray(words, 2))
            return false;
    }
    return ReadVertices(in, model) && ReadVertexAttributes(in) && ReadFaces(in, model) &&
           SkipTrailer(in, version);
}

bool DOBLoader::ReadVertices(BoundedReader& in, LitModel& model) {
    uint32_t count = 0;
    if (!in.Read(count) || !CheckBodyCount(in, count, 12))
        return false;
    ++model.mChangeCounters[1];
    // A record gives every member its default, so no zeroing pass is needed first.
    if (!model.mVertexRecords.SetSizeForOverwrite(static_cast<int32_t>(count)))
        return in.Fail();
    const unsigned char* bytes = nullptr;
    if (!in.ReadView(bytes, uint64_t{count} * 12, mScratch))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* p = bytes + size_t{i} * 12;
        model.mVertexRecords[static_cast<int32_t>(i)].mPosition =
            Vector3(F32At(p), F32At(p + 4), F32At(p + 8));
    }
    return true;
}

bool DOBLoader::ReadVertexAttributes(BoundedReader& in) {
    uint32_t count = 0;
    if (!in.Read(count) || !CheckBodyCount(in, count, kAttributeRecordSize))
        return false;
    const unsigned char* bytes = nullptr;
    if (!in.ReadView(bytes, uint64_t{count} * kAttributeRecordSize, mScratch))
        return false;
    mNormals.resize(count);
    mTexCoords.resize(count);
    mColours.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* p = bytes + size_t{i} * kAttributeRecordSize;
        mNormals[i] = Vector3(F32At(p), F32At(p + 4), F32At(p + 8));
        // w is not used.
        mTexCoords[i] = TexCoord{F32At(p + 12), F32At(p + 16)};
        mColours[i] = ByteColour(U32At(p + 24), U32At(p + 28), U32At(p + 32), 255);
        mColours[i].a = 1.0f;
    }
    return true;
}

bool DOBLoader::ReadFaces(BoundedReader& in, LitModel& model) {
    uint32_t count = 0;
    if (!in.Read(count) || !CheckBodyCount(in, count, kFaceRecordSize))
        return false;
    const unsigned char* bytes = nullptr;
    if (!in.ReadView(bytes, uint64_t{count} * kFaceRecordSize, mScratch))
        return false;
    const uint32_t positions = static_cast<uint32_t>(model.mVertexRecords.Count());
    const uint32_t attributes = static_cast<uint32_t>(mNormals.size());
    const uint32_t materials = static_cast<uint32_t>(mMaterials.Count());
    mFacePositions.resize(size_t{count} * 3);
    mFaceAttributes.resize(size_t{count} * 3);
    mFaceMaterials.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* p = bytes + size_t{i} * kFaceRecordSize;
        for (int k = 0; k < 3; ++k) {
            const uint32_t position = U32At(p + 4 * k);
            const uint32_t attribute = U32At(p + 12 + 4 * k);
            // Parts index with 16 bits; an index past its table names nothing.
            if (position > kIndexLimit || attribute > kIndexLimit || position >= positions ||
                attribute >= attributes)
                return in.Fail();
            mFacePositions[size_t{i} * 3 + k] = static_cast<uint16_t>(position);
            mFaceAttributes[size_t{i} * 3 + k] = static_cast<uint16_t>(attribute);
        }
        const uint32_t material = U32At(p + 40);
        if (material != kNoMaterial && material >= materials)
            return in.Fail();
        mFaceMaterials[i] = material;
    }
    GroupFaces(positions);
    return BuildParts(model) || in.Fail();
}

bool DOBLoader::SkipTrailer(BoundedReader& in, uint32_t version) {
    uint32_t count = 0;
    // An entry takes at least five words and two string counts.
    if (!in.Read(count) || !CheckBodyCount(in, count, 20))
        return false;
    String text;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t word = 0;
        if (!in.Read(word) || !ReadString(in.Stream(), text))
            return false;
        for (int list = version != 1 ? 0 : 1; list < 2; ++list) {
            uint32_t n = 0;
            if (!in.Read(n) || !in.Fits(n, 4) || !in.Skip(uint64_t{n} * 4))
                return false;
        }
        if (!in.Read(word) || !ReadString(in.Stream(), text) || !in.Read(word))
            return false;
    }
    return in.Ok();
}

void DOBLoader::PairTable::Reset(size_t n) {
    size_t capacity = 16;
    while (capacity < n * 2)
        capacity *= 2;
    mSlots.assign(capacity, kEmpty);
    mCount = 0;
}

// Keys take 48 bits (a group below 2^32, a position below 2^16), so a slot holds the key above
// its attribute and one load answers a lookup.
size_t DOBLoader::PairTable::Slot(uint64_t key) const {
    const size_t mask = mSlots.size() - 1;
    size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (mSlots[slot] != kEmpty && mSlots[slot] >> 16 != key)
        slot = (slot + 1) & mask;
    return slot;
}

int32_t DOBLoader::PairTable::Find(uint64_t key) const {
    const uint64_t held = mSlots[Slot(key)];
    return held != kEmpty ? static_cast<int32_t>(held & 0xFFFF) : -1;
}

bool DOBLoader::PairTable::Add(uint64_t key, uint16_t attribute) {
    size_t slot = Slot(key);
    if (mSlots[slot] != kEmpty)
        return false;
    if ((mCount + 1) * 2 > mSlots.size()) {
        Grow();
        slot = Slot(key);
    }
    mSlots[slot] = key << 16 | attribute;
    ++mCount;
    return true;
}

void DOBLoader::PairTable::Grow() {
    std::vector<uint64_t> slots(mSlots.size() * 2, kEmpty);
    slots.swap(mSlots);
    for (const uint64_t held : slots) {
        if (held != kEmpty)
            mSlots[Slot(held >> 16)] = held;
    }
}

void DOBLoader::AddGroup(uint32_t material) {
    const uint32_t group = static_cast<uint32_t>(mGroupMaterials.size());
    mGroupMaterials.push_back(material);
    // A flat table while the tables stay within a few times the size of the face table; the
    // groups after that share the pair table.
    const uint64_t budget = uint64_t{3} * mFacePositions.size() + 65536;
    if (group == mFlatGroups && uint64_t{group + 1} * mFlatStride <= budget) {
        mFlatPairs.resize(size_t{group + 1} * mFlatStride, kNoPair);
        ++mFlatGroups;
    }
}

// A face goes into the first group of its material that holds each of its positions with the
// corner's attribute or not at all; a group holds the first pair of a position it is given.
void DOBLoader::GroupFaces(uint32_t positions) {
    mGroupMaterials.clear();
    mFlatPairs.clear();
    mFlatGroups = 0;
    mFlatStride = std::min<uint32_t>(positions, kIndexLimit + 1);
    // Most models hold each position in one part or a few; the pair table is for the rest.
    mGroupPairs.Reset(0);
    const uint32_t count = static_cast<uint32_t>(mFaceMaterials.size());
    mFaceGroups.resize(count);
    const uint16_t* facePositions = mFacePositions.data();
    const uint16_t* faceAttributes = mFaceAttributes.data();
    for (uint32_t face = 0; face < count; ++face) {
        const uint32_t material = mFaceMaterials[face];
        const uint16_t* p = facePositions + size_t{face} * 3;
        const uint16_t* a = faceAttributes + size_t{face} * 3;
        const uint32_t groups = static_cast<uint32_t>(mGroupMaterials.size());
        uint32_t group = 0;
        for (; group < groups; ++group) {
            if (mGroupMaterials[group] != material)
                continue;
            bool fits = true;
            if (group < mFlatGroups) {
                const uint32_t* held = mFlatPairs.data() + size_t{group} * mFlatStride;
                for (int k = 0; k < 3; ++k)
                    fits &= held[p[k]] == kNoPair || held[p[k]] == a[k];
            } else {
                for (int k = 0; k < 3; ++k) {
                    const int32_t held = mGroupPairs.Find(uint64_t{group} << 16 | p[k]);
                    fits &= held < 0 || held == a[k];
                }
            }
            if (fits)
                break;
        }
        if (group == groups)
            AddGroup(material);
        if (group < mFlatGroups) {
            uint32_t* held = mFlatPairs.data() + size_t{group} * mFlatStride;
            for (int k = 0; k < 3; ++k) {
                if (held[p[k]] == kNoPair)
                    held[p[k]] = a[k];
            }
        } else {
            for (int k = 0; k < 3; ++k)
                mGroupPairs.Add(uint64_t{group} << 16 | p[k], a[k]);
        }
        mFaceGroups[face] = group;
    }
    // Each group's faces in face order, one table for all.
    const uint32_t groups = static_cast<uint32_t>(mGroupMaterials.size());
    mGroupStarts.assign(size_t{groups} + 1, 0);
    for (uint32_t face = 0; face < count; ++face)
        ++mGroupStarts[mFaceGroups[face] + 1];
    for (uint32_t g = 0; g < groups; ++g)
        mGroupStarts[g + 1] += mGroupStarts[g];
    mGroupFaces.resize(count);
    mGroupFill.assign(mGroupStarts.begin(), mGroupStarts.end() - 1);
    for (uint32_t face = 0; face < count; ++face)
        mGroupFaces[mGroupFill[mFaceGroups[face]]++] = face;
}

bool DOBLoader::BuildParts(LitModel& model) {
    model.ClearParts();
    const uint32_t groups = static_cast<uint32_t>(mGroupMaterials.size());
    std::vector<uint32_t> order(groups);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
        return MaterialOrder(mGroupMaterials[a]) < MaterialOrder(mGroupMaterials[b]);
    });
    mRemap.assign(mNormals.size(), -1);
    const uint16_t* facePositions = mFacePositions.data();
    const uint16_t* faceAttributes = mFaceAttributes.data();
    const TransformedVertex* records = model.mVertexRecords.Items();
    for (uint32_t g : order) {
        const uint32_t material = mGroupMaterials[g];
        const uint32_t* groupFaces = mGroupFaces.data() + mGroupStarts[g];
        const uint32_t faces = mGroupStarts[g + 1] - mGroupStarts[g];
        auto owned = std::make_unique<ModelMesh>();
        ModelMesh& part = *owned;
        model.AddPart(std::move(owned));

        // Every attribute the group's corners use, in increasing order (a face may name one
        // position twice with two attributes, and only the first pair is held). A large group
        // marks them and scans the table; a small one sorts its own.
        std::vector<uint16_t>& used = mUsed;
        used.clear();
        int32_t* remap = mRemap.data();
        if (size_t{faces} * 3 * 8 >= mRemap.size()) {
            for (uint32_t f = 0; f < faces; ++f) {
                const uint16_t* a = faceAttributes + size_t{groupFaces[f]} * 3;
                remap[a[0]] = 0;
                remap[a[1]] = 0;
                remap[a[2]] = 0;
            }
            for (size_t a = 0; a < mRemap.size(); ++a) {
                if (remap[a] == 0)
                    used.push_back(static_cast<uint16_t>(a));
            }
        } else {
            for (uint32_t f = 0; f < faces; ++f) {
                const uint16_t* a = faceAttributes + size_t{groupFaces[f]} * 3;
                used.insert(used.end(), a, a + 3);
            }
            std::sort(used.begin(), used.end());
            used.erase(std::unique(used.begin(), used.end()), used.end());
        }
        for (size_t v = 0; v < used.size(); ++v)
            remap[used[v]] = static_cast<int32_t>(v);

        const uint32_t vertices = static_cast<uint32_t>(used.size());
        const int32_t corners = static_cast<int32_t>(faces * 3);
        part.mTriangleCount = faces;
        part.mVertexCount = vertices;
        part.mPartVertexCount = vertices;
        part.mLayerCount = 1;
        // Every entry is written below.
        if (!part.mPlanes.SetSizeForOverwrite(static_cast<int32_t>(faces)) ||
            !part.mModelIndices.SetSizeForOverwrite(corners) ||
            !part.mPartIndices.SetSizeForOverwrite(corners) ||
            !part.mNormals.SetSizeForOverwrite(static_cast<int32_t>(vertices)) ||
            !part.mTexCoords.SetSizeForOverwrite(static_cast<int32_t>(vertices)) ||
            !part.mColours.SetSizeForOverwrite(static_cast<int32_t>(vertices)))
            return false;

        if (gRenderer != nullptr) {
            if (material == kNoMaterial) {
                part.AddAttribute(gRenderer->GetTextureAttribute(nullptr, 0, 0, 0));
                part.AddAttribute(gRenderer->GetMaterialAttribute(MaterialColours()));
                part.AddAttribute(gRenderer->GetColorModeAttribute(ColourMode::LayerColour,
                                                                   Colour(0.0f, 0.0f, 0.0f, 1.0f), 1.0f));
            } else {
                const int32_t m = static_cast<int32_t>(material);
                part.AddAttribute(gRenderer->GetMaterialAttribute(mMaterials[m]));
                uint32_t textureState = modelload::kTextureStatePlain;
                uint32_t filter = modelload::kFilterPlain;
                modelload::ApplyMaterialRecord(part, mSurfaces[m], textureState, filter, false);
                part.AddAttribute(
                    gRenderer->GetTextureAttribute(mSurfaces[m], textureState, 0, modelload::kFilterPlain));
            }
        }

        // Every corner with one attribute shares its part vertex, so each is filled once.
        Colour* colours = part.mColours.Items();
        TexCoord* texCoords = part.mTexCoords.Items();
        Vector3* normals = part.mNormals.Items();
        for (uint32_t v = 0; v < vertices; ++v) {
            const uint16_t attribute = used[v];
            colours[v] = mColours[attribute];
            texCoords[v] = mTexCoords[attribute];
            normals[v] = mNormals[attribute];
        }
        uint16_t* modelIndices = part.mModelIndices.Items();
        uint16_t* partIndices = part.mPartIndices.Items();
        for (uint32_t f = 0; f < faces; ++f) {
            const size_t face = groupFaces[f];
            const uint16_t* p = facePositions + face * 3;
            const uint16_t* a = faceAttributes + face * 3;
            for (int k = 0; k < 3; ++k) {
                modelIndices[f * 3 + k] = p[k];
                partIndices[f * 3 + k] = static_cast<uint16_t>(remap[a[k]]);
            }
        }
        FacePlanes(records, modelIndices, faces, part.mPlanes.Items());
        for (uint16_t attribute : used)
            remap[attribute] = -1;
    }
    return true;
}

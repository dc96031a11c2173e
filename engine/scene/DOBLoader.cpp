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
    model.BuildPartVertexLists();
    // The bounds were computed when the body was read, from the same positions and corners;
    // computing them again would give the same box and spheres.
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
    if (!ReadVertices(in, model) || !ReadVertexAttributes(in) || !ReadFaces(in, model) ||
        !SkipTrailer(in, version))
        return false;
    model.ComputeBounds();
    return true;
}

bool DOBLoader::ReadVertices(BoundedReader& in, LitModel& model) {
    uint32_t count = 0;
    if (!in.Read(count) || !CheckBodyCount(in, count, 12))
        return false;
    ++model.mChangeCounters[1];
    if (!model.mVertexRecords.SetSize(static_cast<int32_t>(count)))
        return in.Fail();
    mScratch.resize(size_t{count} * 12);
    if (!in.ReadBytes(mScratch.data(), mScratch.size()))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* p = mScratch.data() + size_t{i} * 12;
        model.mVertexRecords[static_cast<int32_t>(i)].mPosition =
            Vector3(F32At(p), F32At(p + 4), F32At(p + 8));
    }
    return true;
}

bool DOBLoader::ReadVertexAttributes(BoundedReader& in) {
    uint32_t count = 0;
    if (!in.Read(count) || !CheckBodyCount(in, count, kAttributeRecordSize))
        return false;
    mScratch.resize(size_t{count} * kAttributeRecordSize);
    if (!in.ReadBytes(mScratch.data(), mScratch.size()))
        return false;
    mNormals.resize(count);
    mTexCoords.resize(count);
    mColours.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* p = mScratch.data() + size_t{i} * kAttributeRecordSize;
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
    mScratch.resize(size_t{count} * kFaceRecordSize);
    if (!in.ReadBytes(mScratch.data(), mScratch.size()))
        return false;
    const uint32_t positions = static_cast<uint32_t>(model.mVertexRecords.Count());
    const uint32_t attributes = static_cast<uint32_t>(mNormals.size());
    const uint32_t materials = static_cast<uint32_t>(mMaterials.Count());
    mFacePositions.resize(size_t{count} * 3);
    mFaceAttributes.resize(size_t{count} * 3);
    mFaceMaterials.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* p = mScratch.data() + size_t{i} * kFaceRecordSize;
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

int32_t DOBLoader::HeldAttribute(uint32_t group, uint16_t position) const {
    if (group < mFlatGroups) {
        const uint32_t held = mFlatPairs[size_t{group} * mFlatStride + position];
        return held != kNoPair ? static_cast<int32_t>(held) : -1;
    }
    return mGroupPairs.Find(uint64_t{group} << 16 | position);
}

bool DOBLoader::HoldPair(uint32_t group, uint16_t position, uint16_t attribute) {
    if (group < mFlatGroups) {
        uint32_t& held = mFlatPairs[size_t{group} * mFlatStride + position];
        if (held != kNoPair)
            return false;
        held = attribute;
        return true;
    }
    return mGroupPairs.Add(uint64_t{group} << 16 | position, attribute);
}

bool DOBLoader::FaceFitsGroup(uint32_t face, uint32_t group) const {
    for (int k = 0; k < 3; ++k) {
        const int32_t held = HeldAttribute(group, mFacePositions[size_t{face} * 3 + k]);
        if (held >= 0 && held != mFaceAttributes[size_t{face} * 3 + k])
            return false;
    }
    return true;
}

void DOBLoader::AddFaceToGroup(uint32_t face, uint32_t group) {
    DOBFaceGroup& target = mGroups[group];
    for (int k = 0; k < 3; ++k) {
        const uint16_t position = mFacePositions[size_t{face} * 3 + k];
        const uint16_t attribute = mFaceAttributes[size_t{face} * 3 + k];
        if (HoldPair(group, position, attribute)) {
            target.mPositions.push_back(position);
            target.mAttributes.push_back(attribute);
        }
    }
    target.mFaces.push_back(face);
    mFaceGroups[face] = group;
}

void DOBLoader::AddGroup(uint32_t material) {
    const uint32_t group = static_cast<uint32_t>(mGroups.size());
    mGroups.emplace_back();
    mGroups.back().mMaterial = material;
    // A flat table while the tables stay within a few times the size of the face table; the
    // groups after that share the pair table.
    const uint64_t budget = uint64_t{3} * mFacePositions.size() + 65536;
    if (group == mFlatGroups && uint64_t{group + 1} * mFlatStride <= budget) {
        mFlatPairs.resize(size_t{group + 1} * mFlatStride, kNoPair);
        ++mFlatGroups;
    }
}

void DOBLoader::GroupFaces(uint32_t positions) {
    mGroups.clear();
    mFlatPairs.clear();
    mFlatGroups = 0;
    mFlatStride = std::min<uint32_t>(positions, kIndexLimit + 1);
    // Most models hold each position in one part or a few; the pair table is for the rest.
    mGroupPairs.Reset(0);
    const uint32_t count = static_cast<uint32_t>(mFaceMaterials.size());
    mFaceGroups.assign(count, 0);
    for (uint32_t face = 0; face < count; ++face) {
        uint32_t group = 0;
        const uint32_t groups = static_cast<uint32_t>(mGroups.size());
        while (group < groups &&
               (mGroups[group].mMaterial != mFaceMaterials[face] || !FaceFitsGroup(face, group)))
            ++group;
        if (group == groups)
            AddGroup(mFaceMaterials[face]);
        AddFaceToGroup(face, group);
    }
}

bool DOBLoader::BuildParts(LitModel& model) {
    model.ClearParts();
    std::vector<uint32_t> order(mGroups.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
        return MaterialOrder(mGroups[a].mMaterial) < MaterialOrder(mGroups[b].mMaterial);
    });
    mRemap.assign(mNormals.size(), -1);
    for (uint32_t g : order) {
        const DOBFaceGroup& group = mGroups[g];
        auto owned = std::make_unique<ModelMesh>();
        ModelMesh& part = *owned;
        model.AddPart(std::move(owned));

        // Every attribute the group's corners use, in increasing order (a face may name one
        // position twice with two attributes, and only the first pair is held). A large group
        // marks them and scans the table; a small one sorts its own.
        std::vector<uint16_t>& used = mUsed;
        used.clear();
        if (group.mFaces.size() * 3 * 8 >= mRemap.size()) {
            for (uint32_t face : group.mFaces) {
                for (int k = 0; k < 3; ++k)
                    mRemap[mFaceAttributes[size_t{face} * 3 + k]] = 0;
            }
            for (size_t a = 0; a < mRemap.size(); ++a) {
                if (mRemap[a] == 0)
                    used.push_back(static_cast<uint16_t>(a));
            }
        } else {
            for (uint32_t face : group.mFaces) {
                for (int k = 0; k < 3; ++k)
                    used.push_back(mFaceAttributes[size_t{face} * 3 + k]);
            }
            std::sort(used.begin(), used.end());
            used.erase(std::unique(used.begin(), used.end()), used.end());
        }
        for (size_t v = 0; v < used.size(); ++v)
            mRemap[used[v]] = static_cast<int32_t>(v);

        const uint32_t faces = static_cast<uint32_t>(group.mFaces.size());
        const uint32_t vertices = static_cast<uint32_t>(used.size());
        const int32_t corners = static_cast<int32_t>(faces * 3);
        part.mTriangleCount = faces;
        part.mVertexCount = vertices;
        part.mPartVertexCount = vertices;
        part.mLayerCount = 1;
        if (!part.mPlanes.SetSize(static_cast<int32_t>(faces)) || !part.mModelIndices.SetSize(corners) ||
            !part.mPartIndices.SetSize(corners) || !part.mNormals.SetSize(static_cast<int32_t>(vertices)) ||
            !part.mTexCoords.SetSize(static_cast<int32_t>(vertices)) ||
            !part.mColours.SetSize(static_cast<int32_t>(vertices)))
            return false;

        if (gRenderer != nullptr) {
            if (group.mMaterial == kNoMaterial) {
                part.AddAttribute(gRenderer->GetTextureAttribute(nullptr, 0, 0, 0));
                part.AddAttribute(gRenderer->GetMaterialAttribute(MaterialColours()));
                part.AddAttribute(gRenderer->GetColorModeAttribute(ColourMode::LayerColour,
                                                                   Colour(0.0f, 0.0f, 0.0f, 1.0f), 1.0f));
            } else {
                const int32_t m = static_cast<int32_t>(group.mMaterial);
                part.AddAttribute(gRenderer->GetMaterialAttribute(mMaterials[m]));
                uint32_t textureState = modelload::kTextureStatePlain;
                uint32_t filter = modelload::kFilterPlain;
                modelload::ApplyMaterialRecord(part, mSurfaces[m], textureState, filter, false);
                part.AddAttribute(
                    gRenderer->GetTextureAttribute(mSurfaces[m], textureState, 0, modelload::kFilterPlain));
            }
        }

        // Every corner with one attribute shares its part vertex, so each is filled once.
        for (uint32_t v = 0; v < vertices; ++v) {
            const uint16_t attribute = used[v];
            part.mColours[static_cast<int32_t>(v)] = mColours[attribute];
            part.mTexCoords[static_cast<int32_t>(v)] = mTexCoords[attribute];
            part.mNormals[static_cast<int32_t>(v)] = mNormals[attribute];
        }
        for (uint32_t f = 0; f < faces; ++f) {
            const uint32_t face = group.mFaces[f];
            for (int k = 0; k < 3; ++k) {
                const int32_t corner = static_cast<int32_t>(f * 3 + k);
                const uint16_t attribute = mFaceAttributes[size_t{face} * 3 + k];
                const int32_t vertex = mRemap[attribute];
                part.mModelIndices[corner] = mFacePositions[size_t{face} * 3 + k];
                part.mPartIndices[corner] = static_cast<uint16_t>(vertex);
            }
            const Vector3& p0 =
                model.mVertexRecords[part.mModelIndices[static_cast<int32_t>(f * 3)]].mPosition;
            const Vector3& p1 =
                model.mVertexRecords[part.mModelIndices[static_cast<int32_t>(f * 3 + 1)]].mPosition;
            const Vector3& p2 =
                model.mVertexRecords[part.mModelIndices[static_cast<int32_t>(f * 3 + 2)]].mPosition;
            const Vector3 a = p1 - p0;
            const Vector3 b = p2 - p1;
            Vector3 n(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
            const float lengthSquared = n.x * n.x + n.y * n.y + n.z * n.z;
            // A degenerate face keeps a zero normal rather than an infinite one.
            if (lengthSquared > 0.0f)
                n = n * FastInvSqrt(lengthSquared);
            else
                n = Vector3(0.0f, 0.0f, 0.0f);
            part.mPlanes[static_cast<int32_t>(f)] = Plane(n, -(n.x * p0.x + n.y * p0.y + n.z * p0.z));
        }
        for (uint16_t attribute : used)
            mRemap[attribute] = -1;
    }
    return true;
}

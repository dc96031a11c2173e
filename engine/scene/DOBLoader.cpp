#include "engine/scene/DOBLoader.h"

#include "engine/scene/BodyCount.h"
#include "engine/scene/ChunkHeader.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelFileBuffer.h"
#include "engine/scene/ModelMesh.h"
#include "engine/scene/QOBLoader.h"
#include "foundation/BoundedReader.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileName.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstring>
#include <istream>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kIndexLimit = 0xFFFF;
// Per face: three position and three attribute indices, a normal, a word and the material.
constexpr uint32_t kFaceRecordSize = 6 * 4 + 12 + 4 + 4;
// Per attribute: a normal, (u, v, w) and three colour words.
constexpr uint32_t kAttributeRecordSize = 12 + 12 + 12;
// Tables decoded as they are read pass through a buffer of about this size: within the
// processor's second-level cache, and large enough that the calls to read them cost no more
// than one read of the whole table.
constexpr uint32_t kChunkBytes = 256 * 1024;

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

// A colour word on the 0-255 scale as Colour's integer constructor takes it: the word as a
// signed int, times the float 1/255.
float ByteChannel(uint32_t word) {
    constexpr float kByteScale = 0.003921569f;
    return static_cast<float>(static_cast<int32_t>(word)) * kByteScale;
}

// Parts without material come first, then materials 0, 1, 2, ...
// (kNoMaterial + 1 wraps to 0.)
uint32_t MaterialOrder(uint32_t material) {
    return material + 1u;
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
using WordLanes = uint32_t __attribute__((vector_size(16)));

// Rows r0..r3 become columns: lane i of the answer's k-th vector is item k of row i.
inline void Transpose(Lanes& r0, Lanes& r1, Lanes& r2, Lanes& r3) {
    const Lanes t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
    const Lanes t1 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
    const Lanes t2 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
    const Lanes t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
    r0 = __builtin_shufflevector(t0, t1, 0, 1, 4, 5);
    r1 = __builtin_shufflevector(t0, t1, 2, 3, 6, 7);
    r2 = __builtin_shufflevector(t2, t3, 0, 1, 4, 5);
    r3 = __builtin_shufflevector(t2, t3, 2, 3, 6, 7);
}

// Where a is chosen, else b.
inline Lanes Select(IntLanes chooseA, Lanes a, Lanes b) {
    return reinterpret_cast<Lanes>((chooseA & reinterpret_cast<IntLanes>(a)) |
                                   (~chooseA & reinterpret_cast<IntLanes>(b)));
}

// A position record from its stamp on: (stamp, x, y, z).
inline Lanes RecordLanes(const TransformedVertex& record) {
    static_assert(offsetof(TransformedVertex, mPosition) == 4 && sizeof(Vector3) == 12);
    Lanes lanes;
    std::memcpy(&lanes, &record, sizeof lanes);
    return lanes;
}

// FacePlane for four faces side by side, corner k of face i at records[corners[i * 3 + k]]:
// the same operations in the same order, lane by lane, so the same bits.
inline void FourFacePlanes(const TransformedVertex* records, const uint16_t* corners, Plane* planes) {
    using namespace fastsqrt_detail;
    Lanes x[3], y[3], z[3];
    for (int k = 0; k < 3; ++k) {
        Lanes stamps = RecordLanes(records[corners[k]]);
        x[k] = RecordLanes(records[corners[3 + k]]);
        y[k] = RecordLanes(records[corners[6 + k]]);
        z[k] = RecordLanes(records[corners[9 + k]]);
        Transpose(stamps, x[k], y[k], z[k]);
    }
    const Lanes e1x = x[1] - x[0], e1y = y[1] - y[0], e1z = z[1] - z[0];
    const Lanes e2x = x[2] - x[1], e2y = y[2] - y[1], e2z = z[2] - z[1];
    Lanes nx = e1y * e2z - e1z * e2y;
    Lanes ny = e1z * e2x - e1x * e2z;
    Lanes nz = e1x * e2y - e1y * e2x;
    const Lanes lengthSquared = nx * nx + ny * ny + nz * nz;
    // FastInvSqrt lane by lane: the input held within the normal floats (std::max, then
    // std::min), the table's estimate, two Newton steps.
    const Lanes lowest = {FLT_MIN, FLT_MIN, FLT_MIN, FLT_MIN};
    const Lanes highest = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
    Lanes held = Select(lengthSquared < lowest, lowest, lengthSquared);
    held = Select(highest < held, highest, held);
    const WordLanes b = reinterpret_cast<WordLanes>(held);
    const WordLanes exponent = ((0xBE000000u - (b & 0x7F800000u)) >> 1) & 0x7F800000u;
    const WordLanes index = (b >> 14) & 0x3FFu;
    const WordLanes fraction = {gInvSqrtTable[index[0]], gInvSqrtTable[index[1]], gInvSqrtTable[index[2]],
                                gInvSqrtTable[index[3]]};
    const Lanes estimate = reinterpret_cast<Lanes>(exponent | fraction);
    const Lanes step = (3.0f - estimate * estimate * held) * estimate * 0.5f;
    const Lanes scale = step * (3.0f - step * step * held) * 0.5f;
    // Lanes of degenerate faces (length not above 0, NaN included) become +0.
    const IntLanes keep = lengthSquared > 0.0f;
    nx = reinterpret_cast<Lanes>(reinterpret_cast<IntLanes>(nx * scale) & keep);
    ny = reinterpret_cast<Lanes>(reinterpret_cast<IntLanes>(ny * scale) & keep);
    nz = reinterpret_cast<Lanes>(reinterpret_cast<IntLanes>(nz * scale) & keep);
    Lanes d = -(nx * x[0] + ny * y[0] + nz * z[0]);
    Transpose(nx, ny, nz, d);
    static_assert(sizeof(Plane) == sizeof(Lanes));
    std::memcpy(static_cast<void*>(planes), &nx, sizeof nx);
    std::memcpy(static_cast<void*>(planes + 1), &ny, sizeof ny);
    std::memcpy(static_cast<void*>(planes + 2), &nz, sizeof nz);
    std::memcpy(static_cast<void*>(planes + 3), &d, sizeof d);
}

// What a piece of face records may name (indices below these, a material order up to
// materials), where its decoded values go, and what was found on the way.
struct FacePiece {
    uint32_t positionLimit;
    uint32_t attributeLimit;
    uint32_t materials;
    uint16_t* positions;
    uint16_t* attributes;
    uint32_t* orders;
    // Each position's first attribute plus one (0: none yet).
    uint16_t* firstPairs;
    // Not 0: a position came with a second attribute.
    uint32_t clash;
    // Not 0: the piece holds more than one material.
    uint32_t mixed;
};

// Decodes and checks count face records into the piece's 16-bit corner tables and material
// orders; false at the first index past its limit. With kFirstPairs, each position's first
// attribute is kept, and a second one is a clash. Out of line: the grouping's many live values
// would otherwise crowd this loop's registers.
template <bool kFirstPairs>
[[gnu::noinline]] bool DecodeFaces(const unsigned char* r, uint32_t count, FacePiece& piece) {
    const uint32_t positionLimit = piece.positionLimit;
    const uint32_t attributeLimit = piece.attributeLimit;
    const uint32_t materials = piece.materials;
    uint16_t* firstPairs = piece.firstPairs;
    uint16_t* positions = piece.positions;
    uint16_t* attributes = piece.attributes;
    uint32_t* orders = piece.orders;
    uint32_t clash = 0;
    uint32_t mixed = 0;
    const uint32_t firstOrder = count > 0 ? MaterialOrder(U32At(r + 40)) : 0;
#if defined(__SSE2__)
    // Unsigned compares as signed ones, both sides moved down by 2^31.
    const __m128i bias = _mm_set1_epi32(INT32_MIN);
    const auto limits = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        return _mm_xor_si128(_mm_setr_epi32(static_cast<int32_t>(a), static_cast<int32_t>(b),
                                            static_cast<int32_t>(c), static_cast<int32_t>(d)),
                             bias);
    };
    const __m128i frontLimits = limits(positionLimit, positionLimit, positionLimit, attributeLimit);
    const __m128i backLimits = limits(positionLimit, attributeLimit, attributeLimit, attributeLimit);
#endif
    // In corner order, so that a face naming one position with two attributes clashes.
    const auto keepFirst = [&](uint32_t p, uint32_t a) {
        const uint32_t held = firstPairs[p];
        // Zero when nothing is held or the same attribute; both factors are below 2^16.
        clash |= held * (held ^ (a + 1));
        firstPairs[p] = static_cast<uint16_t>(a + 1);
    };
    for (uint32_t face = 0; face < count; ++face, r += kFaceRecordSize) {
        const uint32_t p0 = U32At(r), p1 = U32At(r + 4), p2 = U32At(r + 8);
        const uint32_t a0 = U32At(r + 12), a1 = U32At(r + 16), a2 = U32At(r + 20);
        const uint32_t order = MaterialOrder(U32At(r + 40));
#if defined(__SSE2__)
        // The six indices as (p0, p1, p2, a0) and (p2, a0, a1, a2), each below its limit.
        const __m128i front = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r)), bias);
        const __m128i back = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 8)), bias);
        const __m128i below =
            _mm_and_si128(_mm_cmpgt_epi32(frontLimits, front), _mm_cmpgt_epi32(backLimits, back));
        if (_mm_movemask_epi8(below) != 0xFFFF || order > materials)
            return false;
#else
        if (p0 >= positionLimit || p1 >= positionLimit || p2 >= positionLimit || a0 >= attributeLimit ||
            a1 >= attributeLimit || a2 >= attributeLimit || order > materials)
            return false;
#endif
        uint16_t* p = positions + size_t{face} * 3;
        uint16_t* a = attributes + size_t{face} * 3;
        p[0] = static_cast<uint16_t>(p0);
        p[1] = static_cast<uint16_t>(p1);
        p[2] = static_cast<uint16_t>(p2);
        a[0] = static_cast<uint16_t>(a0);
        a[1] = static_cast<uint16_t>(a1);
        a[2] = static_cast<uint16_t>(a2);
        orders[face] = order;
        mixed |= order ^ firstOrder;
        if constexpr (kFirstPairs) {
            keepFirst(p0, a0);
            keepFirst(p1, a1);
            keepFirst(p2, a2);
        }
    }
    piece.clash |= clash;
    piece.mixed = mixed;
    return true;
}

} // namespace

bool DOBLoader::Load(const FileName& path, LitModel& model, bool resolve) {
    FileName file(path);
    if (resolve && (gRenderer == nullptr || !gRenderer->FindFile(file, path)))
        return false;
    if (!mFile.Open(file)) {
        mSurfaces.SetSize(0);
        mMaterials.SetSize(0);
        return false;
    }
    std::istream stream(&mFile);
    const bool loaded = LoadStream(stream, model);
    mFile.Close();
    return loaded;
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
    // Records the model held keep their other members; new ones are made whole with their
    // position, so none is made with its defaults first.
    const uint32_t held = std::min(static_cast<uint32_t>(model.mVertexRecords.Count()), count);
    if (!model.mVertexRecords.SetSizeForBytes(static_cast<int32_t>(count)))
        return in.Fail();
    TransformedVertex* records = model.mVertexRecords.Items();
    const uint32_t perChunk = kChunkBytes / 12;
    for (uint32_t first = 0; first < count; first += perChunk) {
        const uint32_t end = first + std::min(count - first, perChunk);
        const unsigned char* bytes = nullptr;
        if (!ReadChunk(in, bytes, uint64_t{end - first} * 12))
            return false;
        for (uint32_t i = first; i < end; ++i, bytes += 12) {
            const Vector3 position(F32At(bytes), F32At(bytes + 4), F32At(bytes + 8));
            if (i < held) {
                records[i].mPosition = position;
            } else {
                TransformedVertex record;
                record.mPosition = position;
                records[i] = record;
            }
        }
    }
    return true;
}

bool DOBLoader::ReadChunk(BoundedReader& in, const unsigned char*& bytes, uint64_t size) {
    uint64_t available = 0;
    if (in.Peek(available) != nullptr)
        return in.ReadView(bytes, size, mScratch);
    unsigned char* chunk = mChunk.Get(size);
    bytes = chunk;
    return in.ReadBytes(chunk, size);
}

// The attributes are decoded where they lie when their parts are built.
bool DOBLoader::ReadVertexAttributes(BoundedReader& in) {
    uint32_t count = 0;
    if (!in.Read(count) || !CheckBodyCount(in, count, kAttributeRecordSize))
        return false;
    mAttributeCount = count;
    return in.ReadView(mAttributeBytes, uint64_t{count} * kAttributeRecordSize, mAttributeScratch);
}

// A face goes into the first group of its material that holds each of its positions with the
// corner's attribute or not at all; a group holds the first pair of a position it is given.
//
// While no position has come with two attributes, each group holds its positions with their one
// attribute, so every face fits the first group of its material: the faces are grouped by
// material alone, and only each position's first attribute is kept, in one table for all groups.
// A position that comes with a second attribute ends that: the groups' own tables are then filled
// from the faces so far, and the rest are grouped one by one.
bool DOBLoader::ReadFaces(BoundedReader& in, LitModel& model) {
    uint32_t count = 0;
    if (!in.Read(count) || !CheckBodyCount(in, count, kFaceRecordSize))
        return false;
    const uint32_t positions = static_cast<uint32_t>(model.mVertexRecords.Count());
    const uint32_t attributes = mAttributeCount;
    const uint32_t materials = static_cast<uint32_t>(mMaterials.Count());

    mGroupMaterials.clear();
    mGroupStarts.assign(1, 0);
    mNextGroup.clear();
    mFirstGroup.assign(size_t{materials} + 1, kNoGroup);
    mLastGroup.assign(size_t{materials} + 1, kNoGroup);
    mFlatPairs.clear();
    mFlatGroups = 0;
    // The 16-bit tables need an attribute index that names nothing: 0xFFFF past the last.
    mFlatStride = attributes <= kIndexLimit ? std::min<uint32_t>(positions, kIndexLimit + 1) : 0;
    mGroupUsed.clear();
    mUsedGroups = 0;
    // Most models hold each position in one part or a few; the pair table is for the rest.
    mGroupPairs.Reset(0);
    uint16_t* facePositions = mFacePositions.Get(size_t{count} * 3);
    uint16_t* faceAttributes = mFaceAttributes.Get(size_t{count} * 3);
    uint32_t* faceGroups = mFaceGroups.Get(count);
    // An index at or past these is past its table or past the 16 bits that parts index with.
    const uint32_t positionLimit = std::min<uint32_t>(positions, kIndexLimit + 1);
    const uint32_t attributeLimit = std::min<uint32_t>(attributes, kIndexLimit + 1);
    bool onePairEach = mFlatStride != 0;
    uint16_t* firstPairs = nullptr;
    if (onePairEach) {
        mFirstPairs.assign(positionLimit, 0);
        firstPairs = mFirstPairs.data();
    }
    // The tables' addresses and sizes held where no store to a table can change them; new groups
    // move them.
    const uint32_t* firstGroup = mFirstGroup.data();
    const uint32_t* nextGroup = nullptr;
    uint16_t* flatPairs = nullptr;
    uint32_t flatGroups = 0;
    const size_t flatStride = mFlatStride;
    uint8_t* groupUsed = nullptr;
    uint32_t usedGroups = 0;
    const auto holdTables = [&] {
        nextGroup = mNextGroup.data();
        flatPairs = mFlatPairs.data();
        flatGroups = mFlatGroups;
        groupUsed = mGroupUsed.data();
        usedGroups = mUsedGroups;
    };
    // Faces of one group often follow each other: their count is kept apart until the run ends.
    uint32_t runGroup = kNoGroup;
    uint32_t runLength = 0;
    bool inGroupOrder = true;
    const auto startRun = [&](uint32_t group) {
        if (runGroup != kNoGroup)
            mGroupStarts[size_t{runGroup} + 1] += runLength;
        // While each group is one run, the faces are in group order (the groups were made in
        // the order of their first faces) and need no list of their groups; a group that comes
        // back ends that, and the faces so far get theirs from the runs.
        if (inGroupOrder && mGroupStarts[size_t{group} + 1] != 0) {
            inGroupOrder = false;
            uint32_t at = 0;
            for (uint32_t g = 0; g < mGroupMaterials.size(); ++g) {
                std::fill_n(faceGroups + at, mGroupStarts[size_t{g} + 1], g);
                at += mGroupStarts[size_t{g} + 1];
            }
        }
        runGroup = group;
        runLength = 0;
    };
    // The records come a piece at a time, so a file read from disk passes through a buffer that
    // stays in the processor's caches. A piece's faces are decoded and checked first, then
    // grouped from their 16-bit indices.
    constexpr uint32_t kPieceFaces = kChunkBytes / kFaceRecordSize;
    uint32_t* orders = mPieceOrders.Get(kPieceFaces);
    FacePiece piece{positionLimit, attributeLimit, materials, nullptr, nullptr, orders, firstPairs, 0, 0};
    for (uint32_t first = 0; first < count; first += kPieceFaces) {
        const uint32_t end = first + std::min(count - first, kPieceFaces);
        const unsigned char* r = nullptr;
        if (!ReadChunk(in, r, uint64_t{end - first} * kFaceRecordSize))
            return false;
        piece.positions = facePositions + size_t{first} * 3;
        piece.attributes = faceAttributes + size_t{first} * 3;
        if (onePairEach) {
            if (!DecodeFaces<true>(r, end - first, piece))
                return in.Fail();
            if (piece.clash != 0) {
                onePairEach = false;
                HoldPairsSoFar(first, count, inGroupOrder, runGroup, runLength);
                holdTables();
            }
        } else if (!DecodeFaces<false>(r, end - first, piece)) {
            return in.Fail();
        }
        if (onePairEach) {
            // A run of one material at a time.
            for (uint32_t face = first; face < end;) {
                const uint32_t order = orders[face - first];
                uint32_t group = firstGroup[order];
                if (group == kNoGroup)
                    group = AddGroup(order - 1u);
                uint32_t next = end;
                if (piece.mixed != 0) {
                    next = face + 1;
                    while (next < end && orders[next - first] == order)
                        ++next;
                }
                if (group != runGroup)
                    startRun(group);
                runLength += next - face;
                if (!inGroupOrder)
                    std::fill(faceGroups + face, faceGroups + next, group);
                face = next;
            }
            continue;
        }
        for (uint32_t face = first; face < end; ++face) {
            const uint16_t* p = facePositions + size_t{face} * 3;
            const uint16_t* a = faceAttributes + size_t{face} * 3;
            const uint32_t order = orders[face - first];
            // The inverse of MaterialOrder.
            const uint32_t material = order - 1u;
            uint32_t group = firstGroup[order];
            for (; group != kNoGroup; group = nextGroup[group]) {
                bool fits = true;
                if (group < flatGroups) {
                    const uint16_t* held = flatPairs + group * flatStride;
                    for (int k = 0; k < 3; ++k) {
                        const uint32_t pair = held[p[k]];
                        fits &= pair == kNoPair || pair == a[k];
                    }
                } else {
                    for (int k = 0; k < 3; ++k) {
                        const int32_t held = mGroupPairs.Find(uint64_t{group} << 16 | p[k]);
                        fits &= held < 0 || static_cast<uint32_t>(held) == a[k];
                    }
                }
                if (fits)
                    break;
            }
            if (group == kNoGroup) {
                group = AddGroup(material);
                GiveGroupTables(group, count);
                holdTables();
            }
            if (group < flatGroups) {
                // The face fits: each of its positions is held with its corner's attribute or not at
                // all, unless it names the position twice. Written last corner first, so that a
                // position named twice keeps its first attribute.
                uint16_t* held = flatPairs + group * flatStride;
                for (int k = 2; k >= 0; --k)
                    held[p[k]] = static_cast<uint16_t>(a[k]);
            } else {
                // In corner order, so that a position named twice keeps its first attribute.
                for (int k = 0; k < 3; ++k)
                    mGroupPairs.Add(uint64_t{group} << 16 | p[k], static_cast<uint16_t>(a[k]));
            }
            if (group < usedGroups) {
                uint8_t* used = groupUsed + group * size_t{attributes};
                for (int k = 0; k < 3; ++k)
                    used[a[k]] = 1;
            }
            if (group != runGroup)
                startRun(group);
            ++runLength;
            if (!inGroupOrder)
                faceGroups[face] = group;
        }
    }
    if (runGroup != kNoGroup)
        mGroupStarts[size_t{runGroup} + 1] += runLength;
    ListGroupFaces(count, inGroupOrder);
    return BuildParts(model) || in.Fail();
}

// Every face so far fitted the first group of its material. The groups get the tables they
// would have had, in the order they were made, and hold the pairs of their faces: each position
// with its one attribute, so the order they are written in does not matter.
void DOBLoader::HoldPairsSoFar(uint32_t faces, uint32_t faceCount, bool inGroupOrder, uint32_t runGroup,
                               uint32_t runLength) {
    const uint32_t groups = static_cast<uint32_t>(mGroupMaterials.size());
    for (uint32_t g = 0; g < groups; ++g)
        GiveGroupTables(g, faceCount);
    const auto hold = [this](uint32_t group, uint32_t face) {
        const uint16_t* p = mFacePositions.Items() + size_t{face} * 3;
        const uint16_t* a = mFaceAttributes.Items() + size_t{face} * 3;
        if (group < mFlatGroups) {
            uint16_t* held = mFlatPairs.data() + group * size_t{mFlatStride};
            for (int k = 0; k < 3; ++k)
                held[p[k]] = a[k];
        } else {
            for (int k = 0; k < 3; ++k)
                mGroupPairs.Add(uint64_t{group} << 16 | p[k], a[k]);
        }
        if (group < mUsedGroups) {
            uint8_t* used = mGroupUsed.data() + group * size_t{mAttributeCount};
            for (int k = 0; k < 3; ++k)
                used[a[k]] = 1;
        }
    };
    if (!inGroupOrder) {
        const uint32_t* faceGroups = mFaceGroups.Items();
        for (uint32_t face = 0; face < faces; ++face)
            hold(faceGroups[face], face);
        return;
    }
    // Each group is one run, in the order the groups were made; the last run's count is kept apart.
    uint32_t face = 0;
    for (uint32_t g = 0; g < groups; ++g) {
        const uint32_t end = face + mGroupStarts[size_t{g} + 1] + (g == runGroup ? runLength : 0);
        for (; face < end; ++face)
            hold(g, face);
    }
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

uint32_t DOBLoader::AddGroup(uint32_t material) {
    const uint32_t group = static_cast<uint32_t>(mGroupMaterials.size());
    mGroupMaterials.push_back(material);
    mGroupStarts.push_back(0);
    mNextGroup.push_back(kNoGroup);
    const uint32_t order = MaterialOrder(material);
    if (mLastGroup[order] == kNoGroup)
        mFirstGroup[order] = group;
    else
        mNextGroup[mLastGroup[order]] = group;
    mLastGroup[order] = group;
    return group;
}

void DOBLoader::GiveGroupTables(uint32_t group, uint32_t faceCount) {
    // A flat table while the tables stay within a few times the size of the face table; the
    // groups after that share the pair table.
    const uint64_t budget = uint64_t{9} * faceCount + 65536;
    if (group == mFlatGroups && mFlatStride != 0 && uint64_t{group + 1} * mFlatStride <= budget) {
        mFlatPairs.resize(size_t{group + 1} * mFlatStride, kNoPair);
        ++mFlatGroups;
    }
    // The used-attribute marks likewise, within about a word per face.
    if (group == mUsedGroups && uint64_t{group + 1} * mAttributeCount <= uint64_t{faceCount} * 8 + 32768) {
        mGroupUsed.resize(size_t{group + 1} * mAttributeCount, 0);
        ++mUsedGroups;
    }
}

void DOBLoader::ListGroupFaces(uint32_t faceCount, bool inGroupOrder) {
    const size_t groups = mGroupMaterials.size();
    for (size_t g = 0; g < groups; ++g)
        mGroupStarts[g + 1] += mGroupStarts[g];
    if (inGroupOrder) {
        mGroupPositions = mFacePositions.Items();
        mGroupAttributes = mFaceAttributes.Items();
        return;
    }
    uint16_t* groupPositions = mPositionsByGroup.Get(size_t{faceCount} * 3);
    uint16_t* groupAttributes = mAttributesByGroup.Get(size_t{faceCount} * 3);
    const uint16_t* facePositions = mFacePositions.Items();
    const uint16_t* faceAttributes = mFaceAttributes.Items();
    const uint32_t* faceGroups = mFaceGroups.Items();
    // The starts serve as fill marks and are moved back after.
    uint32_t* fill = mGroupStarts.data();
    for (uint32_t face = 0; face < faceCount; ++face) {
        const size_t at = size_t{fill[faceGroups[face]]++} * 3;
        for (int k = 0; k < 3; ++k) {
            groupPositions[at + k] = facePositions[size_t{face} * 3 + k];
            groupAttributes[at + k] = faceAttributes[size_t{face} * 3 + k];
        }
    }
    for (size_t g = groups; g > 0; --g)
        fill[g] = fill[g - 1];
    fill[0] = 0;
    mGroupPositions = groupPositions;
    mGroupAttributes = groupAttributes;
}

uint32_t DOBLoader::FindPartVertices(uint32_t group) {
    const uint16_t* groupAttributes = mGroupAttributes + size_t{mGroupStarts[group]} * 3;
    const uint32_t faces = mGroupStarts[size_t{group} + 1] - mGroupStarts[group];
    const size_t attributes = mAttributeCount;
    // The group's marks were set as its faces were read; otherwise a large group marks its
    // attributes and scans the marks, and a small one sorts its own.
    uint8_t* marks = nullptr;
    if (group < mUsedGroups) {
        marks = mGroupUsed.data() + group * attributes;
    } else if (attributes <= size_t{faces} * 3 * 16) {
        marks = mUsedMarks.data();
        // A face's three corners at a time.
        for (size_t k = 0; k < size_t{faces} * 3; k += 3) {
            marks[groupAttributes[k]] = 1;
            marks[groupAttributes[k + 1]] = 1;
            marks[groupAttributes[k + 2]] = 1;
        }
    }
    if (marks == nullptr) {
        mUsed.assign(groupAttributes, groupAttributes + size_t{faces} * 3);
        std::sort(mUsed.begin(), mUsed.end());
        return static_cast<uint32_t>(std::unique(mUsed.begin(), mUsed.end()) - mUsed.begin());
    }
    // Eight marks at a time, and each one cleared for the next part. Every attribute is written
    // and counted when marked (a mark is 1), so the list has room for one past the last.
    if (mUsed.size() < attributes + 1)
        mUsed.resize(attributes + 1);
    uint16_t* used = mUsed.data();
    uint32_t count = 0;
    size_t at = 0;
    for (; at + 8 <= attributes; at += 8) {
        uint64_t word;
        std::memcpy(&word, marks + at, sizeof word);
        if (word == 0)
            continue;
        for (size_t i = 0; i < 8; ++i) {
            used[count] = static_cast<uint16_t>(at + i);
            count += marks[at + i];
        }
        std::memset(marks + at, 0, 8);
    }
    for (; at < attributes; ++at) {
        used[count] = static_cast<uint16_t>(at);
        count += marks[at];
        marks[at] = 0;
    }
    return count;
}

bool DOBLoader::BuildParts(LitModel& model) {
    model.ClearParts();
    mRemap.resize(mAttributeCount);
    mUsedMarks.assign(mAttributeCount, 0);
    const TransformedVertex* records = model.mVertexRecords.Items();
    // Parts without material first, then materials 0, 1, 2, ...; groups of one material in the
    // order they were made.
    for (uint32_t first : mFirstGroup) {
        for (uint32_t g = first; g != kNoGroup; g = mNextGroup[g]) {
            const uint32_t material = mGroupMaterials[g];
            const uint16_t* groupPositions = mGroupPositions + size_t{mGroupStarts[g]} * 3;
            const uint16_t* groupAttributes = mGroupAttributes + size_t{mGroupStarts[g]} * 3;
            const uint32_t faces = mGroupStarts[size_t{g} + 1] - mGroupStarts[g];
            auto owned = std::make_unique<ModelMesh>();
            ModelMesh& part = *owned;
            model.AddPart(std::move(owned));

            // Every attribute the group's corners use, in increasing order (a face may name one
            // position twice with two attributes, and only the first pair is held).
            const uint32_t vertices = FindPartVertices(g);
            const uint16_t* used = mUsed.data();
            const int32_t corners = static_cast<int32_t>(faces * 3);
            part.mTriangleCount = faces;
            part.mVertexCount = vertices;
            part.mPartVertexCount = vertices;
            part.mLayerCount = 1;
            // Every entry is written below, so none is made with its defaults first.
            if (!part.mPlanes.SetSizeForBytes(static_cast<int32_t>(faces)) ||
                !part.mModelIndices.SetSizeForBytes(corners) || !part.mPartIndices.SetSizeForBytes(corners) ||
                !part.mNormals.SetSizeForBytes(static_cast<int32_t>(vertices)) ||
                !part.mTexCoords.SetSizeForBytes(static_cast<int32_t>(vertices)) ||
                !part.mColours.SetSizeForBytes(static_cast<int32_t>(vertices)))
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
                    part.AddAttribute(gRenderer->GetTextureAttribute(mSurfaces[m], textureState, 0,
                                                                     modelload::kFilterPlain));
                }
            }

            // Every corner with one attribute shares its part vertex, so each is filled once,
            // from the attribute's record: a normal, (u, v, w) with w unused, three colour words.
            Colour* colours = part.mColours.Items();
            TexCoord* texCoords = part.mTexCoords.Items();
            Vector3* normals = part.mNormals.Items();
            for (uint32_t v = 0; v < vertices; ++v) {
                const unsigned char* r = mAttributeBytes + size_t{used[v]} * kAttributeRecordSize;
                normals[v] = Vector3(F32At(r), F32At(r + 4), F32At(r + 8));
                texCoords[v] = TexCoord{F32At(r + 12), F32At(r + 16)};
                colours[v] = Colour(ByteChannel(U32At(r + 24)), ByteChannel(U32At(r + 28)),
                                    ByteChannel(U32At(r + 32)), 1.0f);
            }

            // The corners: their positions as the faces give them, their attributes' part
            // vertices (the attributes themselves when the part uses every one).
            uint16_t* modelIndices = part.mModelIndices.Items();
            uint16_t* partIndices = part.mPartIndices.Items();
            const size_t cornerCount = size_t{faces} * 3;
            std::memcpy(modelIndices, groupPositions, cornerCount * sizeof(uint16_t));
            if (vertices == mAttributeCount) {
                std::memcpy(partIndices, groupAttributes, cornerCount * sizeof(uint16_t));
            } else {
                uint16_t* remap = mRemap.data();
                for (uint32_t v = 0; v < vertices; ++v)
                    remap[used[v]] = static_cast<uint16_t>(v);
                for (size_t k = 0; k < cornerCount; ++k)
                    partIndices[k] = remap[groupAttributes[k]];
            }
            // A plane per face, four faces at a time.
            Plane* planes = part.mPlanes.Items();
            uint32_t f = 0;
            for (; f + 4 <= faces; f += 4)
                FourFacePlanes(records, modelIndices + size_t{f} * 3, planes + f);
            for (; f < faces; ++f) {
                const uint16_t* m = modelIndices + size_t{f} * 3;
                planes[f] =
                    FacePlane(records[m[0]].mPosition, records[m[1]].mPosition, records[m[2]].mPosition);
            }
        }
    }
    return true;
}

#include "engine/scene/LitModel.h"

#include "engine/scene/BodyCount.h"
#include "engine/scene/ModelMesh.h"
#include "foundation/ByteWriter.h"
#include "foundation/FastSqrt.h"
#include "foundation/TableSlab.h"
#include "renderer/Camera.h"
#include "renderer/GeometryPipeline.h"
#include "renderer/RenderStateManager.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <istream>
#include <new>
#include <ostream>
#include <utility>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The shortest stored part: empty name, no attributes, no vertices, layers or triangles.
constexpr uint64_t kMinimumPartBytes = 8 + 39 + 10 + 12;

using Lanes = float __attribute__((vector_size(16)));
using LaneMask = int32_t __attribute__((vector_size(16)));

} // namespace

// Scratch shared by every model's vertex-list build; it only grows. Main thread only.
struct LitModel::PartScratch {
    // Per record, base plus its render vertex once the current part's walk has met it. Marks
    // left by earlier parts are all below base, so nothing needs clearing between parts.
    GrowArray<uint32_t> marks;
    uint32_t base = 1;
    // The records in order of first appearance.
    GrowArray<uint16_t> records;
    // Each record's position as PositionLanes gives it, 16 bytes rather than 32 apart, written
    // by ComputeModelBounds for the part walks after it, and the records it was taken from (null
    // when there was no room for it).
    GrowArray<Lanes> points;
    const TransformedVertex* pointsOf = nullptr;
    // Each render vertex's part vertex, from the last corner that names it.
    GrowArray<uint16_t> sources;
};

LitModel::PartScratch& LitModel::Scratch() {
    static PartScratch scratch;
    return scratch;
}

namespace {

// The clip-plane marks of the per-part sphere tests, shared by every model.
uint8_t gPartClipMarks[16] = {};

// Lit models keep their spheres 5 % larger than the enclosing sphere of their points: a margin
// over the fast root's error.
BoundingSphere WithMargin(const BoundingSphere& sphere) {
    return BoundingSphere(sphere.centre, sphere.radius * 1.05f);
}

const RenderAttribute* TextureOf(const ModelMesh& part) {
    return part.GetAttributes().Find(TextureAttribute::kType);
}

bool Within(float a, float b) {
    return std::fabs(a - b) <= 0.0001f;
}

// x, y, z and the next float of a record, from where the position starts.
Lanes PositionLanes(const TransformedVertex& record) {
    static_assert(sizeof(Vector3) == 12 &&
                  offsetof(TransformedVertex, mPosition) + 16 <= sizeof(TransformedVertex));
    Lanes lanes;
    std::memcpy(&lanes,
                reinterpret_cast<const unsigned char*>(&record) + offsetof(TransformedVertex, mPosition),
                sizeof(lanes));
    return lanes;
}

// Lane by lane: a where mask is set, else b.
LaneMask Select(LaneMask mask, LaneMask a, LaneMask b) {
    return (mask & a) | (~mask & b);
}

#if defined(__SSE__)
// Lane by lane, p where p < b, else b: the box's and the extremes' own test, NaN never taken.
Lanes Lower(Lanes p, Lanes b) {
    return std::bit_cast<Lanes>(_mm_min_ps(std::bit_cast<__m128>(p), std::bit_cast<__m128>(b)));
}

// Lane by lane, p where p > b, else b.
Lanes Higher(Lanes p, Lanes b) {
    return std::bit_cast<Lanes>(_mm_max_ps(std::bit_cast<__m128>(p), std::bit_cast<__m128>(b)));
}
#else
Lanes Select(LaneMask mask, Lanes a, Lanes b) {
    return std::bit_cast<Lanes>(Select(mask, std::bit_cast<LaneMask>(a), std::bit_cast<LaneMask>(b)));
}

// Lane by lane, p where p < b, else b: the box's and the extremes' own test, NaN never taken.
Lanes Lower(Lanes p, Lanes b) {
    return Select(p < b, p, b);
}

// Lane by lane, p where p > b, else b.
Lanes Higher(Lanes p, Lanes b) {
    return Select(p > b, p, b);
}
#endif

bool AnyLane(LaneMask mask) {
#if defined(__SSE__)
    return _mm_movemask_ps(std::bit_cast<__m128>(mask)) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

// Whether lane x, y or z of the mask is set.
bool AnyOfXyz(LaneMask mask) {
#if defined(__SSE__)
    return (_mm_movemask_ps(std::bit_cast<__m128>(mask)) & 7) != 0;
#else
    return (mask[0] | mask[1] | mask[2]) != 0;
#endif
}

// Render vertices are made whole, as six 16-byte stores: the defaults (padding zero) with the
// record and source put in, rather than member by member.
#if defined(__SSE2__)
struct VertexWords {
    __m128i words[6];
};

constexpr bool kVertexAsWords =
    std::endian::native == std::endian::little && sizeof(RenderVertex) == sizeof(VertexWords) &&
    offsetof(RenderVertex, mSourceIndex) == 72 && offsetof(RenderVertex, mTransformed) == 80 &&
    sizeof(RenderVertex::mTransformed) == sizeof(int64_t);
#else
struct VertexWords {};
constexpr bool kVertexAsWords = false;
#endif

VertexWords PlainVertexWords() {
    VertexWords words{};
    if constexpr (kVertexAsWords) {
        alignas(RenderVertex) unsigned char bytes[sizeof(RenderVertex)] = {};
        const RenderVertex* plain = ::new (static_cast<void*>(bytes)) RenderVertex;
        std::memcpy(&words, plain, sizeof(words));
    }
    return words;
}

// Makes the render vertex at out: the defaults but for its record and source.
void MakeRenderVertex([[maybe_unused]] const VertexWords& plain, RenderVertex* out,
                      TransformedVertex* transformed, uint16_t source) {
#if defined(__SSE2__)
    if constexpr (kVertexAsWords) {
        __m128i* to = reinterpret_cast<__m128i*>(out);
        _mm_storeu_si128(to, plain.words[0]);
        _mm_storeu_si128(to + 1, plain.words[1]);
        _mm_storeu_si128(to + 2, plain.words[2]);
        _mm_storeu_si128(to + 3, plain.words[3]);
        // The source is the fifth 16-bit lane of word 4 (bytes 72-73), the record the low half
        // of word 5 (bytes 80-87).
        _mm_storeu_si128(to + 4, _mm_insert_epi16(plain.words[4], source, 4));
        const __m128i record =
            _mm_cvtsi64_si128(static_cast<int64_t>(reinterpret_cast<uintptr_t>(transformed)));
        _mm_storeu_si128(to + 5,
                         _mm_unpacklo_epi64(record, _mm_unpackhi_epi64(plain.words[5], plain.words[5])));
        return;
    }
#endif
    RenderVertex* vertex = ::new (static_cast<void*>(out)) RenderVertex;
    vertex->mTransformed = transformed;
    vertex->mSourceIndex = source;
}

// The two passes of BoundingSphere::EncloseEach, taken apart so that the extremes can be found
// during another walk and the growth pass tested four points at a time. Every step is the
// library's, operation for operation, so the spheres come out the same to the bit.
struct SphereExtremes {
    static constexpr float kBig = 3.4028235e38f;
    // Lanes x, y and z of the lowest and highest coordinates and the record that holds each (the
    // fourth lane is the record's next float and means nothing); -1 while no point has gone past
    // the starting value, whose point is then (kBig, kBig, kBig) or its negative.
    Lanes low = {kBig, kBig, kBig, kBig};
    Lanes high = {-kBig, -kBig, -kBig, -kBig};
    LaneMask lowAt = {-1, -1, -1, -1};
    LaneMask highAt = {-1, -1, -1, -1};

    // The point of record at, as PositionLanes gives it: the first to go past the current
    // extreme replaces it.
    void Take(Lanes p, int32_t at) {
        const LaneMask below = p < low;
        const LaneMask above = p > high;
        // Most points go past no extreme, and then nothing below would change x, y or z.
        if (!AnyOfXyz(below | above))
            return;
        const LaneMask atLanes = {at, at, at, at};
        low = Lower(p, low);
        lowAt = Select(below, atLanes, lowAt);
        high = Higher(p, high);
        highAt = Select(above, atLanes, highAt);
    }
};

// The first guess of the growth: the widest pair of extremes, taken from at least one point of
// records.
SphereGrowth FirstGuess(const SphereExtremes& e, const TransformedVertex* records) {
    constexpr float kBig = SphereExtremes::kBig;
    auto point = [records](int32_t at, float start) {
        return at < 0 ? Vector3(start, start, start) : records[at].mPosition;
    };
    return SphereGrowth(point(e.lowAt[0], kBig), point(e.highAt[0], -kBig), point(e.lowAt[1], kBig),
                        point(e.highAt[1], -kBig), point(e.lowAt[2], kBig), point(e.highAt[2], -kBig));
}

// The point of lanes x, y and z.
Vector3 PointOf(Lanes p) {
    return Vector3(p[0], p[1], p[2]);
}

// The growth pass over count points, pointAt(i) the i-th as PositionLanes gives it, with
// visit(i) called once for each i on the way. Four points are tested against the sphere at once,
// with the same arithmetic lane by lane; only a group where one lies outside is taken point by
// point, and a point that is not outside leaves the sphere as it is.
template <typename PointAt, typename Visit>
void GrowOver(SphereGrowth& sphere, uint64_t count, PointAt pointAt, Visit visit) {
    // The sphere in every lane, spread again only after it grows.
    const auto spread = [](float value) { return Lanes{value, value, value, value}; };
    Lanes middleX = spread(sphere.middle.x), middleY = spread(sphere.middle.y),
          middleZ = spread(sphere.middle.z), radiusSquared = spread(sphere.radiusSquared);
    uint64_t k = 0;
    for (; k + 4 <= count; k += 4) {
        visit(k);
        visit(k + 1);
        visit(k + 2);
        visit(k + 3);
        const Lanes ra = pointAt(k), rb = pointAt(k + 1), rc = pointAt(k + 2), rd = pointAt(k + 3);
        const Lanes ab0 = __builtin_shufflevector(ra, rb, 0, 4, 1, 5);
        const Lanes cd0 = __builtin_shufflevector(rc, rd, 0, 4, 1, 5);
        const Lanes ab1 = __builtin_shufflevector(ra, rb, 2, 6, 3, 7);
        const Lanes cd1 = __builtin_shufflevector(rc, rd, 2, 6, 3, 7);
        const Lanes dx = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5) - middleX;
        const Lanes dy = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7) - middleY;
        const Lanes dz = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5) - middleZ;
        const LaneMask outside = dx * dx + dy * dy + dz * dz > radiusSquared;
        if (!AnyLane(outside))
            continue;
        sphere.Take(PointOf(ra));
        sphere.Take(PointOf(rb));
        sphere.Take(PointOf(rc));
        sphere.Take(PointOf(rd));
        middleX = spread(sphere.middle.x);
        middleY = spread(sphere.middle.y);
        middleZ = spread(sphere.middle.z);
        radiusSquared = spread(sphere.radiusSquared);
    }
    for (; k < count; ++k) {
        visit(k);
        sphere.Take(PointOf(pointAt(k)));
    }
}

// (model index, part index) of every corner, sorted and without repeats; reused, never shrunk.
using CornerKeys = std::vector<std::pair<uint16_t, uint16_t>>;

// False when a corner names a part vertex the part does not hold.
bool CollectCornerKeys(const ModelMesh& part, CornerKeys& keys) {
    keys.clear();
    const int32_t corners = static_cast<int32_t>(uint64_t{part.mTriangleCount} * 3);
    for (int32_t k = 0; k < corners; ++k) {
        if (part.mPartIndices[k] >= part.mPartVertexCount)
            return false;
        keys.emplace_back(part.mModelIndices[k], part.mPartIndices[k]);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return true;
}

// Every array of the part reaches its counts, so that it can be appended or appended to.
bool PartIsWhole(const ModelMesh& part) {
    const uint64_t vertices = part.mPartVertexCount;
    const uint64_t corners = uint64_t{part.mTriangleCount} * 3;
    return static_cast<uint64_t>(part.mColours.Count()) >= vertices &&
           static_cast<uint64_t>(part.mNormals.Count()) >= vertices &&
           static_cast<uint64_t>(part.mTexCoords.Count()) >= vertices * part.mLayerCount &&
           static_cast<uint64_t>(part.mPlanes.Count()) >= part.mTriangleCount &&
           static_cast<uint64_t>(part.mModelIndices.Count()) >= corners &&
           static_cast<uint64_t>(part.mPartIndices.Count()) >= corners;
}

bool SameAttributes(const RenderAttributeList& previous, const RenderAttributeList& current) {
    if (previous.Count() != current.Count())
        return false;
    for (const RenderAttributeList::Node* node = previous.Head(); node != nullptr; node = node->mNext) {
        if (!current.Contains(node->mAttribute.Get()))
            return false;
    }
    return true;
}

// The two part vertices may stand for each other: the same red, green and blue exactly, and
// normals and every layer's texture coordinates within 0.0001.
bool SamePartVertex(const ModelMesh& a, uint16_t va, const ModelMesh& b, uint16_t vb) {
    const Colour& ca = a.mColours[va];
    const Colour& cb = b.mColours[vb];
    if (ca.r != cb.r || ca.g != cb.g || ca.b != cb.b)
        return false;
    const Vector3& na = a.mNormals[va];
    const Vector3& nb = b.mNormals[vb];
    if (!Within(na.x, nb.x) || !Within(na.y, nb.y) || !Within(na.z, nb.z))
        return false;
    for (uint32_t layer = 0; layer < a.mLayerCount; ++layer) {
        const TexCoord& ta = a.mTexCoords[static_cast<int32_t>(layer * a.mPartVertexCount + va)];
        const TexCoord& tb = b.mTexCoords[static_cast<int32_t>(layer * b.mPartVertexCount + vb)];
        if (!Within(ta.u, tb.u) || !Within(ta.v, tb.v))
            return false;
    }
    return true;
}

} // namespace

LitModel::LitModel() : mStateChanges(1) {
    mStateChanges.SetSize(1);
    mStateChanges[0] = 1;
}

LitModel::LitModel(RenderBatchContainer::WithoutRecords tag) : RenderObject(tag) {
    // The one flag of GrowArray(1), from the table slab in use when there is one.
    if (!mStateChanges.SetSizeIn(TableSlab::Current(), 1))
        throw std::bad_alloc();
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

ScrollablePart* LitModel::GetScrollablePart(uint32_t index) {
    return GetPart(index);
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
    return ReadBody(in, false);
}

bool LitModel::ReadWithBounds(std::istream& in) {
    return ReadBody(in, true);
}

bool LitModel::ReadWithBoundsLeavingLists(std::istream& in) {
    return ReadBody(in, true, false);
}

bool LitModel::CornersWithin() const {
    const uint32_t recordCount = static_cast<uint32_t>(mVertexRecords.Count());
    for (uint32_t p = 0; p < mPartCount; ++p) {
        const ModelMesh& part = *mParts[static_cast<int32_t>(p)];
        const uint64_t cornerCount = uint64_t{part.mTriangleCount} * 3;
        if (cornerCount > static_cast<uint64_t>(part.mModelIndices.Count()) ||
            cornerCount > static_cast<uint64_t>(part.mPartIndices.Count()) ||
            !CornerIndicesWithin(part.mModelIndices.Items(), part.mPartIndices.Items(), cornerCount,
                                 recordCount, part.mPartVertexCount))
            return false;
    }
    return true;
}

bool LitModel::ReadBody(std::istream& in, bool withBounds, bool withLists) {
    BoundedReader reader(in);
    if (!ReadColouredMesh(reader))
        return false;
    uint32_t vertexCount = 0;
    if (!reader.Read(vertexCount) || !CheckBodyCount(reader, vertexCount, sizeof(TransformedVertex)))
        return false;
    if (!SizeTable(mVertexRecords, vertexCount))
        return reader.Fail();
    // Records are stored whole, eight 32-bit little-endian fields each, as they lie in memory.
    if (!reader.ReadBytes(mVertexRecords.Items(), uint64_t{vertexCount} * sizeof(TransformedVertex)))
        return false;

    uint32_t partCount = 0;
    if (!reader.Read(partCount) || !CheckBodyCount(reader, partCount, kMinimumPartBytes + 1))
        return false;
    // A fresh model's part table (the grow step DeleteParts makes) from the table slab in use.
    if (mParts.Capacity() == 0)
        mParts.SetSizeIn(TableSlab::Current(), 0);
    DeleteParts();
    for (uint32_t i = 0; i < partCount; ++i) {
        // The part lists below make each part's render vertices.
        auto part = std::make_unique<ModelMesh>(RenderBatchContainer::WithoutRecords{});
        if (!part->Read(in))
            return reader.Fail();
        AddPart(std::move(part));
    }
    if (mPartCount != partCount || !mStateChanges.SetSize(static_cast<int32_t>(partCount)))
        return reader.Fail();
    if (!reader.ReadArray(mStateChanges.Items(), partCount))
        return false;
    if (!withLists) {
        if (!CornersWithin())
            return reader.Fail();
        if (withBounds)
            ComputeBoundsOfCorners();
        mBuilt = 0;
        return reader.Ok();
    }
    if (!(withBounds ? BuildVertexListsAndBounds() : BuildPartVertexLists()))
        return reader.Fail();
    return reader.Ok();
}

bool LitModel::Write(std::ostream& out) {
    if (static_cast<uint32_t>(mStateChanges.Count()) < mPartCount)
        return false;
    if (!RenderObject::Write(out))
        return false;
    ByteWriter writer(out);
    writer.Write<uint32_t>(static_cast<uint32_t>(mVertexRecords.Count()));
    for (const TransformedVertex& record : mVertexRecords) {
        writer.Write<uint32_t>(record.mStamp);
        writer.Write<float>(record.mPosition.x);
        writer.Write<float>(record.mPosition.y);
        writer.Write<float>(record.mPosition.z);
        writer.Write<float>(record.mScreenX);
        writer.Write<float>(record.mScreenY);
        writer.Write<float>(record.mDepth);
        writer.Write<float>(record.mRhw);
    }
    writer.Write<uint32_t>(mPartCount);
    for (uint32_t i = 0; i < mPartCount; ++i) {
        if (!mParts[static_cast<int32_t>(i)]->Write(out))
            return false;
    }
    for (uint32_t i = 0; i < mPartCount; ++i)
        writer.Write<uint8_t>(mStateChanges[static_cast<int32_t>(i)]);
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
    return BuildPartLists(false);
}

bool LitModel::BuildVertexListsAndBounds() {
    const bool withBounds = mVertexRecords.Count() > 0;
    // The part lists read the points the model's bounds keep.
    if (withBounds)
        ComputeModelBounds();
    return BuildPartLists(withBounds);
}

bool LitModel::BuildPartLists(bool withBounds) {
    const uint32_t recordCount = static_cast<uint32_t>(mVertexRecords.Count());
    PartScratch& scratch = Scratch();
    if (!GrowToAtLeast(scratch.marks, recordCount) || !GrowToAtLeast(scratch.records, recordCount) ||
        !GrowToAtLeast(scratch.sources, recordCount) ||
        (withBounds && scratch.pointsOf != mVertexRecords.Items())) {
        for (uint32_t p = 0; withBounds && p < mPartCount; ++p)
            EnclosePart(*mParts[static_cast<int32_t>(p)]);
        return false;
    }

    bool allBuilt = true;
    for (uint32_t p = 0; p < mPartCount; ++p) {
        ModelMesh& part = *mParts[static_cast<int32_t>(p)];
        if (!BuildPartList(part, recordCount, scratch, withBounds)) {
            allBuilt = false;
            if (withBounds)
                EnclosePart(part);
        }
    }
    mBuilt = allBuilt ? 1 : 0;
    return allBuilt;
}

bool LitModel::BuildPartList(ModelMesh& part, uint32_t recordCount, PartScratch& scratch, bool withBounds) {
    const uint64_t cornerCount = uint64_t{part.mTriangleCount} * 3;
    if (cornerCount > static_cast<uint64_t>(part.mModelIndices.Count()) ||
        cornerCount > static_cast<uint64_t>(part.mPartIndices.Count()))
        return false;
    const uint16_t* modelIndices = part.mModelIndices.Items();
    const uint16_t* partIndices = part.mPartIndices.Items();
    const TransformedVertex* positions = mVertexRecords.Items();
    // Checked whole first, so that the walk below trusts every index and writes only scratch.
    if (!CornerIndicesWithin(modelIndices, partIndices, cornerCount, recordCount, part.mPartVertexCount))
        return false;

    // A part meets at most 2^16 records; when the marks could run out, start them again.
    if (scratch.base > UINT32_MAX - 0x10000u) {
        std::fill_n(scratch.marks.Items(), scratch.marks.Count(), 0u);
        scratch.base = 1;
    }
    const uint32_t base = scratch.base;
    uint32_t* marks = scratch.marks.Items();
    uint16_t* records = scratch.records.Items();
    uint16_t* sources = scratch.sources.Items();
    const Lanes* points = scratch.points.Items();
    // One walk of the corners: each record's render vertex in order of first appearance (kept in
    // its mark, where the corner list reads it back), the records in that order, and the last
    // corner's part vertex of each.
    uint32_t distinct = 0;
    SphereExtremes extremes;
    for (uint64_t k = 0; k < cornerCount; ++k) {
        const uint16_t m = modelIndices[k];
        uint32_t mark = marks[m];
        if (mark < base) {
            mark = base + distinct;
            marks[m] = mark;
            records[distinct++] = m;
            // The records in order of first appearance give the extremes every corner would.
            if (withBounds)
                extremes.Take(points[m], m);
        }
        const uint32_t v = mark - base;
        sources[v] = partIndices[k];
    }
    scratch.base = base + distinct;
    if (gRenderer != nullptr && gRenderer->GetGeometryPipeline() != nullptr)
        gRenderer->GetGeometryPipeline()->Reserve(part.mTriangleCount);

    // Corners sharing a model position share one render vertex; the last corner's part vertex
    // stands for its colour and texture coordinates. The vertex array only grows (as
    // RenderBatchContainer::ReserveVertices): the vertices it gains are made whole with their
    // record and source, those it held keep their other members.
    RenderBatchContainer& batch = part.mBatch;
    TransformedVertex* writable = mVertexRecords.Items();
    const uint32_t held = static_cast<uint32_t>(batch.mVertices.Count());
    if (distinct > held) {
        // Every vertex the array gains is made below before anything reads it. With grow step 1
        // (as every batch has) the block holds exactly the count, so no item is left unmade;
        // otherwise the spare ones are made with their defaults as before.
        GrowArray<RenderVertex>& array = batch.mVertices;
        if (!(array.GrowStep() == 1 ? array.SetSizeForBytes(static_cast<int32_t>(distinct))
                                    : array.SetSize(static_cast<int32_t>(distinct))))
            return false;
        const VertexWords plain = PlainVertexWords();
        RenderVertex* gained = array.Items();
        for (uint32_t v = held; v < distinct; ++v)
            MakeRenderVertex(plain, &gained[v], &writable[records[v]], sources[v]);
    }
    if (!batch.ReserveFaceVertices(static_cast<uint32_t>(cornerCount)))
        return false;
    batch.mVertexCount = distinct;
    RenderVertex* vertices = batch.mVertices.Items();
    RenderVertex** faceVertices = batch.mFaceVertices.Items();
    for (uint32_t v = 0; v < std::min(held, distinct); ++v) {
        vertices[v].mTransformed = &writable[records[v]];
        vertices[v].mSourceIndex = sources[v];
    }
    part.mBuilt = 1;
    const auto link = [faceVertices, vertices, marks, modelIndices, base](uint64_t k) {
        faceVertices[k] = &vertices[marks[modelIndices[k]] - base];
    };
    if (!withBounds) {
        for (uint64_t k = 0; k < cornerCount; ++k)
            link(k);
        return true;
    }
    if (distinct == 0) {
        part.mLocalSphere = WithMargin(BoundingSphere());
        return true;
    }
    // The corner list is written in the growth's walk of the corners.
    SphereGrowth sphere = FirstGuess(extremes, positions);
    GrowOver(
        sphere, cornerCount, [points, modelIndices](uint64_t k) { return points[modelIndices[k]]; }, link);
    part.mLocalSphere = WithMargin(sphere.Sphere());
    return true;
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

void LitModel::SetPartState(Camera& camera, ModelMesh& part, bool apply) {
    if (!apply)
        return;
    if (gRenderer != nullptr)
        gRenderer->BeginPrimitives();
    camera.GetRenderState().Push(part.GetAttributes());
    camera.GetRenderState().Apply();
}

// Without applying: the state sent stays in force for the following parts with a clear flag.
void LitModel::PopPartState(Camera& camera, ModelMesh& part, bool apply) {
    if (apply)
        camera.GetRenderState().Pop(part.GetAttributes());
}

void LitModel::DrawPart(ModelMesh& part) {
    if (gRenderer != nullptr)
        gRenderer->DrawModel(part.MakeView(), part.mBatch, part.mWorldSphere, mRelightInterval);
}

void LitModel::DeferPart(Camera& camera, ModelMesh& part) {
    part.mCull = mCull;
    const DrawPlacement placement = MakePlacement();
    camera.DeferDraw(part, &placement);
}

void LitModel::Draw(Camera& camera) {
    if (mWorldBoundsDirty != 0)
        UpdateWorldBounds();
    const bool cameraDefers = camera.mDeferDrawing != 0;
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
        const bool testParts = cull && camera.mEnabledCount != 0;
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

    const bool testParts = cull && camera.mEnabledCount != 0;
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

void LitModel::ComputeBounds() {
    if (mVertexRecords.Count() == 0)
        return;
    ComputeModelBounds();
    for (uint32_t i = 0; i < mPartCount; ++i)
        EnclosePart(*mParts[static_cast<int32_t>(i)]);
}

void LitModel::ComputeBoundsOfCorners() {
    if (mVertexRecords.Count() == 0)
        return;
    ComputeModelBounds();
    const PartScratch& scratch = Scratch();
    const TransformedVertex* records = mVertexRecords.Items();
    for (uint32_t i = 0; i < mPartCount; ++i) {
        ModelMesh& part = *mParts[static_cast<int32_t>(i)];
        if (scratch.pointsOf != records) {
            EnclosePart(part);
            continue;
        }
        // EnclosePart's sphere, as BuildPartList finds it: a corner that repeats a record goes
        // past no extreme that the record's first corner set.
        const Lanes* points = scratch.points.Items();
        const uint16_t* indices = part.mModelIndices.Items();
        const uint64_t corners = uint64_t{part.mTriangleCount} * 3;
        if (corners == 0) {
            part.mLocalSphere = WithMargin(BoundingSphere());
            continue;
        }
        SphereExtremes extremes;
        for (uint64_t k = 0; k < corners; ++k)
            extremes.Take(points[indices[k]], indices[k]);
        SphereGrowth sphere = FirstGuess(extremes, records);
        GrowOver(
            sphere, corners, [points, indices](uint64_t k) { return points[indices[k]]; }, [](uint64_t) {});
        part.mLocalSphere = WithMargin(sphere.Sphere());
    }
}

void LitModel::ComputeModelBounds() {
    const int32_t recordCount = mVertexRecords.Count();
    const TransformedVertex* records = mVertexRecords.Items();
    // The points are kept for the part walks that follow; without room for them the records are
    // read again, to the same bits.
    PartScratch& scratch = Scratch();
    Lanes* points =
        GrowToAtLeast(scratch.points, static_cast<uint64_t>(recordCount)) ? scratch.points.Items() : nullptr;
    scratch.pointsOf = points != nullptr ? records : nullptr;
    // The box's own test, lane by lane: a corner moves only for a coordinate beyond it (never for
    // NaN). The sphere's extremes in the same walk.
    Lanes low = {mVertexBox.min.x, mVertexBox.min.y, mVertexBox.min.z, 0.0f};
    Lanes high = {mVertexBox.max.x, mVertexBox.max.y, mVertexBox.max.z, 0.0f};
    SphereExtremes extremes;
    for (int32_t i = 0; i < recordCount; ++i) {
        const Lanes p = PositionLanes(records[i]);
        if (points != nullptr)
            points[i] = p;
        low = Lower(p, low);
        high = Higher(p, high);
        extremes.Take(p, i);
    }
    mVertexBox.min = Vector3(low[0], low[1], low[2]);
    mVertexBox.max = Vector3(high[0], high[1], high[2]);
    if (recordCount == 0) {
        mLocalSphere = WithMargin(BoundingSphere());
    } else {
        SphereGrowth sphere = FirstGuess(extremes, records);
        const uint64_t count = static_cast<uint64_t>(recordCount);
        const auto none = [](uint64_t) {};
        if (points != nullptr)
            GrowOver(
                sphere, count, [points](uint64_t i) { return points[i]; }, none);
        else
            GrowOver(
                sphere, count, [records](uint64_t i) { return PositionLanes(records[i]); }, none);
        mLocalSphere = WithMargin(sphere.Sphere());
    }
    mWorldBoundsDirty = 1;
}

void LitModel::EnclosePart(ModelMesh& part) const {
    const int32_t recordCount = mVertexRecords.Count();
    const TransformedVertex* records = mVertexRecords.Items();
    const int32_t corners = static_cast<int32_t>(std::min<uint64_t>(
        uint64_t{part.mTriangleCount} * 3, static_cast<uint64_t>(part.mModelIndices.Count())));
    const uint16_t* indices = part.mModelIndices.Items();
    // Every corner counts, repeats included; one naming no record is passed over.
    part.mLocalSphere.EncloseEach(corners, [records, indices, recordCount](int32_t k) -> const Vector3* {
        const uint16_t m = indices[k];
        return m < recordCount ? &records[m].mPosition : nullptr;
    });
    part.mLocalSphere = WithMargin(part.mLocalSphere);
}

void LitModel::SortPartsByTexture() {
    for (uint32_t i = 1; i < mPartCount; ++i) {
        const RenderAttribute* texture = TextureOf(*mParts[static_cast<int32_t>(i - 1)]);
        for (uint32_t j = i; j < mPartCount; ++j) {
            if (TextureOf(*mParts[static_cast<int32_t>(j)]) != texture)
                continue;
            if (j != i)
                std::swap(mParts[static_cast<int32_t>(i)], mParts[static_cast<int32_t>(j)]);
            break;
        }
    }
}

bool LitModel::CanMerge(const ModelMesh& first, const ModelMesh& second) const {
    if (!SameAttributes(first.GetAttributes(), second.GetAttributes()))
        return false;
    // Beyond what the attributes decide: the appended texture coordinates need the same layout,
    // and the raised part indices must still fit their 16 bits.
    if (first.mLayerCount != second.mLayerCount || !PartIsWhole(first) || !PartIsWhole(second) ||
        uint64_t{first.mPartVertexCount} + second.mPartVertexCount > 0x10000u)
        return false;

    static CornerKeys firstKeys;
    static CornerKeys secondKeys;
    if (!CollectCornerKeys(first, firstKeys) || !CollectCornerKeys(second, secondKeys))
        return false;
    // Walk both sorted lists; within a shared model index every pair must agree.
    auto a = firstKeys.begin();
    auto b = secondKeys.begin();
    while (a != firstKeys.end() && b != secondKeys.end()) {
        if (a->first < b->first) {
            ++a;
        } else if (b->first < a->first) {
            ++b;
        } else {
            const uint16_t model = a->first;
            auto aEnd = a;
            while (aEnd != firstKeys.end() && aEnd->first == model)
                ++aEnd;
            auto bEnd = b;
            while (bEnd != secondKeys.end() && bEnd->first == model)
                ++bEnd;
            for (auto x = a; x != aEnd; ++x) {
                for (auto y = b; y != bEnd; ++y) {
                    if (!SamePartVertex(first, x->second, second, y->second))
                        return false;
                }
            }
            a = aEnd;
            b = bEnd;
        }
    }
    return true;
}

bool LitModel::AppendPart(ModelMesh& first, const ModelMesh& second) {
    const uint32_t firstVertices = first.mPartVertexCount;
    const uint32_t secondVertices = second.mPartVertexCount;
    const uint32_t vertices = firstVertices + secondVertices;
    const uint32_t triangles = first.mTriangleCount + second.mTriangleCount;
    const uint32_t layers = first.mLayerCount;
    const uint64_t corners = uint64_t{triangles} * 3;
    if (corners > static_cast<uint64_t>(INT32_MAX) || uint64_t{vertices} * layers > INT32_MAX)
        return false;

    // Built aside and moved in at the end, so that a failed allocation leaves the part whole.
    GrowArray<Colour> colours;
    GrowArray<Vector3> normals;
    GrowArray<TexCoord> texCoords;
    GrowArray<Plane> planes;
    GrowArray<uint16_t> modelIndices;
    GrowArray<uint16_t> partIndices;
    if (!colours.SetSize(static_cast<int32_t>(vertices)) ||
        !normals.SetSize(static_cast<int32_t>(vertices)) ||
        !texCoords.SetSize(static_cast<int32_t>(vertices * layers)) ||
        !planes.SetSize(static_cast<int32_t>(triangles)) ||
        !modelIndices.SetSize(static_cast<int32_t>(corners)) ||
        !partIndices.SetSize(static_cast<int32_t>(corners)))
        return false;

    std::copy_n(first.mColours.Items(), firstVertices, colours.Items());
    std::copy_n(second.mColours.Items(), secondVertices, colours.Items() + firstVertices);
    std::copy_n(first.mNormals.Items(), firstVertices, normals.Items());
    std::copy_n(second.mNormals.Items(), secondVertices, normals.Items() + firstVertices);
    for (uint32_t layer = 0; layer < layers; ++layer) {
        TexCoord* out = texCoords.Items() + uint64_t{layer} * vertices;
        std::copy_n(first.mTexCoords.Items() + uint64_t{layer} * firstVertices, firstVertices, out);
        std::copy_n(second.mTexCoords.Items() + uint64_t{layer} * secondVertices, secondVertices,
                    out + firstVertices);
    }
    std::copy_n(first.mPlanes.Items(), first.mTriangleCount, planes.Items());
    std::copy_n(second.mPlanes.Items(), second.mTriangleCount, planes.Items() + first.mTriangleCount);
    const uint64_t firstCorners = uint64_t{first.mTriangleCount} * 3;
    std::copy_n(first.mModelIndices.Items(), firstCorners, modelIndices.Items());
    std::copy_n(first.mPartIndices.Items(), firstCorners, partIndices.Items());
    for (uint64_t k = firstCorners; k < corners; ++k) {
        modelIndices[static_cast<int32_t>(k)] = second.mModelIndices[static_cast<int32_t>(k - firstCorners)];
        partIndices[static_cast<int32_t>(k)] = static_cast<uint16_t>(
            second.mPartIndices[static_cast<int32_t>(k - firstCorners)] + firstVertices);
    }

    first.mColours = std::move(colours);
    first.mNormals = std::move(normals);
    first.mTexCoords = std::move(texCoords);
    first.mPlanes = std::move(planes);
    first.mModelIndices = std::move(modelIndices);
    first.mPartIndices = std::move(partIndices);
    first.mPartVertexCount = vertices;
    first.mVertexCount = vertices;
    first.mTriangleCount = triangles;
    first.mChangeCounters[0] += secondVertices;
    first.mChangeCounters[1] += second.mTriangleCount;
    // The render vertices no longer match the part until the caller builds them again.
    first.mBuilt = 0;
    first.ColoursChanged();
    first.VertexDataChanged();
    return true;
}

void LitModel::MergeParts() {
    for (uint32_t i = 0; i < mPartCount; ++i) {
        ModelMesh& first = *mParts[static_cast<int32_t>(i)];
        uint32_t j = i + 1;
        while (j < mPartCount) {
            ModelMesh* second = mParts[static_cast<int32_t>(j)];
            if (!CanMerge(first, *second) || !AppendPart(first, *second)) {
                ++j;
                continue;
            }
            delete second;
            for (uint32_t k = j; k + 1 < mPartCount; ++k)
                mParts[static_cast<int32_t>(k)] = mParts[static_cast<int32_t>(k + 1)];
            --mPartCount;
            mParts.SetSize(static_cast<int32_t>(mPartCount));
        }
    }
}

/*
 * Builds upright collision strips from a room's wall faces. AddWallFace turns each face into a
 * one-triangle polygon with a unit normal and plane offset. TryMerge then splices it into a listed
 * polygon of the same flags and plane that shares an edge with it, and MergeCascade lets the grown
 * polygon absorb any others it now touches. Shared edges are found by stamping them with
 * mMergeStamp, which is bumped before every pair test so stamps from earlier tests never count.
 * BuildStrips runs once all faces are in: it simplifies each polygon, rotates it upright and
 * slices it into x slabs of quads, which EmitWallSegments turns into wall segments.
 */
#include "engine/sim/WallConsolidator.h"

#include "engine/scene/ModelFace.h"
#include "engine/sim/WallSegment.h"
#include "foundation/FastSqrt.h"
#include "foundation/GameSettings.h"
#include "foundation/LogStream.h"
#include "foundation/maths/Plane.h"
#include "foundation/maths/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

namespace {

// Points of shared edges match within this per coordinate.
constexpr float kSamePoint = 0.0001f;
// Three points are collinear when this bounds their cross product.
constexpr float kCollinear = 0.01f;
// Two polygons share a plane when their offsets differ by at most kCoplanarOffset and their
// normals by at most kCoplanarAngle radians.
constexpr float kCoplanarOffset = 1.0f;
constexpr float kCoplanarAngle = 0.05f;
// A slab's edges are chosen a tenth of its width inside its boundaries.
constexpr float kSlabInset = 0.1f;
// Strip corners closer than this on every axis count as one.
constexpr float kDistinct = 0.05f;
// A stored face normal with every component within this is treated as zero, and the face is
// dropped.
constexpr float kZeroNormal = 0.0001f;

constexpr const char* kStars = "***************************************************************\n";
constexpr const char* kUneven = "***  Uneven number of edges for polygon in Room ***************\n";

bool Near(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) <= kSamePoint && std::fabs(a.y - b.y) <= kSamePoint &&
           std::fabs(a.z - b.z) <= kSamePoint;
}

// True when the points differ by more than kDistinct on at least one axis: the opposite of Near,
// at a looser tolerance.
bool Distinct(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) > kDistinct || std::fabs(a.y - b.y) > kDistinct ||
           std::fabs(a.z - b.z) > kDistinct;
}

// Compares the squared cross product with the squared bound, so no square root is taken.
bool Collinear(const Vector3& a, const Vector3& b, const Vector3& c) {
    Vector3 n;
    Vector3::Cross(b - a, c - a, n);
    return n.LengthSquared() <= kCollinear * kCollinear;
}

// Adjacent faces wound the same way meet along reversed edges, so both directions count as one
// shared edge.
bool SameOrReversed(const PolygonEdge& e, const PolygonEdge& f) {
    return (Near(e.start, f.end) && Near(e.end, f.start)) || (Near(e.start, f.start) && Near(e.end, f.end));
}

// Each banner line is flushed and emitted on its own.
void LogLineFlushed(const char* text) {
    Log() << text << std::flush;
    Log().Emit();
}

} // namespace

// dx, dy and dz are the full offsets from start to end, and x0, y0 and z0 repeat the start, so
// HeightAt can evaluate the edge's line at any x.
void PolygonEdge::Set(const Vector3& from, const Vector3& to) {
    start = from;
    end = to;
    dx = to.x - from.x;
    dy = to.y - from.y;
    dz = to.z - from.z;
    x0 = from.x;
    y0 = from.y;
    z0 = from.z;
}

// True when the edge's x extent [a, b) holds lo or (a, b] holds hi. Example: with lo 1 and hi 9,
// an edge from x 0 to 10 spans; one from -5 to 0 does not, since neither value lies in its extent.
bool PolygonEdge::SpansSlab(float lo, float hi) const {
    if (start.x == end.x)
        return false;
    const float a = std::min(start.x, end.x);
    const float b = std::max(start.x, end.x);
    return (a <= lo && lo < b) || (a < hi && hi <= b);
}

bool WallPolygon::AreCoplanar(const WallPolygon& p, const WallPolygon& q) {
    const float offset = p.d - q.d;
    if (offset < -kCoplanarOffset || offset > kCoplanarOffset)
        return false;
    // The dot product is clamped because rounding can push two unit normals' dot just past 1,
    // where acos returns NaN and the comparison would fail.
    const float cosine = std::clamp(Vector3::Dot(p.normal, q.normal), -1.0f, 1.0f);
    return std::acos(cosine) <= kCoplanarAngle;
}

bool WallPolygon::Simplify() {
    if (edges.size() < 4)
        return false;
    std::vector<PolygonEdge> joined;
    joined.reserve(edges.size());
    // Each later edge is either joined onto the last kept edge, which then runs from its own start
    // to the new end, or kept itself.
    joined.push_back(edges.front());
    bool changed = false;
    for (std::size_t i = 1; i < edges.size(); ++i) {
        const PolygonEdge& e = edges[i];
        PolygonEdge& last = joined.back();
        if (Near(e.start, last.end) && Collinear(last.start, last.end, e.end)) {
            last.Set(last.start, e.end);
            changed = true;
        } else {
            joined.push_back(e);
        }
    }
    // The run that wraps past the last edge into the first.
    if (joined.size() > 1) {
        const PolygonEdge last = joined.back();
        PolygonEdge& first = joined.front();
        // When the last kept edge runs straight into the first, the first is widened back to the
        // last's start and the last is dropped, so the loop still closes.
        if (Near(last.end, first.start) && Collinear(last.start, last.end, first.end)) {
            first.Set(last.start, first.end);
            joined.pop_back();
            changed = true;
        }
    }
    // The edges are left untouched when nothing was joined.
    if (changed)
        edges = std::move(joined);
    return changed;
}

void WallConsolidator::AddWallFace(const ModelFace& face, uint32_t flags) {
    // A face without a plane or without any one of its three corners is ignored.
    if (face.mPlane == nullptr || face.mCorners[0] == nullptr || face.mCorners[1] == nullptr ||
        face.mCorners[2] == nullptr)
        return;
    const Vector3& n = face.mPlane->normal;
    if (std::fabs(n.x) <= kZeroNormal && std::fabs(n.y) <= kZeroNormal && std::fabs(n.z) <= kZeroNormal)
        return;
    const Vector3* first = face.mCorners[0];
    const Vector3* last = face.mCorners[2];
    // The plane through c, b, a as the maths library takes three points: facing the way the face
    // does when its corners turn counter-clockwise about its normal, as most models' faces do.
    Vector3 normal;
    Vector3::Cross(*first - *last, *face.mCorners[1] - *last, normal);
    // A file may list the corners the other way round; its stored plane still says which way the
    // face looks, and a wall facing away from its room has no floor in front of it.
    if (Vector3::Dot(normal, n) < 0.0f) {
        // Swapping the first and third corners reverses the winding, so the recomputed normal
        // agrees with the stored one.
        std::swap(first, last);
        Vector3::Cross(*first - *last, *face.mCorners[1] - *last, normal);
    }
    const Vector3& a = *first;
    const Vector3& b = *face.mCorners[1];
    const Vector3& c = *last;

    auto polygon = std::make_unique<WallPolygon>();
    // A face of no area has no plane: its normal would be made of infinities.
    const float lengthSquared = normal.LengthSquared();
    // Written as a negated greater-than so that a NaN length is rejected as well.
    if (!(lengthSquared > 0.0f))
        return;
    // The fast square-root tables must be ready before FastInvSqrt is used.
    InitSqrtTables();
    polygon->normal = normal * FastInvSqrt(lengthSquared);
    // d puts c, and so every corner, on the plane normal·p + d = 0.
    polygon->d = -Vector3::Dot(polygon->normal, c);
    polygon->flags = flags;
    // The edges run from a to b to c and back to a: one closed loop in the corrected winding.
    polygon->edges = {PolygonEdge(a, b), PolygonEdge(b, c), PolygonEdge(c, a)};

    // A merged face lives on only in the edges spliced into an existing polygon. Only an unmerged
    // face is listed and counted.
    if (!TryMerge(*polygon)) {
        mPolygons.push_back(std::move(polygon));
        ++mPolygonCount;
    }
}

bool WallConsolidator::TryMerge(WallPolygon& q) {
    for (auto node = mPolygons.begin(); node != mPolygons.end(); ++node) {
        WallPolygon& p = **node;
        // A fresh stamp for each candidate keeps edges marked in earlier failed tests from being
        // taken as shared with q.
        ++mMergeStamp;
        // MarkSharedEdges has to run before Merge, because Merge splices at the edges stamped with
        // the current stamp.
        if (p.flags == q.flags && WallPolygon::AreCoplanar(p, q) && MarkSharedEdges(p, q) && Merge(p, q)) {
            MergeCascade(node);
            return true;
        }
    }
    return false;
}

// Repeats full passes until one merges nothing, since each merge grows p's boundary and can make a
// polygon passed over earlier touch it. node itself is never erased, and each erased polygon
// lowers mPolygonCount.
void WallConsolidator::MergeCascade(PolygonList::iterator node) {
    WallPolygon& p = **node;
    bool merged = true;
    while (merged) {
        merged = false;
        for (auto other = mPolygons.begin(); other != mPolygons.end();) {
            if (other == node) {
                ++other;
                continue;
            }
            WallPolygon& o = **other;
            ++mMergeStamp;
            if (o.flags == p.flags && WallPolygon::AreCoplanar(o, p) && MarkSharedEdges(o, p) &&
                Merge(p, o)) {
                // erase returns the next node, so the loop does not advance again.
                other = mPolygons.erase(other);
                --mPolygonCount;
                merged = true;
            } else {
                ++other;
            }
        }
    }
}

// Every edge pair is compared, so a polygon of m edges against one of n edges costs m times n
// tests. An edge can be stamped by several partners.
bool WallConsolidator::MarkSharedEdges(WallPolygon& p, WallPolygon& q) {
    bool marked = false;
    for (PolygonEdge& e : p.edges) {
        for (PolygonEdge& f : q.edges) {
            if (SameOrReversed(e, f)) {
                e.stamp = mMergeStamp;
                f.stamp = mMergeStamp;
                marked = true;
            }
        }
    }
    return marked;
}

// Example: p = AB, BC, CA and q = CB, BD, DC share BC. p's AB is copied; the run is just BC, so
// lastShared is BC. q's match is CB at 0, and its next unshared edges BD and DC are copied until
// CB comes round again. Then p's CA follows, giving AB, BD, DC, CA, the quad around both
// triangles.
bool WallConsolidator::Merge(WallPolygon& p, const WallPolygon& q) {
    const std::size_t np = p.edges.size();
    const std::size_t nq = q.edges.size();
    const uint32_t stamp = mMergeStamp;
    std::vector<PolygonEdge> merged;
    merged.reserve(np + nq);

    // p up to its first shared edge, then past the run of shared edges that follows.
    std::size_t i = 0;
    while (i < np && p.edges[i].stamp != stamp)
        merged.push_back(p.edges[i++]);
    if (i == np)
        return false;
    std::size_t visited = i;
    std::size_t j = i;
    PolygonEdge lastShared;
    // The run may wrap past p's last edge; visited stops it after np edges when every edge is
    // shared.
    while (visited < np && p.edges[j % np].stamp == stamp) {
        lastShared = p.edges[j % np];
        ++j;
        ++visited;
    }

    // q from the edge after the one p's run ended on, along q's own unshared edges.
    std::size_t found = nq;
    for (std::size_t k = 0; k < nq; ++k) {
        if (SameOrReversed(q.edges[k], lastShared)) {
            found = k;
            break;
        }
    }
    // When no q edge matches lastShared, nothing of q is taken and p just loses its shared run.
    if (found < nq) {
        std::size_t k = found + 1;
        std::size_t seen = 0;
        // Skips any further shared edges right after the match, then copies q's edges up to its
        // next shared one.
        while (seen < nq && q.edges[k % nq].stamp == stamp) {
            ++k;
            ++seen;
        }
        while (seen < nq && q.edges[k % nq].stamp != stamp) {
            merged.push_back(q.edges[k % nq]);
            ++k;
            ++seen;
        }
    }

    // The rest of p after the run; a run that wrapped has left nothing.
    for (std::size_t k = j; k < np; ++k) {
        // Stamped edges later in p are dropped too, not only those of the first run.
        if (p.edges[k].stamp != stamp)
            merged.push_back(p.edges[k]);
    }
    p.edges = std::move(merged);
    return true;
}

void WallConsolidator::BuildStrips() {
    for (auto& polygon : mPolygons) {
        // Simplify runs first so that collinear pieces left by merging become single edges, which
        // gives fewer slab bounds.
        polygon->Simplify();
        CutPolygon(*polygon);
    }
}

void WallConsolidator::CutPolygon(const WallPolygon& polygon) {
    const GameSettings& settings = GameSettings::Instance();
    InitSqrtTables();
    const Vector3& n = polygon.normal;
    // The squared length of the normal's horizontal part, which is zero for a floor or ceiling.
    const float horizontal = n.x * n.x + n.z * n.z;
    // A level polygon has no upright slices to cut.
    if (!(horizontal > 0.0f))
        return;
    // h is the unit horizontal direction of the normal. The rotation is the product of one turning
    // n onto h, which stands the polygon upright, and one turning h onto the configured forward
    // vector.
    const Vector3 h = Vector3(n.x, 0.0f, n.z) * FastInvSqrt(horizontal);
    Quaternion toHorizontal;
    toHorizontal.FromTwoDirections(n, h);
    Quaternion toForward;
    toForward.FromTwoDirections(h, settings.mForwardVector);
    Quaternion rotation;
    Quaternion::Multiply(rotation, toForward, toHorizontal);
    // back is the conjugate of rotation, which undoes it for a unit quaternion; it carries strip
    // corners back to world space.
    const Quaternion back(-rotation.x, -rotation.y, -rotation.z, rotation.w);

    std::vector<PolygonEdge> edges;
    edges.reserve(polygon.edges.size());
    for (const PolygonEdge& edge : polygon.edges) {
        Vector3 s;
        Vector3 e;
        rotation.Rotate(s, edge.start);
        rotation.Rotate(e, edge.end);
        edges.emplace_back(s, e);
    }

    std::vector<Vector3> bounds;
    // Keeps one point per distinct x, compared exactly. The first point seen at an x supplies the
    // z that strip corners at that x take.
    auto addBound = [&bounds](const Vector3& p) {
        for (const Vector3& q : bounds) {
            if (q.x == p.x)
                return;
        }
        bounds.push_back(p);
    };
    for (const PolygonEdge& edge : edges) {
        addBound(edge.start);
        addBound(edge.end);
    }
    std::sort(bounds.begin(), bounds.end(), [](const Vector3& a, const Vector3& b) { return a.x < b.x; });

    std::vector<const PolygonEdge*> slab;
    // Each adjacent pair of bounds is one slab. Every edge end lies on a bound, so an edge either
    // crosses a slab fully or stays out of it; the inset keeps out edges that only touch the
    // slab's boundary. Example: bounds at x 0 and 10 give lo 1 and hi 9.
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
        const Vector3& left = bounds[k];
        const Vector3& right = bounds[k + 1];
        const float inset = (right.x - left.x) * kSlabInset;
        const float lo = left.x + inset;
        const float hi = right.x - inset;
        slab.clear();
        for (const PolygonEdge& edge : edges) {
            if (edge.SpansSlab(lo, hi))
                slab.push_back(&edge);
        }
        if (slab.empty())
            continue;
        // Sorted by midpoint height, the edges crossing a slab alternate between the polygon's
        // lower and upper boundary, so the pairs 0-1, 2-3 and so on enclose its inside.
        std::sort(slab.begin(), slab.end(), [](const PolygonEdge* a, const PolygonEdge* b) {
            return a->y0 + 0.5f * a->dy < b->y0 + 0.5f * b->dy;
        });
        // An odd count cannot be paired into spans, so the slab is logged and skipped.
        if (slab.size() % 2 != 0) {
            LogLineFlushed(kStars);
            LogLineFlushed(kUneven);
            LogLineFlushed(kStars);
            continue;
        }
        for (std::size_t e = 0; e + 1 < slab.size(); e += 2) {
            const PolygonEdge& lower = *slab[e];
            const PolygonEdge& upper = *slab[e + 1];
            // Corners are taken on the two edges at the slab's bounds, not at the inset, so
            // neighbouring strips meet.
            Vector3 a(left.x, lower.HeightAt(left.x), left.z);
            Vector3 c(left.x, upper.HeightAt(left.x), left.z);
            Vector3 d(right.x, upper.HeightAt(right.x), right.z);
            Vector3 b(right.x, lower.HeightAt(right.x), right.z);
            back.Rotate(a, a);
            back.Rotate(b, b);
            back.Rotate(c, c);
            back.Rotate(d, d);
            // A strip is kept only when corners a and c each lie more than kDistinct away, on some
            // axis, from at least two other corners. This drops slivers whose corners nearly
            // coincide.
            const int aDistinct = int(Distinct(a, c)) + int(Distinct(a, b)) + int(Distinct(a, d));
            const int cDistinct = int(Distinct(c, a)) + int(Distinct(c, b)) + int(Distinct(c, d));
            if (aDistinct < 2 || cDistinct < 2)
                continue;
            auto strip = std::make_unique<CollisionStrip>();
            strip->normal = polygon.normal;
            strip->d = polygon.d;
            strip->flags = polygon.flags;
            // The corners are stored in loop order: lower left, upper left, upper right, lower
            // right.
            strip->corners[0] = a;
            strip->corners[1] = c;
            strip->corners[2] = d;
            strip->corners[3] = b;
            mStrips.push_back(std::move(strip));
            ++mStripCount;
        }
    }
}

// Grows the array once by mStripCount, which counts the strips CutPolygon added to mStrips, then
// fills the new entries in list order. On a failed resize it returns without filling any segment.
void WallConsolidator::EmitWallSegments(GrowArray<WallSegment>& walls) const {
    const int32_t first = walls.Count();
    if (!walls.SetSize(first + static_cast<int32_t>(mStripCount)))
        return;
    int32_t index = first;
    for (const auto& strip : mStrips) {
        WallSegment& wall = walls[index++];
        wall.mPlane = Plane(strip->normal, strip->d);
        // Segments keep the low 16 bits of their group's flags.
        wall.mFlags = static_cast<uint16_t>(strip->flags);
        wall.mBox.mNormal = strip->normal;
        wall.mBox.SetFromQuad(strip->corners[0], strip->corners[1], strip->corners[2], strip->corners[3]);
        // ComputeLine reads the footprint ends set by SetFromQuad and the plane set above, so it
        // must follow both.
        wall.ComputeLine();
    }
}

/*
 * Tests ScreenRect's empty state, union, intersection, overlap test and text form, and
 * ViewRegion's actor chain and merge. Chain lists a region's actors in chain order.
 */
#include "engine/scene/ScreenRect.h"
#include "engine/scene/Actor.h"
#include "engine/scene/ViewRegion.h"
#include "tests/scene/RegionChain.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <vector>

namespace {

using scenetest::Chain;

} // namespace

TEST(ScreenRect, EmptyIsInsideOutAndUnionWithItGivesTheOther) {
    const float big = std::numeric_limits<float>::max();
    ScreenRect empty;
    // The empty rectangle is inside out at the float limits, so the first union replaces every
    // edge.
    EXPECT_EQ(empty, ScreenRect(big, -big, big, -big));
    empty.Union(ScreenRect(10, 20, 30, 40));
    EXPECT_EQ(empty, ScreenRect(10, 20, 30, 40));

    ScreenRect a(0, 10, 0, 10);
    a.Union(ScreenRect(5, 30, -4, 8));
    EXPECT_EQ(a, ScreenRect(0, 30, -4, 10));
}

TEST(ScreenRect, IntersectNarrowsAcceptsTouchingEdgesAndLeavesDisjointUnchanged) {
    struct Case {
        const char* what;
        ScreenRect other;
        bool overlaps;
        ScreenRect result;
    };
    const ScreenRect base(0, 10, 0, 10);
    // Edges that touch count as overlapping and give a zero-width or zero-height result; for
    // disjoint or empty input both calls return false and r stays equal to base.
    const Case cases[] = {
        {"inside part", ScreenRect(5, 20, -5, 5), true, ScreenRect(5, 10, 0, 5)},
        {"touching right edge", ScreenRect(10, 20, 0, 10), true, ScreenRect(10, 10, 0, 10)},
        {"touching bottom edge", ScreenRect(0, 10, 10, 12), true, ScreenRect(0, 10, 10, 10)},
        {"left of it", ScreenRect(-5, -0.5f, 0, 10), false, base},
        {"below it", ScreenRect(0, 10, 10.5f, 20), false, base},
        {"empty", ScreenRect(), false, base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenRect r = base;
        EXPECT_EQ(r.Overlaps(c.other), c.overlaps);
        EXPECT_EQ(r.Intersect(c.other), c.overlaps);
        EXPECT_EQ(r, c.result);
    }
}

TEST(ScreenRect, TextFormNamesTopLeftThenBottomRight) {
    std::ostringstream out;
    out << ScreenRect(1, 2, 3, 4.5f);
    EXPECT_EQ(out.str(), "[ (1, 3) - (2, 4.5) ]");
}

TEST(ViewRegion, ActorsArePushedAtTheFrontAndMergeAppendsTheOtherChain) {
    Actor a, b, c, d;
    ViewRegion first;
    first.AddActor(&a);
    first.AddActor(&b);
    // AddActor pushes at the front, so the chain runs newest first, while mLastActor stays the
    // first actor added.
    EXPECT_EQ(Chain(first), (std::vector<Actor*>{&b, &a}));
    EXPECT_EQ(first.mLastActor, &a);

    ViewRegion second;
    second.mRect = ScreenRect(0, 5, 0, 5);
    second.AddActor(&c);
    second.AddActor(&d);
    first.mRect = ScreenRect(3, 8, 1, 2);
    // Merge links the other chain after this one's tail and unions the rectangles: (3,8,1,2) with
    // (0,5,0,5) gives (0,8,0,5).
    first.Merge(second);
    EXPECT_EQ(Chain(first), (std::vector<Actor*>{&b, &a, &d, &c}));
    EXPECT_EQ(first.mLastActor, &c);
    EXPECT_EQ(first.mRect, ScreenRect(0, 8, 0, 5));

    ViewRegion empty;
    // Merging into an empty region takes the whole chain, and merging an empty region leaves an
    // existing chain unchanged.
    empty.Merge(first);
    EXPECT_EQ(Chain(empty), (std::vector<Actor*>{&b, &a, &d, &c}));
    ViewRegion stays;
    stays.AddActor(&a);
    stays.Merge(ViewRegion());
    EXPECT_EQ(Chain(stays), (std::vector<Actor*>{&a}));
}

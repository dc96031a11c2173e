/*
 * Union, overlap and intersection for screen rectangles, where empty is an inside-out rectangle
 * that any union replaces.
 */
#include "engine/scene/ScreenRect.h"

#include <algorithm>
#include <limits>
#include <ostream>

void ScreenRect::MakeEmpty() {
    constexpr float kLargest = std::numeric_limits<float>::max();
    mLeft = kLargest;
    mRight = -kLargest;
    mTop = kLargest;
    mBottom = -kLargest;
}

void ScreenRect::Union(const ScreenRect& other) {
    mLeft = std::min(mLeft, other.mLeft);
    mRight = std::max(mRight, other.mRight);
    mTop = std::min(mTop, other.mTop);
    mBottom = std::max(mBottom, other.mBottom);
}

bool ScreenRect::Overlaps(const ScreenRect& other) const {
    // Inclusive on all four sides, so rectangles that share only an edge overlap, and Intersect
    // then leaves a rectangle of zero width or height.
    return other.mLeft <= mRight && other.mRight >= mLeft && other.mTop <= mBottom && other.mBottom >= mTop;
}

bool ScreenRect::Intersect(const ScreenRect& other) {
    if (!Overlaps(other))
        return false;
    mLeft = std::max(mLeft, other.mLeft);
    mRight = std::min(mRight, other.mRight);
    mTop = std::max(mTop, other.mTop);
    mBottom = std::min(mBottom, other.mBottom);
    return true;
}

bool ScreenRect::Equals(const ScreenRect& other) const {
    // Exact float comparison, so rectangles that differ only by rounding compare unequal.
    return mLeft == other.mLeft && mRight == other.mRight && mTop == other.mTop && mBottom == other.mBottom;
}

std::ostream& operator<<(std::ostream& out, const ScreenRect& rect) {
    return out << "[ (" << rect.mLeft << ", " << rect.mTop << ") - (" << rect.mRight << ", " << rect.mBottom
               << ") ]";
}

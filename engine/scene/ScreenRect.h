#pragma once

#include <iosfwd>

// A rectangle in screen pixels: left, right, top, bottom. The empty rectangle is inside out (the
// largest float on the low sides, its negative on the high ones) so that a union with it gives
// the other rectangle.
class ScreenRect {
public:
    ScreenRect() { MakeEmpty(); }
    ScreenRect(float left, float right, float top, float bottom)
        : mLeft(left), mRight(right), mTop(top), mBottom(bottom) {}

    void MakeEmpty();
    void Union(const ScreenRect& other);
    // Touching edges count as overlapping.
    bool Overlaps(const ScreenRect& other) const;
    // Narrows this rectangle to the common part; false, unchanged, when they do not overlap.
    bool Intersect(const ScreenRect& other);
    bool Equals(const ScreenRect& other) const;
    bool operator==(const ScreenRect& other) const { return Equals(other); }
    bool operator!=(const ScreenRect& other) const { return !Equals(other); }

    float mLeft;
    float mRight;
    float mTop;
    float mBottom;
};

// "[ (left, top) - (right, bottom) ]"
std::ostream& operator<<(std::ostream& out, const ScreenRect& rect);

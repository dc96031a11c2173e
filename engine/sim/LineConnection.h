#pragma once

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <vector>

class BoundedReader;

// The stored walk over a level's path nodes from one of its transition lines to another.
class LineConnection {
public:
    // Count, length and the two line indices; 4 bytes per node index follow the count.
    static constexpr uint64_t kFixedRecordSize = 16;

    // Allocates the index array once; false when it exists already or n < 1.
    bool SetPointCount(int32_t n);
    bool SetPoint(int32_t i, int32_t index);
    bool GetPoint(int32_t i, int32_t& index) const;
    int32_t GetPointCount() const { return mCount; }
    void SetLength(float length) { mLength = length; }
    float GetLength() const { return mLength; }
    void SetLines(int32_t a, int32_t b) {
        mLineA = a;
        mLineB = b;
    }
    int32_t GetLineA() const { return mLineA; }
    int32_t GetLineB() const { return mLineB; }

    bool Write(std::ostream& out) const;
    // The count is checked against the bytes left before the array is allocated.
    bool Read(BoundedReader& in);

private:
    int32_t mCount = 0;
    std::unique_ptr<int32_t[]> mPoints;
    float mLength = std::numeric_limits<float>::max();
    int32_t mLineA = -1;
    int32_t mLineB = -1;
};

// A level's line connections, owned.
class LineConnectionList {
public:
    LineConnection* Add();
    int32_t Count() const { return static_cast<int32_t>(mItems.size()); }
    // Null when i is not an entry.
    LineConnection* Get(int32_t i) const;
    void Clear() { mItems.clear(); }

private:
    std::vector<std::unique_ptr<LineConnection>> mItems;
};

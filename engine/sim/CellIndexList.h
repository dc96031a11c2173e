#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

// A grid cell's list of 16-bit indices. A cell lists a few walls, floors or points at most in the
// common case, so that many are held in the list itself; only a longer list takes a block of its
// own. A grid of 16 x 16 cells would otherwise make one allocation per list.
class CellIndexList {
public:
    static constexpr int32_t kInPlace = 6;

    CellIndexList() = default;
    CellIndexList(const CellIndexList& other) { CopyItems(other); }
    CellIndexList(CellIndexList&& other) noexcept { Take(other); }
    CellIndexList& operator=(const CellIndexList& other) {
        if (this != &other) {
            CellIndexList copy(other);
            Release();
            Take(copy);
        }
        return *this;
    }
    CellIndexList& operator=(CellIndexList&& other) noexcept {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }
    ~CellIndexList() { Release(); }

    // Makes the count n (0 for a negative n); the items kept are the first ones, new ones are 0.
    // False, with the list unchanged, when a block cannot be allocated.
    bool SetSize(int32_t n) {
        const int32_t m = std::max(n, 0);
        if (m > mCapacity && !Reserve(m))
            return false;
        if (m > mCount)
            std::fill(Items() + mCount, Items() + m, uint16_t{0});
        mCount = m;
        return true;
    }

    // Makes the list the count 16-bit little-endian indices at bytes, which the caller has checked
    // to hold them (0 for a negative count). False, with the list unchanged, when a block cannot be
    // allocated.
    bool AssignLittleEndian(const unsigned char* bytes, int32_t count) {
        const int32_t m = std::max(count, 0);
        if (m > mCapacity && !Reserve(m))
            return false;
        uint16_t* items = Items();
        for (int32_t i = 0; i < m; ++i)
            items[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        mCount = m;
        return true;
    }

    // AssignLittleEndian, also raising highest to the largest index assigned (left as it is for
    // an empty list): a reader checks every index against a limit known only later.
    bool AssignLittleEndian(const unsigned char* bytes, int32_t count, int32_t& highest) {
        const int32_t m = std::max(count, 0);
        if (m > mCapacity && !Reserve(m))
            return false;
        uint16_t* items = Items();
        uint16_t top = 0;
        for (int32_t i = 0; i < m; ++i) {
            const auto index = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
            items[i] = index;
            top = std::max(top, index);
        }
        mCount = m;
        if (m > 0)
            highest = std::max<int32_t>(highest, top);
        return true;
    }

    bool Append(uint16_t index) {
        if (mCount == mCapacity && (mCapacity > INT32_MAX / 2 || !Reserve(mCapacity * 2)))
            return false;
        Items()[mCount++] = index;
        return true;
    }

    int32_t Count() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }

    uint16_t* Items() { return OnHeap() ? mHeap : mInPlace; }
    const uint16_t* Items() const { return OnHeap() ? mHeap : mInPlace; }
    uint16_t& operator[](int32_t i) { return Items()[i]; }
    const uint16_t& operator[](int32_t i) const { return Items()[i]; }

    uint16_t* begin() { return Items(); }
    uint16_t* end() { return Items() + mCount; }
    const uint16_t* begin() const { return Items(); }
    const uint16_t* end() const { return Items() + mCount; }

private:
    bool OnHeap() const { return mCapacity > kInPlace; }

    bool Reserve(int32_t capacity) {
        auto* block = new (std::nothrow) uint16_t[static_cast<std::size_t>(capacity)];
        if (block == nullptr)
            return false;
        std::memcpy(block, Items(), static_cast<std::size_t>(mCount) * sizeof(uint16_t));
        Release();
        mHeap = block;
        mCapacity = capacity;
        return true;
    }

    void Release() {
        if (OnHeap())
            delete[] mHeap;
        mCapacity = kInPlace;
    }

    // Takes the other's items, leaving it empty; this list holds nothing of its own.
    void Take(CellIndexList& other) {
        mCount = other.mCount;
        mCapacity = other.mCapacity;
        if (other.OnHeap())
            mHeap = other.mHeap;
        else
            std::memcpy(mInPlace, other.mInPlace, static_cast<std::size_t>(other.mCount) * sizeof(uint16_t));
        other.mCapacity = kInPlace;
        other.mCount = 0;
    }

    void CopyItems(const CellIndexList& other) {
        if (other.mCount > kInPlace) {
            mHeap = new uint16_t[static_cast<std::size_t>(other.mCount)];
            mCapacity = other.mCount;
        }
        std::memcpy(Items(), other.Items(), static_cast<std::size_t>(other.mCount) * sizeof(uint16_t));
        mCount = other.mCount;
    }

    int32_t mCount = 0;
    int32_t mCapacity = kInPlace;
    union {
        uint16_t mInPlace[kInPlace];
        uint16_t* mHeap;
    };
};

#pragma once

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

// A grid cell's list of 16-bit indices. A cell lists a few walls, floors or points at most in the
// common case, so that many are held in the list itself; only a longer list takes a block of its
// own. A grid of 16 x 16 cells would otherwise make one allocation per list.
//
// Sixteen bytes, four-aligned: the count, then either the items in place or, for a list longer
// than kInPlace, its block's capacity and address (a grid reads thousands of cells, most of them
// writing only their counts). A list holds its items in place exactly when its count allows.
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
        if (m <= kInPlace) {
            if (OnHeap()) {
                uint16_t* heap = Heap();
                std::memcpy(mStore, heap, static_cast<std::size_t>(m) * sizeof(uint16_t));
                delete[] heap;
            } else if (m > mCount) {
                std::fill(mStore + mCount, mStore + m, uint16_t{0});
            }
            mCount = m;
            return true;
        }
        if (m > Capacity() && !Reserve(m))
            return false;
        if (m > mCount)
            std::fill(Heap() + mCount, Heap() + m, uint16_t{0});
        mCount = m;
        return true;
    }

    // Makes the list the count 16-bit little-endian indices at bytes, which the caller has checked
    // to hold them (0 for a negative count). False, with the list unchanged, when a block cannot be
    // allocated.
    bool AssignLittleEndian(const unsigned char* bytes, int32_t count) {
        int32_t highest = -1;
        return AssignLittleEndian(bytes, count, highest);
    }

    // AssignLittleEndian, also raising highest to the largest index assigned (left as it is for
    // an empty list): a reader checks every index against a limit known only later.
    bool AssignLittleEndian(const unsigned char* bytes, int32_t count, int32_t& highest) {
        const int32_t m = std::max(count, 0);
        uint16_t* items = nullptr;
        if (m <= kInPlace) {
            if (OnHeap())
                delete[] Heap();
            items = mStore;
        } else {
            if (m > Capacity() && !Reserve(m))
                return false;
            items = Heap();
        }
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

    // The short-list case of AssignLittleEndian: count in 1..kInPlace, and bytes hold at least
    // kInPlaceBytes (a reader knows what follows the list), so the items are copied in one piece.
    static constexpr std::size_t kInPlaceBytes = sizeof(uint16_t) * kInPlace;
    [[gnu::always_inline]] void AssignInPlace(const unsigned char* bytes, int32_t count, int32_t& highest) {
        if (OnHeap())
            delete[] Heap();
        std::memcpy(mStore, bytes, kInPlaceBytes);
        if constexpr (std::endian::native == std::endian::big) {
            for (uint16_t& item : mStore)
                item = static_cast<uint16_t>((item >> 8) | (item << 8));
        }
        uint16_t top = mStore[0];
        for (int32_t i = 1; i < count; ++i)
            top = std::max(top, mStore[i]);
        mCount = count;
        highest = std::max<int32_t>(highest, top);
    }

    bool Append(uint16_t index) {
        if (mCount < kInPlace) {
            mStore[mCount++] = index;
            return true;
        }
        if (mCount == Capacity() && (mCount > INT32_MAX / 2 || !Reserve(mCount * 2)))
            return false;
        Heap()[mCount++] = index;
        return true;
    }

    int32_t Count() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }

    uint16_t* Items() { return OnHeap() ? Heap() : mStore; }
    const uint16_t* Items() const { return OnHeap() ? Heap() : mStore; }
    uint16_t& operator[](int32_t i) { return Items()[i]; }
    const uint16_t& operator[](int32_t i) const { return Items()[i]; }

    uint16_t* begin() { return Items(); }
    uint16_t* end() { return Items() + mCount; }
    const uint16_t* begin() const { return Items(); }
    const uint16_t* end() const { return Items() + mCount; }

private:
    // Where a list on the heap keeps its block's capacity and address within mStore.
    static constexpr std::size_t kCapacityAt = 0;
    static constexpr std::size_t kHeapAt = 2;

    bool OnHeap() const { return mCount > kInPlace; }

    int32_t Capacity() const {
        if (!OnHeap())
            return kInPlace;
        int32_t capacity = 0;
        std::memcpy(&capacity, mStore + kCapacityAt, sizeof(capacity));
        return capacity;
    }
    uint16_t* Heap() const {
        uint16_t* heap = nullptr;
        std::memcpy(&heap, mStore + kHeapAt, sizeof(heap));
        return heap;
    }
    void SetHeap(uint16_t* heap, int32_t capacity) {
        std::memcpy(mStore + kCapacityAt, &capacity, sizeof(capacity));
        std::memcpy(mStore + kHeapAt, &heap, sizeof(heap));
    }

    // A block of the capacity (above kInPlace) holding the items; the count is left to the caller,
    // which makes it above kInPlace.
    bool Reserve(int32_t capacity) {
        auto* block = new (std::nothrow) uint16_t[static_cast<std::size_t>(capacity)];
        if (block == nullptr)
            return false;
        std::memcpy(block, Items(), static_cast<std::size_t>(mCount) * sizeof(uint16_t));
        if (OnHeap())
            delete[] Heap();
        SetHeap(block, capacity);
        return true;
    }

    void Release() {
        if (OnHeap())
            delete[] Heap();
        mCount = 0;
    }

    // Takes the other's items, leaving it empty; this list holds nothing of its own.
    void Take(CellIndexList& other) {
        mCount = other.mCount;
        std::memcpy(mStore, other.mStore, sizeof(mStore));
        other.mCount = 0;
    }

    void CopyItems(const CellIndexList& other) {
        if (other.OnHeap()) {
            SetHeap(new uint16_t[static_cast<std::size_t>(other.mCount)], other.mCount);
            std::memcpy(Heap(), other.Heap(), static_cast<std::size_t>(other.mCount) * sizeof(uint16_t));
        } else {
            std::memcpy(mStore, other.mStore, sizeof(mStore));
        }
        mCount = other.mCount;
    }

    int32_t mCount = 0;
    uint16_t mStore[kInPlace];
};

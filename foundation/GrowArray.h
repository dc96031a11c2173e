#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

// A growable array that is resized in whole grow steps. It holds plain values: an array of
// pointers does not own what they point to; an array of class values constructs and destroys
// them with its block. Owners append by SetSize(Count() + 1) and storing at the last index.
template <typename T>
class GrowArray {
public:
    GrowArray() : GrowArray(0) {}

    // The first block holds exactly initialSize items; from then on the capacity is a whole
    // number of grow steps.
    explicit GrowArray(int32_t initialSize)
        : mCapacity(std::max(initialSize, 0)), mGrowStep(initialSize < 1 ? 1 : initialSize) {
        if (mCapacity > 0)
            mItems = new T[static_cast<std::size_t>(mCapacity)]();
    }

    GrowArray(const GrowArray& other) : mCount(other.mCount), mGrowStep(other.mGrowStep) {
        if (other.mCapacity > 0) {
            mItems = new T[static_cast<std::size_t>(other.mCapacity)]();
            mCapacity = other.mCapacity;
            std::copy(other.mItems, other.mItems + other.mCount, mItems);
        }
    }

    GrowArray(GrowArray&& other) noexcept
        : mItems(std::exchange(other.mItems, nullptr)), mCapacity(std::exchange(other.mCapacity, 0)),
          mCount(std::exchange(other.mCount, 0)), mGrowStep(other.mGrowStep) {}

    // Copies the whole array: capacity, count, grow step and items.
    GrowArray& operator=(const GrowArray& other) {
        if (this != &other) {
            GrowArray copy(other);
            Swap(copy);
        }
        return *this;
    }

    GrowArray& operator=(GrowArray&& other) noexcept {
        if (this != &other) {
            GrowArray taken(std::move(other));
            Swap(taken);
        }
        return *this;
    }

    virtual ~GrowArray() { delete[] mItems; }

    // Makes the count n (0 for a negative n). The capacity becomes the smallest whole number of
    // grow steps, at least one, that holds n, so the block shrinks as well as grows. Returns false,
    // with the array unchanged, when the block cannot be allocated.
    bool SetSize(int32_t n) { return Resize(n, true); }

    // SetSize for an owner that writes every item past the old count before anything reads it
    // (a table about to be read whole from a file): a new block is default- rather than
    // value-initialised, so items of a type without a constructor are not zeroed first.
    bool SetSizeForOverwrite(int32_t n) { return Resize(n, false); }

    // SetSize(Count() + 1), then the item at the new last index.
    bool Append(const T& item) {
        if (!SetSize(mCount + 1))
            return false;
        mItems[mCount - 1] = item;
        return true;
    }

    // Takes effect at the next SetSize.
    void SetGrowStep(int32_t step) { mGrowStep = step < 1 ? 1 : step; }

    int32_t Count() const { return mCount; }
    int32_t Capacity() const { return mCapacity; }
    int32_t GrowStep() const { return mGrowStep; }
    bool IsEmpty() const { return mCount == 0; }

    T* Items() { return mItems; }
    const T* Items() const { return mItems; }
    T& operator[](int32_t i) { return mItems[i]; }
    const T& operator[](int32_t i) const { return mItems[i]; }

    T* begin() { return mItems; }
    T* end() { return mItems + mCount; }
    const T* begin() const { return mItems; }
    const T* end() const { return mItems + mCount; }

private:
    bool Resize(int32_t n, bool valueInitialise) {
        const int32_t m = std::max(n, 0);
        const int64_t steps = n <= 0 ? 1 : (static_cast<int64_t>(n) - 1) / mGrowStep + 1;
        const int64_t capacity = steps * mGrowStep;
        if (capacity > std::numeric_limits<int32_t>::max())
            return false;
        if (capacity != mCapacity) {
            const std::size_t size = static_cast<std::size_t>(capacity);
            T* block = valueInitialise ? new (std::nothrow) T[size]() : new (std::nothrow) T[size];
            if (block == nullptr)
                return false;
            const int32_t kept = std::min(mCount, m);
            for (int32_t i = 0; i < kept; ++i)
                block[i] = std::move(mItems[i]);
            delete[] mItems;
            mItems = block;
            mCapacity = static_cast<int32_t>(capacity);
        }
        mCount = m;
        return true;
    }

    void Swap(GrowArray& other) noexcept {
        std::swap(mItems, other.mItems);
        std::swap(mCapacity, other.mCapacity);
        std::swap(mCount, other.mCount);
        std::swap(mGrowStep, other.mGrowStep);
    }

    T* mItems = nullptr;
    int32_t mCapacity = 0;
    int32_t mCount = 0;
    int32_t mGrowStep = 1;
};

#pragma once

#include "foundation/TableSlab.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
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
            mItems = MakeBlock<Init::Value>(static_cast<std::size_t>(mCapacity), true);
    }

    GrowArray(const GrowArray& other) : mCount(other.mCount), mGrowStep(other.mGrowStep) {
        if (other.mCapacity > 0) {
            mItems = MakeBlock<Init::Value>(static_cast<std::size_t>(other.mCapacity), true);
            mCapacity = other.mCapacity;
            std::copy(other.mItems, other.mItems + other.mCount, mItems);
        }
    }

    GrowArray(GrowArray&& other) noexcept
        : mItems(std::exchange(other.mItems, nullptr)), mCapacity(std::exchange(other.mCapacity, 0)),
          mCount(std::exchange(other.mCount, 0)), mGrowStep(other.mGrowStep),
          mInSlab(std::exchange(other.mInSlab, false)) {}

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

    virtual ~GrowArray() { FreeItems(); }

    // Makes the count n (0 for a negative n). The capacity becomes the smallest whole number of
    // grow steps, at least one, that holds n, so the block shrinks as well as grows. Returns false,
    // with the array unchanged, when the block cannot be allocated.
    bool SetSize(int32_t n) { return Resize<Init::Value>(n); }

    // SetSize for an owner that writes every item past the old count before anything reads it
    // (a table about to be read whole from a file): a new block is default- rather than
    // value-initialised, so items of a type without a constructor are not zeroed first.
    bool SetSizeForOverwrite(int32_t n) { return Resize<Init::Default>(n); }

    // SetSizeForOverwrite for a table about to be filled whole from bytes (read() or memcpy):
    // new items of a plain type are not made with their default member values either. Only for
    // types that bytes may fill (trivially copyable and destructible).
    bool SetSizeForBytes(int32_t n) {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                      "only plain records can be filled from bytes");
        return Resize<Init::None>(n);
    }

    // SetSize for an array without a block: the block, of the capacity SetSize would give it,
    // is carved from slab when there is one and the items' alignment allows; its items are
    // value-initialised as SetSize makes them. Any other array, or a slab without room, SetSize.
    bool SetSizeIn(TableSlab* slab, int32_t n) {
        if constexpr (alignof(T) <= TableSlab::kAlignment) {
            if (slab != nullptr && mItems == nullptr) {
                const int64_t capacity = StepCapacity(n);
                if (capacity > std::numeric_limits<int32_t>::max())
                    return false;
                const std::size_t size = static_cast<std::size_t>(capacity);
                if (void* storage = slab->Take(size * sizeof(T))) {
                    T* block = static_cast<T*>(storage);
                    std::size_t made = 0;
                    try {
                        for (; made < size; ++made)
                            ::new (static_cast<void*>(block + made)) T();
                    } catch (...) {
                        FreeBlock(block, made, true);
                        throw;
                    }
                    mItems = block;
                    mCapacity = static_cast<int32_t>(capacity);
                    mCount = std::max(n, 0);
                    mInSlab = true;
                    return true;
                }
            }
        }
        return SetSize(n);
    }

    // SetSize, with each new item i (from the old count up to n) made as make(i) at once rather
    // than made with its defaults and then assigned: a large table is written once. Items the
    // array already holds are kept as they are. make returns a T; false as SetSize.
    template <typename Make>
    bool SetSizeWith(int32_t n, Make make) {
        const int32_t old = mCount;
        const int32_t m = std::max(n, 0);
        if (StepCapacity(n) == mCapacity || m <= old) {
            if (!Resize<Init::Value>(n))
                return false;
            for (int32_t i = old; i < m; ++i)
                mItems[i] = make(i);
            return true;
        }
        const int64_t capacity = StepCapacity(n);
        if (capacity > std::numeric_limits<int32_t>::max())
            return false;
        const std::size_t size = static_cast<std::size_t>(capacity);
        T* block = Allocate(size);
        if (block == nullptr)
            return false;
        // As a value-initialised block would be made: kept items (moved over their value), the
        // new ones from make, the spare capacity with its values.
        std::size_t made = 0;
        try {
            for (; made < static_cast<std::size_t>(old); ++made)
                ::new (static_cast<void*>(block + made)) T();
            for (int32_t i = old; i < m; ++i, ++made)
                ::new (static_cast<void*>(block + made)) T(make(i));
            for (; made < size; ++made)
                ::new (static_cast<void*>(block + made)) T();
        } catch (...) {
            FreeBlock(block, made, false);
            throw;
        }
        for (int32_t i = 0; i < old; ++i)
            block[i] = std::move(mItems[i]);
        FreeItems();
        mItems = block;
        mCapacity = static_cast<int32_t>(capacity);
        mCount = m;
        return true;
    }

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
    // How a new block's items are made: value-initialised (T[n]()), default-initialised (T[n]),
    // or not at all (plain records the owner fills from bytes).
    enum class Init { Value, Default, None };

    int64_t StepCapacity(int32_t n) const {
        if (n <= 0)
            return mGrowStep;
        // Most arrays grow one item at a time; the others divide in 32 bits, which both fit.
        if (mGrowStep == 1)
            return n;
        const uint32_t steps = static_cast<uint32_t>(n - 1) / static_cast<uint32_t>(mGrowStep) + 1;
        return static_cast<int64_t>(steps) * mGrowStep;
    }

    // Blocks are raw storage with their items made in place, so that SetSizeWith can make each
    // new item with its value; every item of a block is made, and destroyed with it.
    static T* Allocate(std::size_t n) {
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            return static_cast<T*>(
                ::operator new[](n * sizeof(T), std::align_val_t(alignof(T)), std::nothrow));
        else
            return static_cast<T*>(::operator new[](n * sizeof(T), std::nothrow));
    }

    // Destroys the first made items, last first (as delete[] does), and frees the block or lets
    // go of it in its slab.
    static void FreeBlock(T* block, std::size_t made, bool inSlab) {
        if (block == nullptr)
            return;
        if constexpr (!std::is_trivially_destructible_v<T>) {
            while (made > 0)
                block[--made].~T();
        }
        if (inSlab)
            TableSlab::Release(block);
        else if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            ::operator delete[](block, std::align_val_t(alignof(T)));
        else
            ::operator delete[](block);
    }

    // The array's own block; the new block that replaces it is the array's alone.
    void FreeItems() {
        FreeBlock(mItems, static_cast<std::size_t>(mCapacity), mInSlab);
        mInSlab = false;
    }

    // A block of n items made as init says; null when it cannot be allocated. With throwOnFail
    // a failed allocation throws as new T[n]() does.
    template <Init init>
    static T* MakeBlock(std::size_t n, bool throwOnFail = false) {
        T* block = Allocate(n);
        if (block == nullptr) {
            if (throwOnFail)
                throw std::bad_alloc();
            return nullptr;
        }
        if constexpr (init == Init::None)
            return block;
        std::size_t made = 0;
        try {
            if constexpr (init == Init::Value) {
                for (; made < n; ++made)
                    ::new (static_cast<void*>(block + made)) T();
            } else {
                for (; made < n; ++made)
                    ::new (static_cast<void*>(block + made)) T;
            }
        } catch (...) {
            FreeBlock(block, made, false);
            throw;
        }
        return block;
    }

    template <Init init>
    bool Resize(int32_t n) {
        const int32_t m = std::max(n, 0);
        const int64_t capacity = StepCapacity(n);
        if (capacity > std::numeric_limits<int32_t>::max())
            return false;
        if (capacity != mCapacity) {
            const std::size_t size = static_cast<std::size_t>(capacity);
            const int32_t kept = std::min(mCount, m);
            T* block = nullptr;
            if constexpr (init == Init::None) {
                // Plain records: the kept ones copied over, the rest left for the owner.
                block = MakeBlock<Init::None>(size);
                if (block == nullptr)
                    return false;
                if (kept > 0)
                    std::copy_n(mItems, kept, block);
            } else {
                block = MakeBlock<init>(size);
                if (block == nullptr)
                    return false;
                for (int32_t i = 0; i < kept; ++i)
                    block[i] = std::move(mItems[i]);
            }
            FreeItems();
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
        std::swap(mInSlab, other.mInSlab);
    }

    T* mItems = nullptr;
    int32_t mCapacity = 0;
    int32_t mCount = 0;
    int32_t mGrowStep = 1;
    // The block was carved from a TableSlab (SetSizeIn).
    bool mInSlab = false;
};

#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "foundation/GrowArray.h"

// Hands out the vertices the clipper makes, from blocks of records that are only rewound after
// a batch flush, so that clipping allocates nothing once the blocks a frame needs exist. Blocks
// stay until the pool is destroyed.
template <typename T>
class ClipVertexPool {
public:
    static constexpr uint32_t kBlockSize = 1024;

    ClipVertexPool() {
        AddBlocks(1);
        Rewind();
    }
    ClipVertexPool(const ClipVertexPool&) = delete;
    ClipVertexPool& operator=(const ClipVertexPool&) = delete;

    // The next free record, or null when no block could be allocated. A record keeps whatever
    // it last held.
    T* Allocate() {
        if (mIndex >= mBlockSize || mNext == nullptr) {
            const uint32_t next = mNext == nullptr ? 0 : mCurrentBlock + 1;
            if (next >= BlockCount() && !AddBlocks(mBlocksToAdd))
                return nullptr;
            mCurrentBlock = next;
            mIndex = 0;
            mNext = mBlocks[static_cast<int32_t>(next)]->mRecords.get();
        }
        ++mIndex;
        return mNext++;
    }

    // Back to the first record of the first block: the same records come out again in the same
    // order.
    void Rewind() {
        mCurrentBlock = 0;
        mIndex = 0;
        mNext = BlockCount() > 0 ? mBlocks[0]->mRecords.get() : nullptr;
    }

    // False, with the blocks made so far kept, when a block cannot be allocated.
    bool AddBlocks(uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            auto block = std::unique_ptr<Block>(new (std::nothrow) Block);
            if (block == nullptr)
                return false;
            block->mRecords.reset(new (std::nothrow) T[mBlockSize]);
            if (block->mRecords == nullptr || !mBlocks.SetSize(mBlocks.Count() + 1))
                return false;
            block->mCount = mBlockSize;
            block->mAllocated = 1;
            mBlocks[mBlocks.Count() - 1] = std::move(block);
        }
        return true;
    }

    uint32_t BlockCount() const { return static_cast<uint32_t>(mBlocks.Count()); }
    uint32_t CurrentBlock() const { return mCurrentBlock; }
    // Records handed out from the current block since it became current.
    uint32_t IndexInBlock() const { return mIndex; }

private:
    struct Block {
        std::unique_ptr<T[]> mRecords;
        uint32_t mCount = 0;
        uint8_t mAllocated = 0;
    };

    uint32_t mBlockSize = kBlockSize;
    uint32_t mBlocksToAdd = 1;
    uint32_t mCurrentBlock = 0;
    uint32_t mIndex = 0;
    T* mNext = nullptr;
    GrowArray<std::unique_ptr<Block>> mBlocks;
};

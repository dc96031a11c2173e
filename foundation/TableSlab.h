#pragma once

#include <atomic>
#include <cstddef>

// Heap blocks that many small tables are carved from, so that reading an object of many small
// tables (a planning level's floor model and line meshes) costs a few allocations rather than
// one per table. A chunk is freed when the last table carved from it lets go and the slab itself
// is gone, so a table may outlive the slab and the object it was read into.
//
// Tables take their blocks through GrowArray::SetSizeIn; readers reach the slab in use on their
// thread through Current(), which a Use opens for the span of one read.
class TableSlab {
public:
    // Tables are aligned to this; a table of a more strictly aligned type is not carved.
    static constexpr std::size_t kAlignment = 16;

    // The first chunk is made at the first Take that it holds, of at least firstBytes; later
    // chunks of at least kChunkBytes.
    explicit TableSlab(std::size_t firstBytes);
    ~TableSlab();
    TableSlab(const TableSlab&) = delete;
    TableSlab& operator=(const TableSlab&) = delete;

    // Storage for a table of bytes, aligned to kAlignment; null when no chunk can be had.
    void* Take(std::size_t bytes);
    // A table lets go of storage that Take gave.
    static void Release(void* block);

    // The slab opened on this thread, or null.
    static TableSlab* Current();

    // Opens a slab on this thread for its lifetime; the one open before comes back after it.
    class Use {
    public:
        explicit Use(TableSlab& slab);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        TableSlab* mPrevious;
    };

    static constexpr std::size_t kChunkBytes = 1024;

private:
    // Leads each chunk: how many tables and slabs still hold it. The slab that carves the chunk
    // holds kSlabHold, which stands for itself and every table it will carve, and gives back
    // what it did not carve when it lets go: carving a table is then no atomic operation, whose
    // wait for the stores before it would cost more than the table's copy.
    struct Head {
        std::atomic<std::size_t> holds;
    };
    static constexpr std::size_t kSlabHold = std::size_t{1} << 62;

    static void Drop(Head* head, std::size_t holds);

    std::size_t mFirstBytes;
    Head* mHead = nullptr;
    unsigned char* mNext = nullptr;
    unsigned char* mEnd = nullptr;
    // Tables carved from the chunk at mHead.
    std::size_t mTaken = 0;
};

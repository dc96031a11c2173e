#include "foundation/TableSlab.h"

#include <algorithm>
#include <cstdint>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TABLE_SLAB_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QV_TABLE_SLAB_ASAN 1
#endif
#ifdef QV_TABLE_SLAB_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Before each table: the head of its chunk, padded to the alignment.
constexpr std::size_t kTagBytes = TableSlab::kAlignment;
static_assert(sizeof(void*) <= kTagBytes);

thread_local TableSlab* gCurrent = nullptr;

std::size_t RoundUp(std::size_t bytes) {
    return (bytes + TableSlab::kAlignment - 1) / TableSlab::kAlignment * TableSlab::kAlignment;
}

// Under the address sanitizer the unused part of a chunk stays poisoned, so a table that runs
// past its end is still caught.
void Poison(void* at, std::size_t bytes) {
#ifdef QV_TABLE_SLAB_ASAN
    ASAN_POISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

void Unpoison(void* at, std::size_t bytes) {
#ifdef QV_TABLE_SLAB_ASAN
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

} // namespace

TableSlab::TableSlab(std::size_t firstBytes) : mFirstBytes(firstBytes) {}

TableSlab::~TableSlab() {
    if (mHead != nullptr)
        Drop(mHead, kSlabHold - mTaken);
}

void* TableSlab::Take(std::size_t bytes) {
    if (bytes > (std::size_t{1} << 40))
        return nullptr;
    const std::size_t needed = kTagBytes + RoundUp(bytes);
    if (mHead == nullptr || static_cast<std::size_t>(mEnd - mNext) < needed) {
        const std::size_t wanted = mHead == nullptr ? mFirstBytes : kChunkBytes;
        const std::size_t size = RoundUp(sizeof(Head)) + std::max(needed, RoundUp(wanted));
        auto* chunk =
            static_cast<unsigned char*>(::operator new(size, std::align_val_t(kAlignment), std::nothrow));
        if (chunk == nullptr)
            return nullptr;
        if (mHead != nullptr)
            Drop(mHead, kSlabHold - mTaken);
        mHead = ::new (chunk) Head{kSlabHold};
        mTaken = 0;
        mNext = chunk + RoundUp(sizeof(Head));
        mEnd = chunk + size;
        Poison(mNext, static_cast<std::size_t>(mEnd - mNext));
    }
    unsigned char* tag = mNext;
    mNext += needed;
    Unpoison(tag, kTagBytes);
    *reinterpret_cast<Head**>(tag) = mHead;
    // Only Release reads the tag: a table that runs past its end into the next one's tag is
    // caught too.
    Poison(tag, kTagBytes);
    Unpoison(tag + kTagBytes, bytes);
    // The chunk's count already holds this table within the slab's hold.
    ++mTaken;
    return tag + kTagBytes;
}

void TableSlab::Release(void* block) {
    if (block == nullptr)
        return;
    unsigned char* tag = static_cast<unsigned char*>(block) - kTagBytes;
    Unpoison(tag, kTagBytes);
    Drop(*reinterpret_cast<Head**>(tag), 1);
}

void TableSlab::Drop(Head* head, std::size_t holds) {
    if (head->holds.fetch_sub(holds, std::memory_order_acq_rel) != holds)
        return;
    head->~Head();
    ::operator delete(static_cast<void*>(head), std::align_val_t(kAlignment));
}

TableSlab* TableSlab::Current() {
    return gCurrent;
}

TableSlab::Use::Use(TableSlab& slab) : mPrevious(gCurrent) {
    gCurrent = &slab;
}

TableSlab::Use::~Use() {
    gCurrent = mPrevious;
}

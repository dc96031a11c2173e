#pragma once

// Replaces the global allocation operators with ones that count, so a benchmark can report the
// heap allocations of the work it measures. Include it from exactly one source of a benchmark
// program: the replacements are program-wide.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace benchalloc {

inline std::atomic<uint64_t> gCount{0};

// Allocations made so far; read before and after the measured work.
inline uint64_t Count() {
    return gCount.load(std::memory_order_relaxed);
}

} // namespace benchalloc

// All kept out of line: inlined, the compiler takes malloc and free beside new and delete for a
// mismatched pair.
[[gnu::noinline]] void* operator new(std::size_t size) {
    benchalloc::gCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

[[gnu::noinline]] void* operator new[](std::size_t size) {
    return operator new(size);
}

[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    benchalloc::gCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}

[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}

[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}

[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

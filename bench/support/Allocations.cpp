/*
 * Each replaced form of operator new and delete ends in one pair of helpers over malloc and free.
 * The allocating helper adds to a single process-wide total, but only when the calling thread's
 * flag is set. The total is not reset, so callers read it before and after their work and take the
 * difference.
 */
#include "bench/support/Allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations{0};
thread_local bool t_counted = false;

// Out of line, so that the compiler never pairs an inlined malloc with a free it cannot see.
[[gnu::noinline]] void* allocate(std::size_t size) noexcept {
    // Relaxed order is enough: the counter is only a sum and publishes no other data between
    // threads.
    if (t_counted) g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing operator new would turn into bad_alloc.
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void deallocate(void* p) noexcept {
    std::free(p);
}

}  // namespace

namespace bench {

void countAllocationsOfThisThread() {
    t_counted = true;
}

long allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

bool allocationCountingWorks() {
    countAllocationsOfThisThread();
    const long before = allocations();
    delete new int(0);
    return allocations() != before;
}

}  // namespace bench

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    deallocate(p);
}
void operator delete[](void* p) noexcept {
    deallocate(p);
}
void operator delete(void* p, std::size_t) noexcept {
    deallocate(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    deallocate(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    deallocate(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    deallocate(p);
}

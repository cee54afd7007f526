#pragma once
// Counts the program's heap allocations while a scope asks it to, for tests that a steady frame
// allocates nothing. Include this header in exactly ONE source file of a test executable: it
// replaces the program's global allocation functions (every form that pairs with the plain
// delete, so that new and delete always match).
#include <cstdlib>
#include <new>

namespace testing_support {

namespace counting_new_detail {
inline bool counting = false;
inline long allocations = 0;

inline void* Allocate(std::size_t size) noexcept {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}
// Kept out of line: inlined into a caller that g++ sees calling the plain new, a bare free reads
// to it as a mismatched pair.
[[gnu::noinline]] inline void Release(void* p) noexcept { std::free(p); }
}  // namespace counting_new_detail

// Counts from construction until Stop (or destruction).
class AllocationCounter {
public:
    AllocationCounter() {
        counting_new_detail::allocations = 0;
        counting_new_detail::counting = true;
    }
    ~AllocationCounter() { counting_new_detail::counting = false; }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // The allocations counted so far; counting stops.
    long Stop() {
        counting_new_detail::counting = false;
        return counting_new_detail::allocations;
    }
};

}  // namespace testing_support

void* operator new(std::size_t size) {
    if (void* p = testing_support::counting_new_detail::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return testing_support::counting_new_detail::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { testing_support::counting_new_detail::Release(p); }
void operator delete[](void* p) noexcept { testing_support::counting_new_detail::Release(p); }
void operator delete(void* p, std::size_t) noexcept { testing_support::counting_new_detail::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { testing_support::counting_new_detail::Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { testing_support::counting_new_detail::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { testing_support::counting_new_detail::Release(p); }

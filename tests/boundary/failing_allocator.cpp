// The replaceable allocation functions, over malloc and free.
#include "failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace failing_allocator {
namespace {

// Stands for "not armed": no size is larger, and ShouldFail does not count it down.
constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

std::atomic<std::size_t> sizeLimit{kNoLimit};
std::atomic<std::size_t> successesLeft{kNoLimit};
std::atomic<std::size_t> failures{0};

// After FailAfter(2) the count goes 2, 1, 0; the third allocation fails and leaves it at 0, so the
// later ones fail too.
bool ShouldFail(std::size_t size) {
    bool fail = size > sizeLimit.load();
    std::size_t left = successesLeft.load();
    while (!fail && left != kNoLimit) {
        if (left == 0) {
            fail = true;
        } else if (successesLeft.compare_exchange_weak(left, left - 1)) {
            break;
        }
    }
    if (fail) ++failures;
    return fail;
}

void* Allocate(std::size_t size) noexcept {
    if (ShouldFail(size)) return nullptr;
    // malloc(0) may return nullptr, which would look like a failure.
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

// Each way of arming lifts the other's limit and restarts the failure count.
void FailAbove(std::size_t bytes) {
    failures = 0;
    successesLeft = kNoLimit;
    sizeLimit = bytes;
}

void FailAfter(std::size_t successes) {
    failures = 0;
    sizeLimit = kNoLimit;
    successesLeft = successes;
}

// The failure count is left alone, so that it can be read after disarming.
void Disarm() {
    sizeLimit = kNoLimit;
    successesLeft = kNoLimit;
}

std::size_t Failures() {
    return failures;
}

}  // namespace failing_allocator

void* operator new(std::size_t size) {
    void* p = failing_allocator::Allocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return failing_allocator::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return failing_allocator::Allocate(size);
}
// Memory from every form of new here comes from malloc, so every form of delete must go to free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

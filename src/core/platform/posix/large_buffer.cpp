/*
 * Hands out memory that starts on a kLargePage boundary and asks the kernel to back it with large
 * pages. LargeBuffer maps it on construction and unmaps it on destruction. The mapped size is not
 * stored, so the free works it out again and must be given the same byte count as the allocation.
 */
#include "platform/large_buffer.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>

namespace korvan::os {

namespace {

constexpr std::size_t kLargePage = kLargePageSize;

std::size_t WholeLargePages(std::size_t bytes) {
    // A count of 0 still takes one page, as mmap refuses a length of 0.
    return (std::max<std::size_t>(bytes, 1) + kLargePage - 1) / kLargePage * kLargePage;
}

} // namespace

// Only a whole large page at a large-page boundary can be one: the mapping is
// made a page larger and its ends cut off.
void* AllocateLargePages(std::size_t bytes) {
    const std::size_t size = WholeLargePages(bytes);
    void* const mapping = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        throw std::bad_alloc();
    }
    char* const mapped = static_cast<char*>(mapping);
    const std::size_t past = reinterpret_cast<std::uintptr_t>(mapped) % kLargePage;
    // The two cuts add up to one page: with past at a quarter page, three quarters go in front and
    // one quarter behind.
    const std::size_t head = past == 0 ? 0 : kLargePage - past;
    char* const data = mapped + head;
    if (head > 0) {
        ::munmap(mapped, head);
    }
    if (head < kLargePage) {
        ::munmap(data + size, kLargePage - head);
    }
    ::madvise(data, size, MADV_HUGEPAGE);
    return data;
}

void FreeLargePages(void* data, std::size_t bytes) noexcept {
    ::munmap(data, WholeLargePages(bytes));
}

LargeBuffer::LargeBuffer(std::size_t bytes) : data_(AllocateLargePages(bytes)), bytes_(bytes) {}

LargeBuffer::~LargeBuffer() {
    FreeLargePages(data_, bytes_);
}

} // namespace korvan::os

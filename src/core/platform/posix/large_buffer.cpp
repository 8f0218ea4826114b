#include "platform/large_buffer.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>

namespace korvan::os {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;

std::size_t WholeLargePages(std::size_t bytes) {
    return (std::max<std::size_t>(bytes, 1) + kLargePage - 1) / kLargePage * kLargePage;
}

} // namespace

// Only a whole large page at a large-page boundary can be one: the mapping is
// made a page larger and its ends cut off.
void* AllocateLargePages(std::size_t bytes) {
    const std::size_t size = WholeLargePages(bytes);
    void* mapped = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = start + size + kLargePage;
    if (aligned > start) {
        ::munmap(mapped, aligned - start);
    }
    if (end > aligned + size) {
        ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    }
    void* data = reinterpret_cast<void*>(aligned);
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

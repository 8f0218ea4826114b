#pragma once

#include <cstddef>
#include <new>

namespace korvan::os {

// Zeroed memory of whole large pages where the OS offers them: touching tens
// of megabytes page by page otherwise costs more than filling them, and far
// more where each page fault is a trip to a hypervisor. Throws std::bad_alloc.
void* AllocateLargePages(std::size_t bytes);
// The size such memory comes in, where the OS offers it.
inline constexpr std::size_t kLargePageSize = std::size_t{2} << 20;
void FreeLargePages(void* data, std::size_t bytes) noexcept;

// A large working buffer in such memory.
class LargeBuffer final {
public:
    explicit LargeBuffer(std::size_t bytes);
    ~LargeBuffer();
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    void* Data() const { return data_; }

private:
    void* data_ = nullptr;
    std::size_t bytes_ = 0;
};

} // namespace korvan::os

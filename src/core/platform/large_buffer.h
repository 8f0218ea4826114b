#pragma once

#include <cstddef>
#include <new>

namespace korvan::os {

// Zeroed memory of whole large pages where the OS offers them: touching tens
// of megabytes page by page otherwise costs more than filling them, and far
// more where each page fault is a trip to a hypervisor. Throws std::bad_alloc.
void* AllocateLargePages(std::size_t bytes);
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

// For containers that may grow large: from a quarter of a megabyte on, their
// memory is such memory.
template <typename T> class LargePageAllocator {
public:
    using value_type = T;

    LargePageAllocator() = default;
    template <typename U> LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        return static_cast<T*>(bytes >= kLargeFrom ? AllocateLargePages(bytes)
                                                   : ::operator new(bytes));
    }

    void deallocate(T* data, std::size_t count) noexcept {
        const std::size_t bytes = count * sizeof(T);
        if (bytes >= kLargeFrom) {
            FreeLargePages(data, bytes);
        } else {
            ::operator delete(data);
        }
    }

    friend bool operator==(const LargePageAllocator&, const LargePageAllocator&) { return true; }

private:
    static constexpr std::size_t kLargeFrom = std::size_t{256} << 10;
};

} // namespace korvan::os

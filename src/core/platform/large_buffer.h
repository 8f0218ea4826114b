#pragma once

#include <cstddef>
#include <memory>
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

// An allocator for a container that grows to megabytes, as the views of a
// large export's lines do: from 128 KiB up its memory is of large pages,
// whose faults are a few hundred rather than one a page; below, the usual.
template <typename T> class LargePageAllocator {
public:
    using value_type = T;

    LargePageAllocator() = default;
    template <typename U> LargePageAllocator(const LargePageAllocator<U>& /*other*/) noexcept {}

    T* allocate(std::size_t count) {
        if (IsLarge(count)) {
            return static_cast<T*>(AllocateLargePages(count * sizeof(T)));
        }
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* data, std::size_t count) noexcept {
        if (IsLarge(count)) {
            FreeLargePages(data, count * sizeof(T));
        } else {
            std::allocator<T>().deallocate(data, count);
        }
    }

    friend bool operator==(const LargePageAllocator& /*a*/, const LargePageAllocator& /*b*/) {
        return true;
    }

private:
    static bool IsLarge(std::size_t count) { return count >= (std::size_t{128} << 10) / sizeof(T); }
};

} // namespace korvan::os

#include "platform/large_buffer.h"

#include "platform/win32/windows_api.h"

namespace korvan::os {

// Large pages need a privilege that users do not have: plain committed pages.
void* AllocateLargePages(std::size_t bytes) {
    void* data =
        ::VirtualAlloc(nullptr, bytes == 0 ? 1 : bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (data == nullptr) {
        throw std::bad_alloc();
    }
    return data;
}

void FreeLargePages(void* data, std::size_t /*bytes*/) noexcept {
    ::VirtualFree(data, 0, MEM_RELEASE);
}

LargeBuffer::LargeBuffer(std::size_t bytes) : data_(AllocateLargePages(bytes)), bytes_(bytes) {}

LargeBuffer::~LargeBuffer() {
    FreeLargePages(data_, bytes_);
}

} // namespace korvan::os

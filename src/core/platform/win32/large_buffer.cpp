#include "platform/large_buffer.h"

#include "platform/win32/windows_api.h"

#include <algorithm>
#include <new>

namespace korvan::os {

LargeBuffer::LargeBuffer(std::size_t bytes) : bytes_(std::max<std::size_t>(bytes, 1)) {
    data_ = ::VirtualAlloc(nullptr, bytes_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (data_ == nullptr) {
        throw std::bad_alloc();
    }
}

LargeBuffer::~LargeBuffer() {
    ::VirtualFree(data_, 0, MEM_RELEASE);
}

} // namespace korvan::os

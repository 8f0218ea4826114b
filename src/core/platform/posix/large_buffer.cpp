#include "platform/large_buffer.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>

namespace korvan::os {

LargeBuffer::LargeBuffer(std::size_t bytes) : bytes_(std::max<std::size_t>(bytes, 1)) {
    data_ = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data_ == MAP_FAILED) {
        data_ = nullptr;
        throw std::bad_alloc();
    }
    ::madvise(data_, bytes_, MADV_HUGEPAGE);
}

LargeBuffer::~LargeBuffer() {
    ::munmap(data_, bytes_);
}

} // namespace korvan::os

#pragma once

#include <cstddef>

namespace korvan::os {

// Zeroed memory for a large working buffer, asked of the OS in large pages
// where it offers them: touching a buffer of tens of megabytes page by page
// otherwise costs more than filling it.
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

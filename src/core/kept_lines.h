#pragma once

#include "platform/large_buffer.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace korvan {

using TLineViews = std::vector<std::string_view, os::LargePageAllocator<std::string_view>>;

// The lines an export keeps, in the order they were added. They are stored
// back to back in large blocks rather than one allocation a line, which keeps
// the memory of a large export close to the size of its CSV file.
class TKeptLines final {
public:
    // Lines are stored in blocks of this size, a whole number of large pages;
    // a longer line gets a block of its own.
    static constexpr std::size_t kBlockSize = 2 * os::kLargePageSize;

    void Add(std::string_view line);
    // Views into this object, valid while it lives.
    const TLineViews& Lines() const { return lines_; }

private:
    std::vector<std::unique_ptr<os::LargeBuffer>> blocks_;
    std::size_t blockSize_ = 0;
    std::size_t blockUsed_ = 0;
    TLineViews lines_;
};

} // namespace korvan

#pragma once

#include "platform/large_buffer.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace korvan {

// The lines an export keeps, in the order they were added. They are stored
// back to back in large blocks rather than one allocation a line, which keeps
// the memory of a large export close to the size of its CSV file.
class TKeptLines final {
public:
    void Add(std::string_view line);
    // Views into this object, valid while it lives.
    const std::vector<std::string_view>& Lines() const { return lines_; }
    std::vector<std::string_view>& Lines() { return lines_; }

private:
    std::vector<std::unique_ptr<os::LargeBuffer>> blocks_;
    std::size_t blockSize_ = 0;
    std::size_t blockUsed_ = 0;
    std::vector<std::string_view> lines_;
};

} // namespace korvan

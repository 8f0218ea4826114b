/*
 * Copies each added line to the end of the newest block and records a view of the copy.
 */
#include "kept_lines.h"

#include <algorithm>
#include <cstring>

namespace korvan {

void TKeptLines::Add(std::string_view line) {
    // Before the first block both counters are 0, so only a non-empty line opens one.
    if (blockSize_ - blockUsed_ < line.size()) {
        blockSize_ = std::max(kBlockSize, line.size());
        blocks_.push_back(std::make_unique<os::LargeBuffer>(blockSize_));
        blockUsed_ = 0;
    }
    char* start =
        blocks_.empty() ? nullptr : static_cast<char*>(blocks_.back()->Data()) + blockUsed_;
    if (!line.empty()) {
        std::memcpy(start, line.data(), line.size());
    }
    blockUsed_ += line.size();
    lines_.emplace_back(start, line.size());
}

} // namespace korvan

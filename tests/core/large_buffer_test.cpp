#include "platform/large_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

namespace korvan {
namespace {

// Memory is asked for a large page more than needed and cut to a large-page
// boundary: every byte asked for must be there, zeroed, and nothing else kept.
TEST(LargePages, GiveEveryByteAskedForZeroed) {
    constexpr std::size_t kLargePage = os::kLargePageSize;
    for (const std::size_t size :
         {std::size_t{1}, kLargePage - 1, kLargePage, kLargePage + 1, 3 * kLargePage + 4096}) {
        void* data = os::AllocateLargePages(size);
        auto* bytes = static_cast<unsigned char*>(data);
        EXPECT_TRUE(std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; }))
            << size;
        std::fill(bytes, bytes + size, 0xA5);
        EXPECT_EQ(bytes[size - 1], 0xA5);
        os::FreeLargePages(data, size);
    }
}

} // namespace
} // namespace korvan

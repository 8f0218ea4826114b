#include "platform/large_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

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

// A container grows from the usual memory into large pages and, copied or
// cleared, gives each its own memory back (the sanitizers see a mismatch).
TEST(LargePages, AContainerKeepsItsElementsGrowingIntoThem) {
    using Numbers = std::vector<std::uint64_t, os::LargePageAllocator<std::uint64_t>>;
    Numbers numbers;
    for (std::uint64_t i = 0; i < 300000; ++i) {
        numbers.push_back(i * 7);
    }
    std::vector<std::uint64_t> expected(numbers.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::transform(expected.begin(), expected.end(), expected.begin(),
                   [](std::uint64_t i) { return i * 7; });
    EXPECT_TRUE(std::equal(numbers.begin(), numbers.end(), expected.begin(), expected.end()));
    const Numbers small(numbers.begin(), numbers.begin() + 10);
    numbers.clear();
    numbers.shrink_to_fit();
    EXPECT_EQ(small.back(), 63U);
}

} // namespace
} // namespace korvan

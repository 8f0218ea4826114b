#include "vector_conversion.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <random>
#include <string>

namespace korvan {
namespace {

constexpr char kUntouched = '\x5A';

// A map that changes every byte, to a byte of its own choosing.
PolishByteMap RandomMap(std::mt19937& random) {
    PolishByteMap map{};
    for (std::size_t b = 0; b < map.size(); ++b) {
        map[b] = static_cast<std::uint8_t>(b + 1 + random() % 255);
    }
    return map;
}

// Random bytes of every length across several vectors, from every start within
// a vector: the bytes of the table look-up, and none written outside them.
TEST(VectorConversion, WritesWhatTheTableLookUpWritesAndNothingMore) {
    const TTextConversion convert = VectorConversion();
    if (convert == nullptr) {
        GTEST_SKIP() << "this processor has no AVX-512 VBMI";
    }
    std::mt19937 random(11);
    const PolishByteMap map = RandomMap(random);
    constexpr std::size_t kMargin = 80;
    for (std::size_t length = 0; length <= 300; ++length) {
        std::string input(64 + length, '\0');
        for (auto& c : input) {
            c = static_cast<char>(random());
        }
        const std::string_view text = std::string_view(input).substr(length % 64, length);
        std::string expected(length, '\0');
        ConvertBytes(text, expected.data(), map);

        std::string out(kMargin + length + kMargin, kUntouched);
        char* const start = out.data() + kMargin;
        ASSERT_EQ(convert(text, start, map), start + length) << length;
        ASSERT_EQ(out.substr(kMargin, length), expected) << length;
        ASSERT_EQ(out.substr(0, kMargin), std::string(kMargin, kUntouched)) << length;
        ASSERT_EQ(out.substr(kMargin + length), std::string(kMargin, kUntouched)) << length;
    }
}

// A text that ends where readable memory ends, as the last field of the last
// record in a buffer may: the conversion must not touch the page after it.
TEST(VectorConversion, ReadsNothingPastTheText) {
    const TTextConversion convert = VectorConversion();
    if (convert == nullptr) {
        GTEST_SKIP() << "this processor has no AVX-512 VBMI";
    }
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* pages =
        ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    char* const first = static_cast<char*>(pages);
    ASSERT_EQ(::mprotect(first + page, page, PROT_NONE), 0);
    std::mt19937 random(5);
    const PolishByteMap map = RandomMap(random);
    for (std::size_t i = 0; i < page; ++i) {
        first[i] = static_cast<char>(random());
    }
    for (std::size_t length = 0; length <= 200; ++length) {
        const std::string_view text(first + page - length, length);
        std::string expected(length, '\0');
        ConvertBytes(text, expected.data(), map);
        std::string out(length, kUntouched);
        convert(text, out.data(), map);
        EXPECT_EQ(out, expected) << length;
    }
    ::munmap(pages, 2 * page);
}

} // namespace
} // namespace korvan

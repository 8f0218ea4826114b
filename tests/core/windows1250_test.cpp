#include "windows1250.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace korvan {
namespace {

// Every byte, checked against the system's converter rather than our table.
TEST(Windows1250, EveryByteBecomesTheUtf8OfItsCharacter) {
    std::string allBytes;
    for (int b = 0; b < 256; ++b) {
        allBytes += static_cast<char>(b);
    }
    const std::string expected = test::SystemUtf8FromWindows1250(allBytes);

    std::string converted = "kept";
    AppendWindows1250AsUtf8(converted, allBytes);
    EXPECT_EQ(converted, "kept" + expected);
}

} // namespace
} // namespace korvan

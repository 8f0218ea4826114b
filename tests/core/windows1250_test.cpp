#include "windows1250.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <string>

namespace korvan {
namespace {

// Every byte, checked against ICU's own converter rather than our table.
TEST(Windows1250, EveryByteBecomesTheUtf8OfItsCharacter) {
    std::string allBytes;
    for (int b = 0; b < 256; ++b) {
        allBytes += static_cast<char>(b);
    }
    std::string expected(allBytes.size() * 3, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t size = ucnv_convert(
        "UTF-8", "windows-1250", expected.data(), static_cast<std::int32_t>(expected.size()),
        allBytes.data(), static_cast<std::int32_t>(allBytes.size()), &status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    expected.resize(static_cast<std::size_t>(size));

    std::string converted = "kept";
    AppendWindows1250AsUtf8(converted, allBytes);
    EXPECT_EQ(converted, "kept" + expected);
}

} // namespace
} // namespace korvan

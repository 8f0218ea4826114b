#include "windows1250.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unicode/ucnv.h>
#endif

#include <string>

namespace korvan {
namespace {

// The system's own converter: ICU's, or Windows' own on Windows.
std::string SystemUtf8FromWindows1250(const std::string& text) {
    std::string utf8(text.size() * 3, '\0');
#ifdef _WIN32
    std::wstring wide(text.size(), L'\0');
    const int length = ::MultiByteToWideChar(1250, 0, text.data(), static_cast<int>(text.size()),
                                             wide.data(), static_cast<int>(wide.size()));
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, nullptr);
#else
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t size =
        ucnv_convert("UTF-8", "windows-1250", utf8.data(), static_cast<std::int32_t>(utf8.size()),
                     text.data(), static_cast<std::int32_t>(text.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
#endif
    utf8.resize(static_cast<std::size_t>(size));
    return utf8;
}

// Every byte, checked against the system's converter rather than our table.
TEST(Windows1250, EveryByteBecomesTheUtf8OfItsCharacter) {
    std::string allBytes;
    for (int b = 0; b < 256; ++b) {
        allBytes += static_cast<char>(b);
    }
    const std::string expected = SystemUtf8FromWindows1250(allBytes);

    std::string converted = "kept";
    AppendWindows1250AsUtf8(converted, allBytes);
    EXPECT_EQ(converted, "kept" + expected);
}

} // namespace
} // namespace korvan

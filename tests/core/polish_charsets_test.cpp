/*
 * Tests the conversion of Polish letters between code pages whose numbers live in two process-wide
 * variables. ConvertPolish changes a string in place, with the source from SourceCodePage and the
 * target as an argument, while PolishToTarget takes both from the variables and returns a new
 * string. A test therefore sets the variables before it converts, and the fixture puts them back
 * afterwards.
 */
#include "polish_charsets.h"

#include <gtest/gtest.h>

#include <string>

namespace korvan {
namespace {

// Takes the bytes as numbers, so that values above 0x7F need no escapes and a 0x00 counts as a
// byte like the rest, where a string literal turned into a std::string would end at it.
std::string Bytes(std::initializer_list<unsigned> values) {
    std::string text;
    for (const unsigned v : values) {
        text += static_cast<char>(v);
    }
    return text;
}

// Restores the process-wide code pages after each test.
class PolishCharsetsTest : public ::testing::Test {
protected:
    void TearDown() override {
        SourceCodePage = cpWindows1250;
        TargetCodePage = cpWindows1250;
    }
};

// ctest runs every test in a process of its own, so this sees the start values.
TEST(PolishCharsetsStart, BothCodePagesStartAtWindows1250) {
    EXPECT_EQ(SourceCodePage, cpWindows1250);
    EXPECT_EQ(TargetCodePage, cpWindows1250);
}

// The code pages are plain numbers so that a case can also name one the converter does not know,
// such as source 9 or target 5; they are narrowed at the call.
struct ConversionCase {
    const char* name;
    unsigned source;
    unsigned target;
    std::string input;
    std::string expected;
};

// Each byte must be looked up once. In Mazovia 0x8F becomes 0xA5, which is itself a Mazovia letter
// that becomes 0xD1: the input 8F A5 must give A5 D1, where replacing letter after letter over the
// whole text could give D1 D1. Overstrike makes the text longer in place, five letters growing to
// fifteen bytes: base letter, backspace 0x08, mark.
TEST_F(PolishCharsetsTest, ConvertsBetweenCodePages) {
    const ConversionCase cases[] = {
        {"all Mazovia letters to Windows-1250", cpMazovia, cpWindows1250,
         Bytes({0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA7, 0xA6, 0x8F, 0x95, 0x90, 0x9C, 0xA5,
                0xA3, 0x98, 0xA1, 0xA0}),
         Bytes({0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0xBF, 0x9F, 0xA5, 0xC6, 0xCA, 0xA3, 0xD1,
                0xD3, 0x8C, 0xAF, 0x8F})},
        {"a written byte is not converted again", cpMazovia, cpWindows1250, Bytes({0x8F, 0xA5}),
         Bytes({0xA5, 0xD1})},
        {"other bytes pass unchanged", cpMazovia, cpWindows1250,
         Bytes({0x00, 'A', 0x80, 0xB9, 0xFF, ';'}), Bytes({0x00, 'A', 0x80, 0xB9, 0xFF, ';'})},
        {"overstrike makes three bytes a letter", cpMazovia, cpOverstrike,
         Bytes({0x86, 0xA7, 0xA6, 0xA1, 0xA0}),
         Bytes({0x61, 0x08, 0x2C, 0x7A, 0x08, 0x27, 0x7A, 0x08, 0x60, 0x5A, 0x08, 0x2D, 0x5A, 0x08,
                0x27})},
        {"overstrike keeps other bytes", cpMazovia, cpOverstrike, Bytes({'x', 0x92, 'y'}),
         Bytes({'x', 'l', 0x08, '/', 'y'})},
        {"Windows-1250 to plain", cpWindows1250, cpPlain, Bytes({0xBF, 0xF3, 0xB3, 0xE6}),
         Bytes({'z', 'o', 'l', 'c'})},
        {"plain letters take the first column", cpPlain, cpWindows1250, "zZaclnosACELNOSxy",
         Bytes({0xBF, 0xAF, 0xB9, 0xE6, 0xB3, 0xF1, 0xF3, 0x9C, 0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3,
                0x8C, 'x', 'y'})},
        {"Latin-2 to Mazovia", cpLatin2, cpMazovia, Bytes({0xA5, 0x9D, 0xBD, 0x8D}),
         Bytes({0x86, 0x9C, 0xA1, 0xA0})},
        {"same code page is untouched", cpMazovia, cpMazovia, Bytes({0x86, 0x92}),
         Bytes({0x86, 0x92})},
        {"same code page is untouched, also overstrike", cpOverstrike, cpOverstrike, "a,b", "a,b"},
        {"unknown target leaves the text", cpMazovia, 5, Bytes({0x86, 0x92}), Bytes({0x86, 0x92})},
        {"unknown source leaves the text", 9, cpWindows1250, Bytes({0x86, 0x92}),
         Bytes({0x86, 0x92})},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        SourceCodePage = static_cast<std::uint16_t>(c.source);
        std::string text = c.input;
        ConvertPolish(static_cast<std::uint8_t>(c.target), text);
        EXPECT_EQ(text, c.expected);
    }
}

TEST_F(PolishCharsetsTest, EmptyTextStaysEmptyForEveryPair) {
    for (unsigned source = 0; source < kCodePageCount; ++source) {
        for (unsigned target = 0; target < kCodePageCount; ++target) {
            SourceCodePage = static_cast<std::uint16_t>(source);
            TargetCodePage = static_cast<std::uint16_t>(target);
            std::string text;
            ConvertPolish(static_cast<std::uint8_t>(target), text);
            EXPECT_EQ(text, "");
            EXPECT_EQ(PolishToTarget(""), "");
        }
    }
}

// 0x0100 is added to the target to show that the high byte is ignored: the low byte still picks
// Windows-1250, so 0xA2 becomes 0xF3 and 0x92 becomes 0xB3.
TEST_F(PolishCharsetsTest, PolishToTargetConvertsACopyWithTheLowByteOfTheTarget) {
    SourceCodePage = cpMazovia;
    TargetCodePage = 0x0100 | cpWindows1250;
    const std::string original = Bytes({'G', 0xA2, 'r', 'a', 0x92});
    EXPECT_EQ(PolishToTarget(original), Bytes({'G', 0xF3, 'r', 'a', 0xB3}));
    EXPECT_EQ(original, Bytes({'G', 0xA2, 'r', 'a', 0x92}));
}

TEST_F(PolishCharsetsTest, TableRowsAreLengthPrefixed) {
    for (std::size_t row = 0; row < kCodePageCount; ++row) {
        // A row is its length followed by its letters, so with 18 letters the rows start at 0, 19,
        // 38 and so on.
        EXPECT_EQ(PolishLetters[row * (kPolishLetterCount + 1)], 18);
    }
}

} // namespace
} // namespace korvan

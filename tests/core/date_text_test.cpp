/*
 * Pins down how dates pass between a packed integer, text with the day first, and a day count in
 * which 30-12-1899 is 0. The direct way from packed to count is held to the same results as the
 * way through text. Three outcomes are kept apart: a day count, 0 for integers that form no date,
 * and EConvertError for pieces that are not integers.
 */
#include "date_text.h"
#include "errors.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvan {
namespace {

// The day takes the low byte, the month the next and the year the upper 16 bits, so 5 March 2007
// is 0x07D70305. Nothing is masked: a day or month above 255 would spill into the next field.
std::uint32_t Packed(unsigned day, unsigned month, unsigned year) {
    return day | (month << 8U) | (year << 16U);
}

TEST(PackedDateToText, RendersDayAndMonthWithTwoDigitsAtLeastAndTheYearAsItIs) {
    const struct {
        std::uint32_t packed;
        const char* text;
    } cases[] = {
        {Packed(5, 3, 2007), "05-03-2007"},       {Packed(5, 3, 95), "05-03-95"},
        {Packed(0, 3, 2007), "00-03-2007"},       {0, "00-00-0"},
        {Packed(5, 3, 20070), "05-03-20070"},     {Packed(123, 3, 2007), "123-03-2007"},
        {Packed(123, 123, 2007), "123-123-2007"}, {Packed(255, 255, 65535), "255-255-65535"},
        {Packed(31, 12, 9999), "31-12-9999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PackedDateToText(c.packed), c.text);
    }
}

struct ReadCase {
    std::string text;
    std::optional<TDateValue> value; // nullopt: conversion error
    std::string failingPiece;        // the piece the error names
};

TEST(DateTextToDate, ReadsFixedPositionsAndJudgesTheCalendar) {
    // The day is read from characters 1-2, the month from 4-5 and the year from 7-10, so
    // "123-123-2007" gives "12", "-1" and "3-20". The year is converted first: where all pieces
    // are blank, the error names its four blanks.
    const ReadCase cases[] = {
        {"01-01-1995", 34700, ""},
        {" 1- 1-1995", 34700, ""},
        {"05-03-2007", 39146, ""},
        {"05.03.2007", 39146, ""},
        {"05-03-20070", 39146, ""},
        {"05-03-2007 trailing text", 39146, ""},
        {"05-03-95", -659197, ""},
        {"31-12-1899", 1, ""},
        {"01-01-1900", 2, ""},
        {"30-12-1899", 0, ""},
        {"01-01-0001", -693593, ""},
        {"31-12-9999", 2958465, ""},
        {"29-02-2000", 36585, ""},
        {"29-02-2008", 39507, ""},
        {"31-02-2007", 0, ""},
        {"29-02-2007", 0, ""},
        {"29-02-1900", 0, ""},
        {"00-01-2007", 0, ""},
        {"01-13-2007", 0, ""},
        {"01-01-0000", 0, ""},
        {"123-03-2007", 0, ""},       // pieces -200, -0 and 12
        {"+5-+3-+2007", -620847, ""}, // 5 March 200: only "+200" of the year is read
        {"05-03-$7D7", 39146, ""},
        {"05-03-x7d7", 39146, ""},
        {"05-03-0X7D", -648240, ""}, // 5 March 125
        {"01-01-  -1", 0, ""},
        {"", std::nullopt, ""},
        {"01-01-", std::nullopt, ""},
        {"01-01-95  ", std::nullopt, "95  "},
        {"  -01-1995", std::nullopt, "  "},
        {"  -  -    ", std::nullopt, "    "},
        {"5-3-2007", std::nullopt, "5-"},
        {"123-123-2007", std::nullopt, "3-20"},
        {"01-01-19a5", std::nullopt, "19a5"},
        {"01-01-\t995", std::nullopt, "\t995"},
        {"01-01-   +", std::nullopt, "   +"},
        {"01-01-  0x", std::nullopt, "  0x"},
        {"01-01--$10", std::nullopt, "-$10"},
        {"01-ab-1995", std::nullopt, "ab"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        if (c.value) {
            EXPECT_EQ(DateTextToDate(c.text), *c.value);
            // As a range bound, 0 is a date only where the text is one.
            const bool noDate = *c.value == 0 && c.text != "30-12-1899";
            // "31-02-2007" and "30-12-1899" both read as 0, but as a bound the first gives nullopt
            // and the second 0.
            EXPECT_EQ(DateTextToBound(c.text), noDate ? std::nullopt : c.value);
        } else {
            EXPECT_THROW_MSG(DateTextToDate(c.text), EConvertError,
                             "'" + c.failingPiece + "' is not a valid integer value");
            EXPECT_THROW(DateTextToBound(c.text), EConvertError);
        }
    }
}

TEST(DateTextToDate, ReadsBackEveryRenderedRealDate) {
    for (unsigned year : {1U, 4U, 100U, 1600U, 1899U, 1900U, 1995U, 2000U, 2024U, 9999U}) {
        // Starting one below 1 January lets the first day pass the same check as the rest.
        TDateValue previous = DateTextToDate(DateText(1, 1, year)) - 1;
        for (unsigned month = 1; month <= 12; ++month) {
            for (unsigned day = 1; day <= 31; ++day) {
                const TDateValue value = DateTextToDate(PackedDateToText(Packed(day, month, year)));
                // A 0 marks a day the month does not have, except for 30-12-1899. Skipping leaves
                // previous alone, so 1 March must come directly after the last day of February.
                if (value == 0 && !(year == 1899 && month == 12 && day == 30)) {
                    continue; // no such day in this month
                }
                ASSERT_EQ(value, previous + 1) << DateText(day, month, year);
                previous = value;
            }
        }
    }
}

// The shortcut for plain dates must judge every packed date as its text does.
TEST(PackedDateToDate, JudgesEveryDateAsItsTextReadsBack) {
    // Years above 9999 are included because only four of their digits are read back: 20070 in the
    // text becomes 2007.
    for (const unsigned year :
         {0U, 5U, 95U, 999U, 1000U, 1899U, 1900U, 2000U, 2007U, 9999U, 10000U, 20070U, 65535U}) {
        for (unsigned month = 0; month < 256; ++month) {
            for (unsigned day = 0; day < 256; ++day) {
                const std::uint32_t packed = Packed(day, month, year);
                // Stays empty when the text cannot be converted, and then the direct way must
                // throw too. A 0 counts as a value: 31-02-2007 must give 0 both ways.
                std::optional<TDateValue> byText;
                try {
                    byText = DateTextToDate(PackedDateToText(packed));
                } catch (const EConvertError&) {
                }
                if (byText) {
                    ASSERT_EQ(PackedDateToDate(packed), *byText) << PackedDateToText(packed);
                } else {
                    ASSERT_THROW(PackedDateToDate(packed), EConvertError)
                        << PackedDateToText(packed);
                }
            }
        }
    }
}

TEST(DateText, RendersLikeThePackedDate) {
    EXPECT_EQ(DateText(5, 3, 2007), "05-03-2007");
    EXPECT_EQ(DateText(25, 12, 2009), "25-12-2009");
}

TEST(TodayText, IsAReadableDateOfThisCentury) {
    const std::string today = TodayText();
    ASSERT_EQ(today.size(), 10U);
    // Day counts are compared because text with the day first does not sort by date: "31-01-2024"
    // is greater as a string than "01-12-2024".
    EXPECT_GT(DateTextToDate(today), DateTextToDate("01-01-2024"));
    EXPECT_LT(DateTextToDate(today), DateTextToDate("01-01-2100"));
}

} // namespace
} // namespace korvan

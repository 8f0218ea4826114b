/*
 * Converts dates between packed integers, DD-MM-YYYY texts and day counts. Text is cut at fixed
 * positions, each piece is read as an integer, and the three numbers are checked against the
 * calendar before they are counted into days. A piece that is no integer throws, while integers
 * that form no date give an empty value or 0, depending on the function called. Packed dates skip
 * the text where the result is bound to be the same.
 */
#include "date_text.h"

#include "errors.h"
#include "platform/clock.h"

#include <array>
#include <optional>

namespace korvan {

namespace {

// Pads a single digit only: 5 gives "05", while 123 stays "123" and makes the date text longer.
std::string TwoDigitsAtLeast(unsigned value) {
    std::string text = std::to_string(value);
    if (text.size() == 1) {
        text.insert(text.begin(), '0');
    }
    return text;
}

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexDigitValue(char c) {
    if (IsDecimalDigit(c)) {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Digits from `pos` to the end in the given base; nothing may follow them.
std::optional<std::int64_t> ReadDigits(const std::string& piece, std::size_t pos, int base) {
    // A prefix or sign with no digits after it, such as "$" or "+", is no number.
    if (pos >= piece.size()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (; pos < piece.size(); ++pos) {
        const int digit = base == 16 ? HexDigitValue(piece[pos])
                                     : (IsDecimalDigit(piece[pos]) ? piece[pos] - '0' : -1);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * base + digit;
        // Checked after each digit, so the 64-bit value cannot overflow however long the piece is.
        // Callers narrow the range further to 32 bits.
        if (value > std::int64_t{0xFFFFFFFF}) {
            return std::nullopt;
        }
    }
    return value;
}

// The caller must pass a position inside the piece. A result of 0 means the number is decimal, as
// for a lone "0".
std::size_t HexPrefixLength(const std::string& piece, std::size_t pos) {
    const char c = piece[pos];
    if (c == '$' || c == 'x' || c == 'X') {
        return 1;
    }
    if (c == '0' && pos + 1 < piece.size() && (piece[pos + 1] == 'x' || piece[pos + 1] == 'X')) {
        return 2;
    }
    return 0;
}

// Leading blanks, then a signed decimal or a "$"/"x"/"0x" hexadecimal number,
// and nothing after it.
std::optional<std::int32_t> ReadInteger(const std::string& piece) {
    // Only spaces are skipped, and only in front: " 5" reads as 5, but "5 " is no integer.
    std::size_t pos = piece.find_first_not_of(' ');
    if (pos == std::string::npos) {
        return std::nullopt;
    }
    // The prefix is looked for before the sign, so a signed hexadecimal number such as "-$5" falls
    // through to the decimal digits and fails at "$".
    if (const std::size_t prefix = HexPrefixLength(piece, pos)) {
        const auto value = ReadDigits(piece, pos + prefix, 16);
        if (!value || *value > INT32_MAX) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(*value);
    }
    bool negative = false;
    if (piece[pos] == '+' || piece[pos] == '-') {
        negative = piece[pos] == '-';
        ++pos;
    }
    const auto magnitude = ReadDigits(piece, pos, 10);
    if (!magnitude) {
        return std::nullopt;
    }
    // Negated in 64 bits, so that -2147483648 is accepted although its magnitude does not fit in
    // 32 bits.
    const std::int64_t value = negative ? -*magnitude : *magnitude;
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t ReadIntegerOrThrow(const std::string& piece) {
    const auto value = ReadInteger(piece);
    if (!value) {
        throw EConvertError("'" + piece + "' is not a valid integer value");
    }
    return *value;
}

std::string Piece(const std::string& text, std::size_t start, std::size_t length) {
    // substr throws std::out_of_range for a start beyond the end; a text that is too short gives
    // an empty piece instead, which then fails as an EConvertError.
    return start < text.size() ? text.substr(start, length) : std::string();
}

bool IsLeapYear(std::int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr std::array<int, 12> kMonthLengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::int64_t kDaysBefore1899_12_30 = 693594;

int MonthLength(std::int32_t year, std::int32_t month) {
    return month == 2 && IsLeapYear(year) ? 29 : kMonthLengths[month - 1];
}

// The month is checked before MonthLength is called, which keeps its table index within 0 to 11.
bool FormsADate(std::int32_t year, std::int32_t month, std::int32_t day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= MonthLength(year, month);
}

// 0 stands both for no date and for 30-12-1899, so a caller that must tell them apart checks
// FormsADate first.
TDateValue EncodeDate(std::int32_t year, std::int32_t month, std::int32_t day) {
    if (!FormsADate(year, month, day)) {
        return 0;
    }
    std::int64_t dayOfYear = day;
    for (std::int32_t m = 1; m < month; ++m) {
        dayOfYear += MonthLength(year, m);
    }
    // Whole days, counted with the Gregorian leap rule back to year 1.
    const std::int64_t i = year - 1;
    // For 1 January 1900, i is 1899: 693135 + 474 - 18 + 4 + 1 = 693596, and taking off 693594
    // leaves day 2.
    const std::int64_t days = i * 365 + i / 4 - i / 100 + i / 400 + dayOfYear;
    return static_cast<TDateValue>(days - kDaysBefore1899_12_30);
}

} // namespace

std::string DateText(unsigned day, unsigned month, unsigned year) {
    return TwoDigitsAtLeast(day) + "-" + TwoDigitsAtLeast(month) + "-" + std::to_string(year);
}

std::string PackedDateToText(std::uint32_t packed) {
    // 0x07E8030F holds day 15, month 3 and year 2024, and gives "15-03-2024".
    return DateText(packed & 0xFFU, (packed >> 8) & 0xFFU, packed >> 16);
}

TDateValue DateTextToDate(const std::string& text) {
    return DateTextToBound(text).value_or(0);
}

std::optional<TDateValue> DateTextToBound(const std::string& text) {
    // The order decides which bad piece the exception names. Separators are not looked at, and
    // characters after the tenth are ignored: "05/03/2024" reads like "05-03-2024".
    const std::int32_t year = ReadIntegerOrThrow(Piece(text, 6, 4));
    const std::int32_t month = ReadIntegerOrThrow(Piece(text, 3, 2));
    const std::int32_t day = ReadIntegerOrThrow(Piece(text, 0, 2));
    if (!FormsADate(year, month, day)) {
        return std::nullopt;
    }
    return EncodeDate(year, month, day);
}

TDateValue PackedDateToDate(std::uint32_t packed) {
    const std::uint32_t day = packed & 0xFFU;
    const std::uint32_t month = (packed >> 8) & 0xFFU;
    const std::uint32_t year = packed >> 16;
    // Two-digit day and month and a year of at most four digits: every piece
    // sits where the reader looks and reads as the number it shows.
    if (day < 100 && month < 100 && year <= 9999) {
        return EncodeDate(static_cast<std::int32_t>(year), static_cast<std::int32_t>(month),
                          static_cast<std::int32_t>(day));
    }
    // A longer day, month or year shifts or cuts the pieces, and the result follows the text:
    // 05-03-12345 is read as year 1234. Such a text can also throw, as 100-100-2024 does, whose
    // year piece is "0-20".
    return DateTextToDate(PackedDateToText(packed));
}

std::string TodayText() {
    const os::CalendarDate today = os::LocalToday();
    return DateText(today.day, today.month, today.year);
}

} // namespace korvan

#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvan {

// Day count with 30 December 1899 as day 0. 0 also marks a date text whose
// integers form no calendar date.
using TDateValue = double;

// Day (byte 0), month (byte 1), year (bits 16-31) as DD-MM-YYYY; day and month
// get at least two digits, the year exactly as many as it needs.
std::string PackedDateToText(std::uint32_t packed);

// Reads the fixed positions 1-2, 4-5 and 7-10 as day, month and year.
// Throws EConvertError when a piece (read year first) is no integer.
TDateValue DateTextToDate(const std::string& text);

// A range bound: as DateTextToDate, but integers that form no calendar date
// give no value instead of 0, which marks an undated record and as a bound
// would let every record in or keep every one out. 30-12-1899 is a date.
std::optional<TDateValue> DateTextToBound(const std::string& text);

// DateTextToDate(PackedDateToText(packed)), without the text where the
// rendering is the plain ten-character form.
TDateValue PackedDateToDate(std::uint32_t packed);

// Today's local date as a date text.
std::string TodayText();

// The date text of a calendar date, as PackedDateToText renders it.
std::string DateText(unsigned day, unsigned month, unsigned year);

} // namespace korvan

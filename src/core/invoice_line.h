#pragma once

#include "date_text.h"
#include "invoice_record.h"
#include "polish_charsets.h"
#include "vector_conversion.h"

#include <string>
#include <string_view>

namespace korvan {

// Name parts 1-3 joined, part 2 cut to keep the name within 80 bytes and
// part 3 within 120; a name already that long takes nothing more.
std::string JoinCustomerName(std::string_view part1, std::string_view part2,
                             std::string_view part3);

// The record's customer name, still in the record's code page.
std::string CustomerName(const TFaktura& record);

// A row that holds no byte above 0x20 gives no field.
bool IsBlankRow(std::string_view rowText);

// Writes the CSV lines of records, without the line end: the customer name,
// the six texts and the non-blank rows, each followed by ";", their Polish
// letters converted as PolishToTarget converts them when the writer is made.
// With quote, a field that holds ";", a double quote, CR or LF goes in double
// quotes, each of its own doubled, so that it stays one field of one line.
class TLineWriter final {
public:
    TLineWriter();

    // The most bytes a line can take.
    std::size_t MostLineSize(bool quote) const;
    // Writes the record's line to out, which has room for MostLineSize(quote)
    // bytes; returns its size.
    std::size_t Write(char* out, const TFaktura& record, bool quote = false) const;

private:
    std::uint16_t source_;
    const PolishByteMap* map_; // none where a letter becomes several bytes
    TTextConversion vectors_;  // none where the processor cannot
};

// The line of one record as a TLineWriter made now writes it.
std::string InvoiceLine(const TFaktura& record, bool quote = false);

// The record's document date, rendered and read back as the range test sees it.
// Throws EConvertError for a date whose rendering has a piece that is no integer.
TDateValue InvoiceDateValue(const TFaktura& record);

} // namespace korvan

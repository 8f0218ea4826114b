#pragma once

#include "date_text.h"
#include "invoice_record.h"
#include "polish_charsets.h"

#include <string>
#include <string_view>

namespace korvan {

// Appends the text, its Polish letters converted to the target code page, and ";".
// With quote, a text that holds ";", a double quote, CR or LF goes in double
// quotes, each of its own doubled, so that it stays one field of one line.
void AppendField(std::string& line, std::string_view text, bool quote = false);

// Name parts 1-3 joined, part 2 cut to keep the name within 80 bytes and
// part 3 within 120; a name already that long takes nothing more.
std::string JoinCustomerName(std::string_view part1, std::string_view part2,
                             std::string_view part3);

// The record's customer name, still in the record's code page.
std::string CustomerName(const TFaktura& record);

// A row that holds no byte above 0x20 gives no field.
bool IsBlankRow(std::string_view rowText);

// The CSV line of one record (without the line end): the customer name, six
// texts and the non-blank rows, each followed by ";". Uses SourceCodePage.
std::string InvoiceLine(const TFaktura& record);
// The same, appended to line, so that one buffer can serve every record.
void AppendInvoiceLine(std::string& line, const TFaktura& record, bool quote = false);

// The most a line can hold: 47 fields of at most 255 bytes, each with its ";".
inline constexpr std::size_t kMaxInvoiceLineSize = std::size_t{47} * 256;
// With every byte a double quote, doubled, and the field in quotes.
inline constexpr std::size_t kMaxQuotedInvoiceLineSize = std::size_t{47} * (2 * 255 + 3);
// The same line written into out, which has room for kMaxInvoiceLineSize bytes
// (kMaxQuotedInvoiceLineSize with quote), its texts converted through map
// (PolishToTargetByteMap); returns its size.
std::size_t WriteInvoiceLine(char* out, const TFaktura& record, const PolishByteMap& map,
                             bool quote = false);

// The record's document date, rendered and read back as the range test sees it.
// Throws EConvertError for a date whose rendering has a piece that is no integer.
TDateValue InvoiceDateValue(const TFaktura& record);

} // namespace korvan
